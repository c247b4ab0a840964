/*
 * Draws a two-colour picture centred on point 0 and lets the mouse and keys place, turn and scale
 * it. Both loaders go through TakePicture, which sets picture and palette or, on a failure, clears
 * both; Draw paints the picture only when both are there. The first click in the creating state
 * places the anchor, and classes whose CanLockAxis is true get a second point with it. The snap
 * methods move one of these two points onto a line through the other, directed by m_rotation.
 * Turning moves the second point, or the anchor once m_axisLock is on.
 */
#include "annotation/general/picture/AnnotationBitmap.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/picture/PictureResources.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

#include <cmath>
#include <numbers>

namespace mervok::tarn::annotation {

namespace {

// How far the axis reaches to each side of its point, in source pixels.
constexpr double kAxisReach = 99999.0;
constexpr double kScaleStep = 0.05;
constexpr double kTurnPerStep = 0.1;
constexpr double kFullTurn = 360.0;
constexpr int kHandleSide = 11;

} // namespace

CAnnotationBitmap::CAnnotationBitmap(std::string typeName, int resourceId) : CTarnAnnotation(std::move(typeName))
{
    // A virtual call during construction runs this class's version, so an override of
    // LoadImageResource in a derived class is not reached from here.
    if (!LoadImageResource(resourceId)) {
        SetState(kStatePassive);
    }
}

CAnnotationBitmap::CAnnotationBitmap(std::string typeName, const std::string& path)
    : CTarnAnnotation(std::move(typeName))
{
    // The empty path is tested first because LoadImageFile returns false for it too, which would
    // make the annotation passive.
    if (!path.empty() && !LoadImageFile(path)) {
        SetState(kStatePassive);
    }
}

bool CAnnotationBitmap::TakePicture(const std::function<graphics::Bitmap()>& load)
{
    try {
        // A failure while loading or reading the palette drops the previous picture as well,
        // because the catch block clears both members.
        auto picture = std::make_shared<graphics::Bitmap>(load());
        m_palette = picture->GetPalette();
        m_picture = std::move(picture);
        return true;
    } catch (...) {
        LogCurrentException();
        m_picture.reset();
        m_palette.reset();
        return false;
    }
}

bool CAnnotationBitmap::LoadImageFile(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    return TakePicture([&] { return graphics::Bitmap::FromTwoColorFile(path); });
}

bool CAnnotationBitmap::LoadImageResource(int resourceId)
{
    return TakePicture([&] { return DecodePictureResource(resourceId); });
}

graphics::SizeF CAnnotationBitmap::GetImageDimension() const
{
    if (!m_picture) {
        return {1.0, 1.0};
    }
    return {double(m_picture->Width()), double(m_picture->Height())};
}

graphics::SizeF CAnnotationBitmap::GetDisplaySize() const
{
    // This needs its own test: GetImageDimension returns 1 x 1 without a picture, and multiplying
    // that would give the size of one picture pixel instead.
    if (!m_picture) {
        return {1.0, 1.0};
    }
    const graphics::SizeF dimension = GetImageDimension();
    const graphics::SizeF pixel = GetPixelSize();
    return {dimension.width * pixel.width, dimension.height * pixel.height};
}

// Moves one point to the nearest place on the axis through the fixed one. The work is done in
// source pixels on copies and converted back, so when a conversion fails the stored point stays
// where it was.
void CAnnotationBitmap::SnapToAxis(CTarnImage& image, std::size_t fixed, std::size_t moving)
{
    if (m_points.size() < 2) {
        return;
    }
    POINT anchor = m_points[fixed];
    POINT point = m_points[moving];
    if (!image.ImageToSource(anchor) || !image.ImageToSource(point)) {
        return;
    }
    // Taking off 90 degrees makes the axis vertical at rotation 0, where the cosine is 0 and the
    // sine -1. With the anchor at (100, 100) and the point at (130, 60), the nearest place is
    // (100, 60); at rotation 90 it is (130, 100).
    const double a = (m_rotation - 90.0) * std::numbers::pi / 180.0;
    const Point2D reach{std::cos(a) * kAxisReach, std::sin(a) * kAxisReach};
    const Point2D nearest =
        ClosestPointOnSegment({double(point.x), double(point.y)}, {anchor.x - reach.x, anchor.y - reach.y},
                              {anchor.x + reach.x, anchor.y + reach.y});
    std::optional<POINT> snapped = PointOf(TruncToInt(nearest.x + 0.5), TruncToInt(nearest.y + 0.5));
    if (snapped && image.SourceToImage(*snapped)) {
        SetPoint(moving, *snapped);
    }
}

void CAnnotationBitmap::SnapSecondPointToAxis(CTarnImage& image)
{
    SnapToAxis(image, 0, 1);
}

void CAnnotationBitmap::SnapFirstPointToAxis(CTarnImage& image)
{
    SnapToAxis(image, 1, 0);
}

void CAnnotationBitmap::Offset(int dx, int dy)
{
    if (m_axisLock) {
        MovePoint(0, dx, dy);
    } else {
        CTarnAnnotation::Offset(dx, dy);
    }
}

void CAnnotationBitmap::SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint)
{
    CTarnAnnotation::SetScreenPoint(image, index, screenPoint);
    if (CanLockAxis() && index == 1) {
        SnapSecondPointToAxis(image);
    }
}

int CAnnotationBitmap::HitTest(CTarnImage& image, POINT screenPoint)
{
    std::vector<POINT> screen;
    if (!ScreenPoints(image, screen) || screen.empty()) {
        return 0;
    }
    const auto near = [&](POINT centre) {
        const double dx = double(screenPoint.x) - centre.x, dy = double(screenPoint.y) - centre.y;
        return dx * dx + dy * dy <= kHitRadius * kHitRadius;
    };
    // The axis point goes first so that it can still be grabbed where its circle overlaps the
    // anchor's, as when the view is zoomed far out.
    if (CanLockAxis() && screen.size() > 1 && near(screen[1])) {
        return kHitAxisPoint;
    }
    return near(screen[0]) ? kHitAnchor : 0;
}

bool CAnnotationBitmap::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (m_points.empty()) {
        try {
            AddScreenPoint(image, screenPoint.x, screenPoint.y);
            SetState(kStateIdle);
            if (CanLockAxis() && !m_points.empty()) {
                AddPoint({m_points[0].x, m_points[0].y + kAxisPointOffset});
            }
        } catch (...) {
            LogCurrentException();
            SetState(kStatePassive);
        }
    }
    return true;
}

void CAnnotationBitmap::Turn(double degrees)
{
    // At most one full turn is taken off or added, which suits small steps: 359.95 plus 0.1 gives
    // 360.05 and then 0.05. Exactly 360 or -360 stays as it is.
    m_rotation += degrees;
    if (m_rotation > kFullTurn) {
        m_rotation -= kFullTurn;
    } else if (m_rotation < -kFullTurn) {
        m_rotation += kFullTurn;
    }
}

bool CAnnotationBitmap::OnKeyDown(CTarnImage& image, KeyCode key, int step)
{
    const auto moveAnchor = [&](int dx, int dy) {
        if (m_points.empty()) {
            return;
        }
        // The step is applied in screen pixels and converted back, so the anchor moves equally far
        // on the screen at any zoom. If a conversion fails it stays, yet the arrow key still
        // counts as handled.
        POINT p = m_points[0];
        if (!image.ImageToScreen(p)) {
            return;
        }
        p.x += dx;
        p.y += dy;
        if (image.ScreenToImage(p)) {
            SetPoint(0, p);
        }
    };
    switch (key) {
    case PictureKeys::kLeft:
        moveAnchor(-step, 0);
        return true;
    case PictureKeys::kRight:
        moveAnchor(step, 0);
        return true;
    case PictureKeys::kUp:
        moveAnchor(0, -step);
        return true;
    case PictureKeys::kDown:
        moveAnchor(0, step);
        return true;
    case PictureKeys::kZero:
        m_rotation = 0.0;
        return true;
    case PictureKeys::kA:
        if (!CanLockAxis()) {
            return false;
        }
        m_axisLock = !m_axisLock;
        if (m_axisLock) {
            // While locked, the anchor is snapped to an axis through the second point; putting
            // that point on the anchor's axis first keeps the anchor from jumping at the next
            // snap.
            SnapSecondPointToAxis(image);
        }
        return m_axisLock;
    case PictureKeys::kF:
    case PictureKeys::kLowerF:
        m_flip = !m_flip;
        return true;
    case PictureKeys::kPlus:
        if (!IsScalable()) {
            return false;
        }
        m_scale += kScaleStep;
        return true;
    case PictureKeys::kMinus:
        if (IsScalable()) {
            m_scale -= kScaleStep;
        }
        // The limit stands outside the test above, so it also lifts a smaller value given through
        // SetScale. A scale of 0.08 goes to 0.03 and then up to 0.05.
        if (m_scale < kSmallestScale) {
            m_scale = kSmallestScale;
        }
        return true;
    case PictureKeys::kComma:
    case PictureKeys::kPeriod:
        Turn((key == PictureKeys::kComma ? -kTurnPerStep : kTurnPerStep) * step);
        // The turn tilts the axis, so one point has to follow. With the lock on, the second point
        // is the pivot and the anchor swings; otherwise the anchor holds and the second point
        // moves.
        if (CanLockAxis()) {
            if (m_axisLock) {
                SnapFirstPointToAxis(image);
            } else {
                SnapSecondPointToAxis(image);
            }
        }
        return true;
    default:
        return false;
    }
}

bool CAnnotationBitmap::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    const bool handled = CTarnAnnotation::OnMouseDrag(image, screenPoint);
    if (handled && m_axisLock) {
        SnapFirstPointToAxis(image);
    }
    return handled;
}

void CAnnotationBitmap::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.empty()) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const graphics::Color colour(GetColor(false));
        const double x = screen[0].x, y = screen[0].y;
        const graphics::Matrix unrotated = canvas.GetTransform();
        canvas.TranslateTransform(x, y);
        canvas.RotateTransform(m_rotation);
        canvas.TranslateTransform(-x, -y);

        // Without a screen spacing the picture has no size on the screen, so only the handle is shown.
        const ToolSpacing screenSpacing = ReadScreenSpacing(image);
        if (m_picture && m_palette && screenSpacing.known) {
            const graphics::SizeF pixel = GetPixelSize();
            // Picture pixels become millimetres and then screen pixels: 200 pixels of 0.5 mm at a
            // screen spacing of 0.25 mm give 400, and a scale of 1.05 makes that 420.
            const double w = m_picture->Width() * pixel.width / screenSpacing.x * m_scale;
            const double h = m_picture->Height() * pixel.height / screenSpacing.y * m_scale;
            *m_palette = {colour, graphics::Colors::Transparent};
            // Copies of this annotation share the bitmap, so the palette is put on it right before
            // each drawing; otherwise the picture could appear in the colour of another copy.
            m_picture->SetPalette(*m_palette);
            canvas.DrawImage(*m_picture, graphics::RectF(x - w / 2, y - h / 2, w, h));
        }
        // x and y are pixel positions, so the handle's corner is a whole pixel as well.
        const double handleX = std::trunc(x - 5.5), handleY = std::trunc(y - 5.5);
        canvas.DrawRectangle(graphics::Pen(colour, 1.0), graphics::RectF(handleX, handleY, kHandleSide, kHandleSide));
        // The turn about the anchor ends here, so the label is not turned with the picture and the
        // handle.
        canvas.SetTransform(unrotated);

        const std::string label =
            IsScalable() ? FormatText("%.2f x %.3f", m_rotation, m_scale) : FormatText("%.2f", m_rotation);
        DrawLabel(canvas, style, label, {handleX + kHandleSide, handleY + kHandleSide});
    });
}

void CAnnotationBitmap::HandOverLinked(AnnotationPtr made)
{
    // The annotation is in place before the state changes, so code that sees kStateLinkedReady
    // finds it there.
    m_linked = std::move(made);
    SetState(kStateLinkedReady);
}

void CAnnotationBitmap::HandOverCopyOf(const AnnotationPtr& source)
{
    if (AnnotationPtr copy = CreateAnnotation(source->GetType(), source)) {
        HandOverLinked(std::move(copy));
    }
}

void CAnnotationBitmap::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

} // namespace mervok::tarn::annotation

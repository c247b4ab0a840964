/*
 * Shows a template by painting it once, upright, into a picture and then placing that picture for
 * each draw. Draw works out the box in screen pixels and has RefreshCache keep, find or paint a
 * picture of that size. PaintTemplate does the painting, and subclasses run their strokes through
 * PaintInTemplateFrame, which gives them box coordinates. Rotation, mirroring and the current tint
 * are applied only when the picture is placed, so changing them needs no repaint. Handles and
 * label are drawn afterwards, directly on the caller's canvas.
 */
#include "annotation/chiro/templates/AnnotationChiroTemplate.h"

#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "graphics/CairoCanvas.h"

#include <cmath>
#include <typeinfo>
#include <utility>

namespace mervok::tarn::annotation {

namespace {

// Five pixels on each side of the point plus the point's own pixel make 11, which centres the
// handle.
constexpr double kHandleSide = 11.0;
constexpr double kHandleReach = 5.0;
// One pixel beyond the handle's reach, so the label starts clear of it.
constexpr double kLabelOffset = 6.0;
// A repaint for every pixel of zoom would be slow; a picture within this many pixels of the box is reused.
constexpr int kCacheTolerance = 5;

// Half a side of the template box in screen pixels: the size plus half a pixel, halved, plus half a pixel.
float HalfSide(double millimetres, double spacing)
{
    // For example, 203.2 mm at 0.5 mm per pixel gives 406.9 / 2 + 0.5 = 203.95.
    return float(millimetres / spacing + 0.5) * 0.5f + 0.5f;
}

// The colour-set index moved for the axis handle and put back however the drawing ends.
class ShiftedColorSet {
public:
    ShiftedColorSet(CTarnAnnotation& annotation, int steps)
        : m_annotation(annotation),
          m_saved(annotation.GetColorSet())
    {
        const int entries = int(DisplaySettings().colorSets.size());
        const int shifted = m_saved + steps;
        // Any index past the end becomes 0 instead of wrapping by the remainder: with five sets, 4
        // + 2 gives 0, not 1.
        m_annotation.SetColorSet(shifted >= entries ? 0 : shifted);
    }
    ~ShiftedColorSet() { m_annotation.SetColorSet(m_saved); }
    ShiftedColorSet(const ShiftedColorSet&) = delete;
    ShiftedColorSet& operator=(const ShiftedColorSet&) = delete;

private:
    CTarnAnnotation& m_annotation;
    int m_saved;
};

} // namespace

CAnnotationChiroTemplate::CAnnotationChiroTemplate(std::string typeName)
    : CAnnotationBitmap(std::move(typeName), std::string())
{}

// A larger scale means fewer millimetres per pixel: 0.5 at scale 2 becomes 0.25, so the same
// template covers twice as many pixels. The scale must not be zero.
void CAnnotationChiroTemplate::UnitSpacing(CTarnImage& image, double& sx, double& sy) const
{
    const ToolSpacing screen = ReadScreenSpacing(image);
    sx = screen.x / GetScale();
    sy = screen.y / GetScale();
}

// Collects what can change the painted pixels. A new input to the painting frame has to be added
// here too, or templates that differ in it would share one picture.
std::optional<TemplatePictureKey> CAnnotationChiroTemplate::PictureKey(CTarnImage& image, int width, int height,
                                                                       double anchorX, double anchorY) const
{
    const std::optional<std::string> state = PaintedState();
    if (!state) {
        return std::nullopt;
    }
    // What PaintInTemplateFrame hands the painter, read the same way.
    const DrawingStyle style = MakeDrawingStyle(image, *this);
    TemplatePictureKey key;
    // The class name keeps apart templates of different classes that return the same state text.
    key.painter = std::string(typeid(*this).name()) + '\n' + *state;
    key.width = width;
    key.height = height;
    // The anchor matters because whole-pixel edges truncate towards zero. With a half side of
    // 203.95, an anchor at 500 gives a left edge of 296 and cx = 204, but one at 100 gives -103
    // and cx = 203.
    key.anchorX = anchorX;
    key.anchorY = anchorY;
    UnitSpacing(image, key.sx, key.sy);
    GetTemplateSize(key.templateWidth, key.templateHeight);
    key.penWidth = style.penWidth;
    key.colour = GetColor(false);
    key.fontFamily = style.font.GetFamily();
    key.fontSize = style.font.GetSize();
    key.fontStyle = int(style.font.GetStyle());
    key.fontUnit = int(style.font.GetUnit());
    return key;
}

void CAnnotationChiroTemplate::RefreshCache(CTarnImage& image, float boxWidth, float boxHeight, double anchorX,
                                            double anchorY)
{
    const auto near = [](float side, int pictureSide) {
        // A fresh picture is one pixel larger than the truncated side: a box of 407.9 gets a
        // picture of 408, which then serves truncated sides from 403 to 413.
        return std::abs(std::trunc(double(side)) - pictureSide) <= kCacheTolerance;
    };
    // The height is compared as well as the width: a template whose spacing changes in one direction only
    // would otherwise keep a picture of the old height.
    if (m_cache && near(boxWidth, m_cache->Width()) && near(boxHeight, m_cache->Height())) {
        return;
    }
    const double width = std::trunc(double(boxWidth) + 1.0), height = std::trunc(double(boxHeight) + 1.0);
    // Written as a negated condition so that NaN is refused as well. The area needs its own limit,
    // since two sides of 16384 would pass the side test with eight times the allowed pixels.
    if (!(width >= 1.0 && height >= 1.0 && width <= kLargestPictureSide && height <= kLargestPictureSide &&
          width * height <= kLargestPictureArea)) {
        // Without a picture, Draw still shows the handles and the label.
        m_cache.reset();
        return;
    }
    const std::optional<TemplatePictureKey> key = PictureKey(image, int(width), int(height), anchorX, anchorY);
    if (key) {
        if (std::shared_ptr<const graphics::Bitmap> shared = TemplatePictureCache::Shared().Find(*key)) {
            // The picture may be held by several templates at once, which is why it is kept as
            // const and replaced, never repainted in place.
            m_cache = std::move(shared);
            return;
        }
    }
    auto picture = std::make_shared<graphics::Bitmap>(int(width), int(height), graphics::PixelFormat::Argb32);
    {
        // The inner block ends the canvas's life before the picture is shared, so drawing is
        // finished when another template can pick it up.
        graphics::CairoCanvas pictureCanvas(*picture);
        PaintTemplate(image, pictureCanvas);
    }
    if (key) {
        TemplatePictureCache::Shared().Keep(*key, picture);
    }
    // The move comes last because Keep above still needs the pointer.
    m_cache = std::move(picture);
}

void CAnnotationChiroTemplate::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.empty()) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const graphics::Color colour(GetColor(false));
        const graphics::Pen pen(colour, style.penWidth);
        canvas.SetSmoothingMode(graphics::SmoothingMode::None);

        double sx = 1.0, sy = 1.0, w = 0.0, h = 0.0;
        UnitSpacing(image, sx, sy);
        GetTemplateSize(w, h);
        const double ax = screen[0].x, ay = screen[0].y;
        const float halfW = HalfSide(w, sx), halfH = HalfSide(h, sy);
        const float boxW = std::abs((float(ax) + halfW) - (float(ax) - halfW));
        const float boxH = std::abs((float(ay) + halfH) - (float(ay) - halfH));
        // A zero spacing makes a side infinite, which cannot be turned into a picture size.
        if (std::isfinite(boxW) && std::isfinite(boxH)) {
            RefreshCache(image, boxW, boxH, ax, ay);
        }

        if (m_cache) {
            const graphics::Matrix placed = canvas.GetTransform();
            // Mirroring and turning work about the origin, so the anchor is moved there first and
            // moved back at the end.
            canvas.TranslateTransform(-ax, -ay, graphics::MatrixOrder::Prepend);
            // Mirroring has to come before the turn; done afterwards, it would reverse the
            // direction of rotation.
            if (IsMirroredY()) {
                canvas.ScaleTransform(1.0, -1.0, graphics::MatrixOrder::Append);
            }
            if (IsMirroredX()) {
                canvas.ScaleTransform(-1.0, 1.0, graphics::MatrixOrder::Append);
            }
            canvas.RotateTransform(GetRotation(), graphics::MatrixOrder::Append);
            canvas.TranslateTransform(ax, ay, graphics::MatrixOrder::Append);
            const graphics::ImageAttributes tint{graphics::ColorMatrix::Tint(colour)};
            const double pw = m_cache->Width(), ph = m_cache->Height();
            // The target uses the picture's own size, not the box's, so a picture reused within
            // the tolerance is not stretched to fit. The source starts one pixel outside the
            // picture at the top left, so 409 columns go into 408.
            canvas.DrawImage(*m_cache, graphics::RectF(ax - boxW / 2.0, ay - boxH / 2.0, pw, ph),
                             graphics::RectF(-1.0, -1.0, pw + 1.0, ph + 1.0), &tint);
            // Back to the caller's transform rather than identity, so a host's own transform survives.
            canvas.SetTransform(placed);
        }

        canvas.DrawRectangle(pen, graphics::RectF(ax - kHandleReach, ay - kHandleReach, kHandleSide, kHandleSide));
        // The axis handle sits on the second point, which may not exist yet.
        if (CanLockAxis() && screen.size() > 1) {
            // The pen must be made while the shift is in force, because GetColor reads the shifted
            // set. A locked axis moves two sets on and a free one moves one, so the two states can
            // differ in colour.
            const ShiftedColorSet shifted(*this, IsAxisLocked() ? 2 : 1);
            const graphics::Pen axisPen(graphics::Color(GetColor(true)), style.penWidth);
            canvas.DrawEllipse(axisPen, graphics::RectF(screen[1].x - kHandleReach, screen[1].y - kHandleReach,
                                                        kHandleSide, kHandleSide));
        }
        // A rotation of 90 at scale 1.025 reads "90.0 x 1.025".
        const std::string label =
            IsScalable() ? FormatText("%.1f x %.3f", GetRotation(), GetScale()) : FormatText("%.1f", GetRotation());
        DrawLabel(canvas, style, label, {std::trunc(ax + kLabelOffset), std::trunc(ay + kLabelOffset)});
    });
}

// Reads spacing, size and style in the same way as Draw and PictureKey; the three must stay in
// step, or the strokes would not fit the picture or its key. The frame holds its own pen, so a
// painter can change the width without affecting anything else.
void CAnnotationChiroTemplate::PaintInTemplateFrame(CTarnImage& image, graphics::Canvas& canvas, BoxEdges edges,
                                                    const std::function<void(TemplatePaintFrame&)>& paint)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const graphics::Color colour(GetColor(false));
        TemplatePaintFrame frame{canvas, graphics::Pen(colour, style.penWidth), style.brush, style.font};
        frame.penWidth = style.penWidth;
        UnitSpacing(image, frame.sx, frame.sy);
        GetTemplateSize(frame.w, frame.h);
        const double ax = screen[0].x, ay = screen[0].y;
        double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
        // With the anchor at 500 and 203.2 mm at 0.5 mm per pixel, whole edges run from 296 to
        // 703, 407 pixels wide.
        if (edges == BoxEdges::Whole) {
            const float halfW = HalfSide(frame.w, frame.sx), halfH = HalfSide(frame.h, frame.sy);
            left = std::trunc(float(ax) - halfW);
            right = std::trunc(float(ax) + halfW);
            top = std::trunc(float(ay) - halfH);
            bottom = std::trunc(float(ay) + halfH);
            if (left > right) {
                std::swap(left, right);
            }
            if (top > bottom) {
                std::swap(top, bottom);
            }
        } else {
            // The exact box leaves out the added half pixels: the same template runs from 296.8 to
            // 703.2, 406.4 pixels wide.
            left = float(ax - 0.5 * frame.w / frame.sx);
            right = float(ax + 0.5 * frame.w / frame.sx);
            top = float(ay - 0.5 * frame.h / frame.sy);
            bottom = float(ay + 0.5 * frame.h / frame.sy);
        }
        // From here the box's top left corner is the origin, which matches the picture's own
        // corner, so painters need no screen position.
        frame.width = right - left;
        frame.height = bottom - top;
        frame.cx = ax - left;
        frame.cy = ay - top;
        paint(frame);
    });
}

} // namespace mervok::tarn::annotation

/*
 * Draws a symmetrical head outline in half-inch units and turns marks left on the image into one
 * line. The marks are independent entries in the image's annotation list, not members of the
 * template, so they stay put when the template is moved or turned. The analysis key takes them out
 * of that list and fits a line, or falls back to the template's own upright axis when there is
 * nothing to fit. Offsets are worked out in screen pixels and results handed over in image pixels,
 * so each path depends on the point conversions succeeding.
 */
#include "annotation/chiro/templates/AnnotationChiroNUCCATemplateCeph.h"

#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/templates/AnnotationChiroNUCCACephMark.h"
#include "annotation/chiro/templates/TemplateValueEntry.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "annotation/geometry/Point.h"

#include <cmath>
#include <numbers>

namespace mervok::tarn::annotation {

namespace {

constexpr double kUnitMm = 12.7; // half an inch
// Three units of 12.7 mm: at scale 1 and rotation 0 a mark lands on the full-width line at y = 7,
// since the anchor is at y = 10.
constexpr double kMarkAboveMm = 38.1;
constexpr double kHalfTurn = 180.0;
constexpr double kFullTurn = 360.0;

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

// The unit coordinates in PaintTemplate rest on these factors: x runs from 0 to 16 and the anchor
// sits at (8, 10).
void CAnnotationChiroNUCCATemplateCeph::GetTemplateSize(double& width, double& height) const
{
    width = 16 * kUnitMm;
    height = 20 * kUnitMm;
}

void CAnnotationChiroNUCCATemplateCeph::PaintTemplate(CTarnImage& image, graphics::Canvas& canvas)
{
    PaintInTemplateFrame(image, canvas, BoxEdges::Exact, [&](TemplatePaintFrame& f) {
        f.pen.SetWidth(f.penWidth * 1.5);
        // Picture pixels per half-inch unit; at 0.127 mm per pixel a unit is 100 pixels.
        const float u = float(kUnitMm / f.sx);
        // Taken from the box instead of a fixed 20, so the centre line ends on the box's lower
        // edge whatever the vertical spacing is.
        const float bottom = float(f.height) / u;
        const auto line = [&](float x1, float y1, float x2, float y2) {
            canvas.DrawLine(f.pen, {double(x1 * u), double(y1 * u)}, {double(x2 * u), double(y2 * u)});
        };
        // Takes the edges of the whole ellipse in units, then start and sweep in degrees. The
        // ellipses used here are all centred on x = 8, and start plus half the sweep points
        // straight down or up (33 - 123 = -90), which keeps the arcs symmetrical.
        const auto arc = [&](float left, float top, float right, float low, float start, float sweep) {
            canvas.DrawArc(f.pen, graphics::RectF(left * u, top * u, (right - left) * u, (low - top) * u), start,
                           sweep);
        };
        for (const float y : {3.0f, 7.0f, 11.0f}) {
            line(0, y, 16, y);
        }
        line(8, 0, 8, bottom);
        for (int i = 2; i <= 10; ++i) {
            line(0, float(i), 3.5f, float(i));
            line(12.5f, float(i), 16, float(i));
        }
        // With the next loop this puts uprights 0, 0.5, 1, 1.5, 2.5 and 3.5 units in from each
        // side, closer together near the edge.
        for (int j = 0; j <= 3; ++j) {
            line(0.5f + float(j), 2, 0.5f + float(j), 11);
            line(15.5f - float(j), 2, 15.5f - float(j), 11);
        }
        for (int k = 0; k <= 1; ++k) {
            line(float(k), 2, float(k), 11);
            line(16.0f - float(k), 2, 16.0f - float(k), 11);
        }
        const float apex = 142.0f / 72.0f;
        line(8, apex, 3.5f, 9);
        line(8, apex, 12.5f, 9);
        line(3.5f, 4, 8, 14.5f);
        line(12.5f, 4, 8, 14.5f);
        // The two ends mirror each other about x = 8 (3.333 and 12.667) and are shared by the
        // lines below, so the strokes meet at the corners.
        const float chinLeft = 3.5f - 1.0f / 6.0f, chinRight = 12.5f + 1.0f / 6.0f;
        line(chinLeft, 14.5f, chinRight, 14.5f);
        arc(-2, -7.65f, 18, 12.35f, 53.2f, 73.7f);
        line(1.9f, 10, chinLeft, 14.5f);
        line(14.1f, 10, chinRight, 14.5f);
        line(chinLeft, 14.5f, 4.5f, 17.2f);
        line(chinRight, 14.5f, 11.5f, 17.2f);
        arc(1.35f, -4, 14.65f, 16, 33, -246);
        arc(1.8f, -1, 14.2f, 17, 21.5f, -223);
    });
}

bool CAnnotationChiroNUCCATemplateCeph::OnLButtonDblClk(CTarnImage& image, POINT)
{
    PlaceMark(image);
    return true;
}

bool CAnnotationChiroNUCCATemplateCeph::OnKeyDown(CTarnImage& image, KeyCode key, int step)
{
    switch (key) {
    case kEnter:
        // The dummy position does no harm because the double click ignores its point.
        return OnLButtonDblClk(image, {0, 0});
    case PictureKeys::kF:
    case PictureKeys::kLowerF: {
        // Only a sum above 360 wraps: 270 becomes 90, while 180 becomes 360 and stays there.
        double rotation = GetRotation() + kHalfTurn;
        if (rotation > kFullTurn) {
            rotation -= kFullTurn;
        }
        SetRotation(rotation);
        // The same key goes on to the picture class, so its own handling of "F" is added to the
        // half turn.
        return CAnnotationBitmap::OnKeyDown(image, key, step);
    }
    case PictureKeys::kPlus:
        SetScale(GetScale() + kScaleStep);
        return true;
    case PictureKeys::kMinus:
        // UnitSpacing divides by the scale, so stepping down has to stop before zero.
        SetScale(std::max(GetScale() - kScaleStep, kSmallestScale));
        return true;
    case kTemplateAnalysisKey:
        FitLineThroughMarks(image);
        return true;
    default:
        return CAnnotationBitmap::OnKeyDown(image, key, step);
    }
}

// Offsets the anchor on screen along the template's upright axis. At 0.5 mm per pixel, rotation 0
// gives dx = -1 and dy = 76, so the mark lands 76 pixels above the anchor and one to the left; at
// 90 degrees it lies 75 pixels to the right.
void CAnnotationChiroNUCCATemplateCeph::PlaceMark(CTarnImage& image)
{
    if (m_points.empty()) {
        return;
    }
    const ToolSpacing spacing = ReadScreenSpacing(image);
    const double t = Radians(GetRotation());
    POINT p = m_points[0];
    if (!image.ImageToScreen(p)) {
        return;
    }
    const std::optional<int> dx = TruncToInt(std::sin(t) * kMarkAboveMm / spacing.x - 1.0);
    const std::optional<int> dy = TruncToInt(std::cos(t) * kMarkAboveMm / spacing.y);
    AnnotationPtr mark = CreateAnnotation(CAnnotationChiroNUCCACephMark::kTypeName);
    // Checked before the list is touched, so an offset that does not convert or a type the factory
    // cannot make leaves the image unchanged.
    if (!dx || !dy || !mark) {
        return;
    }
    mark->SetState(kStateIdle);
    // dy is widened before it is negated, because negating the smallest int would overflow.
    mark->AddScreenPoint(image, AddClamped(p.x, *dx), AddClamped(p.y, -std::int64_t(*dy)));
    // The mark takes the colour set after the template's, returning to the first one past the end,
    // so that it stands out from the outline.
    const int next = GetColorSet() + 1;
    mark->SetColorSet(next >= int(DisplaySettings().colorSets.size()) ? 0 : next);
    image.GetAnnotations().Insert(mark->GetType(), mark);
}

// Takes every mark on the image, whichever template placed it, and returns the points in list
// order.
std::vector<POINT> CAnnotationChiroNUCCATemplateCeph::ConsumeMarks(CTarnImage& image)
{
    std::vector<POINT> points;
    AnnotationList& list = image.GetAnnotations();
    for (auto it = list.begin(); it != list.end();) {
        if (!it->second || it->second->GetType() != CAnnotationChiroNUCCACephMark::kTypeName) {
            ++it;
            continue;
        }
        // A mark without its point is consumed with the others but adds nothing to the fit.
        if (!it->second->GetPoints().empty()) {
            points.push_back(it->second->GetPoints()[0]);
        }
        // Erase yields the entry after the removed one, so the iterator must not be advanced again
        // here.
        it = list.Erase(it);
    }
    return points;
}

void CAnnotationChiroNUCCATemplateCeph::FitLineThroughMarks(CTarnImage& image)
{
    // The marks are gone from here on, even if a return below means that no line is handed over.
    const std::vector<POINT> marks = ConsumeMarks(image);
    if (m_points.empty()) {
        return;
    }
    POINT first{}, second{};
    bool fitted = false;
    // One mark gives no direction; it is consumed and the template's axis is used.
    if (marks.size() >= 2) {
        FitLine(marks, first, second, true);
        // A fit without a direction (both ends on the centroid) falls back to the template's own axis.
        fitted = !(first == second);
        // If an image point 100 pixels further down appears higher on screen, the image is shown
        // upside down. The ends are then exchanged so that the line's direction follows what the
        // user sees.
        POINT origin{0, 0}, below{100, 100};
        if (fitted && image.ImageToScreen(origin) && image.ImageToScreen(below) && below.y < origin.y) {
            std::swap(first, second);
        }
    }
    if (!fitted) {
        const ToolSpacing spacing = ReadScreenSpacing(image);
        double w = 0.0, h = 0.0;
        GetTemplateSize(w, h);
        // Half the height in screen pixels by the same rounding as the base's HalfSide: 254 mm at
        // 0.5 mm per pixel gives 254.75, so an unturned template's line starts 254 pixels above
        // the anchor.
        const double halfHeight = (h / spacing.y + 0.5) * 0.5 + 0.5;
        const double t = Radians(GetRotation());
        POINT top = m_points[0];
        const std::optional<int> dx = TruncToInt(std::sin(t) * halfHeight);
        const std::optional<int> dy = TruncToInt(-std::cos(t) * halfHeight);
        if (!dx || !dy || !image.ImageToScreen(top)) {
            return;
        }
        top = {AddClamped(top.x, *dx), AddClamped(top.y, *dy)};
        if (!image.ScreenToImage(top)) {
            return;
        }
        // The fallback line runs from the template's top to the anchor, not along the full height.
        // Both ends are image pixels by now.
        first = top;
        second = m_points[0];
    }
    auto line = std::make_shared<CAnnotationChiroAO_FCL>(first, second);
    line->SetState(kStateIdle);
    HandOverCopyOf(line);
}

} // namespace mervok::tarn::annotation

#include "annotation/chiro/nucca/NuccaCircleTools.h"

#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// The A tool pushes its second and fourth points this far outwards.
constexpr double kPush = 2.4; // mm
// The distance text reads upwards, in a font of half the label's size.
constexpr double kTextDegrees = -90.0;
constexpr double kTextScale = 0.5;

// The point m moved kPush along the normal of the pair from a to b (source points), the normal turned so
// that it points the same way whatever way the view shows the pair (qa, qb: the pair on the screen).
POINT Pushed(POINT a, POINT b, POINT qa, POINT qb, POINT m, const ToolSpacing& spacing)
{
    const CVector3 v = VectorBetween(b, a);
    const CVector3 u = VectorBetween(qb, qa);
    CVector3 n(-v.y, v.x, 0.0);
    if ((v.x < 0.0 && u.x > 0.0) || (v.y < 0.0 && u.y > 0.0) || (v.y > 0.0 && u.y < 0.0)) {
        n = {v.y, -v.x, 0.0};
    }
    if (u.x < 0.0) {
        n = n.Reversed();
    }
    n.Normalize();
    return PointOf(TruncToInt(m.x + kPush / spacing.x * n.x), TruncToInt(m.y + kPush / spacing.y * n.y)).value_or(m);
}

} // namespace

void CAnnotationChiroNUCCAA_C::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style)
{
    CAnnotationChiroAOA_C::DrawFigure(image, canvas, style);
    if (m_points.size() != kCircleToolPoints || m_state == kStateCreating) {
        return;
    }
    const AnnotationPtr fcl = image.GetAnnotations().FindFirstFiledAs(CAnnotationChiroAO_FCL::kTypeName);
    if (!fcl) {
        return;
    }
    const POINT f0 = fcl->GetPoints().at(0);
    // A line without a direction has no distance to measure to.
    const std::optional<CVector3> d = SourceDirection(*fcl);
    const std::optional<ToolCircle> circle = FitToolCircle(m_points);
    if (!d || !circle) {
        return;
    }
    const POINT c = circle->centre;
    // The distance to the line is measured along its perpendicular through the centre, whatever its tilt.
    const CVector3 crossing = IntersectRays(f0, *d, c, d->PerpendicularXY());
    const std::optional<POINT> foot = PointOf(TruncToInt(crossing.x), TruncToInt(crossing.y));
    if (!foot) {
        return;
    }
    const ToolSpacing spacing = ReadToolSpacing(image);
    const std::string text = FormatText("%.2f%s", DistanceScaled(*foot, c, spacing.x, spacing.y), LengthUnit(spacing));
    const graphics::Font font(style.font.GetFamily(), style.font.GetSize() * kTextScale, style.font.GetStyle(),
                              style.font.GetUnit());
    POINT at = c;
    image.ImageToScreen(at);
    const double s = font.GetSize();
    const std::optional<int> x = TruncToInt(at.x - s), y = TruncToInt(at.y - s);
    if (x && y) {
        DrawRotatedText(canvas, font, style.brush, text, kTextDegrees, *x, *y);
    }
}

std::optional<std::vector<POINT>> CAnnotationChiroNUCCAA_A::PushedSourcePoints(CTarnImage& image) const
{
    std::vector<POINT> source = m_points;
    std::vector<POINT> screen = m_points;
    if (!image.ImageToSourcePoints(source) || !image.ImageToScreenPoints(screen) || source.size() < 2) {
        return std::nullopt;
    }
    const ToolSpacing spacing = ReadToolSpacing(image);
    std::vector<POINT> pushed = source;
    pushed[1] = Pushed(source[0], source[1], screen[0], screen[1], source[1], spacing);
    if (source.size() > 3) {
        pushed[3] = Pushed(source[3], source[2], screen[3], screen[2], source[3], spacing);
    }
    return pushed;
}

double CAnnotationChiroNUCCAA_A::GetValue(CTarnImage& image)
{
    const std::optional<std::vector<POINT>> pushed = PushedSourcePoints(image);
    if (!pushed || pushed->size() != kCircleToolPoints) {
        return 0.0;
    }
    return CircleDiameterInches(image, *pushed);
}

void CAnnotationChiroNUCCAA_A::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style)
{
    const std::optional<std::vector<POINT>> pushed = PushedSourcePoints(image);
    if (!pushed) {
        return;
    }
    for (const std::size_t i : {std::size_t(1), std::size_t(3)}) {
        POINT mark = i < pushed->size() ? (*pushed)[i] : POINT{};
        if (i < pushed->size() && ViewImageToScreen(image, mark)) {
            canvas.FillRectangle(style.brush, HandleSquare(ToPointF(mark), style.penWidth));
        }
    }
    if (pushed->size() <= 3 || m_state == kStateIdle) {
        return;
    }
    const std::optional<ToolCircle> circle = FitToolCircle(*pushed);
    POINT centre = circle ? circle->centre : POINT{};
    if (circle && ViewImageToScreen(image, centre)) {
        DrawFittedCircle(image, canvas, style.pen, centre, circle->radius);
    }
}

} // namespace mervok::tarn::annotation

/*
 * Creates, measures and draws an angle from a vertex, two arm ends and a label point. Clicks
 * lengthen the point list, whose last point keeps moving until it is fixed, so the drawing code
 * accepts two, three or four points. Draw and AddUpdateRegion both take the arc from ArcOf, which
 * keeps the painted arc and the excluded area in step. Draw also stores the text's size, which
 * AddUpdateRegion then uses for the text box.
 */
#include "annotation/general/angle/AnnotationAngle.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kVertex = 0;
constexpr std::size_t kLabel = 3;
constexpr double kInsideTolerance = 0.0001; // degrees
constexpr double kTextOffsetX = 5.0;
constexpr double kTipSquare = 30.0;

// Degrees clockwise from +x (y pointing down) of a unit vector.
double DrawingAngle(const CVector3& u)
{
    // The arc cosine covers only 0 to 180, so the sign of y picks the half: (0, 1) gives 90 and
    // (0, -1) gives 270. A vector along +x gives 360, the same direction as 0.
    const double theta = ClampedAcos(u.x) * 180.0 / std::numbers::pi;
    return u.y > 0.0 ? theta : 360.0 - theta;
}

CVector3 Unit(const CVector3& v)
{
    CVector3 u = v;
    u.Normalize();
    return u;
}

// The arc through the label point and the arrow heads at its ends; an arc of no pixel has an empty box
// and no tips.
struct AngleArc {
    double value = 0.0;
    graphics::RectF box;
    double start = 0.0;
    std::optional<POINT> tips[2];
    CVector3 directions[2];
};

// Needs all four points in both lists. The value and the arm directions come from the image
// points, the centre and radius from the screen points.
AngleArc ArcOf(const std::vector<POINT>& image, const std::vector<POINT>& screen)
{
    const CVector3 arm1 = VectorBetween(image[1], image[kVertex]);
    const CVector3 arm2 = VectorBetween(image[2], image[kVertex]);
    const CVector3 label = VectorBetween(image[kLabel], image[kVertex]);
    const CVector3 u1 = Unit(arm1), u2 = Unit(arm2);
    const std::int64_t s = CrossProduct(image[kVertex], image[1], image[2]);

    const double alpha = AngleBetweenVectors(u1, u2);
    // The label lies between the arms when its angles to both add up to alpha. With arms at 0 and
    // 90, a label at 30 gives 30 + 60 = 90, so the value is 90; at 120 it gives 120 + 30 = 150, so
    // the value is the reflex, 270.
    const bool inside =
        std::fabs(AngleBetweenVectors(u1, label) + AngleBetweenVectors(u2, label) - alpha) <= kInsideTolerance;
    AngleArc arc;
    arc.value = inside ? alpha : 360.0 - alpha;
    // The arc covers the side of the vertex where the label point lies.
    arc.start = (inside && s > 0) || (!inside && s < 0) ? DrawingAngle(u1) : DrawingAngle(u2);

    const POINT v = screen[kVertex];
    // A vertex at (100, 100) and a label at (130, 140) give a radius of 50 and a box from (50,
    // 50), 100 wide. If the radius cannot be rounded, the box and tips keep their empty defaults.
    if (const std::optional<int> r = RoundToInt(Distance(v, screen[kLabel]))) {
        arc.box = graphics::RectF(double(v.x) - *r, double(v.y) - *r, 2.0 * *r, 2.0 * *r);
        arc.tips[0] = RoundPoint({v.x + *r * u1.x, v.y + *r * u1.y});
        arc.tips[1] = RoundPoint({v.x + *r * u2.x, v.y + *r * u2.y});
    }
    // Each direction is perpendicular to its arm and points along the arc into its sweep: arms (1,
    // 0) and (0, 1) with the label between them give (0, 1) and (1, 0). A label outside turns both
    // round.
    const double k = inside ? 1.0 : -1.0;
    const double side = s < 1 ? 1.0 : -1.0;
    arc.directions[0] = {k * side * arm1.y, -k * side * arm1.x, 0.0};
    arc.directions[1] = {-k * side * arm2.y, k * side * arm2.x, 0.0};
    return arc;
}

} // namespace

bool CAnnotationAngle::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    // The point count tells which click this is. The first leaves two points, the second and third
    // each add one, and the fourth only fixes the label and ends the creation.
    switch (m_points.size()) {
    case 0:
        StartFigureAtClick(*this, image, screenPoint);
        return false;
    case 2:
    case 3:
        // Fix the moving point and start the next one at the click.
        SetScreenPoint(image, m_points.size() - 1, screenPoint);
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        return false;
    case 4:
        SetScreenPoint(image, kLabel, screenPoint);
        SetState(kStateIdle);
        return true;
    default:
        return true;
    }
}

bool CAnnotationAngle::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnMouseMove(image, screenPoint);
    }
    FollowPointerWhileCreating(*this, image, screenPoint);
    return true;
}

double CAnnotationAngle::GetValue(CTarnImage&)
{
    if (m_points.size() < 3) {
        return 0.0;
    }
    // Until the label point exists, nothing chooses between the angle and its reflex.
    const CVector3 reference =
        m_points.size() > kLabel ? VectorBetween(m_points[kLabel], m_points[kVertex]) : kNoReference;
    return AngleBetweenVectors(VectorBetween(m_points[1], m_points[kVertex]),
                               VectorBetween(m_points[2], m_points[kVertex]), reference);
}

void CAnnotationAngle::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() < 2) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        canvas.DrawLine(style.pen, ToPointF(screen[kVertex]), ToPointF(screen[1]));
        if (screen.size() < 3) {
            return;
        }
        canvas.DrawLine(style.pen, ToPointF(screen[kVertex]), ToPointF(screen[2]));
        double value = GetValue(image);
        graphics::PointF textAt = ToPointF(screen[kVertex]);
        if (screen.size() > kLabel) {
            const AngleArc arc = ArcOf(m_points, screen);
            // The text takes the arc's own value, so it matches the sweep drawn.
            value = arc.value;
            DrawDashedArc(canvas, style.pen, arc.box, arc.start, arc.value);
            for (int i = 0; i < 2; ++i) {
                if (arc.tips[i]) {
                    DrawArrowHead(canvas, style.brush, kArrowHeadSize, *arc.tips[i], arc.directions[i]);
                }
            }
            textAt = {screen[kLabel].x + kTextOffsetX, double(screen[kLabel].y)};
        }
        DrawDegreesLabel(canvas, style, value, textAt, m_labelSize);
    });
}

void CAnnotationAngle::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.size() < 2) {
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        const double w = GetPenWidth(image, m_textMode) + 2.0;
        for (const POINT p : screen) {
            ExcludeSquare(region, ToPointF(p), 2.5 * w);
        }
        graphics::Path outline;
        outline.AddLine(ToPointF(screen[kVertex]), ToPointF(screen[1]));
        if (screen.size() >= 3) {
            // A new figure keeps the second arm from being joined to the end of the first.
            outline.StartFigure();
            outline.AddLine(ToPointF(screen[kVertex]), ToPointF(screen[2]));
        }
        graphics::PointF textAt = ToPointF(screen[kVertex]);
        if (screen.size() > kLabel) {
            const AngleArc arc = ArcOf(m_points, screen);
            if (arc.box.width > 0.0) {
                outline.StartFigure();
                outline.AddArc(arc.box, arc.start, arc.value);
            }
            for (const std::optional<POINT>& tip : arc.tips) {
                if (tip) {
                    ExcludeSquare(region, ToPointF(*tip), kTipSquare);
                }
            }
            textAt = {screen[kLabel].x + kTextOffsetX, double(screen[kLabel].y)};
        }
        outline.Widen(graphics::Pen(graphics::Colors::White, w), 0.25);
        region.Exclude(outline);
        // The text box must start where Draw puts the text; its size is that of the last text
        // drawn.
        region.Exclude(graphics::RectF(textAt.x, textAt.y, m_labelSize.current.width, m_labelSize.current.height));
    });
}

} // namespace mervok::tarn::annotation

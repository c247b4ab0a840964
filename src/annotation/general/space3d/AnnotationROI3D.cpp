/*
 * Measures the values inside a sphere in patient space and shows them beside a circle on the
 * image. Point 0 is the centre, point 1 lies on the surface and sets the radius, and point 2
 * anchors the label. Clicks and moves place the points, CircleOnImage supplies the circle for both
 * hit test and drawing, and Draw fetches the statistics text. That text is cached, so whatever
 * changes the sphere must set m_statsStale or the old figures stay on screen.
 */
#include "annotation/general/space3d/AnnotationROI3D.h"

#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/general/space3d/Space3DFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

constexpr double kHitDistance = 5.0;
// The label box reaches this many pixels beyond the text on each side.
constexpr int kBoxMargin = 5;
// A centre or surface point that moves by this much (mm, in any coordinate) makes the statistics stale.
constexpr double kMoveTolerance = 0.0001;
// Cubic inches per cubic millimetre, as the precision in dots per cubic inch takes it.
const double kCubicInchesPerCubicMm = 0.0394 * 0.0394 * 0.0394;

// The circle's centre and the rim point its radius runs to, on the screen.
struct ScreenCircle {
    POINT centre;
    POINT rim;
};

// Where the sphere meets the image: a cone whose radius shrinks by the centre's distance from the plane.
std::optional<ScreenCircle> CircleOnImage(CTarnImage& image, const CVector3& centre, float sphereRadius,
                                          const PatientProjection& projection)
{
    // The radius falls linearly with the distance: a sphere of 20 on a plane 5 away gives 15. The
    // caller must pass a projection with at least one distance and one screen point.
    const float radiusHere = sphereRadius - std::fabs(static_cast<float>(projection.distances[0]));
    CVector3 row, column, position;
    // The negated comparison also rejects NaN, and the image plane is requested only when there is
    // a circle to show.
    if (!(radiusHere > 0.0f) || !image.GetImagePlane(row, column, position)) {
        return std::nullopt;
    }
    // Stepping from the centre along the image's row direction in patient space and projecting the
    // result lets the image's own mapping supply zoom and rotation; no pixel spacing is needed
    // here.
    const CVector3 r = row.Normalized();
    POINT rim;
    if (!image.PatientToScreen({centre.x + radiusHere * r.x, centre.y + radiusHere * r.y, centre.z + radiusHere * r.z},
                               rim, nullptr)) {
        return std::nullopt;
    }
    return ScreenCircle{projection.screen[0], rim};
}

// A count shown in thousands ("k") or millions ("m") from a thousand or a million on.
struct ScaledCount {
    double value;
    const char* suffix;
};

ScaledCount ScaleCount(double n)
{
    // Millions are tested first, since they would also pass the test for thousands: 2500000 gives
    // 2.5 with "m", 1000 gives 1 with "k", and 999 stays plain.
    if (n >= 1000000.0) {
        return {n / 1000000.0, "m"};
    }
    if (n >= 1000.0) {
        return {n / 1000.0, "k"};
    }
    return {n, ""};
}

} // namespace

float CAnnotationROI3D::SphereRadius() const
{
    if (m_points3d.size() < 2) {
        return 0.0f;
    }
    const CVector3& a = m_points3d[0];
    const CVector3& b = m_points3d[1];
    return static_cast<float>(CVector3(b.x - a.x, b.y - a.y, b.z - a.z).Length());
}

void CAnnotationROI3D::PlaceLabelAnchor(CTarnImage& image, POINT pointer)
{
    // Without a centre on the screen the label goes where the pointer is.
    POINT c = pointer;
    if (!m_points3d.empty() && !image.PatientToScreen(m_points3d[0], c, nullptr)) {
        // Restores the pointer position, whatever the failed projection left in c.
        c = pointer;
    }
    // Taking the larger x and the larger y puts the anchor at the lower right of the box spanned
    // by centre and pointer: a pointer at (10, 80) and a centre at (50, 40) give (50, 80).
    SetScreenPoint(image, 2, POINT{std::max(pointer.x, c.x), std::max(pointer.y, c.y)});
}

int CAnnotationROI3D::HitTest(CTarnImage& image, POINT screenPoint)
{
    PatientProjection projection;
    if (m_points3d.size() < 2 || !image.PatientToScreenPoints(m_points3d, projection.screen, &projection.distances) ||
        projection.distances.empty() || projection.screen.empty()) {
        return 0;
    }
    const std::optional<ScreenCircle> circle = CircleOnImage(image, m_points3d[0], SphereRadius(), projection);
    if (!circle) {
        return 0;
    }
    // The rim point lies on the circle, so it has to be tested first; the circle test would
    // otherwise claim it.
    if (Distance(screenPoint, circle->rim) <= kHitDistance) {
        return kHitSurface;
    }
    // Measures how far the pointer is from the line of the circle, inside or outside. With a
    // screen radius of 40, distances of 35 to 45 from the centre hit; the interior does not.
    const double onCircle = std::fabs(Distance(screenPoint, circle->centre) - Distance(circle->rim, circle->centre));
    return onCircle <= kHitDistance ? kHitCircle : 0;
}

bool CAnnotationROI3D::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarn3DAnnotation::OnLButtonDown(image, screenPoint);
    }
    const std::size_t n = m_points3d.size();
    if (n == 0) {
        return CreatingClick(*this, [&] {
            // The first click creates centre, surface point and label anchor together at the
            // click. The following moves can then simply set points 1 and 2, and creation goes on
            // with a radius of zero.
            for (int i = 0; i < 3; ++i) {
                AddScreenPoint(image, screenPoint.x, screenPoint.y);
            }
            return false;
        });
    }
    // The second click fixes the surface point and the label. With only one or two points present
    // the click is consumed without effect.
    if (n >= 3) {
        SetScreenPoint(image, 1, screenPoint);
        PlaceLabelAnchor(image, screenPoint);
        SetState(kStateIdle);
    }
    return true;
}

bool CAnnotationROI3D::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarn3DAnnotation::OnMouseMove(image, screenPoint);
    }
    // The radius changes with each move during creation, so the cached text no longer fits the
    // sphere.
    m_statsStale = true;
    SetScreenPoint(image, 1, screenPoint);
    PlaceLabelAnchor(image, screenPoint);
    return true;
}

bool CAnnotationROI3D::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    // The base drag changes the points in place, so a copy is needed to find out afterwards which
    // of them moved.
    const std::vector<CVector3> before = m_points3d;
    const bool moved = CTarn3DAnnotation::OnMouseDrag(image, screenPoint);
    if (!moved) {
        return false;
    }
    // Only centre and surface point define the sphere. Dragging the label anchor alone keeps the
    // cached statistics and avoids computing them again.
    for (std::size_t i = 0; i < 2 && i < before.size() && i < m_points3d.size(); ++i) {
        const CVector3& a = before[i];
        const CVector3& b = m_points3d[i];
        if (std::fabs(a.x - b.x) >= kMoveTolerance || std::fabs(a.y - b.y) >= kMoveTolerance ||
            std::fabs(a.z - b.z) >= kMoveTolerance) {
            m_statsStale = true;
        }
    }
    return true;
}

std::string CAnnotationROI3D::ComposeText(CTarnImage& image, const SphereStatistics& st) const
{
    // A single slice gives no volume to measure, so a notice replaces all figures.
    if (st.slicesUsed == 1) {
        return "Spherical Interest (3D):\nNot available on standalone image";
    }
    std::string text = "Spherical Interest (3D):\n";
    if (m_showRadiusAndVolume) {
        text += FormatText("Radius: %.2f%s\nVolume: %.2f%s\n", st.radius, "mm", st.volume / 1000.0, "cm\u00B3");
    }
    const std::string units = image.GetValueUnits();
    const char* u = units.c_str();
    text += FormatText("Min: %.2f %s\nMax: %.2f %s\nMean: %.2f %s\nStdDev: %.2f %s\n", image.ScaleValue(st.minimum), u,
                       image.ScaleValue(st.maximum), u, image.ScaleValue(st.mean), u,
                       image.ScaleValue(st.standardDeviation), u);
    const ScaledCount voxels = ScaleCount(st.voxelCount);
    // Integer division cuts the shown count: 1999 voxels appear as 1k. The thresholds must stay
    // equal to those in ScaleCount, which supplies the suffix.
    const int shownVoxels = st.voxelCount >= 1000000 ? st.voxelCount / 1000000
                            : st.voxelCount >= 1000  ? st.voxelCount / 1000
                                                     : st.voxelCount;
    // The precision divides by the volume: an empty or unknown volume (or one so small that the quotient
    // overflows) has none.
    std::optional<ScaledCount> precision;
    std::optional<std::int32_t> shownPrecision;
    if (std::isfinite(st.volume) && st.volume > 0.0) {
        // Voxels per cubic inch: 1000 voxels in 1000 cubic millimetres give about 16350, which
        // scales to 16.35 with "k".
        precision =
            ScaleCount(double(static_cast<std::uint32_t>(st.voxelCount)) / (st.volume * kCubicInchesPerCubicMm));
        // Adding 0.5 before truncation rounds the scaled value, so 16.35 shows as 16k. A value
        // that TruncToInt cannot deliver leaves the precision as N/A.
        shownPrecision = TruncToInt(precision->value + 0.5);
    }
    if (shownPrecision) {
        text += FormatText("Precision: %d%s dpi\u00B3 (%d%s pixels)\n", *shownPrecision, precision->suffix, shownVoxels,
                           voxels.suffix);
    } else {
        text += FormatText("Precision: N/A (%d%s pixels)\n", shownVoxels, voxels.suffix);
    }
    return text + FormatText("Slices Used: %d", st.slicesUsed);
}

std::string CAnnotationROI3D::StatisticsText(CTarnImage& image)
{
    // Drawing happens far more often than the sphere changes, so the text is reused until
    // something marks it stale.
    if (!m_statsStale) {
        return m_statsText;
    }
    SphereStatistics statistics;
    // Needs a centre, which Draw guarantees by requiring two points. On failure the N/A text is
    // returned without being cached and the flag stays set, so the next draw asks for the
    // statistics again.
    if (!image.GetSphereStatistics(m_points3d[0], SphereRadius(), statistics)) {
        return std::string("Spherical Interest (3D):\n") + (m_showRadiusAndVolume ? "Radius: N/A\nVolume: N/A\n" : "") +
               "Min: N/A\nMax: N/A\nMean: N/A\nStdDev: N/A\nPrecision: N/A\nSlices Used: N/A";
    }
    m_statsText = ComposeText(image, statistics);
    m_statsStale = false;
    return m_statsText;
}

void CAnnotationROI3D::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    // Centre and surface point are both needed for a radius; the label anchor is not.
    if (m_points3d.size() < 2) {
        return;
    }
    DrawProjected(image, canvas, m_points3d, [&](const PatientProjection& projection) {
        const std::optional<ScreenCircle> circle = CircleOnImage(image, m_points3d[0], SphereRadius(), projection);
        if (!circle) {
            return;
        }
        const DrawingStyle style = MakeSolidStyle(image, *this);
        const graphics::PointF c = ToPointF(circle->centre), s = ToPointF(circle->rim);
        // The radius on the screen whichever way the view is turned.
        const double k = Distance(circle->centre, circle->rim);
        canvas.DrawEllipse(style.pen, graphics::RectF(c.x - k, c.y - k, 2.0 * k, 2.0 * k));

        const std::string text = StatisticsText(image);
        canvas.FillRectangle(style.brush, HandleSquare(s, style.penWidth));
        DrawLabel(canvas, style, text, s);
        const graphics::SizeF size = canvas.MeasureString(text, style.font);
        const POINT r = circle->rim;
        const std::optional<std::int32_t> width = TruncToInt(size.width + kBoxMargin),
                                          height = TruncToInt(size.height + kBoxMargin);
        // The label's box is updated only when both sizes convert to integers. For a rim point at
        // (100, 100) and text of 80 by 40 it runs from (95, 95) to (185, 145); clamping keeps the
        // sums from overflowing near the integer limits.
        if (width && height) {
            m_label.current = {AddClamped(r.x, -kBoxMargin), AddClamped(r.y, -kBoxMargin), AddClamped(r.x, *width),
                               AddClamped(r.y, *height)};
        }

        // Works on a copy, so the half-width dashed radius line leaves the style's own pen
        // unchanged.
        graphics::Pen dashed = style.pen;
        dashed.SetWidth(style.pen.GetWidth() / 2.0);
        dashed.SetDashPattern({2.0, 4.0});
        canvas.DrawLine(dashed, c, s);
    });
}

void CAnnotationROI3D::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenProjected(image, m_points3d, region);
}

int CAnnotationROI3D::ToXML(xmlcc::ElementPtr& element)
{
    // Nothing is added to the common 3D part: radius and statistics can be derived again from the
    // points and the image.
    return Write3DXml(*this, element, [](const xmlcc::ElementPtr&) {});
}

int CAnnotationROI3D::FromXML(xmlcc::ElementPtr element)
{
    return Read3DXml(*this, element, [](const xmlcc::Element&) {});
}

} // namespace mervok::tarn::annotation

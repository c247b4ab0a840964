/*
 * Measures the angle between two lines in the wedge picked by a fifth point, and draws it.
 * ComputeAngle is the one place where the measured state is set: Draw calls it before using the
 * arc, and the LOC report calls it for a tool that has not been measured. AddUpdateRegion measures
 * nothing and relies on the arc and label boxes left by earlier calls. Angles come from image
 * points, the boxes are in screen pixels.
 */
#include "annotation/chiro/loc/AnnotationChiroLOCBasic.h"

#include "annotation/chiro/loc/LocWedge.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/general/angle/AngleDrawing.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kWedgePoint = 4;
// How far each line runs on beyond its points, in image pixels.
constexpr double kRunOn = 400.0;
constexpr int kArcRegionMargin = 5;

// The lines the tool shows with the points it has, run on beyond their ends, in image pixels.
std::vector<std::array<POINT, 2>> ShownLines(const std::vector<POINT>& p)
{
    // Two or three points give one line, four or five give both; the fifth point adds no line.
    std::vector<std::array<POINT, 2>> lines;
    if (p.size() >= 2) {
        lines.push_back(RunOnLine(p[0], p[1], kRunOn));
    }
    if (p.size() >= 4) {
        lines.push_back(RunOnLine(p[2], p[3], kRunOn));
    }
    return lines;
}

} // namespace

AnnotationResult CAnnotationChiroLOCBasic::GetResult() const
{
    // The sign is applied only here: a measured 12.5 with m_negative set is reported as -12.5.
    // After a failed measurement the old angle is still returned, but marked invalid.
    return {m_negative ? -m_angle : m_angle, m_computed};
}

void CAnnotationChiroLOCBasic::ComputeAngle(CTarnImage& image)
{
    std::vector<POINT> screen;
    // Both conditions are checked before any member is written, so an early return keeps the
    // previous measurement whole.
    if (m_points.size() < kPointCount || !ScreenPoints(image, screen)) {
        return;
    }
    const std::vector<POINT>& p = m_points;
    const std::optional<LocWedge> wedge = MeasureWedge(p[0], p[1], p[2], p[3], p[kWedgePoint]);
    m_computed = wedge.has_value();
    // Cleared first, so a wedge without a centre keeps its angle but has an empty arc box.
    m_arcBox = RECT{};
    if (!wedge) {
        return;
    }
    m_angle = wedge->arc.angle;
    m_arcStart = wedge->arc.start;
    m_negative = wedge->negative;
    if (!wedge->centre) {
        return;
    }
    POINT centre = *wedge->centre;
    if (image.ImageToScreen(centre)) {
        // The radius is taken on the screen, from the converted centre to the fifth point, so the
        // arc follows the zoom.
        m_arcBox = ArcSquare(centre, Distance(centre, screen[kWedgePoint]));
    }
}

void CAnnotationChiroLOCBasic::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        for (std::array<POINT, 2> line : ShownLines(m_points)) {
            std::vector<POINT> ends(line.begin(), line.end());
            if (image.ImageToScreenPoints(ends)) {
                canvas.DrawLine(style.pen, ToPointF(ends[0]), ToPointF(ends[1]));
            }
        }
        if (m_points.size() < kPointCount) {
            return;
        }
        ComputeAngle(image);
        if (!m_computed) {
            return;
        }
        DrawDashedArc(canvas, style.pen, m_arcBox.ToRectF(), m_arcStart, m_angle);
        // Prints m_angle without the sign that GetResult applies, so the label can read 12.50
        // while the report gets -12.50.
        const std::string label = FormatText("%.2f", m_angle);
        const graphics::PointF at = ToPointF(screen[kWedgePoint]);
        const graphics::SizeF size = canvas.MeasureString(label, style.font);
        m_labelBox = {at.x, at.y, size.width, size.height};
        DrawLabel(canvas, style, label, at);
    });
}

void CAnnotationChiroLOCBasic::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        const double penWidth = GetPenWidth(image, m_textMode);
        if (m_state == kStateCreating || m_state == kStateDragging || m_state == kStateHover) {
            for (const POINT& p : screen) {
                ExcludeSquare(region, ToPointF(p), 2.5 * penWidth);
            }
        }
        for (std::array<POINT, 2> line : ShownLines(m_points)) {
            std::vector<POINT> ends(line.begin(), line.end());
            if (image.ImageToScreenPoints(ends)) {
                ExcludeWidenedLine(region, penWidth + 2.0, ToPointF(ends[0]), ToPointF(ends[1]));
            }
        }
        // The arc box is widened by the margin on every side; the label box is the one measured by
        // the last drawing that got as far as the label.
        if (m_points.size() == kPointCount && m_computed) {
            RECT grown = m_arcBox;
            grown = {AddClamped(grown.left, -kArcRegionMargin), AddClamped(grown.top, -kArcRegionMargin),
                     AddClamped(grown.right, kArcRegionMargin), AddClamped(grown.bottom, kArcRegionMargin)};
            region.Exclude(grown.ToRectF());
            region.Exclude(m_labelBox);
        }
    });
}

} // namespace mervok::tarn::annotation

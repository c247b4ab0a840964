// A graphics path: figures of lines and cubic Bezier curves, open or closed, with a fill rule.
// Arcs, ellipses and cardinal curves are turned into Bezier segments here, so every canvas (pixels or
// the recording one) sees the same geometry.
#pragma once

#include "graphics/Matrix.h"
#include "graphics/Types.h"

#include <span>
#include <vector>

namespace mervok::tarn::graphics {

class Pen;

// Alternate is the even-odd rule; Winding the non-zero rule.
enum class FillMode { Alternate, Winding };

struct PathCommand {
    enum class Kind { MoveTo, LineTo, CurveTo, Close };
    Kind kind = Kind::MoveTo;
    PointF p1; // the end point (MoveTo, LineTo) or the first control point (CurveTo)
    PointF p2; // second control point (CurveTo)
    PointF p3; // end point (CurveTo)
};

// A flattened figure: a polyline, closed or not.
struct Polyline {
    std::vector<PointF> points;
    bool closed = false;
};

class Path {
public:
    explicit Path(FillMode mode = FillMode::Alternate) : m_fillMode(mode) {}

    FillMode GetFillMode() const { return m_fillMode; }
    void SetFillMode(FillMode mode) { m_fillMode = mode; }

    // Ends the current figure without closing it; the next addition starts a new one.
    void StartFigure() { m_figureOpen = false; }
    void CloseFigure();

    // Lines, arcs and curves join the open figure (a line from its last point); shapes are figures of their own.
    void AddLine(PointF a, PointF b);
    void AddLines(std::span<const PointF> points);
    void AddArc(const RectF& box, double startDegrees, double sweepDegrees);
    void AddBezier(PointF p0, PointF c1, PointF c2, PointF p3);
    // A cardinal spline through the points; tension 0.5 as the default curve.
    void AddCurve(std::span<const PointF> points, double tension = 0.5);
    void AddClosedCurve(std::span<const PointF> points, double tension = 0.5);
    void AddRectangle(const RectF& rect);
    void AddEllipse(const RectF& box);
    void AddPolygon(std::span<const PointF> points);
    void AddPath(const Path& other);

    void Reset();
    bool IsEmpty() const { return m_commands.empty(); }
    const std::vector<PathCommand>& Commands() const { return m_commands; }

    // Applies the transform to every point.
    void Transform(const Matrix& m);
    // Every coordinate is finite.
    bool IsFinite() const;
    // Figures as polylines in the coordinates of the transform, curves split to the tolerance.
    std::vector<Polyline> Flatten(const Matrix& m = Matrix(), double tolerance = 0.25) const;
    // Bounding box of the flattened figures (an empty rectangle at 0 for an empty path).
    RectF GetBounds(const Matrix& m = Matrix()) const;
    // Inside the filled path under its fill rule.
    bool IsVisible(PointF p) const;
    // Within half the pen width of the outline.
    bool IsOutlineVisible(PointF p, const Pen& pen) const;
    // Replaces the path by the outline of its stroke with the pen (flat caps, round joins), to the
    // tolerance, as closed figures filled with the non-zero rule. Dashes are not taken into account.
    void Widen(const Pen& pen, double flatness = 0.25);

private:
    void MoveOrLineTo(PointF p);
    PointF CurrentPoint() const;

    std::vector<PathCommand> m_commands;
    FillMode m_fillMode;
    bool m_figureOpen = false;
    PointF m_figureStart;
};

// The arc of the ellipse in the box from startDegrees over sweepDegrees (clockwise, y down, angles of
// the points as seen from the centre) as Bezier segments: the start point followed by triples of
// control, control, end. |sweep| is limited to 360 degrees.
std::vector<PointF> ArcBezierPoints(const RectF& box, double startDegrees, double sweepDegrees);

} // namespace mervok::tarn::graphics

/*
 * Draws an ellipse at any angle by turning the canvas, and builds its update region from a curve
 * through the four points. Draw and AddUpdateRegion do nothing until all four points exist,
 * whereas HitTest passes the annotation on without that check and asks for the outline, not the
 * inside.
 */
#include "annotation/general/shapes/AnnotationFreeEllipse.h"

#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"
#include "annotation/geometry/Matrix3.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {
constexpr std::size_t kPointCount = 4;
} // namespace

int CAnnotationFreeEllipse::HitTest(CTarnImage& image, POINT screenPoint)
{
    return EllipseHitTest(*this, image, screenPoint, EllipseBody::OnOutline);
}

void CAnnotationFreeEllipse::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() < kPointCount) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        if (ShowsShapeHandles(m_state)) {
            DrawHandles(canvas, style, s);
        }
        const double dx = double(s[1].x) - s[0].x;
        const double dy = double(s[1].y) - s[0].y;
        const double major = std::hypot(dx, dy);
        // The divisions by major below need a length above zero; the handles are already drawn by
        // then.
        if (!(major > 0.0)) {
            return;
        }
        // Only the distance between points 2 and 3 counts here, not their position or direction.
        const double minor = std::hypot(double(s[3].x) - s[2].x, double(s[3].y) - s[2].y);
        const Point2D centre{(double(s[0].x) + s[1].x) / 2.0, (double(s[0].y) + s[1].y) / 2.0};
        // The ellipse is drawn around the origin, so this matrix has to turn it and carry it to
        // the centre. Ends at (0, 0) and (30, 40) give a major axis of 50, the centre (15, 20) and
        // an angle of about 53 degrees.
        const CMatrix3 frame = CMatrix3::Rotation(std::atan2(dy / major, dx / major)) * CMatrix3::Translation(centre);
        const graphics::Matrix outer = canvas.GetTransform();
        canvas.MultiplyTransform(frame.GetGraphicsMatrix(), graphics::MatrixOrder::Prepend);
        canvas.DrawEllipse(style.pen, graphics::RectF(-major / 2.0, -minor / 2.0, major, minor));
        // Back to the transform the caller drew in, which need not be the identity.
        canvas.SetTransform(outer);
    });
}

void CAnnotationFreeEllipse::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.size() < kPointCount) {
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& s) {
        const double width = UpdatePenWidth(image, *this);
        if (ShowsShapeHandles(m_state)) {
            ExcludeHandleSquares(region, s, width);
        }
        // The order 0, 2, 1, 3 alternates between the axes and so runs round the ellipse; index
        // order would cut across its middle.
        const graphics::PointF around[] = {ToPointF(s[0]), ToPointF(s[2]), ToPointF(s[1]), ToPointF(s[3]),
                                           ToPointF(s[0])};
        graphics::Path path;
        path.AddClosedCurve(around);
        ExcludeWidenedPath(region, std::move(path), width);
    });
}

} // namespace mervok::tarn::annotation

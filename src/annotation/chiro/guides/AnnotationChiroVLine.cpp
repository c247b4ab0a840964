#include "annotation/chiro/guides/AnnotationChiroVLine.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

// The line reaches this fraction of the distance between the centres beyond each of them.
constexpr double kReachBeyondCentres = 0.25;

} // namespace

bool CAnnotationChiroVLine::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    return PlaceChainedClick(*this, image, screenPoint, kPoints, ExtraClick::GivesUp);
}

bool CAnnotationChiroVLine::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

void CAnnotationChiroVLine::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        const std::vector<POINT>& p = m_points;
        const std::size_t n = p.size();
        // In image pixels, halves truncated toward zero: the middle of the side points of A, A's centre, the
        // middle of the side points of B, B's centre.
        std::vector<POINT> centres;
        if (n >= 2) {
            centres.push_back(Midpoint(p[0], p[1]));
        }
        if (n >= 3) {
            centres.push_back(Midpoint(p[2], centres[0]));
        }
        if (n >= 5) {
            centres.push_back(Midpoint(p[3], p[4]));
        }
        if (n == kPoints) {
            centres.push_back(Midpoint(p[5], centres[2]));
        }
        if (!image.ImageToScreenPoints(centres)) {
            return;
        }
        for (const POINT& c : centres) {
            DrawCrossMark(canvas, style.pen, ToPointF(c), 2.0 * style.penWidth);
        }
        if (n == kPoints) {
            DrawExtendedLine(canvas, style.pen, centres[1], centres[3], kReachBeyondCentres);
        }
    });
}

void CAnnotationChiroVLine::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

} // namespace mervok::tarn::annotation

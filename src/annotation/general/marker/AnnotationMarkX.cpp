/*
 * Draws a small triangle, star or cross around a single image point. Draw converts that point to
 * the screen, picks the glyph by comparing the type name and sizes it either from the screen's
 * pixel spacing or from the pen width. One click creates the mark. AddUpdateRegion works from the
 * pen width alone and does not depend on an earlier draw.
 */
#include "annotation/general/marker/AnnotationMarkX.h"

#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/general/CreationClicks.h"

#include <vector>

namespace mervok::tarn::annotation {

namespace {

constexpr double kGlyphMillimetres = 3.0;

// Half the glyph's width: 3 mm in screen pixels, or twice the pen width without a screen spacing.
double GlyphSize(CTarnImage& image, double penWidth)
{
    if (const ToolSpacing screen = ReadScreenSpacing(image); screen.known) {
        // At 0.5 mm per screen pixel this gives 3 / 0.5 = 6 pixels. Only the horizontal spacing is
        // used, and the result serves both directions.
        return kGlyphMillimetres / screen.x;
    }
    // A pen 2 wide with a pen scale of 1 gives 2 * 4 * 1 * 0.5 = 4 pixels.
    return penWidth * 4.0 * DisplaySettings().penScale * 0.5;
}

std::vector<graphics::PointF> Triangle(double x, double y, double e)
{
    // The first corner is repeated because DrawLines leaves a polyline open. Screen y grows
    // downwards, so y - e is the upper tip: with e = 6 the base lies 3 pixels below the point and
    // the tip 6 above it.
    return {{x - e, y + e / 2}, {x + e, y + e / 2}, {x, y - e}, {x - e, y + e / 2}};
}

// The outline of a five-pointed star with its top point at (x, y - E), closed on its first point.
std::vector<graphics::PointF> Star(double x, double y, double e)
{
    const double outer = e - e / 10;   // 0.9 E
    const double low = e / 2 + e / 12; // 7E/12
    // Tips and inner corners alternate, going down the left side and back up the right. With e =
    // 60 the left tip is at (x - 54, y - 20) and the inner corner before it at (x - 15, y - 20).
    return {{x, y - e},
            {x - e / 4, y - e / 3},
            {x - outer, y - e / 3},
            {x - e / 3, y + e / 12},
            {x - low, y + 0.75 * e},
            {x, y + e / 3},
            {x + low, y + 0.75 * e},
            {x + e / 3, y + e / 12},
            {x + outer, y - e / 3},
            {x + e / 4, y - e / 3},
            {x, y - e}};
}

} // namespace

bool CAnnotationMarkX::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return OnePointCreationClick(*this, image, screenPoint);
}

void CAnnotationMarkX::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.empty()) {
        return;
    }
    // Only the first point is converted, so further points would have no effect on the glyph.
    DrawInToolFrame(image, canvas, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        DrawingStyle style = MakeDrawingStyle(image, *this);
        style.pen.SetDashStyle(graphics::DashStyle::Solid); // the glyph stays solid while dragged
        const double x = screen[0].x, y = screen[0].y;
        const double e = GlyphSize(image, style.penWidth);
        if (m_type == "TA_ANNO_MARKX") {
            canvas.DrawLines(style.pen, Triangle(x, y, e));
        } else if (m_type == "TA_ANNO_MARKX_STAR") {
            canvas.DrawLines(style.pen, Star(x, y, e));
        } else {
            // The cross takes its size from the pen width and not from e, unlike the other two
            // glyphs.
            DrawCrossMark(canvas, style.pen, {x, y}, 2.0 * style.penWidth);
        }
    });
}

void CAnnotationMarkX::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.empty()) {
        return;
    }
    UpdateRegionInToolFrame(image, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        // A pen width of 2 gives v = 4 and r = 16, so each diagonal reaches 16 pixels from the
        // point in both directions.
        const double v = GetPenWidth(image, m_textMode) + 2.0;
        const double x = screen[0].x, y = screen[0].y, r = 4.0 * v;
        ExcludeWidenedLine(region, v, {x - r, y - r}, {x + r, y + r});
        ExcludeWidenedLine(region, v, {x + r, y - r}, {x - r, y + r});
    });
}

} // namespace mervok::tarn::annotation

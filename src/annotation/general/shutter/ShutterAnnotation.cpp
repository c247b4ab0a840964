/*
 * Paints and invalidates a shutter for shapes that the derived classes describe. Draw and
 * AddUpdateRegion convert the points to the screen through the tool frame, then ask the virtual
 * methods for path, outline and handles. Both use CoverRegion, so the painted and the updated area
 * agree.
 */
#include "annotation/general/shutter/ShutterAnnotation.h"

#include "annotation/framework/ToolFrame.h"
#include "annotation/general/shapes/ShapeDrawing.h"
#include "graphics/Region.h"

namespace mervok::tarn::annotation {

namespace {

graphics::Region CoverRegion(const graphics::Path& shape)
{
    // The default region has to stand for the whole plane, so that excluding the shape leaves
    // everything outside it.
    graphics::Region cover;
    cover.Exclude(shape);
    return cover;
}

} // namespace

graphics::Brush CShutterAnnotation::CoverBrush(const DrawingStyle& style) const
{
    const ArgbColor rgb = m_state == kStateDragging ? style.brush.GetColor().Rgb() : kHatchRgb;
    const int alpha = m_state == kStateIdle || m_state == kStateHover ? kOpaqueAlpha : kLightAlpha;
    // The alpha goes into the top byte above the RGB value: light alpha 100 with 0x010101 gives
    // 0x64010101, and the back colour gets alpha 65.
    const auto withAlpha = [rgb](int a) { return graphics::Color(ArgbColor(a) << 24 | rgb); };
    return graphics::Brush::Hatch(graphics::HatchStyle::Percent70, withAlpha(alpha), withAlpha(alpha - kBackAlphaDrop));
}

void CShutterAnnotation::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() < MinimumPoints()) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        // The cover is painted after the handles and hatches over their parts outside the shape;
        // the outline comes last and stays on top.
        DrawHandles(canvas, style, Handles(screen));
        canvas.FillRegion(CoverBrush(style), CoverRegion(ShapePath(screen)));
        DrawOutline(canvas, style.pen, screen);
    });
}

void CShutterAnnotation::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.size() < MinimumPoints()) {
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        const double width = UpdatePenWidth(image, *this);
        // Handles, cover and outline are taken out in turn, the same three parts that Draw paints.
        ExcludeHandleSquares(region, Handles(screen), width);
        const graphics::Path shape = ShapePath(screen);
        region.Combine(CoverRegion(shape), graphics::CombineMode::Exclude);
        ExcludeWidenedPath(region, shape, width);
    });
}

} // namespace mervok::tarn::annotation

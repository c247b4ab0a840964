#include "annotation/framework/ToolFrame.h"

#include "annotation/framework/TarnImage.h"
#include "common/TarnException.h"

#include <cmath>

namespace mervok::tarn::annotation {

void DrawInToolFrame(CTarnImage& image, graphics::Canvas& canvas, const std::vector<POINT>& points,
                     const std::function<void(const std::vector<POINT>& screen)>& draw)
{
    graphics::Canvas::ScopedState state(canvas);
    try {
        std::vector<POINT> screen = points;
        std::vector<POINT> source = points;
        if (!image.ImageToScreenPoints(screen) || !image.ImageToSourcePoints(source)) {
            return;
        }
        canvas.SetSmoothingMode(graphics::SmoothingMode::AntiAlias);
        canvas.SetTextRenderingHint(graphics::TextRenderingHint::AntiAlias);
        draw(screen);
    } catch (...) {
        LogCurrentException();
    }
}

void UpdateRegionInToolFrame(CTarnImage& image, const std::vector<POINT>& points,
                             const std::function<void(const std::vector<POINT>& screen)>& update)
{
    try {
        std::vector<POINT> screen = points;
        if (image.ImageToScreenPoints(screen)) {
            update(screen);
        }
    } catch (...) {
        LogCurrentException();
    }
}

void EmptyRegionWhenShown(CTarnImage& image, const std::vector<POINT>& points, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, points, [&](const std::vector<POINT>&) { region.MakeEmpty(); });
}

ToolSpacing ReadToolSpacing(CTarnImage& image)
{
    double x = 1.0, y = 1.0;
    if (!image.GetPixelSpacing(x, y) || !std::isfinite(x) || !std::isfinite(y) || x <= 0.0 || y <= 0.0) {
        return {};
    }
    return {x, y, true};
}

const char* LengthUnit(const ToolSpacing& spacing)
{
    return spacing.known ? "mm" : "px";
}

} // namespace mervok::tarn::annotation

/*
 * Wraps the tools' drawing and region updates, and settles which pixel spacing they measure with.
 * Points are converted in copies, the tool's callback runs only if conversion succeeds, and
 * exceptions end here in the log. Spacing readers check the image's values and fall back to pixel
 * units, with the known flag telling callers which unit they hold.
 */
#include "annotation/framework/ToolFrame.h"

#include "annotation/framework/TarnImage.h"
#include "common/TarnException.h"

#include <cmath>

namespace mervok::tarn::annotation {

void DrawInToolFrame(CTarnImage& image, graphics::Canvas& canvas, const std::vector<POINT>& points,
                     const std::function<void(const std::vector<POINT>& screen)>& draw)
{
    // Declared outside the try block, so the state is restored after the early return and after a
    // logged exception alike.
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
    // The converted points are ignored; the conversion only decides whether the region is emptied.
    UpdateRegionInToolFrame(image, points, [&](const std::vector<POINT>&) { region.MakeEmpty(); });
}

namespace {

// Below a nanometre or above ten metres per pixel no image exists; such values would only make lengths of
// zero or infinity and sizes on the screen of no pixel or of billions.
constexpr double kSmallestSpacing = 1.0e-6;
constexpr double kLargestSpacing = 1.0e4;

bool IsPositiveFinite(double v)
{
    return std::isfinite(v) && v > 0.0;
}

} // namespace

bool IsUsableSpacing(double millimetres)
{
    // NaN fails both comparisons, so no separate finite test is needed.
    return millimetres >= kSmallestSpacing && millimetres <= kLargestSpacing;
}

ToolSpacing ReadToolSpacing(CTarnImage& image)
{
    double x = 1.0, y = 1.0;
    if (!image.GetPixelSpacing(x, y) || !IsUsableSpacing(x) || !IsUsableSpacing(y)) {
        return {};
    }
    return {x, y, true};
}

ToolSpacing ReadScreenSpacing(CTarnImage& image)
{
    double x = 0.0, y = 0.0;
    // The image's own spacing is tested first: without it a screen spacing is not even asked for,
    // and the zoom is used instead.
    if (ReadToolSpacing(image).known && image.GetScreenPixelSpacing(x, y) && IsPositiveFinite(x) &&
        IsPositiveFinite(y)) {
        return {x, y, true};
    }
    double zoomX = 1.0, zoomY = 1.0;
    image.GetZoom(zoomX, zoomY);
    const auto inverse = [](double zoom) {
        // A zoom of 2 gives 0.5 image pixels per screen pixel. The inverse is tested too, because
        // a tiny positive zoom can overflow to infinity when inverted.
        return IsPositiveFinite(zoom) && IsPositiveFinite(1.0 / zoom) ? 1.0 / zoom : 1.0;
    };
    return {inverse(zoomX), inverse(zoomY), false};
}

const char* LengthUnit(const ToolSpacing& spacing)
{
    return spacing.known ? "mm" : "px";
}

} // namespace mervok::tarn::annotation

/*
 * Draws a letter inside a circle around one image point and remembers where the circle went. Draw
 * works out the radii and pen for the screen or for printing, builds the circle's box, and stores
 * it in m_circleBox. HitTest and AddUpdateRegion read that stored box instead of converting the
 * point again, so they answer for the last drawn position and depend on a draw having taken place.
 * Saving and restoring state covers the same box.
 */
#include "annotation/general/marker/AnnotationMarkerL.h"

#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kLetterFontFamily = "Courier";
constexpr float kLetterHeightRatio = 0.65f;

// Radii in whole screen pixels, one for each direction because the spacing may differ between
// them.
struct MarkerSize {
    int rx = 0;
    int ry = 0;
    double penWidth = 1.0;
};

// The circle's radii in screen pixels and the pen: 10 mm at the screen spacing (1 mm per image pixel when the
// image gives none), or a fixed size when printing. Nothing when a display setting gives no pixel size.
std::optional<MarkerSize> SizeOnScreen(CTarnImage& image)
{
    const AnnotationDisplaySettings& settings = DisplaySettings();
    MarkerSize size;
    std::optional<std::int32_t> rx, ry;
    if (settings.print) {
        // Printing ignores the image's spacing: a font scale of 10 gives a radius of 20 pixels and
        // a pen 3 wide.
        rx = ry = TruncToInt(2.0 * settings.fontScale);
        size.penWidth = 0.2 * settings.fontScale + 1.0;
    } else {
        const ToolSpacing screen = ReadScreenSpacing(image);
        // At 0.25 mm per pixel the radius is 10 / 0.25 = 40 pixels and the pen 1.2 / 0.25 = 4.8
        // wide.
        rx = TruncToInt(CAnnotationMarkerL::kRadiusMillimetres / screen.x);
        ry = TruncToInt(CAnnotationMarkerL::kRadiusMillimetres / screen.y);
        size.penWidth = 1.2 / screen.x;
    }
    if (!rx || !ry) {
        return std::nullopt;
    }
    size.rx = *rx;
    size.ry = *ry;
    // Coarse spacing would make the pen too thin: at 2 mm per pixel it would be 0.6 wide and is
    // raised to 1.
    size.penWidth = std::max(size.penWidth, 1.0);
    return size;
}

// A circle 2 ry across with its left edge at x - rx.
RECT CircleBox(POINT centre, const MarkerSize& size)
{
    // The sums are made in 64 bits and then clamped, so a centre near the limits of the integer
    // range cannot overflow.
    RECT box{ClampToInt(std::int64_t(centre.x) - size.rx), ClampToInt(std::int64_t(centre.y) - size.ry), 0,
             ClampToInt(std::int64_t(centre.y) + size.ry)};
    // The width is copied from the height, which keeps the box square. For the centre (100, 100)
    // with rx 50 and ry 40 it runs from 50 to 130 across and from 60 to 140 down.
    box.right = ClampToInt(std::int64_t(box.left) + (std::int64_t(box.bottom) - box.top));
    // A negative radius would turn the box inside out; the swaps keep left and top the smaller
    // sides.
    if (box.right < box.left) {
        std::swap(box.left, box.right);
    }
    if (box.bottom < box.top) {
        std::swap(box.top, box.bottom);
    }
    return box;
}

} // namespace

int CAnnotationMarkerL::HitTest(CTarnImage&, POINT screenPoint)
{
    const RECT& box = m_circleBox.current;
    // The ellipse is rebuilt from the box: 50 to 130 across gives a centre at 90 and a half-width
    // of 40.
    const POINT centre{ClampToInt((std::int64_t(box.left) + box.right) / 2),
                       ClampToInt((std::int64_t(box.top) + box.bottom) / 2)};
    const int a = ClampToInt(std::int64_t(box.Width()) / 2), b = ClampToInt(std::int64_t(box.Height()) / 2);
    return IsInEllipse(screenPoint, centre, a, b) ? kHitBody : 0;
}

bool CAnnotationMarkerL::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return OnePointCreationClick(*this, image, screenPoint);
}

void CAnnotationMarkerL::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.empty()) {
        return;
    }
    DrawInToolFrame(image, canvas, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        const graphics::Color color(GetColor(false));
        const std::optional<MarkerSize> size = SizeOnScreen(image);
        if (!size) {
            return;
        }
        const RECT box = CircleBox(screen[0], *size);
        // Stored for HitTest and AddUpdateRegion. The early return above leaves the box of the
        // previous draw in place.
        m_circleBox.current = box;
        canvas.DrawEllipse(graphics::Pen(color, size->penWidth), box.ToRectF());
        // The letter scales with the circle: a box 80 pixels high gives a font of 52 pixels.
        const graphics::Font font(kLetterFontFamily, static_cast<float>(box.Height()) * kLetterHeightRatio,
                                  graphics::FontStyle::Bold, graphics::FontUnit::Pixel);
        const graphics::RectF layout(box.left, box.top, double(box.Width()) + 1.0, double(box.Height()) + 1.0);
        canvas.DrawString(m_letter, font, graphics::Brush::Solid(color), layout,
                          {graphics::StringAlignment::Center, graphics::StringAlignment::Center});
    });
}

void CAnnotationMarkerL::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    const RECT& box = m_circleBox.current;
    // A box without width means that there is no drawn circle to take out, so the region is
    // emptied as a whole.
    if (box.Width() == 0) {
        region.MakeEmpty();
        return;
    }
    // A pen width of 2 adds 6 pixels on each side.
    const double m = GetPenWidth(image, m_textMode) + 4.0;
    region.Exclude(graphics::RectF::FromLTRB(box.left - m, box.top - m, box.right + m, box.bottom + m));
}

} // namespace mervok::tarn::annotation

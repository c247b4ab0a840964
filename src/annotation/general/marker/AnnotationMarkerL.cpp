#include "annotation/general/marker/AnnotationMarkerL.h"

#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kLetterFontFamily = "Courier";
constexpr float kLetterHeightRatio = 0.65f;

struct MarkerSize {
    int rx = 0;
    int ry = 0;
    double penWidth = 1.0;
};

// The circle's radii in screen pixels and the pen: 10 mm at the screen spacing (1 mm per pixel when the
// image gives none), or a fixed size when printing.
MarkerSize SizeOnScreen(CTarnImage& image)
{
    const AnnotationDisplaySettings& settings = DisplaySettings();
    MarkerSize size;
    if (settings.print) {
        size.rx = size.ry = TruncToInt(2.0 * settings.fontScale);
        size.penWidth = 0.2 * settings.fontScale + 1.0;
    } else {
        double sx = 0.0, sy = 0.0;
        image.GetScreenPixelSpacing(sx, sy);
        if (!(sx > 0.0) || !(sy > 0.0)) {
            sx = sy = 1.0;
        }
        size.rx = TruncToInt(CAnnotationMarkerL::kRadiusMillimetres / sx);
        size.ry = TruncToInt(CAnnotationMarkerL::kRadiusMillimetres / sy);
        size.penWidth = 1.2 / sx;
    }
    size.penWidth = std::max(size.penWidth, 1.0);
    return size;
}

// A circle 2 ry across with its left edge at x - rx.
RECT CircleBox(POINT centre, const MarkerSize& size)
{
    RECT box{TruncToInt(double(centre.x) - size.rx), TruncToInt(double(centre.y) - size.ry), 0,
             TruncToInt(double(centre.y) + size.ry)};
    box.right = TruncToInt(double(box.left) + (double(box.bottom) - box.top));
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
    const POINT centre{TruncToInt((double(box.left) + box.right) / 2), TruncToInt((double(box.top) + box.bottom) / 2)};
    const int a = TruncToInt(double(box.Width()) / 2), b = TruncToInt(double(box.Height()) / 2);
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
        const MarkerSize size = SizeOnScreen(image);
        const RECT box = CircleBox(screen[0], size);
        m_circleBox.current = box;
        canvas.DrawEllipse(graphics::Pen(color, size.penWidth), box.ToRectF());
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
    if (box.Width() == 0) {
        region.MakeEmpty();
        return;
    }
    const double m = GetPenWidth(image, m_textMode) + 4.0;
    region.Exclude(graphics::RectF::FromLTRB(box.left - m, box.top - m, box.right + m, box.bottom + m));
}

} // namespace mervok::tarn::annotation

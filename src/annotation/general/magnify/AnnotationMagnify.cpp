/*
 * Draws a box filled with an enlarged copy of the image region under it, and lets keys change the
 * enlargement. Draw converts the two corners to a screen box, has DrawEnlarged fill it with pixels
 * requested from the image at the current factor, and then outlines it. The factor is shared
 * state: OnKeyDown changes it and the next drawing uses it for both the pixels and the label. Hit
 * testing and the update region start from the base box's behaviour and add the inside.
 */
#include "annotation/general/magnify/AnnotationMagnify.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"
#include "graphics/Bitmap.h"

#include <algorithm>

namespace mervok::tarn::annotation {

int CAnnotationMagnify::HitTest(CTarnImage& image, POINT screenPoint)
{
    // The handles are asked first because they lie on the box's border, which the body test below
    // would also accept.
    if (const int code = CBoxShape::HitTest(image, screenPoint); code != 0) {
        return code;
    }
    std::vector<POINT> screen;
    POINT pointer = screenPoint;
    // Only the success of this conversion matters here, since the body test works in image
    // coordinates. The size check must come first because both corners are read below.
    if (m_points.size() < 2 || !ScreenPoints(image, screen)) {
        return 0;
    }
    if (!image.ScreenToImage(pointer)) {
        return 0;
    }
    // Normalising allows the second corner to lie left of or above the first, as after a drag up
    // and to the left.
    const Rect2D box =
        Rect2D{double(m_points[0].x), double(m_points[0].y), double(m_points[1].x), double(m_points[1].y)}.Normalized();
    return box.Contains(ToPoint2D(pointer)) ? kShapeBodyHit : 0;
}

bool CAnnotationMagnify::OnKeyDown(CTarnImage&, KeyCode key, int step)
{
    if (key == kKeyPadPlus || key == kKeyPlus) {
        m_factor += step;
    } else if (key == kKeyPadMinus || key == kKeyMinus) {
        m_factor -= step;
    } else {
        return false;
    }
    // The limits hold for a step of any size: from 3, a step of 20 ends at 10. At a limit the key
    // still counts as handled, although the factor stays the same.
    m_factor = std::clamp(m_factor, kSmallestFactor, kLargestFactor);
    return true;
}

void CAnnotationMagnify::DrawEnlarged(CTarnImage& image, graphics::Canvas& canvas, const graphics::RectF& box,
                                      const DrawingStyle& style)
{
    const std::optional<POINT> topLeft = ToPOINT({box.Left(), box.Top()});
    const std::optional<POINT> bottomRight = ToPOINT({box.Right(), box.Bottom()});
    std::optional<graphics::Bitmap> pixels;
    // The order of the tests matters: the corners are dereferenced only once both are known to
    // exist, and the pixels are checked after the image has had its chance to supply them.
    if (!topLeft || !bottomRight || !image.GetZoomedPixels(*topLeft, *bottomRight, double(m_factor), pixels) ||
        !pixels) {
        return;
    }
    graphics::ImageAttributes attributes;
    if (image.GetZoomedPixelsFormat() == kZoomedPixelsInverted) {
        attributes.colorMatrix = graphics::ColorMatrix::Invert();
    }
    // The image has enlarged the region already: its pixels go one to one into the rectangle.
    canvas.DrawImage(*pixels, box, graphics::RectF(0, 0, box.width, box.height), &attributes);
    const std::string label = FormatText("%dx", m_factor);
    const graphics::SizeF size = canvas.MeasureString(label, style.font);
    const Rect2D area = ToRect2D(box);
    // Both the top-left and the bottom-right corner of the measured text must lie in the box. A
    // text 18 by 12 pixels is therefore left out of a box 40 wide and 10 high.
    if (area.Contains({box.x, box.y}) && area.Contains({box.x + size.width, box.y + size.height})) {
        DrawLabel(canvas, style, label, {box.x, box.y});
    }
}

void CAnnotationMagnify::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() < 2) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        if (ShowsShapeHandles(m_state)) {
            const auto handles = RectangleHandlePositions(screen[0], screen[1]);
            DrawHandles(canvas, style, {handles.begin(), handles.end()});
        }
        const graphics::RectF box = NormalisedBox(screen[0], screen[1]);
        DrawEnlarged(image, canvas, box, style);
        // The outline comes after the pixels so that they do not cover it, and it appears even
        // when DrawEnlarged returned without drawing.
        canvas.DrawRectangle(style.pen, box);
    });
}

void CAnnotationMagnify::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    CBoxShape::AddUpdateRegion(image, region);
    if (m_points.size() < 2) {
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        // The inside has to be taken out as well as the border, because the enlarged pixels fill
        // the whole box.
        region.Exclude(NormalisedBox(screen[0], screen[1]));
    });
}

} // namespace mervok::tarn::annotation

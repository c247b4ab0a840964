// What the three-point circle and the radial circle share: an X of half-width two pen widths on every
// point, the size text with its unit ("mm" whenever the image's spacing is known, 1.0 included; "px"
// without one), the last point following the pointer while the circle is created, and a redraw of
// everything on update.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolDrawing.h"

#include <cstddef>
#include <string>

namespace mervok::tarn::annotation {

// The size text centred four font heights beside the middle of the chord from screen point 0 to screen
// point 2, on the side away from screen point 1.
void DrawSizeBesideChord(graphics::Canvas& canvas, const DrawingStyle& style, const std::string& text,
                         const std::vector<POINT>& screen);

class CCircleFigure : public CTarnAnnotation {
public:
    // The size in image pixels times the x spacing, "%.2f" with the unit.
    static std::string SizeText(CTarnImage& image, double pixels);

    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // While being created the point marks only; afterwards the marks and the circle of a figure with its
    // full number of points, and nothing for any other number.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

protected:
    CCircleFigure(std::string typeName, std::size_t pointCount);

    // Draws the circle and its text of a complete figure, the point marks already drawn.
    virtual void DrawCircle(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                            const std::vector<POINT>& screen) = 0;

private:
    std::size_t m_pointCount;
};

} // namespace mervok::tarn::annotation

// The base of the chiropractic tools made of a fixed number of clicked points: the clicks that collect them
// while the last one follows the pointer, the handles on every point in every state, an update region left
// empty, and the tool's own figure drawn over its handles.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolDrawing.h"

#include <cstddef>
#include <string>

namespace mervok::tarn::annotation {

class CChiroClickedPointsTool : public CTarnAnnotation {
public:
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // While being created the last point follows the pointer.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The tool redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

protected:
    // An empty alias leaves the tool found only by its type name.
    CChiroClickedPointsTool(std::string typeName, std::string alias, std::size_t clicks);

    // What the tool draws after its handles.
    virtual void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style) = 0;

private:
    std::size_t m_clicks;
};

} // namespace mervok::tarn::annotation

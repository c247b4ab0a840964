// The base of the podiatry construction tools: a fixed number of points placed one click each, point marks
// in every state, and a figure drawn from whichever of the points are already there. The report box finds
// these tools on the image by type name and computes its angles from their points.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolDrawing.h"

#include <cstddef>
#include <string>
#include <vector>

namespace mervok::tarn::annotation {

class CPodiatryTool : public CTarnAnnotation {
public:
    // While being created: each click adds a point until the tool has all of them, the last one ends the
    // creation (true); a click on a complete tool changes nothing (true). Otherwise the base handling.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // The point marks, then the tool's figure; nothing when the image cannot convert the points.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The whole view is redrawn: the region becomes empty when the points convert.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

    std::size_t GetPointCount() const { return m_pointCount; }

protected:
    CPodiatryTool(std::string typeName, std::size_t pointCount)
        : CTarnAnnotation(std::move(typeName)),
          m_pointCount(pointCount)
    {}
    CPodiatryTool(const CPodiatryTool&) = default;

    // A filled square of side 2w on each point.
    virtual void DrawPointMarks(graphics::Canvas& canvas, const DrawingStyle& style, const std::vector<POINT>& screen);
    // What the tool draws from its points beyond the marks; each step checks that its points are there.
    virtual void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                            const std::vector<POINT>& screen) = 0;

private:
    std::size_t m_pointCount;
};

} // namespace mervok::tarn::annotation

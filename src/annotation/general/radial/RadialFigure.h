// What the radial angle and the radial length share: a whole figure laid by one click with arms of 50 mm
// (50 pixels without a spacing), handles on every point in every state, straight lines between pairs of
// points and a value label at one point, drawn afresh each time.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolFrame.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace mervok::tarn::annotation {

class CRadialFigure : public CTarnAnnotation {
public:
    void SaveState() override { m_label.Save(); }
    void RestoreState() override { m_label.Restore(); }
    // While being created: the first click lays the whole figure and ends creation (true); a figure that
    // already has points takes no creating click (false). Otherwise the base handling.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Draws only a figure with its full number of points.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

    // The label text, for a figure with its full number of points.
    virtual std::string ValueText(CTarnImage& image) const = 0;

protected:
    using Segment = std::pair<std::size_t, std::size_t>;
    CRadialFigure(std::string typeName, std::size_t pointCount, std::vector<Segment> segments, std::size_t labelPoint);

    // Horizontal and vertical arm lengths in image pixels.
    struct ArmLengths {
        int h = 0;
        int v = 0;
    };
    static ArmLengths FigureArmLengths(CTarnImage& image);
    // The point moved by (dx, dy), held at the ends of the int range.
    static POINT Shifted(POINT p, std::int64_t dx, std::int64_t dy);

    // Adds the figure's points for the creating click; adds none when the click does not convert.
    virtual void LayFigure(CTarnImage& image, POINT screenClick) = 0;
    bool IsComplete() const { return m_points.size() == m_pointCount; }

private:
    std::size_t m_pointCount;
    std::vector<Segment> m_segments;
    std::size_t m_labelPoint;
    LabelRectState m_label;
};

} // namespace mervok::tarn::annotation

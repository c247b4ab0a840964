// What the angle tools share beyond drawing: a fixed number of points (XML with any other number is
// refused), a body made of two segments between points, and the measured size of the value text with the
// copy SaveState keeps of it.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/general/angle/AngleDrawing.h"

#include <array>
#include <string>
#include <utility>

namespace mervok::tarn::annotation {

class CAngleTool : public CTarnAnnotation {
public:
    static constexpr int kHitBody = 1;
    using Segment = std::pair<std::size_t, std::size_t>;

    void SaveState() override { m_labelSize.Save(); }
    void RestoreState() override { m_labelSize.Restore(); }
    // The base's code when it has one, else 1 within 5 screen pixels of one of the two body segments.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    int FromXML(xmlcc::ElementPtr element) override;

    graphics::SizeF GetLabelSize() const { return m_labelSize.current; }

protected:
    CAngleTool(std::string typeName, std::size_t pointCount, std::array<Segment, 2> body)
        : CTarnAnnotation(std::move(typeName)),
          m_pointCount(pointCount),
          m_body(body)
    {}
    CAngleTool(const CAngleTool&) = default;

    LabelSizeState m_labelSize;

private:
    std::size_t m_pointCount;
    std::array<Segment, 2> m_body;
};

} // namespace mervok::tarn::annotation

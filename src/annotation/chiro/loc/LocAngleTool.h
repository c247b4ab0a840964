// What the two LOC angle tools share: points placed one click after another, each following the pointer until
// its click, handles as the only way to move them, and the angles measured again whenever a point moves.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

#include <cstddef>

namespace mervok::tarn::annotation {

class CLocAngleTool : public CTarnAnnotation {
public:
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;

protected:
    CLocAngleTool(std::string typeName, std::size_t pointCount);
    CLocAngleTool(const CLocAngleTool&) = default;

    // The angles from the points; nothing changes while the tool lacks points.
    virtual void Measure(CTarnImage& image) = 0;

    std::size_t m_pointCount;
};

} // namespace mervok::tarn::annotation

// The basic LOC tool: two lines along the vertebrae and a fifth point that picks one of the four angles
// where the lines meet. The chosen angle is drawn as a dashed arc with its value, and the LOC report reads it.
#pragma once

#include "annotation/chiro/loc/LocAngleTool.h"
#include "annotation/framework/WinRect.h"
#include "graphics/Types.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroLOCBasic : public CLocAngleTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_CLEAR_LOC_BASIC";
    static constexpr std::size_t kPointCount = 5;

    CAnnotationChiroLOCBasic() : CLocAngleTool(kTypeName, kPointCount) {}
    CAnnotationChiroLOCBasic(const CAnnotationChiroLOCBasic&) = default;

    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The angle, negative in the wedge between the second arm and the first reversed; valid only once an
    // angle has been measured, so a tool still without its five points never reports a value.
    AnnotationResult GetResult() const override;

    // The angle, its sign, the arc's square and start from the five points; nothing changes when the points
    // do not convert to the screen.
    void ComputeAngle(CTarnImage& image);

    bool IsComputed() const { return m_computed; }

protected:
    void Measure(CTarnImage& image) override { ComputeAngle(image); }

private:
    double m_angle = 0.0;
    bool m_computed = false;
    RECT m_arcBox;
    graphics::RectF m_labelBox;
    double m_arcStart = 0.0;
    bool m_negative = false;
};

} // namespace mervok::tarn::annotation

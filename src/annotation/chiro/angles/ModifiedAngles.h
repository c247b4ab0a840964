// Two angle tools placed one point per click until Escape: the modified Cobb (segments given by pairs of
// points, with the angle between each segment and the next at the meeting of dashed connectors from their
// middles) and the modified angle (an open polyline with the deviation from a straight course at each inner
// vertex).
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

// Every click while being created appends a point; there is no point following the pointer. Shared by the
// modified Cobb, the modified angle and the two baseline tools.
bool AppendPointOnClick(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint);

class CAnnotationChiroMCobb : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_MCOBB";

    CAnnotationChiroMCobb() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroMCobb(const CAnnotationChiroMCobb&) = default;

    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Escape ends creation, dropping an unpaired last point; with no point left the tool is given up.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // The angle between consecutive segments is 0 to 180 degrees: it depends on the order in which the two
    // points of each segment were placed. A segment of zero length has no direction and gets no angle.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

class CAnnotationChiroMAngle : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_MANGLE";

    CAnnotationChiroMAngle() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroMAngle(const CAnnotationChiroMAngle&) = default;

    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Escape ends creation; with no point the tool is given up.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // 0 degrees for a straight course, 90 for a right-angled turn; a vertex beside a segment of zero length
    // gets no angle.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation

// The plain straight segment from point 0 to point 1, and the base of the line-shaped chiropractic tools.
// Created by two clicks; its XML is the base form.
#pragma once

#include "annotation/general/shapes/SegmentAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationLine : public CSegmentAnnotation {
public:
    CAnnotationLine() : CSegmentAnnotation("TA_ANNO_LINE") {}
    // A finished line from start to end (idle), as tools that lay a line themselves make it.
    CAnnotationLine(POINT start, POINT end) : CAnnotationLine()
    {
        m_points = {start, end};
        m_state = kStateIdle;
    }

    // First click: start and end at the click (false, so the caller goes on with it); second click: the end
    // and idle.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
};

} // namespace mervok::tarn::annotation

// The plain straight segment from point 0 to point 1, and the base of the line-shaped chiropractic tools.
// Created by two clicks; its XML is the base form.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationLine : public CTarnAnnotation {
public:
    CAnnotationLine() : CTarnAnnotation("TA_ANNO_LINE") {}

    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // First click: start and end at the click (false, so the caller goes on with it); second click: the end
    // and idle.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation

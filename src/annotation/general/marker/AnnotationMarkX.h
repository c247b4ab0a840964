// A small glyph on one point of the image, chosen by the type name: an upward triangle, a five-pointed
// star, or an X for any other name.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

#include <string>

namespace mervok::tarn::annotation {

class CAnnotationMarkX : public CTarnAnnotation {
public:
    explicit CAnnotationMarkX(std::string typeName = "TA_ANNO_MARKX") : CTarnAnnotation(std::move(typeName)) {}
    CAnnotationMarkX(const CAnnotationMarkX&) = default;

    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Takes out both diagonals of +-4v around the point, widened by a pen of width v = pen width + 2.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

// The star differs only in its type name.
class CAnnotationMarkX_Star : public CAnnotationMarkX {
public:
    CAnnotationMarkX_Star() : CAnnotationMarkX("TA_ANNO_MARKX_STAR") {}
    CAnnotationMarkX_Star(const CAnnotationMarkX_Star&) = default;
};

} // namespace mervok::tarn::annotation

// The chord curve: an arc of a known or derived radius through two chord ends on a spine film, bulging
// towards a third point, labelled with its radius and the angle it spans.
#pragma once

#include "annotation/chiro/curves/ChordArcTool.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroCurve : public CChordArcTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_CURVE";
    // The radius of the lumbar curve's factory name, in millimetres.
    static constexpr double kLumbarRadius = 220.0;

    explicit CAnnotationChiroCurve(double radius) : CChordArcTool(kTypeName, radius) {}
    CAnnotationChiroCurve(const CAnnotationChiroCurve&) = default;

    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;

protected:
    // The arc, its radius and angle, and a cross at its centre.
    void DrawMeasuredArc(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                         const std::vector<POINT>& screen, const ScreenArc& arc) override;
};

} // namespace mervok::tarn::annotation

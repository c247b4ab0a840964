// The AO lines a template computes from the film rather than the user clicks: the FCL line (the cervical
// line on the frontal film, also the NUCCA CSL line) that runs up to the atlas plane line, and the VSL line
// of the horizontal film. They rest from their construction; the pointer hovers them but moves nothing.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

// What the two lines share: two given points, a body hit test, no drag, the upward direction, and a figure
// of the line far beyond its points with its lean from the vertical while hovered.
class CChiroComputedLine : public CTarnAnnotation {
public:
    bool IsAnalysisMember() const override { return true; }
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // The line stays where it was computed.
    bool OnMouseDrag(CTarnImage&, POINT) override { return false; }
    // Only a line of exactly two points is drawn.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The line redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The unit vector along the line, pointing up the image.
    CVector3 GetDirection() const override;
    // The XML replaces the construction points: a line saved without points reads back without any, as it
    // was written, rather than as a line at the origin.
    int FromXML(xmlcc::ElementPtr element) override;

protected:
    CChiroComputedLine(std::string typeName, POINT a, POINT b, bool endsOnPlaneLine);

private:
    bool m_endsOnPlaneLine;
};

class CAnnotationChiroAO_FCL : public CChiroComputedLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_FCL";

    // The factory makes it with two points at the origin, which the XML then replaces.
    CAnnotationChiroAO_FCL(POINT a = {0, 0}, POINT b = {0, 0}) : CChiroComputedLine(kTypeName, a, b, true) {}
};

class CAnnotationChiroAO_VSL : public CChiroComputedLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_VSL";

    CAnnotationChiroAO_VSL(POINT a = {0, 0}, POINT b = {0, 0}) : CChiroComputedLine(kTypeName, a, b, false) {}
};

} // namespace mervok::tarn::annotation

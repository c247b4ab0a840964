// The NUCCA circle tools: four clicks on a landmark's outline whose fitted diameter in inches is the NUCCA C
// value (the atlas) or A value (the axis); the report finds them as those value holders through their alias.
// The C tool also prints the distance of the circle's centre from the image's FCL line; the A tool pushes two
// of its points 2.4 mm outwards before the fit.
#pragma once

#include "annotation/chiro/ao/AnnotationChiroAOCircles.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroNUCCAA_C : public CAnnotationChiroAOA_C {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_A_C";

    CAnnotationChiroNUCCAA_C() : CAnnotationChiroAOA_C(kTypeName, "TA_ANNO_CHIRO_NUCCA_C") {}

protected:
    // The AO C tool's cross and circle, then the distance from the centre to the first FCL line, reading
    // upwards at the upper left of the centre.
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style) override;
};

class CAnnotationChiroNUCCAA_A : public CChiroCircleTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_A_A";

    CAnnotationChiroNUCCAA_A() : CChiroCircleTool(kTypeName, "TA_ANNO_CHIRO_NUCCA_A") {}

    // The diameter in inches of the circle through the source points with points 1 and 3 pushed outwards,
    // with exactly four points; 0 otherwise or when the points do not convert.
    double GetValue(CTarnImage& image) override;

protected:
    // Handle squares on the pushed points, and the circle through them when not at rest.
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style) override;

private:
    // The source points with point 1 (and point 3, when there is one) pushed 2.4 mm along the normal of its
    // pair, turned as the view shows the pair; nothing when the points do not convert.
    std::optional<std::vector<POINT>> PushedSourcePoints(CTarnImage& image) const;
};

} // namespace mervok::tarn::annotation

// The two-click lines of the EPIC analysis: the FAP line on the frontal view, whose angle to the horizontal
// the frontal report reads and the AO lines draw against, and the atlas and axis lines on the sagittal view,
// which measure their angle and carry the facial feature code the user types in for the sagittal report.
#pragma once

#include "annotation/framework/AnnotationTypes.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/general/shapes/AnnotationLine.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace mervok::tarn::annotation {

class CAnnotationChiroEPICFAP : public CAnnotationLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_EPIC_FAP";

    CAnnotationChiroEPICFAP() { m_type = kTypeName; }

    // Handles on both points and the line through them across the whole image; no label.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The line redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // Degrees from the horizontal, -90 to 90, positive when the line falls to the right (y down); 0 without
    // two distinct points.
    double GetValue(CTarnImage& image) override;
    // Point 1 minus point 0, reversed when point 1 lies left of point 0 (so x >= 0), as a unit vector: a
    // vertical line points from its first point to its second. Zero without two distinct points.
    CVector3 GetDirection() const override;
};

// What the atlas and axis lines share: the facial feature code with its key and XML, the code text and the
// angle that each line's drawing stores for the sagittal report.
class CEpicSagittalLine : public CAnnotationLine {
public:
    // The code that stands for "not set".
    static constexpr int kCodeNotSet = std::numeric_limits<int>::max();

    // The analysis key asks for the code: an empty text unsets it, a text that does not start with a number
    // in the int range is refused and the code kept (false).
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form and <facialFeature value="%d"/>.
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;
    // The angle the last drawing measured: {0, valid} before any.
    AnnotationResult GetResult() const override;
    // "S" + code ("#" when not set) + "@" as the last drawing or code entry made it; empty and not valid
    // before either.
    AnnotationCode GetCode() const override;

    int GetFacialFeatureCode() const { return m_facialFeature; }

protected:
    explicit CEpicSagittalLine(const std::string& typeName) { m_type = typeName; }

    // Stores the angle measured by the drawing, refreshes the code text and labels the angle at the screen
    // point. A line without a direction measures no angle: none is published or labelled.
    void PublishAngle(graphics::Canvas& canvas, const DrawingStyle& style, std::optional<double> degrees,
                      POINT labelPoint);

private:
    void UpdateCodeText();

    std::string m_codeText;
    bool m_codeTextValid = false;
    double m_angle = 0.0;
    bool m_angleValid = true;
    int m_facialFeature = kCodeNotSet;
};

// The atlas line: drawn across the image like the FAP line; its angle, measured on the image points, is
// positive when its right end lies higher on the image.
class CAnnotationChiroEPICSagittalAtlasLine : public CEpicSagittalLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_EPIC_SAGITTAL_ATLAS_LINE";

    CAnnotationChiroEPICSagittalAtlasLine() : CEpicSagittalLine(kTypeName) {}

    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
};

// The axis line: the segment with a long perpendicular through point 0; its angle from the vertical,
// measured on the screen points, is negative when its right end lies higher on the screen.
class CAnnotationChiroEPICSagittalAxisLine : public CEpicSagittalLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_EPIC_SAGITTAL_AXIS_LINE";

    CAnnotationChiroEPICSagittalAxisLine() : CEpicSagittalLine(kTypeName) {}

    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
};

} // namespace mervok::tarn::annotation

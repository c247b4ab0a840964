// The upper-cervical PL line: a line through two clicked points whose tilt, or whose offset from a
// horizontal reference segment kept anchored on the extended line, is the measured value. It is the base of
// the PL lines of the ORTHO, AO and NUCCA analyses, which differ in their type name and in the reference
// line that decides which reference point is measured.
//
// Points 0 and 1 are the ends of the PL line; points 2 and 3, present on the four-point lines, are the ends
// of the reference segment.
#pragma once

#include "annotation/general/shapes/AnnotationLine.h"
#include "annotation/geometry/Shapes2D.h"

#include <string>

namespace mervok::tarn::annotation {

class CAnnotationChiroUCPL : public CAnnotationLine {
public:
    // The alias every analysis's PL line answers to.
    static constexpr const char* kAliasTypeName = "TA_ANNO_CHIRO_UC_PL";

    // Which point plays which part: a and b the left and right ends of the line (point 0 on a tie), c and d
    // the left and right reference points (point 2 on a tie), c and d exchanged when the reference line
    // says the sides are swapped.
    struct PointRoles {
        std::size_t a = 0;
        std::size_t b = 1;
        std::size_t c = 2;
        std::size_t d = 3;
    };

    CAnnotationChiroUCPL();

    // Sets the point, then puts the reference segment back on the extended line.
    void SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint) override;
    bool IsAnalysisMember() const override { return true; }
    // First click: both line ends at the click. Second click: the four-point lines add their reference
    // points at the click, the end moves there and creation ends.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The line redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // With exactly four points the signed offset in millimetres (pixels without a spacing) of reference
    // point d below its foot on the extended line; otherwise the line's tilt in degrees divided by 2.4.
    double GetValue(CTarnImage& image) override;
    // The unit vector along the line, pointing right; zero when the line has no length or no two points.
    CVector3 GetDirection() const override;
    // 66. Whether the reference points change roles. This line compares itself with the upper-cervical CSL
    // line, which no annotation of the system is, so the answer is false.
    virtual bool CheckCSLSide(CTarnImage& image);

    // The roles as the points stand; a line without its reference points keeps the points in their order.
    PointRoles GetPointRoles(CTarnImage& image);

protected:
    // For the lines that are this line under their own type name; the alias stays the upper-cervical PL
    // line's, so a look-up of that line finds every line of the family.
    explicit CAnnotationChiroUCPL(const std::string& typeName);

    // The side check against the first annotation of exactly the reference type in the image's list
    // (searched from the first entry filed under that type): true when the reference line lies on the other
    // side of the perpendicular to this line and this line's direction is in the first or fourth quadrant.
    bool CheckCSLSideAgainst(CTarnImage& image, const std::string& referenceType);

private:
    bool HasReferencePoints() const;
    // Puts reference points c and d on one horizontal line through the extended PL line, at least
    // screenPixels beyond both ends of the PL line.
    void AlignReferenceLine(CTarnImage& image, const PointRoles& roles);
    // Pushes the reference ends p and q out to screenPixels beyond the PL line's ends; unchanged when the
    // image has no pixel spacing or no screen spacing.
    void ExtendReferencePoints(CTarnImage& image, Point2D& p, Point2D& q, double screenPixels);
};

} // namespace mervok::tarn::annotation

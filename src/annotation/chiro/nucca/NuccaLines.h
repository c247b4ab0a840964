// The straight lines of the NUCCA analysis: the IML line with its one-inch marks, the protractor with its
// two measured extensions, the ACL line's one-inch extensions, the S-line ray, and the NUCCA PL line. Each is
// created by two clicks like the plain line, draws its handles in every state and leaves the update region
// empty.
#pragma once

#include "annotation/chiro/ao/AnnotationChiroAOAFP.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/general/shapes/AnnotationLine.h"

#include <string>
#include <vector>

namespace mervok::tarn::annotation {

class CNuccaLine : public CAnnotationLine {
public:
    bool IsAnalysisMember() const override { return true; }
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

protected:
    explicit CNuccaLine(const std::string& typeName);

    // The line's handles and figure, in the style of the tool on the image.
    virtual void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                            const std::vector<POINT>& screen) = 0;
};

class CAnnotationChiroNUCCAIML : public CNuccaLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_IML";

    CAnnotationChiroNUCCAIML();

    // The line read left to right (x >= 0), as a unit vector; zero without two distinct points.
    CVector3 GetDirection() const override;

protected:
    // One-inch marks centred on both points and on the crossing with the image's FCL line; the stretch
    // between the points is left open.
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                    const std::vector<POINT>& screen) override;
};

// Points 0 and 1 are the clicked line; points 2 and 3 lie on its extensions beyond point 0 and point 1, and
// the length of each extension is shown.
class CAnnotationChiroNUCCAPROT : public CNuccaLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_PROT";
    static constexpr std::size_t kPoints = 4;

    CAnnotationChiroNUCCAPROT();

    // A main point moved takes the extension points along the new line at their lengths (a length below 5
    // pixels becomes 50); an extension point keeps its new x and slides onto the line (on a vertical line it
    // keeps its y). Other points, and the main points while the extensions are missing, are set as given.
    void SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint) override;
    // From point 0 towards point 1, as a unit vector; zero without two distinct points.
    CVector3 GetDirection() const override;

protected:
    // The main line; the extension points are placed one inch of the image beyond each end when the
    // protractor has only its main points, then the dashed extensions with their lengths.
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                    const std::vector<POINT>& screen) override;

private:
    // The extension point i (2 or 3) with the given x, on the line through its main point.
    POINT OnLine(std::size_t i, POINT p) const;
};

class CAnnotationChiroNUCCAACL : public CNuccaLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_ACL";

    CAnnotationChiroNUCCAACL();

    // With exactly two distinct points, the line read left to right (x >= 0); the zero vector otherwise.
    CVector3 GetDirection() const override;

protected:
    // A screen inch beyond point 0 and one pixel less beyond point 1, away from the other point, in the next
    // colour set's colour while the line runs within a quarter degree of the NUCCA PL line.
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                    const std::vector<POINT>& screen) override;
};

class CAnnotationChiroNUCCASLINE : public CNuccaLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_SLINE";

    CAnnotationChiroNUCCASLINE();

protected:
    // The ray from point 0 through point 1, 31 times as long as the two points are apart.
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                    const std::vector<POINT>& screen) override;
};

// The upper-cervical PL line of the NUCCA analysis, found as the PL line by its alias; its reference points
// take their side from the FCL line, as the AO atlas plane line's do.
class CAnnotationChiroNUCCAPL : public CChiroFCLSidedPL {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_PL";

    CAnnotationChiroNUCCAPL() : CChiroFCLSidedPL(kTypeName) {}
};

} // namespace mervok::tarn::annotation

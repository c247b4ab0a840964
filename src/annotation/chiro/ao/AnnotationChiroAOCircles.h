// The AO circle tools: four clicks on the outline of a landmark; the diameter of the circle fitted through
// them, in inches, is the C value (the atlas) or the A value (the axis) of the AO report, which finds them as
// the C and A value holders through their alias. The circle shows only while the tool is hovered, dragged
// or abandoned.
#pragma once

#include "annotation/chiro/ao/ChiroClickedPointsTool.h"

#include <optional>
#include <vector>

namespace mervok::tarn::annotation {

// The clicks on a circle's outline that the C, A and NUCCA circle tools take.
inline constexpr std::size_t kCircleToolPoints = 4;

// What both circle tools share: the four clicked points and their handling, and the analysis membership.
class CChiroCircleTool : public CChiroClickedPointsTool {
public:
    bool IsAnalysisMember() const override { return true; }

protected:
    CChiroCircleTool(std::string typeName, std::string alias)
        : CChiroClickedPointsTool(std::move(typeName), std::move(alias), kCircleToolPoints)
    {}
};

class CAnnotationChiroAOA_C : public CChiroCircleTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_A_C";

    CAnnotationChiroAOA_C() : CChiroCircleTool(kTypeName, "TA_ANNO_CHIRO_AO_C") {}

    // The fitted diameter in inches with exactly four points; 0 otherwise.
    double GetValue(CTarnImage& image) override;

protected:
    // For the circle tools of other analyses that measure the same diameter under their own names.
    using CChiroCircleTool::CChiroCircleTool;

    // With exactly four points and not being created: the centre cross, and the circle when not at rest.
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style) override;
};

class CAnnotationChiroAOA_A : public CChiroCircleTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_A_A";

    CAnnotationChiroAOA_A() : CChiroCircleTool(kTypeName, "TA_ANNO_CHIRO_AO_A") {}

    // The diameter in inches of the circle fitted through the points in the source frame, with exactly four
    // points; 0 otherwise.
    double GetValue(CTarnImage& image) override;

protected:
    // With four points or more and not at rest: the circle through the source points, without a cross.
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style) override;
};

// A circle fitted through the points: its centre truncated to the pixel and its radius, in the pixels of
// the points. None when no circle fits them (every three of them on one line) or its centre lies on no pixel:
// no circle, no centre mark, no value drawn from it.
struct ToolCircle {
    POINT centre;
    double radius;
};
std::optional<ToolCircle> FitToolCircle(const std::vector<POINT>& points);

// The diameter in inches of the circle fitted through the points, whose pixels are the image's; 0 when no
// circle fits.
double CircleDiameterInches(CTarnImage& image, const std::vector<POINT>& points);
// The circle of the fitted radius (image pixels) on the screen, centred on the screen point.
void DrawFittedCircle(CTarnImage& image, graphics::Canvas& canvas, const graphics::Pen& pen, POINT screenCentre,
                      double radius);
// The circle fitted through the points taken to the image's source frame, its truncated centre brought back
// to the screen; nothing when the points or the centre cannot be placed.
void DrawSourceFittedCircle(CTarnImage& image, graphics::Canvas& canvas, const graphics::Pen& pen,
                            const std::vector<POINT>& points);

} // namespace mervok::tarn::annotation

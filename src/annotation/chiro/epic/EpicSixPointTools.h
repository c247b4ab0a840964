// The six-point tools of the EPIC analysis. The transverse process spans a grid on the sagittal view and
// publishes the positions of two measured points in grid units as a code "(a,b),c"; the mastoid shape
// publishes how close six outline points come to a circle.
#pragma once

#include "annotation/chiro/ao/ChiroClickedPointsTool.h"
#include "annotation/framework/AnnotationTypes.h"
#include "annotation/framework/TarnAnnotation.h"

#include <optional>
#include <string>
#include <vector>

namespace mervok::tarn::annotation {

// Point 0 is the grid's origin and point 3 the end of its four-unit baseline; points 2 and 4 bound the grid
// across the baseline, point 4 also along it; points 5 and 1 are the measured points.
class CAnnotationChiroEPICTransverseProcess : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_EPIC_TRANSVERSE_PROCESS";
    static constexpr std::size_t kPoints = 6;

    CAnnotationChiroEPICTransverseProcess() : CTarnAnnotation(kTypeName) {}

    // Six clicks without a point following the pointer; the sixth leaves the tool dragged, showing its grid,
    // until a click beside it.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Dots on the points; the grid while being created, dragged or hovered. Every drawing with six points
    // recomputes the code.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The code the last drawing computed; empty and not valid without one.
    AnnotationCode GetCode() const override;

    // The code "(a,b),c" of the six screen points, two decimals each; none when the points span no grid
    // (point 0 on point 3) or give a coordinate that is not a finite number.
    static std::optional<std::string> GridCode(const std::vector<POINT>& screen);

private:
    std::string m_resultText;
    bool m_resultValid = false;
};

// Six clicks on the outline, the last following the pointer, as the NUCCA AR tool takes them.
class CAnnotationChiroEPICM : public CChiroClickedPointsTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_EPIC_FRONTAL_MASTOID_SHAPE";
    static constexpr std::size_t kPoints = 6;

    CAnnotationChiroEPICM() : CChiroClickedPointsTool(kTypeName, "", kPoints) {}

    // 1 minus the mean of |distance to the fitted centre - r| / r over the points taken to the source frame:
    // 1 for points on a circle, less the further they stray. Not valid when no circle fits them; unchanged
    // with fewer than six points or points the image cannot convert.
    void UpdateValue(CTarnImage& image);
    // The value the last drawing computed: {0, valid} before any.
    AnnotationResult GetResult() const override;

protected:
    // With six points: the value recomputed; when not at rest, the fitted circle and the value below and
    // right of the points.
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style) override;

private:
    double m_value = 0.0;
    bool m_valueValid = true;
};

} // namespace mervok::tarn::annotation

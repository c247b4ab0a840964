// What the chord curve and the cervical arc analysis share: an arc of a radius in millimetres through two
// chord ends, bulging towards a third point; placed by three clicks, its radius changed by the plus and
// minus keys, kept in a "radius" child of the annotation XML. A radius of -1 is not yet known: the first
// drawing derives the radius on which the chord spans 63 degrees and keeps it.
#pragma once

#include "annotation/chiro/curves/CurveArcs.h"
#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolDrawing.h"
#include "graphics/Types.h"

#include <optional>
#include <string>
#include <vector>

namespace mervok::tarn::annotation {

class CChordArcTool : public CTarnAnnotation {
public:
    // The radius that is still to be derived from the chord.
    static constexpr double kUnknownRadius = -1.0;

    // While created: the first click places both chord ends, the second fixes the second end and places the
    // side point, the third fixes the side point and ends creation.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // While created the point being placed follows the pointer.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The handles; with three points or more the measured arc as the kind shows it, or the radius with
    // "Arch Not Possible" at the label anchor when the radius is too short for the chord.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;

    double GetRadius() const { return m_radius; }

protected:
    CChordArcTool(std::string typeName, double radius) : CTarnAnnotation(std::move(typeName)), m_radius(radius) {}
    CChordArcTool(const CChordArcTool&) = default;

    // The measured arc on the screen: its centre, radius and the shorter arc between the chord ends.
    struct ScreenArc {
        POINT centre;
        double radius = 0.0;
        ArcSpan span;
    };
    // Draws what the kind shows of a measured arc, the handles already drawn.
    virtual void DrawMeasuredArc(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                                 const std::vector<POINT>& screen, const ScreenArc& arc) = 0;
    // After the "Arch Not Possible" label: forgets what the kind keeps of an arc drawn before.
    virtual void ForgetDrawnArc() {}
    // Plus and minus change the radius by 5 mm without bounds. An unknown radius is derived from the chord
    // first, so that the key changes the arc the user sees rather than the marker of an unknown radius; with
    // no chord to derive it from the key is not handled.
    bool StepRadiusByKey(CTarnImage& image, KeyCode key);
    // The label's top-left: screen point 2 of a complete annotation that is not being created, else screen
    // point 1.
    graphics::PointF LabelAnchor(const std::vector<POINT>& screen) const;

    // The "radius" child, "%.0f" of the radius.
    void WriteRadius(const xmlcc::ElementPtr& element) const;
    // As atof; a child without a value gives 170, no child leaves the radius.
    void ReadRadius(const xmlcc::Element& element);

    double m_radius;

private:
    // The measured arc through points 0 and 1 bulging towards point 2, the radius derived first when unknown;
    // none when the radius is too short for the chord.
    std::optional<ScreenArc> MeasureArc(CTarnImage& image);
    // "%.0fmm\nArch Not Possible" with the radius ("px" in place of "mm" on an image without spacing).
    std::string ImpossibleArcText(CTarnImage& image) const;
    // Derives an unknown radius from the chord between points 0 and 1 in the source frame; false when the
    // radius stays unknown.
    bool DeriveRadius(CTarnImage& image);
};

} // namespace mervok::tarn::annotation

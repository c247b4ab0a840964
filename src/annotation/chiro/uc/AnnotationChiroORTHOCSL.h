// The ORTHO CSL box: a rotatable search box laid over the skull outline. The image finds the outline's left
// and right edges inside it, an axis is fitted through them, and the analysis key turns that axis into the
// FCL line the ORTHO report and the AO analysis take as their reference. The box is never saved.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/geometry/Shapes2D.h"
#include "annotation/geometry/Vector3.h"

#include <vector>

namespace mervok::tarn::annotation {

struct DrawingStyle;

class CAnnotationChiroORTHOCSL : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_ORTHO_CSL";
    // The EPIC analysis uses the same box under its own name.
    static constexpr const char* kEpicTypeName = "TA_ANNO_CHIRO_EPIC_CSL";

    static constexpr KeyCode kKeyRotation = 82;        // R: asks for the angle
    static constexpr KeyCode kKeyTurnLeft = 188;       // comma: one degree less
    static constexpr KeyCode kKeyTurnRight = 190;      // period: one degree more
    static constexpr KeyCode kKeyThresholdUp = 187;    // plus
    static constexpr KeyCode kKeyThresholdDown = 189;  // minus
    static constexpr KeyCode kKeyResolutionUp = 221;   // right bracket
    static constexpr KeyCode kKeyResolutionDown = 219; // left bracket
    // The state of a box that has made its FCL line.
    static constexpr int kStateLineMade = 7;

    CAnnotationChiroORTHOCSL() : CTarnAnnotation(kTypeName) {}

    int GetDrawLayer() const override { return 2; }
    bool IsAnalysisMember() const override { return true; }
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // While being created the second corner follows the pointer and the box with it.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The box redraws everything it covers: the region becomes empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // Reads the corners and gives the box the centre and size the creation clicks would have given it.
    int FromXML(xmlcc::ElementPtr element) override;
    bool IsDragSized() const override { return true; }
    bool IsSavable() const override { return false; }

    // The eight handles in image pixels: top-left, top middle, top-right, right middle, bottom-right,
    // bottom middle, bottom-left, left middle of the sized, turned and placed box.
    std::vector<POINT> BuildGrid() const;
    // The same handles of the box sized only (not turned, centred on the origin).
    std::vector<POINT> GetLocalGrid() const;

    float GetThreshold() const { return m_threshold; }
    float GetResolution() const { return m_resolution; }
    double GetRotation() const { return m_rotation; }
    Point2D GetCentre() const { return {m_centreX, m_centreY}; }
    Point2D GetSize() const { return {m_width, m_height}; }
    const CVector3& GetAxisDirection() const { return m_axisDirection; }
    POINT GetAxisPoint() const { return m_axisPoint; }
    bool HasFittedAxis() const { return m_axisFitted; }

private:
    // Centre and size from the two corners, as the creation clicks set them.
    void FitBoxToCorners();
    bool DragHandle(CTarnImage& image, POINT screenPoint);
    bool AskRotation();
    bool MakeFclLine();
    void DrawEdgeSearch(CTarnImage& image, graphics::Canvas& canvas, const std::vector<POINT>& sourceGrid,
                        const DrawingStyle& style);

    float m_threshold = 0.25f;
    float m_resolution = 0.5f;
    double m_rotation = 0.0; // radians
    CVector3 m_axisDirection{};
    POINT m_axisPoint{};
    // Whether the axis was fitted through found edges; until then there is no line to make.
    bool m_axisFitted = false;
    double m_width = 0.0;
    double m_height = 0.0;
    double m_centreX = 0.0;
    double m_centreY = 0.0;
};

} // namespace mervok::tarn::annotation

// A vertebra marked in patient space: a segment drawn on a sagittal or coronal image, whose two end planes
// (perpendicular to it) bound the vertebra, with a label point beside it. Markers made one after another
// take successive vertebrae from counters shared by the markers made on the same thread. Sagittal and coronal
// images show every marker's name; an axial slice shows the vertebra it passes through or the two it lies
// between.
#pragma once

#include "annotation/framework/Tarn3DAnnotation.h"

#include <string>
#include <utility>
#include <vector>

namespace mervok::tarn::annotation {

struct SpineLevelCounters3D {
    int nextLevel = 0;
    int step = 1;
    bool drawnThisPass = false; // set by the marker that drew the study's markers in the current pass
};

class CAnnotationMarkerSL3D : public CTarn3DAnnotation {
public:
    // A non-zero step first sets the counters to (level, step). The marker takes the next level and
    // advances it by the step; it is passive (5) when the step is 0 or the level is not a vertebra.
    CAnnotationMarkerSL3D(int level = 0, int step = 0);
    CAnnotationMarkerSL3D(const CAnnotationMarkerSL3D&) = default;

    // The 29 vertebra names, "C1" .. "S5".
    static const std::vector<std::string>& LevelNames();
    static SpineLevelCounters3D& Counters();
    static void ResetCounters();

    void BeginDrawPass() override { Counters().drawnThisPass = false; }
    void EndDrawPass() override { Counters().drawnThisPass = false; }
    // Point 1 never coincides with point 0: it is lifted 1 mm in z when it would.
    void SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint) override;
    // 0 on axial images, otherwise the base hit test.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // After the 3D base form: "label" (the level index), "planeOX", "planeOY" and "planePos".
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;
    bool IsDragSized() const override { return true; }

    // Beside the segment's middle, 1.6 segment lengths away, in the plane the marker was drawn on.
    CVector3 ComputeLabelPoint() const;
    // Whether the image lies within 45 degrees of an axial slice; false without an image plane.
    static bool IsAxialImage(CTarnImage& image);
    // For a point q and markers in level order: (the marker whose end planes enclose q, none), or the two
    // markers q lies beyond (lower level first), or (none, none).
    static std::pair<const CAnnotationMarkerSL3D*, const CAnnotationMarkerSL3D*>
    FindSpineLevelSlab(const CVector3& q, const std::vector<const CAnnotationMarkerSL3D*>& markers);

    int GetLevelIndex() const { return m_level; }
    // Empty when the index names no vertebra.
    std::string GetLevelName() const;
    const CVector3& GetPlaneRow() const { return m_planeRow; }
    const CVector3& GetPlaneColumn() const { return m_planeColumn; }
    const CVector3& GetPlanePosition() const { return m_planePosition; }

private:
    void DrawWhileCreating(CTarnImage& image, graphics::Canvas& canvas, const std::vector<POINT>& screen);
    void DrawStudyMarkers(CTarnImage& image, graphics::Canvas& canvas);

    int m_level = 0;
    CVector3 m_planeRow;
    CVector3 m_planeColumn;
    CVector3 m_planePosition;
};

} // namespace mervok::tarn::annotation

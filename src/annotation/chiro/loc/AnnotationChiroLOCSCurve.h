// The S-curve LOC tool: an upper and a lower line, each measured against a middle line, with a wedge point
// for each angle. Both angles are drawn as dashed arcs with their values, and the LOC report reads them.
#pragma once

#include "annotation/chiro/loc/LocWedge.h"
#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroLOCSCurve : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_CLEAR_LOC_S_CURVE";

    // One arc: its square on the screen, its start and its sweep (the measured angle).
    struct ArcRecord {
        RECT box;
        LocArc arc;
    };

    CAnnotationChiroLOCSCurve() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroLOCSCurve(const CAnnotationChiroLOCSCurve&) = default;

    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Leaves the region empty: the whole view is redrawn.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // Eight clicks, each later point following the pointer until its click.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // Only the handles move.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    // (-upper angle, lower angle, 0): how the report reads both angles.
    CVector3 GetDirection() const override;

    // Both arcs from the eight points on the screen; nothing changes when they do not convert.
    void ComputeAngles(CTarnImage& image);

    // Whether both angles have been measured: an S-curve still without its eight points, or with a line of
    // no length, has no angles to report.
    bool IsComputed() const { return m_computed; }
    const ArcRecord& GetUpperArc() const { return m_upper; }
    const ArcRecord& GetLowerArc() const { return m_lower; }

private:
    ArcRecord m_upper;
    ArcRecord m_lower;
    bool m_computed = false;
};

} // namespace mervok::tarn::annotation

// The S-curve LOC tool: an upper and a lower line, each measured against a middle line, with a wedge point
// for each angle. Both angles are drawn as dashed arcs with their values, and the LOC report reads them.
#pragma once

#include "annotation/chiro/loc/LocAngleTool.h"
#include "annotation/chiro/loc/LocWedge.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroLOCSCurve : public CLocAngleTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_CLEAR_LOC_S_CURVE";
    static constexpr std::size_t kPointCount = 8;

    // One arc: its square on the screen, its start and its sweep (the measured angle).
    struct ArcRecord {
        RECT box;
        LocArc arc;
    };

    CAnnotationChiroLOCSCurve() : CLocAngleTool(kTypeName, kPointCount) {}
    CAnnotationChiroLOCSCurve(const CAnnotationChiroLOCSCurve&) = default;

    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Leaves the region empty: the whole view is redrawn.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // (-upper angle, lower angle, 0): how the report reads both angles.
    CVector3 GetDirection() const override;

    // Both arcs from the eight points on the screen; nothing changes when they do not convert.
    void ComputeAngles(CTarnImage& image);

    // Whether both angles have been measured: an S-curve still without its eight points, or with a line of
    // no length, has no angles to report.
    bool IsComputed() const { return m_computed; }

protected:
    void Measure(CTarnImage& image) override { ComputeAngles(image); }

private:
    ArcRecord m_upper;
    ArcRecord m_lower;
    bool m_computed = false;
};

} // namespace mervok::tarn::annotation

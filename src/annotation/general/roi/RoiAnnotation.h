// The part the two regions of interest share: their own fields, the label rectangle kept by SaveState and
// given back by RestoreState, and the request to compute the statistics again.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/general/roi/RoiStatistics.h"

namespace mervok::tarn::annotation {

class CRoiAnnotation : public CTarnAnnotation {
public:
    void SaveState() override { m_roi.label.Save(); }
    void RestoreState() override { m_roi.label.Restore(); }
    void SetStatsDirty() override { m_roi.statisticsDirty = true; }

    const RoiFields& GetRoiFields() const { return m_roi; }

protected:
    using CTarnAnnotation::CTarnAnnotation;

    RoiFields m_roi;
};

} // namespace mervok::tarn::annotation

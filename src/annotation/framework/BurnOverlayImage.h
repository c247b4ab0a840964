// The image the overlay builder draws one DICOM image's annotations on: an overlay image of the DICOM image's
// size that also answers from the image's element list (image plane, slice thickness) and from its decoded
// first frame (region statistics). Its lists of other annotations are always empty.
#pragma once

#include "annotation/framework/OverlayImage.h"
#include "dicom/dicomdir/AnnotationOverlay.h"
#include "dicom/toolkit/ElementList.h"

#include <optional>

namespace mervok::tarn::annotation {

class CBurnAnnoOverlayImage : public COverlayImage {
public:
    // `list` and the frame `source` points at must outlive the image; without a source there are no
    // statistics. Throws when the bitmap cannot be made.
    CBurnAnnoOverlayImage(const CElementList& list, int width, int height, const OverlayGeometry& geometry,
                          const BurnSourceImage* source);

    bool GetImagePlane(CVector3& rowDirection, CVector3& columnDirection, CVector3& position) override;
    bool GetSliceThickness(double& thickness) override;
    // Shape kRegionShapeEllipse: the ellipse inscribed in the rectangle a-b; any other shape: the rectangle.
    // False without a source, for a colour frame of more than 8 bits, when a corner lies off the image and
    // when the shape covers no pixel (zero width or height): nothing was measured.
    bool GetRegionStatistics(int shape, POINT a, POINT b, RegionStatistics* statistics) override;
    // Lists of the image's own, emptied whenever they are asked for.
    AnnotationList& GetSeriesAnnotations() override;
    AnnotationList& GetStudyAnnotations() override;

private:
    CElementList m_list;
    std::optional<BurnSourceImage> m_source;
    AnnotationList m_seriesAnnotations;
    AnnotationList m_studyAnnotations;
};

} // namespace mervok::tarn::annotation

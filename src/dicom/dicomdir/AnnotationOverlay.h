// Where the export asks the annotation library to draw an image's annotations into an overlay plane. The export
// knows nothing of annotations: the overlay builder registers itself here; until one is registered no annotation
// overlay is drawn.
#pragma once

#include "dicom/codec/PixelImage.h"
#include "dicom/toolkit/ElementList.h"

#include <cstdint>
#include <functional>
#include <string>

namespace mervok::tarn {

// The decoded first frame of the image the annotations belong to.
struct BurnSourceImage {
    const CPixelImage* pixels = nullptr;
    int rows = 0;
    int columns = 0;
    int pixelType = 0; // 1 when more than 8 bits are allocated, else 0
    bool isSigned = false;
    double columnSpacing = 0.0; // mm between columns (second value of Pixel Spacing); 0 when unknown
    double rowSpacing = 0.0;    // mm between rows (first value); 0 when unknown
    double rescaleIntercept = 0.0;
    double rescaleSlope = 1.0;
};

// Draws the annotations (the XML text, or (2111,1010) of the list when the text is empty) into the overlay group
// 0x6000 + 2k named by `overlayGroup`, or into the pixels. Gives true when it added a plane.
using AnnotationOverlayBuilder =
    std::function<bool(CElementList& list, bool burnIntoPixels, const std::string& annotationXml,
                       const BurnSourceImage& source, bool keepGeometry, std::uint16_t overlayGroup)>;

// Installs the builder (an empty function removes it). Call before exports start.
void SetAnnotationOverlayBuilder(AnnotationOverlayBuilder builder);

// Calls the installed builder; false (nothing drawn) when none is installed.
bool BurnAnnotationsToOverlay(CElementList& list, bool burnIntoPixels, const std::string& annotationXml,
                              const BurnSourceImage& source, bool keepGeometry, std::uint16_t overlayGroup);

// The first overlay group 0x6000..0x601E of which the list holds no element, so an overlay of the image's own
// (a modality's) is never overwritten; 0 when all sixteen are taken.
std::uint16_t FreeOverlayGroup(const CElementList& list);

} // namespace mervok::tarn

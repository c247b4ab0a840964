// Draws an image's annotations into its pixel data instead of an overlay plane: what they draw becomes white, or
// black over bright areas, shutters black out what they cover, and a print region crops the image.
#pragma once

#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/OverlayImage.h"
#include "dicom/dicomdir/AnnotationOverlay.h"
#include "dicom/toolkit/ElementList.h"

namespace mervok::tarn::annotation {

// Burns the annotations, drawn with labels sized in pixels on an image of the geometry, into the first frame of
// the list's native grey pixel data (8 or 16 bits allocated, little-endian in the list):
// - a pixel drawn by any annotation but a shutter or the print region becomes white, or black where the
//   sample is at least 70 % of the way from black to white;
// - a pixel a shutter covers becomes black;
// - the first print region crops the frame to its rectangle cut to the image.
// Pixel Data, Rows and Columns are replaced, Number of Frames (when present) becomes 1 and Burned In
// Annotation "YES" is added. False, with a log line, when nothing was burned; the list is then unchanged.
bool DrawAnnotationsIntoPixelData(CElementList& list, const AnnotationList& annotations, int columns, int rows,
                                  const OverlayGeometry& geometry, const BurnSourceImage& source);

} // namespace mervok::tarn::annotation

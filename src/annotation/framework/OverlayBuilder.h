// Draws an image's annotations into a 1-bit DICOM overlay plane of the image: the annotation XML is read into
// annotations, each draws itself on an overlay image of the image's size, every pixel that is not black
// becomes a set bit, and the bits are written as an overlay group of the element list.
#pragma once

#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/framework/OverlayImage.h"
#include "dicom/dicomdir/AnnotationOverlay.h"
#include "dicom/toolkit/ElementList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mervok::tarn::graphics {
class Bitmap;
class Canvas;
} // namespace mervok::tarn::graphics

namespace mervok::tarn::annotation {

class CTarnImage;

// Every child element named "annotation" of the document's root, in document order, that makes an
// annotation is added under its type; one whose reading throws is logged and left out. False when the text
// is not XML; true even when nothing was made.
bool ParseAnnotationList(const std::string& xmlText, AnnotationList& list);

// Millimetres per pixel (x between columns, y between rows) from the first of (2111,1022), (0018,1164) and
// (0028,0030) that holds exactly two usable spacings (IsUsableSpacing); none when no element qualifies.
struct PixelSpacing {
    double x = 0.0;
    double y = 0.0;
};
std::optional<PixelSpacing> FindPixelSpacing(const CElementList& list);

// The drawing geometry of the overlay: upright and unzoomed, with the pixel spacing times the image's Zoom
// Factor (0028,0031). Without a spacing the geometry has none and the no-spacing warning is logged.
OverlayGeometry OverlayGeometryFor(const CElementList& list);

// The overlay geometry drawn at the image's Zoom Factor and, unless `keepGeometry`, turned by (2111,1021) and
// mirrored when (2111,1020) starts with "Y": the view the annotations were made on.
OverlayGeometry ViewGeometryFor(const CElementList& list, bool keepGeometry);

// The image the annotations of a columns x rows DICOM image are drawn on; none, logged, when no bitmap of that
// size can be had.
std::unique_ptr<CBurnAnnoOverlayImage> CreateOverlayImage(const CElementList& list, int columns, int rows,
                                                          const OverlayGeometry& geometry,
                                                          const BurnSourceImage& source);

// Lets every annotation of the list draw itself, in list order, each in its own saved canvas state; one that
// throws is logged and left out, and the others are still drawn.
void DrawAnnotations(AnnotationList& list, CTarnImage& image, graphics::Canvas& canvas);

// One bit per pixel of the bitmap's top-left columns x rows, set where the pixel is not black; bit n
// (n = row * columns + column) is bit n mod 8 of byte n / 8. Exactly ceil(rows * columns / 8) bytes.
std::vector<std::uint8_t> ExtractDrawnPixels(const graphics::Bitmap& bitmap, int columns, int rows);

// Writes a graphics overlay plane of one frame at origin 1\1 into the group (0x6000 + 2k), replacing elements
// of the same tags. The data is padded to an even length.
void WriteOverlayPlane(CElementList& list, std::uint16_t group, int rows, int columns, std::vector<std::uint8_t> bits);

// The builder the export calls: draws the annotations of `annotationXml` (or of (2111,1010) when it is empty)
// into the overlay group, or with `burnIntoPixels` into the pixel data (DrawAnnotationsIntoPixelData, on the
// view of ViewGeometryFor). True when a plane was added or the pixels were drawn into.
bool BuildAnnotationOverlay(CElementList& list, bool burnIntoPixels, const std::string& annotationXml,
                            const BurnSourceImage& source, bool keepGeometry, std::uint16_t overlayGroup);

// Registers BuildAnnotationOverlay with the export.
void InstallAnnotationOverlayBuilder();

} // namespace mervok::tarn::annotation

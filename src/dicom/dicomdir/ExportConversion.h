// What the export does to an image's pixels before writing it: the conversion to the transfer syntax of the
// option `format` (keeping overlays that the source held in unused high bits), and the annotation overlay.
#pragma once

#include "dicom/codec/PixelImage.h"
#include "dicom/dicomdir/AnnotationOverlay.h"
#include "dicom/dicomdir/ElemListDicomDir.h"
#include "dicom/pixel/PixelData.h"
#include "dicom/toolkit/ElementList.h"
#include "dicom/toolkit/FileMetaInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mervok::tarn {

// One encoded frame from a decoded one.
using FrameEncoder = std::function<void(std::vector<std::uint8_t>& out, const CPixelImage& image)>;

struct ExportConversionPlan {
    std::string targetTransferSyntax; // empty: the pixel data is written as it is
    FrameEncoder encoder;             // set exactly when there is a target
    bool lossySourceKept = false;     // a lossy source that no format converts
};

// The format table:
//   0 -> implicit VR little endian (keeps implicit VR little endian sources)
//   1 -> explicit VR little endian (keeps explicit VR little endian sources)
//   2 -> lossless JPEG, first-order prediction (keeps it and baseline and extended lossy JPEG)
//   3 -> lossless JPEG 2000 (keeps it and baseline and extended lossy JPEG)
//   any other -> explicit VR little endian (keeps both native little endian syntaxes)
// Lossy JPEG 2000 and lossy JPEG-LS sources are never converted, whatever the format.
ExportConversionPlan PlanExportConversion(int format, const std::string& sourceTransferSyntax);

// New pixel data that must stay alive until the image file has been written (it may refer to a spool file).
struct ConvertedPixelData {
    std::vector<std::uint8_t> bytes;       // the encoded frames when held in memory
    std::unique_ptr<dcm_pixdata_t> pixels; // declared after `bytes`, so it goes first
};

// Converts the list's pixel data as the plan for `state.format` says, writing the new pixel module and pixel data
// into the list and the transfer syntax into `meta`; logs the lossy-source warning. Gives nothing when the image is
// kept as it is. A multi-frame source whose pixel data stays in its file is re-encoded through a spool file named
// after that file with ".cpix" added. Throws tarnexception_t on decode and encode failures (the list unchanged).
std::unique_ptr<ConvertedPixelData> ConvertPixelDataForExport(const TElemListDicomDir& state, CElementList& list,
                                                              FileMetaInfo& meta);

// Decodes the first frame of the list's pixel data into `image` and describes it for the overlay builder (the
// description points at `image`). Throws tarnexception_t when the frame cannot be decoded.
BurnSourceImage DecodeBurnSource(const FileMetaInfo& meta, const CElementList& list, CPixelImage& image);

// With `annotationOverlay`: draws the annotations of (2111,1010) into a free overlay group, then removes
// (2111,1010). An image whose first frame cannot be decoded, or whose annotations cannot be drawn, goes on without
// the overlay (the failure is logged). Gives true.
bool BurnOverlaysIntoPixelData(const TElemListDicomDir& state, CElementList& list, const FileMetaInfo& meta);

} // namespace mervok::tarn

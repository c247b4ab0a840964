// The frame encoders the export converts with, bound to the export's lossless request and quality.
#pragma once

#include "dicom/dicomdir/ExportConversion.h"

namespace mervok::tarn {

// Native samples, packed rows in little-endian order.
FrameEncoder RawFrameEncoder();
// Lossless JPEG, process 14 with first-order prediction.
FrameEncoder JpegLosslessFrameEncoder();
// Reversible JPEG 2000.
FrameEncoder Jpeg2000LosslessFrameEncoder();

} // namespace mervok::tarn

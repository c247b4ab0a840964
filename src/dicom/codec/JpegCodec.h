// JPEG frames (baseline, extended, progressive, lossless) decoded through the toolkit's IJG codecs, and the
// frame header that tells their size before any decoding.
#pragma once

#include "dicom/codec/PixelImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mervok::tarn {

// What the start-of-frame marker of a JPEG (or JPEG-LS) stream says.
struct JpegFrameHeader {
    int marker = 0;    // C0..CF, or F7 for JPEG-LS
    int precision = 0; // bits per sample
    int width = 0;
    int height = 0;
    int components = 0;
};

// The first start-of-frame header of a stream that begins with FF D8; nothing for a stream that has none
// before its first scan or ends inside it.
std::optional<JpegFrameHeader> ReadJpegFrameHeader(std::span<const std::uint8_t> stream);

// The bytes that complete a stream whose end-of-image marker is missing: D9 when the stream ends with FF,
// FF D9 otherwise, nothing when the marker is there (a single pad byte after it is allowed).
std::vector<std::uint8_t> jpegEoiFeeder(std::span<const std::uint8_t> stream);

// Decodes one JPEG stream into `image` with the stream's size, component count and precision (rows packed,
// samples above 8 bits as 16-bit words). `ybr` says the data set calls the colour YBR: colour is then turned
// into RGB, as the toolkit's own tools do. A stream that ends without its end-of-image marker decodes when all
// its scan data is there; a stream cut short fails. Throws tarnexception_t "failed to uncompress jpeg image".
void DecodeJpegFrame(std::span<const std::uint8_t> stream, CPixelImage& image, bool ybr, bool isSigned);

} // namespace mervok::tarn

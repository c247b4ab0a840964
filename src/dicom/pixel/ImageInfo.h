// The image description of the image pixel module, the overlays kept in unused high bits, and the decode filter.
#pragma once

#include <climits>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mervok::tarn {

struct VoiLut {
    std::vector<std::uint16_t> data;
    std::int32_t firstMapped = 0;
    std::int32_t minValue = INT32_MAX;
    std::int32_t maxValue = INT32_MIN;
    std::int32_t bitsPerEntry = 0;
    std::string explanation;
};

struct dcm_image_info_t {
    std::int32_t columns = -1;
    std::int32_t rows = -1;
    std::int32_t bitsAllocated = -1;
    std::int32_t bitsStored = -1;
    std::uint32_t samplesPerPixel = 1;
    bool planar = false;              // pixels still held as planes
    bool planarConfiguration = false; // (0028,0006) was 1
    bool isSigned = false;
    bool bigEndian = false;
    std::string photometric;
    double rescaleSlope = 1.0;
    double rescaleIntercept = 0.0;
    double windowWidth = -1.0;
    double windowCenter = -1.0;
    std::list<VoiLut> voiLuts;
    // Which optional elements the source had, so that writing back adds none that it did not need.
    bool hadPlanarConfiguration = false;
    bool hadNumberOfFrames = false;
    bool hadRescale = false;
};

// One overlay plane kept in bit `bitPosition` of 16-bit samples; the overlay group is 0x6000 + group.
struct dcm_pixdata_overlay_t {
    virtual ~dcm_pixdata_overlay_t() = default;
    int group = 0;
    int bitPosition = 0;
    // rows x columns bits, one continuous stream, the first pixel in the least significant bit of the first byte.
    std::optional<std::vector<std::uint8_t>> bitmap;
};
using dcm_pixdata_overlay_list = std::list<std::shared_ptr<dcm_pixdata_overlay_t>>;

// Decode option: monochrome samples above the stored range are clamped instead of having their high bits masked.
struct pixel_filter_t {
    bool clamp = false;
};

} // namespace mervok::tarn

// Overlays held in unused high bits of native pixels: found before a conversion clears those bits, and written
// back as separate overlay planes afterwards.
#include "dicom/pixel/PixelData.h"

#include "common/Log.h"
#include "dicom/pixel/NativeRleDecoding.h"
#include "dicom/toolkit/TransferSyntax.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>

namespace mervok::tarn {

namespace {

DicomTag OverlayTag(int group, std::uint16_t element)
{
    // `group` is the even offset from 0x6000, so 2 gives group 6002 and 0x1E, the last one
    // searched, gives 601E.
    return DicomTag{static_cast<std::uint16_t>(0x6000 + group), element};
}

} // namespace

// Works in two passes: the list's overlay groups are first turned into entries without bitmaps,
// then frame 0 is decoded once to fill them all. Compressed, multi-frame or non-16-bit sources
// give an empty list.
dcm_pixdata_overlay_list dcm_pixdata_t::extractOverlays(const CElementList& list)
{
    dcm_pixdata_overlay_list overlays;
    if (!IsNativeTransferSyntax(transferSyntax) || bareJpeg || frames.size() != 1 || info.bitsAllocated != 16)
        return overlays;
    for (int group = 0; group <= 0x1E; group += 2) {
        auto type = list.GetText(OverlayTag(group, 0x0040));
        if (!type)
            break;
        std::string kind = *type;
        boost::algorithm::to_lower(kind, std::locale::classic());
        boost::algorithm::trim(kind);
        if (kind != "g")
            continue;
        if (list.Has(OverlayTag(group, 0x3000)))
            continue; // a plane of its own: nothing to take out of the pixels
        // Bits count from 0, so with 12 bits stored the sample takes bits 0 to 11, and a missing
        // bit position falls back to 12, the first bit above it.
        const int bitPosition = static_cast<int>(list.GetInteger(OverlayTag(group, 0x0102)).value_or(info.bitsStored));
        if (bitPosition < info.bitsStored) {
            LogMessage("WARNING: Unsupported Overlay Bit Position, Overlays will be lost by compression\n");
            continue;
        }
        auto overlay = std::make_shared<dcm_pixdata_overlay_t>();
        overlay->group = group;
        overlay->bitPosition = bitPosition;
        overlays.push_back(overlay);
    }
    if (overlays.empty())
        return overlays;
    auto frame = getFrame(0);
    // Decoding gets a copy of `info`, so nothing it changes there reaches this object. The image
    // itself is dropped; only the bitmaps in `overlays` are kept.
    dcm_image_info_t decodeInfo = info;
    CPixelImage image;
    readImageRAW(*frame, decodeInfo, image, overlays, info.bigEndian, pixel_filter_t{});
    return overlays;
}

void dcm_pixdata_t::writeOverlays(CElementList& list, const dcm_pixdata_overlay_list& overlays)
{
    for (const auto& overlay : overlays) {
        if (!overlay || !overlay->bitmap)
            continue;
        // Padded in a copy because the bitmap is shared with the caller's list; DICOM values have
        // even length, so 5 bytes become 6.
        std::vector<std::uint8_t> bytes = *overlay->bitmap;
        if (bytes.size() % 2 != 0)
            bytes.push_back(0);
        // One bit allocated and no bit position describe a plane of its own, and once 3000 is
        // present extractOverlays skips the group.
        list.PutInteger(OverlayTag(overlay->group, 0x0100), 1);
        list.Remove(OverlayTag(overlay->group, 0x0102));
        list.PutBytes(OverlayTag(overlay->group, 0x3000), bytes);
    }
}

} // namespace mervok::tarn

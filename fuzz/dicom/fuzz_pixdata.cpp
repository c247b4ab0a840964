// Pixel values of any shape: the frame table and the decoding of each frame must refuse bad input with an
// error, never crash or read past the value.
#include "common/TarnException.h"
#include "dicom/pixel/PixelData.h"
#include "dicom/toolkit/TransferSyntax.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace mervok::tarn;

// Takes ten header bytes as the geometry, syntax and options of a pixel value and the remaining
// bytes as the value itself, then parses its frames and decodes them one by one. The header fields
// are set before parse and owe nothing to the value's size, so the two may disagree. Ten bytes
// exactly give an empty value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 10)
        return 0;
    static const char* const kSyntaxes[] = {ts::ImplicitLittle, ts::ExplicitBig, ts::Rle, ts::DeflatedExplicitLittle};
    std::vector<std::uint8_t> value(data + 10, data + size);
    dcm_pixdata_t pixels(value, kSyntaxes[data[0] % 4]);
    pixels.compressed = !IsNativeTransferSyntax(pixels.transferSyntax);
    // The second byte lends its low four bits, so the width runs from 0 to 4095: bytes 0x34 and
    // 0x12 give 0x234, or 564.
    pixels.info.columns = data[1] | (data[2] & 0x0F) << 8;
    pixels.info.rows = data[3] | (data[4] & 0x0F) << 8;
    // With both low bits clear the byte itself is used, a multiple of four from 0 to 252, so 0x0C
    // asks for 12 bits.
    pixels.info.bitsAllocated = (data[5] & 1) ? 16 : ((data[5] & 2) ? 8 : data[5]);
    pixels.info.bitsStored = data[6] % 17;
    pixels.info.samplesPerPixel = (data[7] & 3) == 3 ? 3 : (data[7] & 3);
    static const char* const kPhotometric[] = {"MONOCHROME2",  "RGB",           "YBR_FULL",
                                               "YBR_FULL_422", "PALETTE COLOR", "MONOCHROME1"};
    pixels.info.photometric = kPhotometric[(data[7] >> 2) % 6];
    pixels.info.planar = pixels.info.planarConfiguration = (data[7] & 0x40) != 0;
    pixels.info.isSigned = (data[7] & 0x80) != 0;
    pixels.info.bigEndian = pixels.transferSyntax == std::string(ts::ExplicitBig);
    pixels.frameCount = 1 + data[8] % 8;
    const bool firstOnly = (data[9] & 1) != 0;
    try {
        pixels.parse(firstOnly);
        // The bound is inclusive on purpose of the index check: the last request is one past the
        // final frame. The inner catch lets later frames run after one is refused.
        for (std::size_t i = 0; i <= pixels.frames.size(); ++i) {
            try {
                CPixelImage image;
                dcm_pixdata_t::filter_t filter{(data[9] & 2) != 0};
                pixels.getFrame(static_cast<int>(i), image, filter, dcm_pixdata_t::J2K_IPP_OPENJPEG);
            } catch (const tarnexception_t&) {
            }
        }
    } catch (const tarnexception_t&) {
    }
    return 0;
}

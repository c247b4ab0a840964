/*
 * Routes one compressed frame to the JPEG, JPEG-LS or JPEG 2000 decoder by the group of its
 * transfer syntax and checks the frame's geometry against the image description. Failures leave as
 * exceptions, and `info` is changed only after a decode and its checks have succeeded.
 */
#include "dicom/pixel/CompressedFrames.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "dicom/codec/Jpeg2000Codec.h"
#include "dicom/codec/JpegCodec.h"
#include "dicom/codec/JpegLsCodec.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/TransferSyntax.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>

namespace mervok::tarn {

namespace {

void CheckGeometry(int width, int height, int channels, const dcm_image_info_t& info)
{
    // A dimension that is not positive is unknown (the default is -1) and is not compared; the
    // sample count is compared every time.
    if ((info.columns > 0 && width != info.columns) || (info.rows > 0 && height != info.rows))
        TARN_THROW(boost::format("frame of %dx%d pixels does not fit the image's %dx%d") % width % height %
                   info.columns % info.rows);
    if (channels != static_cast<int>(info.samplesPerPixel))
        TARN_THROW(boost::format("frame of %d samples per pixel does not fit the image's %d") % channels %
                   info.samplesPerPixel);
}

void DecodeJpeg2000(std::span<const std::uint8_t> frame, CPixelImage& image, dcm_pixdata_t::J2KDECODER decoder)
{
    // OpenJPEG is this program's only JPEG 2000 decoder, so it stands in for the codec kit as well; a caller
    // that asked for one decoder alone still gets that decoder's failure text.
    if (decoder != dcm_pixdata_t::J2K_IPP && decoder != dcm_pixdata_t::J2K_OPENJPEG) {
        // With any other decoder choice the codec's own exception passes through unchanged.
        OPJDecodeJPEG2000(frame, image);
        return;
    }
    try {
        OPJDecodeJPEG2000(frame, image);
    } catch (const tarnexception_t& e) {
        // The codec's text goes to the log only, since the exception thrown next replaces it with
        // the fixed text for the chosen decoder.
        LogMessage("DEBUG: JPEG 2000 frame: %s", e.what());
        TARN_THROW(decoder == dcm_pixdata_t::J2K_IPP ? "failed to decode with IPP" : "failed to decode with OpenJPEG");
    }
}

} // namespace

void DecodeCompressedFrame(const std::string& transferSyntax, std::span<const std::uint8_t> frame, CPixelImage& image,
                           dcm_image_info_t& info, dcm_pixdata_t::J2KDECODER decoder)
{
    switch (GroupOfTransferSyntax(transferSyntax)) {
    case TransferSyntaxGroup::Jpeg: {
        // When no header can be read there is nothing to compare, and the frame goes to the
        // decoder unchecked.
        if (auto header = ReadJpegFrameHeader(frame))
            CheckGeometry(header->width, header->height, header->components, info);
        // The prefix test covers both YBR_FULL and YBR_FULL_422. The JPEG decoder is told through
        // this flag that the description calls the samples YBR.
        const bool ybr =
            boost::algorithm::starts_with(info.photometric, "YBR_FULL") || info.photometric == "YBR_PARTIAL_422";
        DecodeJpegFrame(frame, image, ybr, info.isSigned);
        break;
    }
    case TransferSyntaxGroup::JpegLs: {
        if (auto header = ReadJpegFrameHeader(frame))
            CheckGeometry(header->width, header->height, header->components, info);
        try {
            DecodeJpegLsFrame(frame, image);
        } catch (const tarnexception_t& e) {
            LogMessage("WARNING: %s", e.what());
            // A JPEG-LS frame that fails to decode is reported as an unsupported type, so the
            // actual reason is found only in the warning above.
            TARN_THROW(boost::format("unsupported type [%s]") % TransferSyntaxName(transferSyntax));
        }
        break;
    }
    case TransferSyntaxGroup::Jpeg2000:
        DecodeJpeg2000(frame, image, decoder);
        // No header is read for JPEG 2000, so the geometry is taken from the decoded image. When
        // this throws, `image` already holds the mismatched pixels.
        CheckGeometry(image.Width(), image.Height(), image.Channels(), info);
        break;
    default:
        TARN_THROW(boost::format("unsupported type [%s]") % TransferSyntaxName(transferSyntax));
    }
    // Every decoder here hands out interleaved samples, whatever Planar Configuration said of the source.
    info.planar = false;
}

} // namespace mervok::tarn

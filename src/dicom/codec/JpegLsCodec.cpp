#include "dicom/codec/JpegLsCodec.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "dicom/codec/JpegCodec.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/pch.h"

#include <dcmtk/dcmjpls/djcodecd.h>
#include <dcmtk/dcmjpls/djcparam.h>

#include <memory>

namespace mervok::tarn {

void DecodeJpegLsFrame(std::span<const std::uint8_t> stream, CPixelImage& image, bool nearLossless)
{
    InitDicomToolkit();
    const auto header = ReadJpegFrameHeader(stream);
    if (!header || header->marker != 0xF7 || header->precision < 2 || header->precision > 16 || header->width == 0 ||
        header->height == 0 || (header->components != 1 && header->components != 3) || stream.size() > 0xFFFFFFF0u ||
        !image.Alloc(header->width, header->height, header->components, header->precision))
        TARN_THROW("failed to uncompress jpeg-ls image");

    // The toolkit's codec decodes frames of a data set: a one-frame data set describes this stream to it.
    const Uint16 bitsAllocated = header->precision > 8 ? 16 : 8;
    DcmDataset dataset;
    bool ok = dataset.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(header->height)).good() &&
              dataset.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(header->width)).good() &&
              dataset.putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(header->components)).good() &&
              dataset.putAndInsertUint16(DCM_BitsAllocated, bitsAllocated).good() &&
              dataset.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(header->precision)).good() &&
              dataset.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(header->precision - 1)).good() &&
              dataset.putAndInsertUint16(DCM_PixelRepresentation, 0).good() &&
              dataset.putAndInsertString(DCM_PhotometricInterpretation,
                                         header->components == 3 ? "RGB" : "MONOCHROME2").good() &&
              dataset.putAndInsertString(DCM_NumberOfFrames, "1").good();
    if (header->components == 3)
        ok = ok && dataset.putAndInsertUint16(DCM_PlanarConfiguration, 0).good();
    if (!ok)
        TARN_THROW("failed to uncompress jpeg-ls image");

    DcmPixelSequence sequence(DCM_PixelSequenceTag);
    auto offsetTable = std::make_unique<DcmPixelItem>(DcmTag(DCM_Item, EVR_OB));
    auto fragment = std::make_unique<DcmPixelItem>(DcmTag(DCM_Item, EVR_OB));
    // An item's value is even: a stream of odd length gets the pad byte that a file would carry.
    std::vector<Uint8> padded(stream.begin(), stream.end());
    if (padded.size() % 2 != 0)
        padded.push_back(0);
    if (fragment->putUint8Array(padded.data(), static_cast<unsigned long>(padded.size())).bad() ||
        sequence.insert(offsetTable.get()).bad())
        TARN_THROW("failed to uncompress jpeg-ls image");
    offsetTable.release();
    if (sequence.insert(fragment.get()).bad())
        TARN_THROW("failed to uncompress jpeg-ls image");
    fragment.release();

    const DJLSCodecParameter parameters(EJLSUC_never, EJLSPC_restore);
    Uint32 startFragment = 0;
    OFString colourModel;
    OFCondition cond;
    if (nearLossless) {
        DJLSNearLosslessDecoder decoder;
        cond = decoder.decodeFrame(nullptr, &sequence, &parameters, &dataset, 0, startFragment, image.Data(),
                                   static_cast<Uint32>(image.ByteSize()), colourModel);
    } else {
        DJLSLosslessDecoder decoder;
        cond = decoder.decodeFrame(nullptr, &sequence, &parameters, &dataset, 0, startFragment, image.Data(),
                                   static_cast<Uint32>(image.ByteSize()), colourModel);
    }
    if (cond.bad()) {
        LogMessage("DEBUG: JPEG-LS decoder: %s", cond.text());
        TARN_THROW("failed to uncompress jpeg-ls image");
    }
    image.SetColor(header->components == 3 ? ColorModel::RGB : ColorModel::Grey);
    image.SetSampling(Sampling::S444);
}

} // namespace mervok::tarn

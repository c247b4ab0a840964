#include "dicom/pixel/CompressedFrames.h"

#include "common/TarnException.h"
#include "dicom/toolkit/Dictionary.h"

#include <boost/format.hpp>

namespace mervok::tarn {

void DecodeCompressedFrame(const std::string& transferSyntax, std::span<const std::uint8_t> frame, CPixelImage& image,
                           dcm_image_info_t& info, dcm_pixdata_t::J2KDECODER decoder)
{
    (void)frame;
    (void)image;
    (void)info;
    (void)decoder;
    TARN_THROW(boost::format("unsupported type [%s]") % TransferSyntaxName(transferSyntax));
}

} // namespace mervok::tarn

/*
 * Sorts a transfer syntax UID into a pixel-data group by comparing it with the exact names first
 * and then, for the remaining JPEG numbers, with a numeric range.
 */
#include "dicom/toolkit/TransferSyntax.h"

namespace mervok::tarn {

TransferSyntaxGroup GroupOfTransferSyntax(std::string_view uid)
{
    if (uid == ts::ImplicitLittle || uid == ts::ExplicitLittle || uid == ts::ExplicitBig ||
        uid == ts::DeflatedExplicitLittle)
        return TransferSyntaxGroup::Native;
    if (uid == ts::Rle)
        return TransferSyntaxGroup::Rle;
    if (uid == ts::Mpeg2)
        return TransferSyntaxGroup::Video;
    if (uid == ts::Jpeg2000Lossless || uid == ts::Jpeg2000)
        return TransferSyntaxGroup::Jpeg2000;
    if (uid == ts::JpegLsLossless || uid == ts::JpegLsNearLossless)
        return TransferSyntaxGroup::JpegLs;
    // This UID ends in 70, outside the 50 to 66 range tested below, so it needs its own
    // comparison.
    if (uid == ts::JpegLosslessSv1)
        return TransferSyntaxGroup::Jpeg;
    constexpr std::string_view jpegPrefix = "1.2.840.10008.1.2.4.";
    if (uid.substr(0, jpegPrefix.size()) == jpegPrefix) {
        std::string_view last = uid.substr(jpegPrefix.size());
        // Exactly two digits may follow the prefix: "57" gives 5 * 10 + 7 = 57 and counts as Jpeg,
        // "67" gives Other.
        if (last.size() == 2 && last[0] >= '5' && last[0] <= '6' && last[1] >= '0' && last[1] <= '9') {
            int number = (last[0] - '0') * 10 + (last[1] - '0');
            if (number >= 50 && number <= 66)
                return TransferSyntaxGroup::Jpeg;
        }
    }
    return TransferSyntaxGroup::Other;
}

} // namespace mervok::tarn

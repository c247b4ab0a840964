// Transfer syntax UIDs by name and the groups into which the pixel-data code sorts them.
#pragma once

#include <string>
#include <string_view>

namespace mervok::tarn {

namespace ts {
inline constexpr const char* ImplicitLittle = "1.2.840.10008.1.2";
inline constexpr const char* ExplicitLittle = "1.2.840.10008.1.2.1";
inline constexpr const char* DeflatedExplicitLittle = "1.2.840.10008.1.2.1.99";
inline constexpr const char* ExplicitBig = "1.2.840.10008.1.2.2";
inline constexpr const char* JpegBaseline = "1.2.840.10008.1.2.4.50";
inline constexpr const char* JpegExtended = "1.2.840.10008.1.2.4.51";
inline constexpr const char* JpegProgressive = "1.2.840.10008.1.2.4.55";
inline constexpr const char* JpegLossless = "1.2.840.10008.1.2.4.57";
inline constexpr const char* JpegLosslessSv1 = "1.2.840.10008.1.2.4.70";
inline constexpr const char* JpegLsLossless = "1.2.840.10008.1.2.4.80";
inline constexpr const char* JpegLsNearLossless = "1.2.840.10008.1.2.4.81";
inline constexpr const char* Jpeg2000Lossless = "1.2.840.10008.1.2.4.90";
inline constexpr const char* Jpeg2000 = "1.2.840.10008.1.2.4.91";
inline constexpr const char* Mpeg2 = "1.2.840.10008.1.2.4.100";
inline constexpr const char* Rle = "1.2.840.10008.1.2.5";
} // namespace ts

enum class TransferSyntaxGroup { Native, Jpeg, JpegLs, Jpeg2000, Rle, Video, Other };

// Deflated explicit little endian counts as native: once inflated by the reader its pixel value is plain bytes.
TransferSyntaxGroup GroupOfTransferSyntax(std::string_view uid);
inline bool IsNativeTransferSyntax(std::string_view uid)
{
    return GroupOfTransferSyntax(uid) == TransferSyntaxGroup::Native;
}

} // namespace mervok::tarn

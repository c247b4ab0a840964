// A DICOM attribute tag (group, element) in our own terms, so code above the toolkit layer never sees the toolkit's types.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mervok::tarn {

struct DicomTag {
    std::uint16_t group = 0;
    std::uint16_t element = 0;

    constexpr auto operator<=>(const DicomTag&) const = default;

    constexpr bool IsPrivate() const { return (group & 1) != 0 && group > 8; }
    // "(gggg,eeee)" with upper-case hexadecimal digits, as DICOM tools print tags.
    std::string ToString() const;
    // Accepts "gggg,eeee" and "(gggg,eeee)"; anything else gives nothing.
    static std::optional<DicomTag> Parse(std::string_view text);
};

namespace tags {
inline constexpr DicomTag FileMetaInformationVersion{0x0002, 0x0001};
inline constexpr DicomTag MediaStorageSopClassUid{0x0002, 0x0002};
inline constexpr DicomTag MediaStorageSopInstanceUid{0x0002, 0x0003};
inline constexpr DicomTag TransferSyntaxUid{0x0002, 0x0010};
inline constexpr DicomTag ImplementationClassUid{0x0002, 0x0012};
inline constexpr DicomTag ImplementationVersionName{0x0002, 0x0013};
inline constexpr DicomTag SourceApplicationEntityTitle{0x0002, 0x0016};
inline constexpr DicomTag PrivateInformationCreatorUid{0x0002, 0x0100};
inline constexpr DicomTag PrivateInformation{0x0002, 0x0102};
inline constexpr DicomTag SopClassUid{0x0008, 0x0016};
inline constexpr DicomTag SopInstanceUid{0x0008, 0x0018};
inline constexpr DicomTag SamplesPerPixel{0x0028, 0x0002};
inline constexpr DicomTag PhotometricInterpretation{0x0028, 0x0004};
inline constexpr DicomTag PlanarConfiguration{0x0028, 0x0006};
inline constexpr DicomTag NumberOfFrames{0x0028, 0x0008};
inline constexpr DicomTag Rows{0x0028, 0x0010};
inline constexpr DicomTag Columns{0x0028, 0x0011};
inline constexpr DicomTag BitsAllocated{0x0028, 0x0100};
inline constexpr DicomTag BitsStored{0x0028, 0x0101};
inline constexpr DicomTag HighBit{0x0028, 0x0102};
inline constexpr DicomTag PixelRepresentation{0x0028, 0x0103};
inline constexpr DicomTag WindowCenter{0x0028, 0x1050};
inline constexpr DicomTag WindowWidth{0x0028, 0x1051};
inline constexpr DicomTag RescaleIntercept{0x0028, 0x1052};
inline constexpr DicomTag RescaleSlope{0x0028, 0x1053};
inline constexpr DicomTag LutDescriptor{0x0028, 0x3002};
inline constexpr DicomTag LutExplanation{0x0028, 0x3003};
inline constexpr DicomTag LutData{0x0028, 0x3006};
inline constexpr DicomTag VoiLutSequence{0x0028, 0x3010};
inline constexpr DicomTag IconImageSequence{0x0088, 0x0200};
inline constexpr DicomTag BareJpegMarker{0x1111, 0x0001};
inline constexpr DicomTag TarnAnnotation{0x2111, 0x1010};
inline constexpr DicomTag PixelData{0x7FE0, 0x0010};
} // namespace tags

} // namespace mervok::tarn

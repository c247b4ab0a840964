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
// Public tags carry the toolkit dictionary's names; the toolkit layer checks at compile time that each value
// matches that dictionary, so this is the one place a public tag is written down.
inline constexpr DicomTag FileMetaInformationVersion{0x0002, 0x0001};
inline constexpr DicomTag MediaStorageSopClassUid{0x0002, 0x0002};
inline constexpr DicomTag MediaStorageSopInstanceUid{0x0002, 0x0003};
inline constexpr DicomTag TransferSyntaxUid{0x0002, 0x0010};
inline constexpr DicomTag ImplementationClassUid{0x0002, 0x0012};
inline constexpr DicomTag ImplementationVersionName{0x0002, 0x0013};
inline constexpr DicomTag SourceApplicationEntityTitle{0x0002, 0x0016};
inline constexpr DicomTag PrivateInformationCreatorUid{0x0002, 0x0100};
inline constexpr DicomTag PrivateInformation{0x0002, 0x0102};
inline constexpr DicomTag ReferencedSopClassUidInFile{0x0004, 0x1510};
inline constexpr DicomTag ReferencedSopInstanceUidInFile{0x0004, 0x1511};
inline constexpr DicomTag ReferencedTransferSyntaxUidInFile{0x0004, 0x1512};
inline constexpr DicomTag SpecificCharacterSet{0x0008, 0x0005};
inline constexpr DicomTag ImageType{0x0008, 0x0008};
inline constexpr DicomTag SopClassUid{0x0008, 0x0016};
inline constexpr DicomTag SopInstanceUid{0x0008, 0x0018};
inline constexpr DicomTag StudyDate{0x0008, 0x0020};
inline constexpr DicomTag SeriesDate{0x0008, 0x0021};
inline constexpr DicomTag AcquisitionDate{0x0008, 0x0022};
inline constexpr DicomTag ContentDate{0x0008, 0x0023};
inline constexpr DicomTag StudyTime{0x0008, 0x0030};
inline constexpr DicomTag SeriesTime{0x0008, 0x0031};
inline constexpr DicomTag AcquisitionTime{0x0008, 0x0032};
inline constexpr DicomTag ContentTime{0x0008, 0x0033};
inline constexpr DicomTag AccessionNumber{0x0008, 0x0050};
inline constexpr DicomTag Modality{0x0008, 0x0060};
inline constexpr DicomTag PresentationIntentType{0x0008, 0x0068};
inline constexpr DicomTag InstitutionName{0x0008, 0x0080};
inline constexpr DicomTag InstitutionAddress{0x0008, 0x0081};
inline constexpr DicomTag ReferringPhysicianName{0x0008, 0x0090};
inline constexpr DicomTag ReferringPhysicianAddress{0x0008, 0x0092};
inline constexpr DicomTag ReferringPhysicianTelephoneNumbers{0x0008, 0x0094};
inline constexpr DicomTag StudyDescription{0x0008, 0x1030};
inline constexpr DicomTag SeriesDescription{0x0008, 0x103E};
inline constexpr DicomTag PerformingPhysicianName{0x0008, 0x1050};
inline constexpr DicomTag NameOfPhysiciansReadingStudy{0x0008, 0x1060};
inline constexpr DicomTag OperatorsName{0x0008, 0x1070};
inline constexpr DicomTag PatientName{0x0010, 0x0010};
inline constexpr DicomTag PatientId{0x0010, 0x0020};
inline constexpr DicomTag OtherPatientIds{0x0010, 0x1000};
inline constexpr DicomTag PatientTelephoneNumbers{0x0010, 0x2154};
inline constexpr DicomTag AdditionalPatientHistory{0x0010, 0x21B0};
inline constexpr DicomTag SliceThickness{0x0018, 0x0050};
inline constexpr DicomTag ImagerPixelSpacing{0x0018, 0x1164};
inline constexpr DicomTag StudyInstanceUid{0x0020, 0x000D};
inline constexpr DicomTag SeriesInstanceUid{0x0020, 0x000E};
inline constexpr DicomTag StudyId{0x0020, 0x0010};
inline constexpr DicomTag SeriesNumber{0x0020, 0x0011};
inline constexpr DicomTag InstanceNumber{0x0020, 0x0013};
inline constexpr DicomTag ImagePositionPatient{0x0020, 0x0032};
inline constexpr DicomTag ImageOrientationPatient{0x0020, 0x0037};
inline constexpr DicomTag SliceLocation{0x0020, 0x1041};
inline constexpr DicomTag SamplesPerPixel{0x0028, 0x0002};
inline constexpr DicomTag PhotometricInterpretation{0x0028, 0x0004};
inline constexpr DicomTag PlanarConfiguration{0x0028, 0x0006};
inline constexpr DicomTag NumberOfFrames{0x0028, 0x0008};
inline constexpr DicomTag Rows{0x0028, 0x0010};
inline constexpr DicomTag Columns{0x0028, 0x0011};
inline constexpr DicomTag PixelSpacing{0x0028, 0x0030};
inline constexpr DicomTag ZoomFactor{0x0028, 0x0031};
inline constexpr DicomTag BitsAllocated{0x0028, 0x0100};
inline constexpr DicomTag BitsStored{0x0028, 0x0101};
inline constexpr DicomTag HighBit{0x0028, 0x0102};
inline constexpr DicomTag PixelRepresentation{0x0028, 0x0103};
inline constexpr DicomTag BurnedInAnnotation{0x0028, 0x0301};
inline constexpr DicomTag WindowCenter{0x0028, 0x1050};
inline constexpr DicomTag WindowWidth{0x0028, 0x1051};
inline constexpr DicomTag RescaleIntercept{0x0028, 0x1052};
inline constexpr DicomTag RescaleSlope{0x0028, 0x1053};
inline constexpr DicomTag LutDescriptor{0x0028, 0x3002};
inline constexpr DicomTag LutExplanation{0x0028, 0x3003};
inline constexpr DicomTag LutData{0x0028, 0x3006};
inline constexpr DicomTag VoiLutSequence{0x0028, 0x3010};
inline constexpr DicomTag StudyComments{0x0032, 0x4000};
inline constexpr DicomTag DocumentTitle{0x0042, 0x0010};
inline constexpr DicomTag EncapsulatedDocument{0x0042, 0x0011};
inline constexpr DicomTag MimeTypeOfEncapsulatedDocument{0x0042, 0x0012};
inline constexpr DicomTag IconImageSequence{0x0088, 0x0200};
inline constexpr DicomTag PixelData{0x7FE0, 0x0010};
inline constexpr DicomTag Item{0xFFFE, 0xE000};
inline constexpr DicomTag ItemDelimitationItem{0xFFFE, 0xE00D};
inline constexpr DicomTag SequenceDelimitationItem{0xFFFE, 0xE0DD};
// Our own and private elements, which the toolkit's dictionary does not know.
inline constexpr DicomTag BareJpegMarker{0x1111, 0x0001};
inline constexpr DicomTag TarnAnnotation{0x2111, 0x1010};
// How the viewer showed the image: mirrored left to right when the text starts with "Y", turned by degrees.
inline constexpr DicomTag TarnFlip{0x2111, 0x1020};
inline constexpr DicomTag TarnRotation{0x2111, 0x1021};
// Row and column spacing the viewer calibrated, in millimetres (two binary floats).
inline constexpr DicomTag TarnCalibration{0x2111, 0x1022};
// The element of a DICOMDIR STUDY record that holds the study report's path relative to the root.
inline constexpr DicomTag TarnReportReference{0x2111, 0x2030};
} // namespace tags

} // namespace mervok::tarn

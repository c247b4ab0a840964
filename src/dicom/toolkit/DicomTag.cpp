/*
 * Ties the program's own tag constants to the toolkit's dictionary at compile time and converts
 * tags to and from text. The comparisons are static assertions, so they cost nothing at run time,
 * and a listed constant that differs from the toolkit's stops the build. The two conversions agree
 * on one form: what ToString writes, Parse reads back to the same group and element. Neither
 * conversion touches the toolkit or shared state, so they work before the dictionary is set up.
 */
#include "dicom/toolkit/DicomTag.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <boost/format.hpp>
#include <charconv>

namespace mervok::tarn {

// The toolkit spells each tag as DcmTagKey(group, element) in macros. Expanded in this namespace, where a
// constexpr stand-in of that name hides the toolkit's class, the macros become constants the compiler can
// compare with ours.
namespace dictionary_check {

// Needs only what the tag macros use, a constructor taking group and element, plus the two fields
// Same reads. It must be declared ahead of the assertions, or their macros would name the
// toolkit's class instead.
struct DcmTagKey {
    std::uint16_t group;
    std::uint16_t element;
    // Has to stay constexpr, since a static_assert accepts only constant expressions.
    constexpr DcmTagKey(std::uint16_t g, std::uint16_t e) : group(g), element(e) {}
};

// Compares both halves, because tags often share one of them: StudyDate (0008,0020) and PatientId
// (0010,0020) differ only in the group.
constexpr bool Same(DicomTag ours, DcmTagKey toolkit)
{
    return ours.group == toolkit.group && ours.element == toolkit.element;
}

// A pair is compared only when it has a line here, so a public tag added to the header needs its
// own line to be checked. A failure names the constant in the compiler's message.
static_assert(Same(tags::FileMetaInformationVersion, DCM_FileMetaInformationVersion));
static_assert(Same(tags::MediaStorageSopClassUid, DCM_MediaStorageSOPClassUID));
static_assert(Same(tags::MediaStorageSopInstanceUid, DCM_MediaStorageSOPInstanceUID));
static_assert(Same(tags::TransferSyntaxUid, DCM_TransferSyntaxUID));
static_assert(Same(tags::ImplementationClassUid, DCM_ImplementationClassUID));
static_assert(Same(tags::ImplementationVersionName, DCM_ImplementationVersionName));
static_assert(Same(tags::SourceApplicationEntityTitle, DCM_SourceApplicationEntityTitle));
static_assert(Same(tags::PrivateInformationCreatorUid, DCM_PrivateInformationCreatorUID));
static_assert(Same(tags::PrivateInformation, DCM_PrivateInformation));
static_assert(Same(tags::ReferencedSopClassUidInFile, DCM_ReferencedSOPClassUIDInFile));
static_assert(Same(tags::ReferencedSopInstanceUidInFile, DCM_ReferencedSOPInstanceUIDInFile));
static_assert(Same(tags::ReferencedTransferSyntaxUidInFile, DCM_ReferencedTransferSyntaxUIDInFile));
static_assert(Same(tags::SpecificCharacterSet, DCM_SpecificCharacterSet));
static_assert(Same(tags::ImageType, DCM_ImageType));
static_assert(Same(tags::SopClassUid, DCM_SOPClassUID));
static_assert(Same(tags::SopInstanceUid, DCM_SOPInstanceUID));
static_assert(Same(tags::StudyDate, DCM_StudyDate));
static_assert(Same(tags::SeriesDate, DCM_SeriesDate));
static_assert(Same(tags::AcquisitionDate, DCM_AcquisitionDate));
static_assert(Same(tags::ContentDate, DCM_ContentDate));
static_assert(Same(tags::StudyTime, DCM_StudyTime));
static_assert(Same(tags::SeriesTime, DCM_SeriesTime));
static_assert(Same(tags::AcquisitionTime, DCM_AcquisitionTime));
static_assert(Same(tags::ContentTime, DCM_ContentTime));
static_assert(Same(tags::AccessionNumber, DCM_AccessionNumber));
static_assert(Same(tags::Modality, DCM_Modality));
static_assert(Same(tags::PresentationIntentType, DCM_PresentationIntentType));
static_assert(Same(tags::InstitutionName, DCM_InstitutionName));
static_assert(Same(tags::InstitutionAddress, DCM_InstitutionAddress));
static_assert(Same(tags::ReferringPhysicianName, DCM_ReferringPhysicianName));
static_assert(Same(tags::ReferringPhysicianAddress, DCM_ReferringPhysicianAddress));
static_assert(Same(tags::ReferringPhysicianTelephoneNumbers, DCM_ReferringPhysicianTelephoneNumbers));
static_assert(Same(tags::StudyDescription, DCM_StudyDescription));
static_assert(Same(tags::SeriesDescription, DCM_SeriesDescription));
static_assert(Same(tags::PerformingPhysicianName, DCM_PerformingPhysicianName));
static_assert(Same(tags::NameOfPhysiciansReadingStudy, DCM_NameOfPhysiciansReadingStudy));
static_assert(Same(tags::OperatorsName, DCM_OperatorsName));
static_assert(Same(tags::PatientName, DCM_PatientName));
static_assert(Same(tags::PatientId, DCM_PatientID));
// The toolkit puts RETIRED in the macro names of attributes the standard has retired. If a toolkit
// update retires another tag listed here, its macro changes name and this list stops compiling
// until it follows.
static_assert(Same(tags::OtherPatientIds, DCM_RETIRED_OtherPatientIDs));
static_assert(Same(tags::PatientTelephoneNumbers, DCM_PatientTelephoneNumbers));
static_assert(Same(tags::AdditionalPatientHistory, DCM_AdditionalPatientHistory));
static_assert(Same(tags::StudyInstanceUid, DCM_StudyInstanceUID));
static_assert(Same(tags::SeriesInstanceUid, DCM_SeriesInstanceUID));
static_assert(Same(tags::StudyId, DCM_StudyID));
static_assert(Same(tags::SeriesNumber, DCM_SeriesNumber));
static_assert(Same(tags::InstanceNumber, DCM_InstanceNumber));
static_assert(Same(tags::SliceLocation, DCM_SliceLocation));
static_assert(Same(tags::SamplesPerPixel, DCM_SamplesPerPixel));
static_assert(Same(tags::PhotometricInterpretation, DCM_PhotometricInterpretation));
static_assert(Same(tags::PlanarConfiguration, DCM_PlanarConfiguration));
static_assert(Same(tags::NumberOfFrames, DCM_NumberOfFrames));
static_assert(Same(tags::Rows, DCM_Rows));
static_assert(Same(tags::Columns, DCM_Columns));
static_assert(Same(tags::PixelSpacing, DCM_PixelSpacing));
static_assert(Same(tags::ZoomFactor, DCM_ZoomFactor));
static_assert(Same(tags::SliceThickness, DCM_SliceThickness));
static_assert(Same(tags::ImagerPixelSpacing, DCM_ImagerPixelSpacing));
static_assert(Same(tags::ImagePositionPatient, DCM_ImagePositionPatient));
static_assert(Same(tags::ImageOrientationPatient, DCM_ImageOrientationPatient));
static_assert(Same(tags::BitsAllocated, DCM_BitsAllocated));
static_assert(Same(tags::BitsStored, DCM_BitsStored));
static_assert(Same(tags::HighBit, DCM_HighBit));
static_assert(Same(tags::PixelRepresentation, DCM_PixelRepresentation));
static_assert(Same(tags::WindowCenter, DCM_WindowCenter));
static_assert(Same(tags::WindowWidth, DCM_WindowWidth));
static_assert(Same(tags::RescaleIntercept, DCM_RescaleIntercept));
static_assert(Same(tags::RescaleSlope, DCM_RescaleSlope));
static_assert(Same(tags::LutDescriptor, DCM_LUTDescriptor));
static_assert(Same(tags::LutExplanation, DCM_LUTExplanation));
static_assert(Same(tags::LutData, DCM_LUTData));
static_assert(Same(tags::VoiLutSequence, DCM_VOILUTSequence));
static_assert(Same(tags::StudyComments, DCM_RETIRED_StudyComments));
static_assert(Same(tags::IconImageSequence, DCM_IconImageSequence));
static_assert(Same(tags::PixelData, DCM_PixelData));
// The length guard takes its item and delimiter constants from these three tags, so a wrong value
// would make its walk miss where items and sequences begin and end.
static_assert(Same(tags::Item, DCM_Item));
static_assert(Same(tags::ItemDelimitationItem, DCM_ItemDelimitationItem));
static_assert(Same(tags::SequenceDelimitationItem, DCM_SequenceDelimitationItem));

} // namespace dictionary_check

std::string DicomTag::ToString() const
{
    // Zero padding to four digits gives each tag the same 11 characters, the length Parse expects
    // with parentheses: group 0x0008 and element 0x103E become "(0008,103E)".
    return (boost::format("(%04X,%04X)") % group % element).str();
}

std::optional<DicomTag> DicomTag::Parse(std::string_view text)
{
    // Parentheses are dropped only as a pair: "(0010,0020)" becomes "0010,0020", while
    // "(0010,0020" keeps its 10 characters and fails the next check.
    if (text.size() == 11 && text.front() == '(' && text.back() == ')')
        text = text.substr(1, 9);
    // The length is tested first, so that text[4] is never read past the end of a short or empty
    // text.
    if (text.size() != 9 || text[4] != ',')
        return std::nullopt;
    DicomTag tag;
    // Takes digits of either case. Four hexadecimal digits reach at most FFFF, so a part cannot
    // overflow the 16-bit field.
    auto hex = [](std::string_view part, std::uint16_t& out) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out, 16);
        // from_chars stops without an error at the first character that is no digit, so "00G0"
        // would pass as 0 if the end were not compared too. Signs, blanks and an "0x" prefix fail
        // as well.
        return ec == std::errc() && end == part.data() + part.size();
    };
    // The comma at index 4 splits the nine characters into 0 to 3 for the group and 5 to 8 for the
    // element. A failure in either discards the half-filled tag.
    if (!hex(text.substr(0, 4), tag.group) || !hex(text.substr(5, 4), tag.element))
        return std::nullopt;
    return tag;
}

} // namespace mervok::tarn

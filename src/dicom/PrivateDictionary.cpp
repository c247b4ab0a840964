/*
 * Feeds a constant table of tag descriptions, and a few UIDs, to the toolkit's data dictionary.
 * RegisterPrivateDictionary walks the table once in its written order and hands each row to
 * RegisterTag, which decides from the element number whether the row stands for one tag or for a
 * pattern. A pattern row is expanded into one dictionary entry per possible block, so a single
 * line of the table can produce hundreds of entries. The rows are compile-time constants, and the
 * once flag is the only state kept here.
 */
#include "dicom/PrivateDictionary.h"

#include "dicom/toolkit/Dictionary.h"

#include <cstdint>
#include <mutex>

namespace mervok::tarn {

namespace {

// One row of the table. The element number doubles as the pattern marker, so a literal element
// from 0xFF00 to 0xFFFF cannot be described by a row: RegisterTag would spread it over the blocks.
// The strings are literals and live as long as the program.
struct TagEntry {
    std::uint16_t group;
    std::uint16_t element; // 0xFFxx: element xx of any private block; 0x00FF: any creator element
    const char* vr;
    // Smallest number of values; equal to vmMax when the count is fixed, so 4, 4 means exactly
    // four values.
    int vmMin;
    int vmMax; // -1: 1-n
    const char* name;
};

// In the order of registration; "xx" in a name is the block byte that a private creator reserves.
constexpr TagEntry kTagEntries[] = {
    {0x0008, 0x1111, "SQ", 1, 1, "T_0008_1111_referencedStudyComponentSequence"},
    {0x0040, 0x050A, "LO", 1, 1, "T_0040_050a_specimenAccessionNumber"},
    {0x0040, 0x0551, "LO", 1, 1, "T_0040_0551_specimenId"},
    {0x0040, 0x059A, "SQ", 1, 1, "T_0040_059a_specimenTypeCodeSeq"},
    {0x0040, 0x0270, "SQ", 1, 1, "T_0040_0270_scheduledStepAttributesSequence"},
    {0x0040, 0x2016, "LO", 1, 1, "T_0040_2016_placerOrderNumber"},
    {0x0040, 0x2017, "LO", 1, 1, "T_0040_2017_fillerOrderNumber"},
    {0x0040, 0x8302, "DS", 1, 1, "T_0040_8302_entranceDoseInmGy"},
    {0x0040, 0xDB06, "DT", 1, 1, "T_0040_db06_templateVer"},
    {0x0040, 0xDB07, "DT", 1, 1, "T_0040_db07_templateLocalVer"},
    {0x0249, 0xFF11, "DA", 1, 1, "T_0249_xx11_planCreationDate"},
    {0x0249, 0xFF13, "TM", 1, 1, "T_0249_xx13_planCreationTime"},
    {0x04B3, 0x1015, "DS", 1, -1, "T_04b3_1015_processedWindowCenter"},
    {0x04B3, 0x1016, "DS", 1, -1, "T_04b3_1016_processedWindowWidth"},
    {0x6270, 0x0001, "UL", 1, 1, "T_6270_0001_keyImage"},
    {0x6270, 0x0002, "DS", 2, 2, "T_6270_0002_imageCenter"},
    {0x6270, 0x0003, "DS", 4, 4, "T_6270_0003_displayRect"},
    {0x6270, 0x0004, "DS", 4, 4, "T_6270_0004_effectiveRotation"},
    {0x6270, 0x0005, "UL", 1, 1, "T_6270_0005_effectiveImageWidth"},
    {0x6270, 0x0006, "UL", 1, 1, "T_6270_0006_effectiveImageHeight"},
    {0x6270, 0x0007, "DS", 4, 4, "T_6270_0007_deviceRect"},
    {0x6270, 0x0008, "US", 1, 1, "T_6270_0008_invertImageContrast"},
    {0x6270, 0x0009, "SQ", 1, 1, "T_6270_0009_quellinAnnotationSequence"},
    {0x6270, 0x000A, "UI", 1, 1, "T_6270_000A_quellinAnnotationInstanceUid"},
    {0x6270, 0x000B, "SL", 1, 1, "T_6270_000B_quellinAnnotationId"},
    {0x6270, 0x000C, "UT", 1, 1, "T_6270_000C_quellinAnnotationData"},
    {0x6270, 0x0010, "CS", 1, 1, "T_6270_0010_HalvorineVesselName"},
    {0x6270, 0x0011, "CS", 1, 1, "T_6270_0011_HalvorineVoyageNumber"},
    {0x6270, 0x0012, "CS", 1, 1, "T_6270_0012_HalvorineCabinNumber"},
    {0x6270, 0x0013, "CS", 1, 1, "T_6270_0013_HalvorineCrewId"},
    {0x6270, 0x0014, "CS", 1, 1, "T_6270_0014_HalvorineCrewRank"},
    {0x6270, 0x0015, "CS", 1, 1, "T_6270_0015_HalvorineCrewAgency"},
    {0x6270, 0x0016, "CS", 1, 1, "T_6270_0016_HalvorineCrewHireCountry"},
    {0x6270, 0x0017, "CS", 1, 1, "T_6270_0017_HalvorineNationality"},
    {0x6270, 0x0018, "CS", 1, 1, "T_6270_0018_HalvorinePatientType"},
    {0x0040, 0xDB0B, "CS", 1, 1, "T_0040_db0b_templateExtFlag"},
    {0x0040, 0xDB0C, "UI", 1, 1, "T_0040_db0c_templateExtOrganizationUid"},
    {0x0040, 0xDB0D, "UI", 1, 1, "T_0040_db0d_templateExtCreatorUid"},
    {0x0008, 0x0201, "SH", 1, 1, "T_0008_0201_timezoneOffsetUTC"},
    {0x0100, 0x0424, "LT", 1, 1, "T_0100_0424_sopAuthorizationCmnt"},
    {0x0100, 0x0426, "LO", 1, 1, "T_0100_0426_authorizationEquipmentCertificationNumber"},
    {0x2111, 0x00FF, "LO", 1, 1, "T_2111_00xx_tarnPrivateGroup"},
    {0x2111, 0xFF10, "UT", 1, 1, "T_2111_xx10_tarnAnnotation"},
    {0x2111, 0xFF20, "CS", 1, 1, "T_2111_xx20_tarnFlip"},
    {0x2111, 0xFF21, "US", 1, 1, "T_2111_xx21_tarnRotation"},
    {0x2111, 0xFF22, "FL", 2, 2, "T_2111_xx22_tarnCalibration"},
    {0x2111, 0xFF2F, "CS", 1, 1, "T_2111_xx2f_tarnPresentationApplied"},
    {0x2111, 0xFF30, "LO", 1, 1, "T_2111_xx30_tarnReportReference"},
    {0x2111, 0xF200, "AE", 1, 1, "T_2111_x200_senderAeTitle"},
    {0x2111, 0xF300, "AE", 1, 1, "T_2111_x300_receiverAeTitle"},
    {0x0028, 0x7FE0, "UT", 1, 1, "T_0028_7FE0_pixelDataProviderURL"},
    {0x0018, 0x1411, "DS", 1, 1, "T_0018_1411_exposureIndex"},
    {0x0018, 0x1412, "DS", 1, 1, "T_0018_1412_targetExposureIndex"},
    {0x0018, 0x1413, "DS", 1, 1, "T_0018_1413_deviationIndex"},
};

// A plain row gives one entry and a pattern row 240, one for each block from 0x10 to 0xFF. An
// element pattern in group 2111 gives one more, keyed by the creator.
void RegisterTag(const TagEntry& entry)
{
    // Only a high byte of exactly 0xFF marks a pattern. 0xF200 and 0xF300 in group 2111 have other
    // high bytes, so they are registered as they stand, for that one block.
    const bool anyBlock = (entry.element & 0xFF00) == 0xFF00;
    const bool anyCreator = entry.element == 0x00FF;
    if (!anyBlock && !anyCreator) {
        AddDictionaryEntry(DicomTag{entry.group, entry.element}, entry.vr, entry.vmMin, entry.vmMax, entry.name);
        return;
    }
    // The toolkit has no "any block" entry without a creator, so every block byte gets its own entry; files
    // written without a creator element (or with another one) are still read with the right VR.
    for (unsigned block = 0x10; block <= 0xFF; ++block) {
        // A creator pattern uses the block number itself as the element, from 0x0010 to 0x00FF. An
        // element pattern puts the block in the high byte and keeps its own low byte: 0xFF11
        // becomes 0x1011 for block 0x10, then 0x1111, and so on up to 0xFF11.
        std::uint16_t element = anyCreator ? static_cast<std::uint16_t>(block)
                                           : static_cast<std::uint16_t>((block << 8) | (entry.element & 0xFF));
        AddDictionaryEntry(DicomTag{entry.group, element}, entry.vr, entry.vmMin, entry.vmMax, entry.name);
    }
    // Our own blocks are reserved by our creator; keyed by it the entries hold in whichever block it sits.
    if (anyBlock && entry.group == 0x2111)
        AddDictionaryEntry(DicomTag{entry.group, entry.element}, entry.vr, entry.vmMin, entry.vmMax, entry.name,
                           kTarnPrivateCreator);
}

} // namespace

void RegisterPrivateDictionary()
{
    static std::once_flag once;
    // If the registration throws, std::call_once passes the exception on and leaves the flag
    // unset, so the next call begins again at the first row.
    std::call_once(once, [] {
        for (const TagEntry& entry : kTagEntries) {
            RegisterTag(entry);
            // These two UIDs hang on the row for 0028,7FE0 and go in directly after it, ahead of
            // the rows below. Removing that row or changing its tag would drop both UIDs without
            // any message.
            if (entry.group == 0x0028 && entry.element == 0x7FE0) {
                AddDictionaryUid("1.2.826.0.1.3680043.2.93.1.0.1", "Pavo Migration SOP", UidKind::SopClass);
                AddDictionaryUid("1.2.826.0.1.3680043.2.93.1.0.2", "Pavo Migration 2 SOP", UidKind::SopClass);
            }
        }
        AddDictionaryUid("1.2.392.200036.9125.1.1.2", "Fuji Private Image Storage", UidKind::SopClass);
        AddDictionaryUid("1.2.840.113845.1.2.1", "Fuji Private TS", UidKind::TransferSyntax);
    });
}

} // namespace mervok::tarn

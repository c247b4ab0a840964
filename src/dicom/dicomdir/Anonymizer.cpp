#include "dicom/dicomdir/Anonymizer.h"

#include "common/Md5.h"

namespace mervok::tarn {

namespace {

// Elements whose identifying text is replaced by six spaces, present or not.
constexpr DicomTag kBlanked[] = {
    {0x0008, 0x0081},  // Institution Address
    {0x0008, 0x0090},  // Referring Physician's Name
    {0x0008, 0x0092},  // Referring Physician's Address
    {0x0008, 0x0094},  // Referring Physician's Telephone Numbers
    {0x0008, 0x1050},  // Performing Physician's Name
    {0x0008, 0x1060},  // Name of Physician(s) Reading Study
    {0x0008, 0x1070},  // Operators' Name
    {0x0010, 0x2154},  // Patient's Telephone Numbers
    {0x0010, 0x21B0},  // Additional Patient History
};

constexpr const char* kSixSpaces = "      ";

} // namespace

bool AnonymizeElemList(const TElemListDicomDir& state, CElementList& list, std::string& patientId)
{
    if (!state.anonymize)
        return true;
    // The digest of the text up to a terminating zero, as the key would be held in a C string.
    const std::string key = patientId.substr(0, patientId.find('\0'));
    std::string digest = Md5Hex(key);
    if (digest.size() > 64)
        digest.resize(64);
    patientId = digest;
    list.PutText({0x0010, 0x0010}, digest);
    list.PutText({0x0010, 0x0020}, digest);
    list.PutText({0x0008, 0x0080}, kAnonymousInstitution);
    for (DicomTag tag : kBlanked)
        list.PutText(tag, kSixSpaces);
    return true;
}

} // namespace mervok::tarn

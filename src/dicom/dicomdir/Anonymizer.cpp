#include "dicom/dicomdir/Anonymizer.h"

#include "common/Md5.h"

namespace mervok::tarn {

namespace {

// Elements whose identifying text is replaced by six spaces, present or not.
constexpr DicomTag kBlanked[] = {
    tags::InstitutionAddress,
    tags::ReferringPhysicianName,
    tags::ReferringPhysicianAddress,
    tags::ReferringPhysicianTelephoneNumbers,
    tags::PerformingPhysicianName,
    tags::NameOfPhysiciansReadingStudy,
    tags::OperatorsName,
    tags::PatientTelephoneNumbers,
    tags::AdditionalPatientHistory,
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
    list.PutText(tags::PatientName, digest);
    list.PutText(tags::PatientId, digest);
    list.PutText(tags::InstitutionName, kAnonymousInstitution);
    for (DicomTag tag : kBlanked)
        list.PutText(tag, kSixSpaces);
    return true;
}

} // namespace mervok::tarn

// The anonymiser applied to every image of an export with the option `anonymize`.
#pragma once

#include "dicom/dicomdir/ElemListDicomDir.h"
#include "dicom/toolkit/ElementList.h"

#include <string>

namespace mervok::tarn {

// Institution Name written into anonymised images.
inline constexpr const char* kAnonymousInstitution = "MERVOK";

// Without `anonymize` nothing changes. Otherwise Patient's Name and Patient ID become the MD5 hex digest of the
// patient ID (which is replaced in place, so the export files the image under the digest), the institution and the
// physician, operator, address, telephone and history elements are replaced. Gives true.
bool AnonymizeElemList(const TElemListDicomDir& state, CElementList& list, std::string& patientId);

} // namespace mervok::tarn

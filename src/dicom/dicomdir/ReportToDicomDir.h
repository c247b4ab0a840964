// A study's PDF report stored beside its images in the file set, referenced from its STUDY record.
#pragma once

#include "dicom/dicomdir/ElemListDicomDir.h"

#include <cstddef>
#include <string>

namespace mervok::tarn {

// Writes the PDF as "report.pdf" in the study's folder and points the STUDY record at it. False, with a warning,
// when the set is anonymised (reports carry the patient's name), when the bytes are no PDF, when no STUDY record
// has the UID or when the file cannot be written. Throws tarnexception_t when the DICOMDIR cannot be written.
bool ReportToDicomDir(const std::string& studyUid, const void* pdf, std::size_t count, TElemListDicomDir& state);

} // namespace mervok::tarn

// A study's PDF report stored beside its images in the file set, referenced from its STUDY record.
#pragma once

#include "dicom/dicomdir/ElemListDicomDir.h"

#include <cstddef>
#include <string>

namespace mervok::tarn {

// The private element of a STUDY record that holds the report's path relative to the root ("0001/02/report.pdf").
inline constexpr DicomTag kTarnReportReference{0x2111, 0x2030};

// Writes the PDF as "report.pdf" in the study's folder and points the STUDY record at it. False, with a warning,
// when the set is anonymised (reports carry the patient's name), when the bytes are no PDF, when no STUDY record
// has the UID or when the file cannot be written. Throws tarnexception_t when the DICOMDIR cannot be written.
bool ReportToDicomDir(const std::string& studyUid, const void* pdf, std::size_t count, TElemListDicomDir& state);

} // namespace mervok::tarn

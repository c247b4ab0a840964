// The burn options file: one child element per option under the root, the element's name the key and its text
// the value. The options live in the job's TElemListDicomDir.
#pragma once

#include "dicom/dicomdir/ElemListDicomDir.h"

#include <string>

namespace mervok::tarn {

// The options file: cfg/TarnCDBurn.xml under the install root.
std::string BurnOptionsPath();
// Reads the options of the file at path into options; a missing or unreadable file changes nothing.
void LoadBurnOptionsFile(const std::string& path, TElemListDicomDir& options);
// Writes the nine stored options to path (replacing the file); false when it could not be written.
bool SaveBurnOptionsFile(const std::string& path, const TElemListDicomDir& options);
// An anonymised set never carries study reports: the report mode a run uses.
int EffectiveReportMode(const TElemListDicomDir& options);

} // namespace mervok::tarn

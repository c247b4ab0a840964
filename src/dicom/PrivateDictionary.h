// The program's additions to the DICOM data dictionary: private tags of its own groups 2111 and 6270 and of
// other vendors, standard tags the toolkit's dictionary lacks, and four private UIDs.
#pragma once

namespace mervok::tarn {

// The private creator we write for the blocks of group 2111 we use.
inline constexpr const char* kTarnPrivateCreator = "TARN PRIVATE";

// Registers every entry once per process; later calls (from any thread) do nothing. Call it at start,
// before any thread reads or writes DICOM data.
void RegisterPrivateDictionary();

} // namespace mervok::tarn

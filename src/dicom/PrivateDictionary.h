// The program's additions to the DICOM data dictionary: private tags of its own groups 2111 and 6270 and of
// other vendors, standard tags the toolkit's dictionary lacks, and four private UIDs.
#pragma once

namespace mervok::tarn {

// The private creator we write for the blocks of group 2111 we use.
inline constexpr const char* kTarnPrivateCreator = "TARN PRIVATE";

// Registers every entry once per process; a later call (from any thread) returns once the registration is
// done. The toolkit layer's entries call it, so it may run beside the start while the first readers wait.
void RegisterPrivateDictionary();

} // namespace mervok::tarn

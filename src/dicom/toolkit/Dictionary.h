// The data dictionary: VR look-ups and the program's additions to the toolkit's process-wide dictionary.
#pragma once

#include "dicom/toolkit/DicomTag.h"

#include <string>
#include <string_view>

namespace mervok::tarn {

// Silences the toolkit's own logger below warnings and makes the dictionary whole (the toolkit's own and the
// program's additions); every entry of this layer calls it first, so a thread that reads DICOM data while the
// dictionary is still being registered waits for it. Safe from any thread, any number of times.
void InitDicomToolkit();

// VR the dictionary gives a tag of no private creator; "UN" when it knows none.
std::string DictionaryVR(DicomTag tag);

// Adds one entry (vmMax -1 means 1-n). With a creator the entry is a private one keyed by the creator and the
// element's low byte, matching any block that creator reserves. Writers must not run concurrently.
void AddDictionaryEntry(DicomTag tag, std::string_view vr, int vmMin, int vmMax, std::string_view name,
                        std::string_view privateCreator = {});

enum class UidKind { SopClass, TransferSyntax };
// The toolkit knows no way of adding UIDs, so our own names are kept beside it.
void AddDictionaryUid(std::string_view uid, std::string_view name, UidKind kind);
// Name of a UID from our additions or the toolkit's table; empty when unknown.
std::string UidName(std::string_view uid);
// Description of a transfer syntax for messages (the toolkit's name, ours, or the UID itself).
std::string TransferSyntaxName(std::string_view uid);

} // namespace mervok::tarn

// UIDs under the program's own organisation root, and the implementation identity written into every file.
#pragma once

#include <string>

namespace mervok::tarn {

// The one organisation root of every UID this program makes.
inline constexpr const char* kTarnUidRoot = "1.2.826.0.1.3680043.9.7433";
inline constexpr const char* kTarnImplementationClassUid = "1.2.826.0.1.3680043.9.7433.1.1";
inline constexpr const char* kTarnImplementationVersionName = "TARNPFL_2_5_6";

// A new globally unique UID under kTarnUidRoot (at most 64 characters).
std::string GenerateUid();

} // namespace mervok::tarn

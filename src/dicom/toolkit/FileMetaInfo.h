// The file meta information record (group 0002) of a DICOM Part 10 file, as plain fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mervok::tarn {

struct FileMetaInfo {
    std::array<std::uint8_t, 128> preamble{};
    std::uint16_t version = 1;                    // first byte of (0002,0001) * 256 + second byte
    std::string mediaStorageSopClass;             // (0002,0002)
    std::string mediaStorageSopInstance;          // (0002,0003)
    std::string transferSyntax;                   // (0002,0010)
    std::string implementationClassUid;           // (0002,0012)
    std::string implementationVersionName;        // (0002,0013)
    std::string sourceAeTitle;                    // (0002,0016)
    std::string privateInformationCreatorUid;     // (0002,0100)
    std::vector<std::uint8_t> privateInformation; // (0002,0102)
};

} // namespace mervok::tarn

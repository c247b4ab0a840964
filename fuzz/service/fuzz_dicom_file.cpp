// Arbitrary bytes as a downloaded image, judged by the check every download goes through before it takes its
// cache name: read as a DICOM file or refused, never a crash, a stack overflow or an allocation beyond the data.
// The check counts a plain file from its bytes without the toolkit's reading; that count must be what the
// toolkit's reading of the same bytes gives, and a refusal must be a refusal of both.
#include "FuzzSupport.h"
#include "dicom/toolkit/DicomFile.h"
#include "service/model/DImage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

namespace {

// The elements a walk of the toolkit's reading visits; nothing when the reading refuses the bytes.
std::optional<std::size_t> ReadAndCounted(std::span<const std::uint8_t> bytes, const std::string& path)
{
    try {
        std::size_t visited = 0;
        mervok::tarn::CDicomFile::LoadForCheck(bytes, path).Dataset().ForEach([&](const auto&) { ++visited; });
        return visited;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::size_t> CheckCounted(std::span<const std::uint8_t> bytes, const std::string& path)
{
    try {
        return mervok::tarn::CDicomFile::ElementCountForCheck(bytes, path);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    const std::string path = fuzzsupport::TemporaryFolder("dicom-file") + "download.dcm";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    IsValidDicomFile(path);
    const std::span<const std::uint8_t> bytes(data, size);
    if (CheckCounted(bytes, path) != ReadAndCounted(bytes, path))
        std::abort();
    return 0;
}

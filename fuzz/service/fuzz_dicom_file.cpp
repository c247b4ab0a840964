// Arbitrary bytes as a downloaded image, judged by the check every download goes through before it takes its
// cache name: read as a DICOM file or refused, never a crash, a stack overflow or an allocation beyond the data.
#include "FuzzSupport.h"
#include "service/model/DImage.h"

#include <cstdint>
#include <cstdio>
#include <string>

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
    return 0;
}

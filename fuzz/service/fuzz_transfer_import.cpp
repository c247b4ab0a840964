// Feeds arbitrary transfer files to the transfer-file reader.
#include "service/transfer/TransferFile.h"

#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = [] {
        char name[] = "/tmp/tarn-fuzz-import-XXXXXX";
        int fd = ::mkstemp(name);
        ::close(fd);
        return std::string(name);
    }();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    try {
        CTransferFileReader reader(path);
        reader.ReadHeader();
        TransferImageRecord record;
        std::vector<unsigned char> bytes;
        while (reader.NextImage(record, bytes)) {
            if (bytes.size() > size)
                __builtin_trap();
        }
    } catch (const std::exception&) {
    }
    return 0;
}

// Feeds arbitrary transfer files to the transfer-file import: header, extra texts, image records and
// lengths, and the DICOM reading of every image, with a real database and viewer cache in a temporary folder.
#include "FuzzSupport.h"
#include "common/database/Database.h"
#include "service/ProcessState.h"
#include "service/database/PrefetchSchema.h"
#include "service/transfer/TransferImport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string& Root()
{
    static const std::string root = [] {
        fuzzsupport::QuietLog();
        const std::string made = fuzzsupport::TemporaryFolder("import");
        fs::create_directories(made + "cache");
        fs::create_directories(made + "viewer");
        ViewerCacheFolder = made + "viewer/";
        PrefetchDatabase = std::make_shared<Database>(made + "prefetch.db", nullptr);
        if (!CheckDB(*PrefetchDatabase))
            std::abort();
        return made;
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = Root() + "cache/127.0.0.1.fuzz.tarn";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const TransferImportCounts counts = ImportTransferFile(path);
    if (counts.stored > counts.processed)
        __builtin_trap();
    // Only the cache folder and the viewer cache may have been written to.
    for (const auto& entry : fs::directory_iterator(Root())) {
        const std::string name = entry.path().filename().string();
        if (name != "cache" && name != "viewer" && name.rfind("prefetch.db", 0) != 0)
            __builtin_trap();
    }
    fs::remove_all(Root() + "cache");
    fs::create_directories(Root() + "cache");
    return 0;
}

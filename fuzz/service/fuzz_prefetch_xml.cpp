// Arbitrary prefetch documents through the parser that turns them into study, series and image rows, with a
// real database in a temporary folder: parsed or refused with a log line, never a crash.
#include "FuzzSupport.h"
#include "common/database/Database.h"
#include "common/database/Query.h"
#include "service/ProcessState.h"
#include "service/database/PrefetchSchema.h"
#include "service/prefetch/PrefetchThread.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void Setup()
{
    static const bool ready = [] {
        fuzzsupport::QuietLog();
        const std::string root = fuzzsupport::TemporaryFolder("prefetch-xml");
        std::filesystem::create_directories(root + "viewer");
        ViewerCacheFolder = root + "viewer/";
        PrefetchDatabase = std::make_shared<Database>(root + "prefetch.db", nullptr);
        return CheckDB(*PrefetchDatabase);
    }();
    if (!ready)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup();
    ParseXML(std::string(reinterpret_cast<const char*>(data), size));
    // Every input starts from an empty database, so the rows of one do not slow or steer the next.
    Query(*PrefetchDatabase).execute("delete from tarn_images");
    return 0;
}

// What the fuzz targets share: a temporary folder that goes when the run ends, and the service log kept off
// standard output (libFuzzer reports on standard error; a log line per input would drown it and slow the run).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

// A fresh folder /tmp/tarn-fuzz-<name>-XXXXXX (with a trailing '/'), made on the first call and removed with
// everything in it when the process exits normally (a run that ends by time or by count).
inline const std::string& TemporaryFolder(const char* name)
{
    // Never destroyed, so that the removal at exit can still read it.
    static const std::string* const folder = [name] {
        std::string pattern = std::string("/tmp/tarn-fuzz-") + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return new std::string(pattern + "/");
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ec;
                                          std::filesystem::remove_all(*folder, ec);
                                      }) == 0;
    (void)removedAtExit;
    return *folder;
}

// The service log writes every line to standard output as well as to its file; the fuzzer needs neither.
inline void QuietLog()
{
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
}

} // namespace fuzzsupport

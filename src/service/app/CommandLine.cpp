/*
 * Reads the argument list in two independent ways: one finds the URL to hand over, the other
 * builds the text for a help or version request. Both skip the program name and share one test for
 * options.
 */
#include "service/app/CommandLine.h"

#include "common/Paths.h"
#include "service/app/PrefetchListener.h"
#include "service/pipe/PipeSocket.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <filesystem>

namespace {

bool IsOption(const std::string& arg)
{
    // A leading '/' counts too, so an absolute path is never taken for the URL.
    return !arg.empty() && (arg[0] == '-' || arg[0] == '/');
}

std::string UsageText()
{
    // The paths are looked up at the call, so the text shows those in effect for this process.
    const std::string program = std::filesystem::path(GetModulePath()).filename().string();
    const std::string root = GetAppRootPath();
    return "Usage: " + program + " [URL]\n"
           "\n"
           "Without a URL the program becomes the prefetch service and runs in the foreground until the command\n"
           "\"quit\", SIGTERM, SIGINT or SIGHUP ends it. With a URL it hands the URL to the running service and\n"
           "exits; when no service runs, it becomes the service and queues the URL itself.\n"
           "\n"
           "  install root  " + root + "  (TARN_INSTALL_ROOT, else the folder above the program's folder)\n"
           "  commands      " + PipeSocketPath() + "  (a SOCK_SEQPACKET Unix socket; \"test\" answers \"Hello\")\n"
           "  settings      " + GetConfigPath("TarnViewer") + "  (must exist)\n"
           "  log           " + GetLogPath(GetModulePath()) + ".log\n"
           "\n"
           "  -h, --help     print this text and exit\n"
           "  -v, --version  print the version and exit\n";
}

} // namespace

std::string CommandLineUrl(const std::vector<std::string>& args)
{
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (IsOption(args[i]))
            continue;
        // For "-x a%7Cb c" this returns "a|b" and ignores "c". The match is case-sensitive, so
        // "%7c" stays as it is.
        return boost::algorithm::replace_all_copy(args[i], "%7C", "|");
    }
    return {};
}

std::optional<std::string> CommandLineAnswer(const std::vector<std::string>& args)
{
    // Stops at the first non-option: "--help" after a URL gets no answer. Of several known options
    // the first one decides.
    for (std::size_t i = 1; i < args.size() && IsOption(args[i]); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help")
            return UsageText();
        if (arg == "-v" || arg == "--version")
            return "TarnPreFetchListener " + boost::algorithm::trim_copy(std::string(CTarnPrefetchListener::kVersion)) +
                   "\n";
    }
    return std::nullopt;
}

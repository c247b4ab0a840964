// Subcommands over the log, the error names and the path helpers.
#include "DevtoolCommand.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"

#include <iostream>

namespace {

// The log starts on the program's own log path, as the service does.
void StartLog()
{
    LogInit(GetLogPath(GetModulePath()).c_str(), nullptr);
}

// The format comes from the command line on purpose: it is the log's own formatting that is checked. The
// pragmas stay outside the command's macro, where every compiler takes them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void LogWithFormatOf(const std::string& format, const std::string& a, const std::string& b, const std::string& c)
{
    LogMessage(format.c_str(), a.c_str(), b.c_str(), c.c_str());
}
#pragma GCC diagnostic pop

TARN_DEVTOOL_COMMAND("log", "<format> [string arguments...]  (printf-style, %s only)", [](const auto& args) {
    if (args.empty())
        return 2;
    StartLog();
    // Only %s conversions are passed through: up to three string arguments.
    LogWithFormatOf(args[0], args.size() > 1 ? args[1] : "", args.size() > 2 ? args[2] : "",
                    args.size() > 3 ? args[3] : "");
    return 0;
});

TARN_DEVTOOL_COMMAND("log-text", "<text>  (written literally)", [](const auto& args) {
    if (args.size() != 1)
        return 2;
    StartLog();
    LogText(args[0].c_str());
    return 0;
});

TARN_DEVTOOL_COMMAND("errname", "<number>", [](const auto& args) {
    if (args.size() != 1)
        return 2;
    std::cout << ErrorCodeName(std::stoi(args[0])) << "\n";
    return 0;
});

TARN_DEVTOOL_COMMAND("mkdirs", "<path>  (creates every folder up to the last '/')", [](const auto& args) {
    if (args.size() != 1)
        return 2;
    return CreateDirectoryTree(args[0]) ? 0 : 1;
});

TARN_DEVTOOL_COMMAND("paths", "  (prints the install root and its folders)", [](const auto&) {
    std::cout << "root " << GetAppRootPath() << "\nlog " << GetLogPath(GetModulePath()) << "\nconfig "
              << GetConfigPath("TarnViewer") << "\ncache " << GetCachePath() << "\ndata " << GetDataPath() << "\n";
    return 0;
});

} // namespace

/*
 * Runs the command named by the first argument with the remaining arguments, returning its result
 * as the exit code, 1 if it throws a standard exception, and 2 with the list of commands when the
 * name is missing or unknown.
 */
#include "DevtoolCommand.h"

#include "annotation/framework/OverlayBuilder.h"
#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"

#include <cstdio>
#include <iostream>

std::vector<DevtoolCommand>& DevtoolCommands()
{
    // A local static is built on first use, so the list is ready for whichever caller comes first,
    // even before main starts.
    static std::vector<DevtoolCommand> commands;
    return commands;
}

namespace {

int Usage()
{
    std::cerr << "usage: tarn-devtool <command> [arguments]\n";
    for (const auto& command : DevtoolCommands())
        std::cerr << "  " << command.name << " " << command.usage << "\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string name = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& command : DevtoolCommands()) {
        if (command.name != name)
            continue;
        InitWinsock();
        // Exports run from here draw annotation overlays as the program's do.
        mervok::tarn::annotation::InstallAnnotationOverlayBuilder();
        try {
            return command.run(args);
        } catch (const std::exception& e) {
            std::cerr << "tarn-devtool " << name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "tarn-devtool: unknown command " << name << "\n";
    return Usage();
}

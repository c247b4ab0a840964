// Registration of tarn-devtool subcommands: each cmd_*.cpp defines one with TARN_DEVTOOL_COMMAND.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using DevtoolFunction = std::function<int(const std::vector<std::string>& args)>;

struct DevtoolCommand {
    std::string name;
    std::string usage;
    DevtoolFunction run;
};

std::vector<DevtoolCommand>& DevtoolCommands();

// The value after the option at args[i] (i moves onto it); throws when the option is the last argument.
inline std::string OptionValue(const std::vector<std::string>& args, std::size_t& i)
{
    if (i + 1 >= args.size())
        throw std::runtime_error("option " + args[i] + " needs a value");
    return args[++i];
}

struct DevtoolRegistrar {
    DevtoolRegistrar(std::string name, std::string usage, DevtoolFunction run)
    {
        DevtoolCommands().push_back({std::move(name), std::move(usage), std::move(run)});
    }
};

#define TARN_DEVTOOL_CONCAT2(a, b) a##b
#define TARN_DEVTOOL_CONCAT(a, b) TARN_DEVTOOL_CONCAT2(a, b)
// TARN_DEVTOOL_COMMAND("name", "usage text", [](const std::vector<std::string>& args) { ...; return 0; });
// (variadic, so commas inside the lambda need no extra parentheses)
#define TARN_DEVTOOL_COMMAND(name, usage, ...)                                                                         \
    static DevtoolRegistrar TARN_DEVTOOL_CONCAT(devtoolRegistrar_, __LINE__)(name, usage, __VA_ARGS__)

// The program's command line: the URL it hands to the service, and the options that are answered without
// starting anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The first argument after the program that starts with neither '-' nor '/', with "%7C" made "|".
std::string CommandLineUrl(const std::vector<std::string>& args);

// The text asked for by -h/--help (the usage) or -v/--version (the version) among the arguments before the
// URL; the program prints it and ends without starting or touching the service. Nothing for any other
// command line: other options are only logged, as they always were.
std::optional<std::string> CommandLineAnswer(const std::vector<std::string>& args);

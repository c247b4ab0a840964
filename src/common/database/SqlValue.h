// A value bound to a statement's parameter marker: a text or a 64-bit integer.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using SqlValue = std::variant<std::string, std::int64_t>;
using SqlValues = std::vector<SqlValue>;

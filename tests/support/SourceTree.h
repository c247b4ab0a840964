// Files of the source tree that tests read (fixture scripts, kept fuzz inputs), found from TARN_SOURCE_DIR, which
// ctest sets, or else from where this file was compiled.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path SourceTreePath(const std::string& relative);

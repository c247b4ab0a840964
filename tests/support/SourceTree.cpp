/*
 * Joins a relative path to the source root; an empty environment variable counts as unset.
 */
#include "support/SourceTree.h"

#include <cstdlib>

std::filesystem::path SourceTreePath(const std::string& relative)
{
    if (const char* source = std::getenv("TARN_SOURCE_DIR"); source && *source)
        return std::filesystem::path(source) / relative;
    // Three parents strip the file name, then support, then tests.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / relative;
}

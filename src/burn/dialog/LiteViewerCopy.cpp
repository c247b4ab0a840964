#include "burn/dialog/LiteViewerCopy.h"

#include "common/Log.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace burn {

namespace {

// Copies one entry (a folder with all it holds); false after logging what could not be copied. A link to a
// folder below the top is not followed, so a link loop cannot make the copy endless.
bool CopyEntry(const fs::path& from, const fs::path& to, bool top)
{
    std::error_code ec;
    if (fs::is_directory(top ? fs::status(from, ec) : fs::symlink_status(from, ec))) {
        fs::create_directories(to, ec);
        if (ec) {
            LogMessage("ERROR: Exception: [Unable to create folder %s: %s]", to.c_str(), ec.message().c_str());
            return false;
        }
        bool copied = true;
        for (const fs::directory_entry& entry : fs::directory_iterator(from, ec))
            copied = CopyEntry(entry.path(), to / entry.path().filename(), false) && copied;
        if (ec) {
            LogMessage("ERROR: Exception: [Unable to list %s: %s]", from.c_str(), ec.message().c_str());
            return false;
        }
        return copied;
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        LogMessage("ERROR: Exception: [Unable to copy %s to %s: %s]", from.c_str(), to.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace

LiteViewerCopyResult CopyLiteViewer(const std::string& viewerFolder, const std::string& outputFolder)
{
    std::error_code ec;
    if (fs::is_empty(viewerFolder, ec) && !ec)
        return LiteViewerCopyResult::Empty;
    return CopyEntry(viewerFolder, outputFolder, true) ? LiteViewerCopyResult::Copied : LiteViewerCopyResult::Failed;
}

} // namespace burn

/*
 * Copies the viewer's files next to a finished file set without replacing anything the set owns.
 * CopyLiteViewer goes through the top entries, skips reserved names and hands the rest to
 * CopyEntry, which descends into folders. A failure does not stop the remaining entries: each is
 * logged, and the first text is returned for the user.
 */
#include "burn/dialog/LiteViewerCopy.h"

#include "common/Log.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <filesystem>
#include <locale>
#include <system_error>

namespace fs = std::filesystem;

namespace burn {

namespace {

std::string UpperCase(const std::string& name)
{
    // The classic locale changes only the letters a to z, so the comparison does not depend on the
    // user's language settings.
    return boost::algorithm::to_upper_copy(name, std::locale::classic());
}

// Copies one entry (a folder with all it holds); false after logging what could not be copied, the first such
// text kept in failure. A link to a folder below the top is not followed, so a link loop cannot make the copy
// endless.
bool CopyEntry(const fs::path& from, const fs::path& to, std::string& failure)
{
    const auto failed = [&failure](const std::string& text) {
        LogMessage("ERROR: Exception: [%s]", text.c_str());
        if (failure.empty())
            failure = text;
        return false;
    };
    std::error_code ec;
    // The status is that of the link itself, so a link to a folder goes to copy_file, which
    // reports it as a failure.
    if (fs::is_directory(fs::symlink_status(from, ec))) {
        fs::create_directories(to, ec);
        if (ec)
            return failed("Unable to create folder " + to.string() + ": " + ec.message());
        bool copied = true;
        for (const fs::directory_entry& entry : fs::directory_iterator(from, ec))
            copied = CopyEntry(entry.path(), to / entry.path().filename(), failure) && copied;
        if (ec)
            return failed("Unable to list " + from.string() + ": " + ec.message());
        return copied;
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return failed("Unable to copy " + from.string() + " to " + to.string() + ": " + ec.message());
    return true;
}

} // namespace

LiteViewerCopyOutcome CopyLiteViewer(const std::string& viewerFolder, const std::string& outputFolder,
                                     const std::set<std::string>& setNames)
{
    std::error_code ec;
    // A folder that cannot be read is not taken as empty; it goes on to the listing below, which
    // reports the error.
    if (fs::is_empty(viewerFolder, ec) && !ec)
        return {LiteViewerCopyResult::Empty, {}};
    std::set<std::string> reserved;
    for (const std::string& name : setNames)
        reserved.insert(UpperCase(name));

    LiteViewerCopyOutcome outcome;
    bool copied = true;
    const fs::path to(outputFolder);
    for (const fs::directory_entry& entry : fs::directory_iterator(viewerFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // Compared in upper case: a reserved DICOMDIR also keeps out an entry named dicomdir. A
        // skipped entry does not count as a failure.
        if (reserved.contains(UpperCase(name))) {
            LogMessage("WARNING: Lite viewer entry %s not copied: the file set's own %s is kept", entry.path().c_str(),
                       (to / name).c_str());
            continue;
        }
        copied = CopyEntry(entry.path(), to / name, outcome.failure) && copied;
    }
    if (ec) {
        const std::string text = "Unable to list " + viewerFolder + ": " + ec.message();
        LogMessage("ERROR: Exception: [%s]", text.c_str());
        // An earlier copy failure keeps its place as the reported text.
        if (outcome.failure.empty())
            outcome.failure = text;
        copied = false;
    }
    if (!copied)
        outcome.result = LiteViewerCopyResult::Failed;
    return outcome;
}

} // namespace burn

/*
 * Builds small viewer and output trees in a temporary folder, runs CopyLiteViewer from one to the
 * other, and checks both the returned result and what is on disk afterwards. Together the cases
 * fix the merge rules: same-named files are replaced, other output files stay, names in the third
 * argument are off limits, and one failing entry does not stop the rest. The log is checked as
 * well where an entry fails or is skipped.
 */
#include "burn/dialog/LiteViewerCopy.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using burn::CopyLiteViewer;
using burn::LiteViewerCopyResult;

namespace {

// Creates the missing parent folders first, because an ofstream does not create them and would
// fail without throwing. An existing file is truncated, so its old text is gone.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

TEST(CopyLiteViewer, CopiesTheWholeTreeReplacingFilesOfTheSameName)
{
    TempDir temp;
    const fs::path viewer = temp.Path() / "rereruze";
    const fs::path out = temp.Path() / "out";
    Write(viewer / "viewer.exe", "program");
    Write(viewer / "lib" / "a.dll", "library");
    Write(viewer / "lib" / "deep" / "b.cfg", "settings");
    Write(out / "viewer.exe", "older");
    Write(out / "DICOMDIR", "kept");

    // No names are protected here, so viewer.exe may be overwritten. DICOMDIR survives only
    // because the viewer has no entry of that name.
    EXPECT_EQ(CopyLiteViewer(viewer.string(), out.string(), {}).result, LiteViewerCopyResult::Copied);
    EXPECT_EQ(ReadWholeFile(out / "viewer.exe"), "program");
    EXPECT_EQ(ReadWholeFile(out / "lib" / "a.dll"), "library");
    EXPECT_EQ(ReadWholeFile(out / "lib" / "deep" / "b.cfg"), "settings");
    EXPECT_EQ(ReadWholeFile(out / "DICOMDIR"), "kept");
}

TEST(CopyLiteViewer, AnEmptyFolderIsReportedAndCopiesNothing)
{
    TempDir temp;
    fs::create_directories(temp.Path() / "rereruze");
    fs::create_directories(temp.Path() / "out");
    // The output folder exists beforehand, so the check below can tell that nothing was put into
    // it.
    EXPECT_EQ(CopyLiteViewer((temp.Path() / "rereruze").string(), (temp.Path() / "out").string(), {}).result,
              LiteViewerCopyResult::Empty);
    EXPECT_TRUE(fs::is_empty(temp.Path() / "out"));
}

TEST(CopyLiteViewer, AnEntryThatCannotBeCopiedIsLoggedAndTheOthersStillArrive)
{
    StartProcessLog();
    TempDir temp;
    const fs::path viewer = temp.Path() / "rereruze";
    const fs::path out = temp.Path() / "out";
    Write(viewer / "a.txt", "a");
    Write(viewer / "z.txt", "z");
    // A folder in the file set where the viewer has a file of that name cannot be replaced.
    fs::create_directories(out / "m.txt" / "inside");
    // Directory iteration has no fixed order, so m.txt may fail before, between or after the other
    // two; a.txt and z.txt must arrive in each case.
    Write(viewer / "m.txt", "m");
    LogCapture log;

    const burn::LiteViewerCopyOutcome outcome = CopyLiteViewer(viewer.string(), out.string(), {});
    EXPECT_EQ(outcome.result, LiteViewerCopyResult::Failed);
    EXPECT_EQ(ReadWholeFile(out / "a.txt"), "a");
    EXPECT_EQ(ReadWholeFile(out / "z.txt"), "z");
    EXPECT_EQ(log.Count("ERROR: Exception: [Unable to copy"), 1);
    // The user is told which entry failed, not only the log.
    EXPECT_EQ(outcome.failure.rfind(
                  "Unable to copy " + (viewer / "m.txt").string() + " to " + (out / "m.txt").string() + ": ", 0),
              0u)
        << outcome.failure;
}

// The set's DICOMDIR and its patient folders are the job's: a viewer entry of such a name, in any case, is skipped
// with a WARNING and the set stays as the job wrote it.
TEST(CopyLiteViewer, NeverReplacesWhatTheFileSetHolds)
{
    StartProcessLog();
    TempDir temp;
    const fs::path viewer = temp.Path() / "rereruze";
    const fs::path out = temp.Path() / "out";
    Write(out / "DICOMDIR", "the job's directory");
    Write(out / "0001" / "01" / "I0010001", "the job's image");
    Write(viewer / "DICOMDIR", "foreign directory");
    // This is a second entry only on a file system that tells case apart. Elsewhere it would
    // overwrite the file above and the count of three warnings would not be reached.
    Write(viewer / "dicomdir", "foreign directory, other case");
    Write(viewer / "0001" / "01" / "I0010001", "foreign image");
    Write(viewer / "0001" / "02" / "I0020001", "foreign image");
    Write(viewer / "viewer.exe", "program");
    LogCapture log;

    // DIRSPARE matches nothing in the viewer and so causes no warning. Skipped entries do not
    // spoil the result, which is still Copied.
    EXPECT_EQ(CopyLiteViewer(viewer.string(), out.string(), {"DICOMDIR", "DIRSPARE", "0001"}).result,
              LiteViewerCopyResult::Copied);
    EXPECT_EQ(ReadWholeFile(out / "DICOMDIR"), "the job's directory");
    EXPECT_FALSE(fs::exists(out / "dicomdir"));
    EXPECT_EQ(ReadWholeFile(out / "0001" / "01" / "I0010001"), "the job's image");
    // A protected folder is skipped whole, not merged: even a subfolder the set does not have
    // stays out.
    EXPECT_FALSE(fs::exists(out / "0001" / "02"));
    EXPECT_EQ(ReadWholeFile(out / "viewer.exe"), "program");
    // One warning each for DICOMDIR, dicomdir and 0001. The folder counts once although it holds
    // two files.
    EXPECT_EQ(log.Count("WARNING: Lite viewer entry "), 3);
}

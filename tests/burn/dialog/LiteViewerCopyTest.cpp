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

    EXPECT_EQ(CopyLiteViewer(viewer.string(), out.string()), LiteViewerCopyResult::Copied);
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
    EXPECT_EQ(CopyLiteViewer((temp.Path() / "rereruze").string(), (temp.Path() / "out").string()),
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
    Write(viewer / "m.txt", "m");
    LogCapture log;

    EXPECT_EQ(CopyLiteViewer(viewer.string(), out.string()), LiteViewerCopyResult::Failed);
    EXPECT_EQ(ReadWholeFile(out / "a.txt"), "a");
    EXPECT_EQ(ReadWholeFile(out / "z.txt"), "z");
    EXPECT_EQ(log.Count("ERROR: Exception: [Unable to copy"), 1);
}

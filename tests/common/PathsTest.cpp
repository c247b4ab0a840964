/*
 * Exercises the path and file helpers on real files, mostly inside temporary folders. The first
 * tests fix how the install root, taken from the environment or from the program's own location,
 * leads to the log, cfg, cache and data folders. The later ones cover creating, writing,
 * replacing, syncing and measuring files, with permissions and leftovers read back from the file
 * system itself. The last ones check text decoding and the two guards on names and paths,
 * IsPlainName and IsInsideFolder. Str() ends in a slash, so names are joined straight on to it.
 */
#include "common/Paths.h"
#include "common/TempFileBeside.h"

#include "support/TempDir.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(Paths, InstallRootFoldersFollowTheOverride)
{
    TempDir dir;
    ScopedEnv root("TARN_INSTALL_ROOT", dir.Path().string());
    EXPECT_EQ(GetAppRootPath(), dir.Str());
    // The log is named after the last part of the program path. GetConfigPath falls back to that
    // path when its name is empty, and drops the extension: Tool.exe gives Tool.xml.
    EXPECT_EQ(GetLogPath("/opt/x/bin/TarnPreFetchListener"), dir.Str() + "log/TarnPreFetchListener");
    EXPECT_EQ(GetConfigPath("TarnViewer"), dir.Str() + "cfg/TarnViewer.xml");
    EXPECT_EQ(GetConfigPath("", "/opt/x/bin/Tool.exe"), dir.Str() + "cfg/Tool.xml");
    EXPECT_EQ(GetCachePath(), dir.Str() + "cache/");
    EXPECT_EQ(GetDataPath(), dir.Str() + "data/");
}

TEST(Paths, InstallRootIsAboveTheProgramFolderWithoutOverride)
{
    ::unsetenv("TARN_INSTALL_ROOT");
    // Two steps up from the program file: /x/bin/prog gives /x, and the root is returned with a
    // closing slash.
    fs::path program = GetModulePath();
    EXPECT_EQ(GetAppRootPath(), program.parent_path().parent_path().string() + "/");
}

TEST(Paths, CreateDirectoryTreeMakesFoldersButNotTheFileName)
{
    TempDir dir;
    // What follows the last slash is taken for a file name and not created: "a/b/file" makes a and
    // a/b, while "c/d/" makes both of its folders.
    EXPECT_TRUE(CreateDirectoryTree(dir.Str() + "a/b/file"));
    EXPECT_TRUE(DirectoryExists(dir.Str() + "a/b"));
    EXPECT_FALSE(fs::exists(dir.Path() / "a/b/file"));
    EXPECT_TRUE(CreateDirectoryTree(dir.Str() + "c/d/"));
    EXPECT_TRUE(DirectoryExists(dir.Str() + "c/d"));
    EXPECT_TRUE(DirectoryExists(dir.Str() + "c/d/"));
    // A relative path is refused before anything is made in the working directory.
    EXPECT_FALSE(CreateDirectoryTree("relative/x/y"));
    EXPECT_FALSE(fs::exists("relative"));
    // A file in the way of a folder.
    std::ofstream(dir.Path() / "blocker") << "x";
    EXPECT_FALSE(CreateDirectoryTree(dir.Str() + "blocker/sub/file"));
}

TEST(Paths, ExistenceTests)
{
    TempDir dir;
    std::ofstream(dir.Path() / "f") << "x";
    // Each test accepts only its own kind of entry, and an empty path is neither a file nor a
    // folder.
    EXPECT_TRUE(FileExists(dir.Str() + "f"));
    EXPECT_FALSE(DirectoryExists(dir.Str() + "f"));
    EXPECT_FALSE(FileExists(dir.Str()));
    EXPECT_FALSE(DirectoryExists(""));
    EXPECT_FALSE(FileExists(""));
}

TEST(Paths, WriteFile2ReplacesWholeFilesAndRefusesEmptyWrites)
{
    TempDir dir;
    const std::string path = dir.Str() + "out.bin";
    EXPECT_TRUE(WriteFile2(path, "abcdef", 6));
    EXPECT_EQ(ReadWholeFile(path), "abcdef");
    EXPECT_FALSE(WriteFile2(path, "xyz", 0));
    EXPECT_EQ(ReadWholeFile(path), "abcdef") << "a count of 0 leaves the file alone";
    EXPECT_TRUE(WriteFile2(path, "xyz", 3));
    EXPECT_EQ(ReadWholeFile(path), "xyz");
    // A missing parent folder is thrown as an exception, unlike the count of 0 above, which
    // returns false. Callers have to handle both.
    EXPECT_THROW(WriteFile2(dir.Str() + "missing/out.bin", "x", 1), std::exception);
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(TempFileBeside, ANewFileTakesTheGivenModeAndARewriteKeepsTheOldFilesMode)
{
    TempDir dir;
    // The umask belongs to the whole process, so it is set to a known value here and put back at
    // the end. With 022 a requested 0666 becomes 0644, while 0600 loses nothing.
    const mode_t previousMask = ::umask(022);
    struct Case {
        std::optional<mode_t> existing; // the file at the final path before, if any
        mode_t newFileMode;
        mode_t expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 0666, 0644},  // a shared new file, less the umask
        {std::nullopt, kOwnerOnlyFileMode, 0600},
        {0600, 0666, 0600},          // an owner-only file stays so through a rewrite by any writer
        {0640, kOwnerOnlyFileMode, 0640},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir.Str() + "file" + std::to_string(n++);
        if (c.existing) {
            std::ofstream(path) << "old";
            // The stream creates its file through the umask, so chmod sets the exact mode the case
            // asks for.
            ASSERT_EQ(::chmod(path.c_str(), *c.existing), 0);
        }
        TempFileBeside file(path, c.newFileMode);
        ASSERT_TRUE(file.IsOpen());
        std::fputs("new", file.File());
        // The mode and the content are read at the final path only after Commit has put the new
        // file there.
        ASSERT_TRUE(file.Commit());
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, c.expected) << path;
        EXPECT_EQ(ReadWholeFile(path), "new");
    }
    ::umask(previousMask);
}

TEST(Paths, SyncFolderTreeSyncsFilesAndFoldersAndOpensNothingElse)
{
    // A named pipe would block an open for reading until a writer came; a link would lead out of the folder.
    TempDir dir, outside;
    fs::create_directories(dir.Path() / "0001" / "01");
    std::ofstream(dir.Path() / "0001" / "01" / "I0010001") << "image";
    std::ofstream(dir.Path() / "DICOMDIR") << "directory";
    ASSERT_EQ(::mkfifo((dir.Path() / "pipe").c_str(), 0600), 0);
    // This pipe can be reached only through the two links below, so a walk that followed either
    // one would hang on it.
    ASSERT_EQ(::mkfifo((outside.Path() / "pipe").c_str(), 0600), 0);
    fs::create_directory_symlink(outside.Path(), dir.Path() / "elsewhere");
    fs::create_symlink(outside.Path() / "pipe", dir.Path() / "0001" / "link");
    EXPECT_TRUE(SyncFolderTree(dir.Str()));

    // Cleared first, so that ENOENT can only come from the call below.
    errno = 0;
    EXPECT_FALSE(SyncFolderTree(dir.Str() + "missing"));
    EXPECT_EQ(errno, ENOENT);
}

TEST(Paths, FileSizeKeepsThePosition)
{
    TempDir dir;
    std::ofstream(dir.Path() / "f") << "0123456789";
    auto file = OpenSharedFile(dir.Str() + "f", "rb");
    ASSERT_TRUE(file);
    // Starting at 3, neither the start nor the end, shows up a size measurement that seeks and
    // does not return.
    std::fseek(file.get(), 3, SEEK_SET);
    EXPECT_EQ(GetFileSize(file.get()), 10);
    EXPECT_EQ(std::ftell(file.get()), 3);
    EXPECT_EQ(GetFileSize(nullptr), 0);
    EXPECT_FALSE(OpenSharedFile(dir.Str() + "none", "rb"));
}

TEST(Paths, ToWideDecodesUtf8)
{
    EXPECT_EQ(ToWide(""), L"");
    // The literal is split because a hex escape takes in as many hex digits as follow, and 'b' is
    // one.
    EXPECT_EQ(ToWide("a\xC2\xB0"
                     "b"),
              L"a\u00B0b");
    EXPECT_EQ(ToWide("\xE2\x82\xAC"), L"\u20AC");
    // Bytes that do not decode give one U+FFFD apiece: the cut-off sequence E2 82 below gives two.
    EXPECT_EQ(ToWide("\xFF"), L"\uFFFD");
    EXPECT_EQ(ToWide("\xE2\x82"), L"\uFFFD\uFFFD");
}

TEST(Paths, PlainNames)
{
    // Both kinds of slash, the colon and an embedded null make a name unfit, as do the empty name,
    // "." and "..". The length 3 is needed to keep the null in the string. Three dots are an
    // ordinary name.
    const std::pair<std::string, bool> cases[] = {{"1.2.840.113619.2.55", true},
                                                  {"", false},
                                                  {".", false},
                                                  {"..", false},
                                                  {"a/b", false},
                                                  {"a\\b", false},
                                                  {"c:x", false},
                                                  {std::string("a\0b", 3), false},
                                                  {"...", true},
                                                  {"..\\..\\x", false}};
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(IsPlainName(name), plain) << name;
}

TEST(Paths, InsideFolder)
{
    TempDir dir;
    fs::create_directories(dir.Path() / "cache/study");
    // A link to the root makes cache/escape/etc look inside by its text, so the check has to
    // resolve links as well as dots. A path that does not exist yet is still accepted, and the
    // folder does not count as inside itself.
    fs::create_symlink("/", dir.Path() / "cache/escape");
    const std::string cache = dir.Str() + "cache/";
    EXPECT_TRUE(IsInsideFolder(cache + "study", cache));
    EXPECT_TRUE(IsInsideFolder(cache + "not-yet", cache));
    EXPECT_FALSE(IsInsideFolder(cache, cache));
    EXPECT_FALSE(IsInsideFolder(cache + "..", cache));
    EXPECT_FALSE(IsInsideFolder(cache + "study/../..", cache));
    EXPECT_FALSE(IsInsideFolder(cache + "escape/etc", cache));
    EXPECT_FALSE(IsInsideFolder("/", cache));
}

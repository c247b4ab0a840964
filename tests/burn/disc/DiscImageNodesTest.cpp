/*
 * Builds small folder trees in a temporary directory and checks the sizes and names that
 * CFileObject and CDirObject derive from them. A folder's size is the sum of the files below it,
 * so the expected totals follow from the per-file rule.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "burn/disc/DiscImageNodes.h"
#include "support/TempDir.h"

namespace {

void WriteBytes(const std::filesystem::path& path, std::size_t count)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

} // namespace

TEST(DiscImageNodes, FileSizesCountWholeSectorsWithOneMoreOnExactMultiples)
{
    TempDir dir;
    // The rule is (bytes / 2048 + 1) * 2048: 2048 bytes give 4096, and an empty file still takes
    // one sector.
    const std::pair<std::size_t, std::uint64_t> cases[] = {{0, 2048}, {1, 2048}, {2048, 4096}, {2049, 4096}};
    for (const auto& [bytes, sectors] : cases) {
        const auto path = dir.Path() / ("f" + std::to_string(bytes));
        WriteBytes(path, bytes);
        EXPECT_EQ(CFileObject(path.string()).GetSize(), sectors) << bytes;
    }
    // The four files add up: 2048 + 2048 + 4096 + 4096 = 12288.
    EXPECT_EQ(CDirObject(dir.Path().string()).GetSize(), 12288u);
}

TEST(DiscImageNodes, FolderWalksSubFoldersAndSumsThem)
{
    TempDir dir;
    WriteBytes(dir.Path() / "DICOMDIR", 10);
    WriteBytes(dir.Path() / "0001/01/I0010001", 5000);
    WriteBytes(dir.Path() / "0002/01/I0020001", 1);
    std::filesystem::create_directories(dir.Path() / "empty");
    const CDirObject root(dir.Path().string());
    EXPECT_EQ(root.Folders().size(), 3u);
    ASSERT_EQ(root.Files().size(), 1u);
    EXPECT_EQ(root.Files()[0]->GetName(), "DICOMDIR");
    EXPECT_FALSE(root.Files()[0]->IsDirectory());
    // 5000 bytes need three sectors, 6144. The empty folder adds nothing.
    EXPECT_EQ(root.GetSize(), 2048u + 6144u + 2048u);
}

TEST(DiscImageNodes, NonRegularFileHasNoSizeAndNamesComeFromThePath)
{
    EXPECT_EQ(CFileObject("/nonexistent/x").GetSize(), 0u);
    // Exists, but is a device and not a regular file.
    EXPECT_EQ(CFileObject("/dev/null").GetSize(), 0u);
    EXPECT_EQ(CFileObject("/a/b/c.txt").GetName(), "c.txt");
    EXPECT_EQ(CFileObject("plain").GetName(), "plain");
}

TEST(DiscImageNodes, MissingFolderThrows)
{
    EXPECT_THROW(CDirObject("/nonexistent/folder"), std::filesystem::filesystem_error);
}

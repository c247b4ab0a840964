/*
 * Writes to the process-wide log and reads its file back to check line format, permissions,
 * rotation by size and recovery after deletion. SetUpTestSuite starts the log if needed and notes
 * its base name, from which the tests find the file. As other tests write to the same file, these
 * look at the last line or at what follows a remembered size. The LogExcerpt test works on strings
 * alone and needs no log.
 */
#include "common/Log.h"

#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

namespace fs = std::filesystem;

// The log is one per process: these tests use the one the other tests of this executable share.
class LogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Read before the call, because StartProcessLog gives 1 when it starts the log and 0 when
        // an earlier test has already done so.
        const bool started = CTarnLogFile::Instance().IsStarted();
        EXPECT_EQ(StartProcessLog(), started ? 0 : 1);
        s_base = CTarnLogFile::Instance().BaseName();
    }
    static std::string LogFile() { return s_base + ".log"; }
    // Opens the file anew on each call, so it also sees a file that was just rotated or recreated.
    // A missing file gives an empty string.
    static std::string LastLine()
    {
        std::ifstream in(LogFile());
        std::string line, last;
        while (std::getline(in, line))
            last = line;
        return last;
    }

    static std::string s_base;
};

std::string LogTest::s_base;

TEST_F(LogTest, EndingIsStrippedAndSecondInitIsIgnored)
{
    EXPECT_EQ(fs::path(s_base).filename(), "tests");
    // A second start gives 0 and leaves the log at its first path.
    EXPECT_EQ(LogInit((fs::path(s_base).parent_path() / "other.log").c_str(), "second"), 0);
    EXPECT_EQ(CTarnLogFile::Instance().BaseName(), s_base);
}

TEST_F(LogTest, LineHasPrefixWithDayBeforeMonth)
{
    LogMessage("INFO: hello %s %d", "world", 42);
    // The match results point into this string, so it has to be a variable that outlives them.
    const std::string line = LastLine();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        line, m,
        std::regex(R"(\[[0-9a-f]{8} @ (\d{2})-(\d{2})-(\d{4}) \d{2}:\d{2}:\d{2}\.\d{3}\]: INFO: hello world 42)")))
        << line;
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(std::stoi(m[1]), local.tm_mday);
    // tm_mon counts from 0 and tm_year from 1900, hence the corrections.
    EXPECT_EQ(std::stoi(m[2]), local.tm_mon + 1);
    EXPECT_EQ(std::stoi(m[3]), local.tm_year + 1900);
}

TEST_F(LogTest, LineBreakRulesAndLiteralText)
{
    // Only what is written after this position belongs to the test.
    const auto sizeBefore = fs::file_size(LogFile());
    LogMessage("INFO: ends in break\n");
    // LogText does no formatting, so the percent sign and the letter after it must arrive
    // unchanged.
    LogText("100%s done");
    LogMessage("%s", "");
    std::ifstream in(LogFile());
    in.seekg(static_cast<std::streamoff>(sizeBefore));
    std::string l1, l2, l3, extra;
    std::getline(in, l1);
    std::getline(in, l2);
    std::getline(in, l3);
    EXPECT_TRUE(l1.ends_with("]: INFO: ends in break")) << l1;
    EXPECT_TRUE(l2.ends_with("]: 100%s done")) << l2;
    EXPECT_TRUE(l3.ends_with("]: ")) << l3;
    // Three calls give exactly three lines: a message that brings its own break gets no second
    // one, and an empty message still gets a line with its prefix.
    EXPECT_FALSE(std::getline(in, extra));
}

TEST_F(LogTest, FileAndFolderAreOwnerOnly)
{
    LogMessage("INFO: permissions");
    struct stat st {};
    ASSERT_EQ(stat(LogFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(fs::path(LogFile()).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LogTest, RotatesAtTheLimitAndNeverOverwritesAnEarlierRotation)
{
    // Counts whatever lies in the log's folder besides the current file, so nothing else may be
    // kept there.
    auto rotatedFiles = [] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(fs::path(LogFile()).parent_path()))
            if (entry.path() != fs::path(LogFile()))
                files.push_back(entry.path());
        return files;
    };
    // Rotations left by earlier runs or tests would spoil the counts below.
    for (const auto& f : rotatedFiles())
        fs::remove(f);

    // One byte below the limit: appended.
    LogMessage("INFO: before");
    // Growing the file by resizing reaches the limit without writing that much text. The size is
    // judged before the line is added, so this line may carry the file past the limit.
    fs::resize_file(LogFile(), CTarnLogFile::kSizeLimit - 1);
    LogMessage("INFO: below limit");
    EXPECT_TRUE(rotatedFiles().empty());
    EXPECT_GT(fs::file_size(LogFile()), CTarnLogFile::kSizeLimit - 1);

    // At the limit: moved aside; the line starts the new file. Twice in one second keeps both.
    for (int round = 0; round < 2; ++round) {
        fs::resize_file(LogFile(), CTarnLogFile::kSizeLimit);
        LogMessage("INFO: after rotation %d", round);
        EXPECT_TRUE(LastLine().ends_with("INFO: after rotation " + std::to_string(round)));
        // A file this small can hold only the new line, not the old content.
        EXPECT_LT(fs::file_size(LogFile()), 200u);
    }
    const auto rotated = rotatedFiles();
    ASSERT_EQ(rotated.size(), 2u);
    for (const auto& f : rotated) {
        EXPECT_EQ(fs::file_size(f), CTarnLogFile::kSizeLimit);
        // The name carries the second of the rotation; when both fall into the same second, the
        // later one takes "-1" instead of replacing the first.
        EXPECT_TRUE(std::regex_match(f.filename().string(), std::regex(R"(tests-\d{8}T\d{6}(-1)?\.log)")))
            << f.filename();
    }
}

TEST_F(LogTest, FileDeletedByOthersIsRecreated)
{
    fs::remove(LogFile());
    LogMessage("INFO: after delete");
    EXPECT_TRUE(LastLine().ends_with("INFO: after delete"));
}

TEST(LogExcerptTest, DocumentsBeyondTheExcerptAreCutWithANote)
{
    // A text of exactly the limit stays whole; three bytes more are cut and counted in the note.
    const std::string exact(kLogExcerptBytes, 'a');
    EXPECT_EQ(LogExcerpt(exact), exact);
    EXPECT_EQ(LogExcerpt(""), "");
    const std::string longer = exact + "bcd";
    EXPECT_EQ(LogExcerpt(longer), exact + "\n[... 3 more bytes not logged]");
    // A peer's document cannot break into lines that pass for the log's own.
    EXPECT_EQ(LogExcerpt("<a>\n[00000001 @ x]: END\r\n</a>"), "<a>\\x0a[00000001 @ x]: END\\x0d\\x0a</a>");
    // The cut is made in the document's bytes, before they are escaped.
    std::string escapedBreaks;
    // Each line break becomes four characters, so the result is four times the limit long, and yet
    // only the one byte beyond the limit is reported as cut.
    for (std::size_t i = 0; i < kLogExcerptBytes; ++i)
        escapedBreaks += "\\x0a";
    EXPECT_EQ(LogExcerpt(std::string(kLogExcerptBytes, '\n') + "b"), escapedBreaks + "\n[... 1 more bytes not logged]");
}

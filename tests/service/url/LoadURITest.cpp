// LoadURI over http and file URLs, into memory and into files, and ParseUidList.
#include "service/url/LoadURI.h"

#include "common/TarnException.h"
#include "support/HttpFixtureServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Replaces what the file held before. The folder must exist already, since a failed open is not
// reported.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Built from the range, so NUL bytes in a body are kept.
std::string AsText(const std::vector<unsigned char>& body)
{
    return std::string(body.begin(), body.end());
}

// Lists folders as well as files, without going into them, so a temporary file left beside a
// target would show up in the comparison.
std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// For an invalid URL only the valid flag is compared; the other members are placeholders.
struct SplitCase {
    const char* url;
    bool valid;
    const char* scheme;
    const char* host;
    int port;
    const char* objectPath;
};

TEST(SplitLoadURITest, AcceptsHttpHttpsAndFileUrlsOnly)
{
    // Port 0 stands for a port that is absent or empty, and 70000 is refused as above 65535. A
    // user part such as https@ is dropped and doesn't change the scheme. An http path loses its
    // leading slash, while a file URL keeps its path whole, so /srv/lists/pf.xml stays absolute.
    // The scheme must be lower case, and a host needs a slash after it.
    const SplitCase cases[] = {
        {"https://pacs.example:8443/wado/x?a=1&b=2", true, "https", "pacs.example", 8443, "wado/x?a=1&b=2"},
        {"https://pacs.example/wado/x", true, "https", "pacs.example", 0, "wado/x"},
        {"http://pacs_1-a.example/", true, "http", "pacs_1-a.example", 0, ""},
        {"http://https@pacs:81/p", true, "http", "pacs", 81, "p"},
        {"http://pacs:/p", true, "http", "pacs", 0, "p"},
        {"file:///srv/lists/pf.xml", true, "file", "", 0, "/srv/lists/pf.xml"},
        {"file://C:/lists/pf.xml", true, "file", "", 0, "C:/lists/pf.xml"},
        {"http://pa cs/p", false, "", "", 0, ""},
        {"http://pacs", false, "", "", 0, ""},
        {"ftp://pacs/p", false, "", "", 0, ""},
        {"HTTP://pacs/p", false, "", "", 0, ""},
        {"http://pacs:70000/p", false, "", "", 0, ""},
        {" http://pacs/p", false, "", "", 0, ""},
    };
    for (const auto& c : cases) {
        const auto parts = SplitLoadURI(c.url);
        // Has to be an ASSERT: a URL that was wrongly refused would leave parts empty for the
        // comparisons below.
        ASSERT_EQ(parts.has_value(), c.valid) << c.url;
        if (!parts)
            continue;
        EXPECT_EQ(parts->scheme, c.scheme) << c.url;
        EXPECT_EQ(parts->host, c.host) << c.url;
        EXPECT_EQ(parts->port, c.port) << c.url;
        EXPECT_EQ(parts->objectPath, c.objectPath) << c.url;
    }
}

class LoadURITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProxyEnvironment();
        fs::create_directory(m_served.Path());
        WriteFile(m_served.Path() / "pf.xml", "<prefetch><study/></prefetch>");
        // Much longer than the 1000 bytes at which the failing downloads ask to be cut.
        WriteFile(m_served.Path() / "img.dcm", std::string(200000, 'D'));
    }

    // Starts the server on first use, so tests that need only local files or bad URLs run without
    // one.
    HttpFixtureServer& Server()
    {
        if (!m_server)
            m_server = std::make_unique<HttpFixtureServer>(m_served.Path());
        return *m_server;
    }

    // Declared before m_server, so the server is destroyed first and its folder outlives it.
    TempDir m_served;
    TempDir m_work;
    std::unique_ptr<HttpFixtureServer> m_server;
    HttpClient m_client{std::chrono::seconds(5)};
};

TEST_F(LoadURITest, MemoryFormLoadsHttpBodies)
{
    std::vector<unsigned char> buffer;
    EXPECT_TRUE(LoadURI(Server().Url("/file/pf.xml"), buffer, m_client));
    EXPECT_EQ(AsText(buffer), "<prefetch><study/></prefetch>");
}

TEST_F(LoadURITest, MemoryFormFailsOnAnEmptyBody)
{
    std::vector<unsigned char> buffer;
    // An empty body counts as a failure even though the request itself was answered.
    EXPECT_FALSE(LoadURI(Server().Url("/empty"), buffer, m_client));
    EXPECT_TRUE(buffer.empty());
}

TEST_F(LoadURITest, InvalidUrlsAreLoggedAndFail)
{
    LogCapture log;
    std::vector<unsigned char> buffer;
    // An empty URL fails without a log line, which is why three failures give a total of two
    // below.
    EXPECT_FALSE(LoadURI("", buffer));
    EXPECT_FALSE(LoadURI("http://pa cs/x", buffer));
    EXPECT_FALSE(LoadURI("gopher://pacs/x", m_work.Str() + "x"));
    EXPECT_EQ(log.Count("ERROR: Invalid URL http://pa cs/x"), 1) << log.Text();
    EXPECT_EQ(log.Count("ERROR: Invalid URL gopher://pacs/x"), 1);
    EXPECT_EQ(log.Count("ERROR: Invalid URL"), 2);
    EXPECT_FALSE(fs::exists(m_work.Path() / "x"));
}

TEST_F(LoadURITest, MemoryFormReadsLocalFiles)
{
    // The colon in the name must stay part of the path and not be taken for the start of a port.
    WriteFile(m_work.Path() / "on:call.xml", "<oncall/>");
    std::vector<unsigned char> buffer;
    EXPECT_TRUE(LoadURI("file://" + (m_work.Path() / "on:call.xml").string(), buffer));
    EXPECT_EQ(AsText(buffer), "<oncall/>");
}

TEST_F(LoadURITest, MemoryFormRefusesMissingEmptyAndUnreadableFiles)
{
    WriteFile(m_work.Path() / "empty.xml", "");
    fs::create_directory(m_work.Path() / "folder");
    // A missing file and a folder fail with an exception that is logged. An empty file opens, but
    // it is refused with a message of its own.
    struct Case {
        std::string name;
        std::string message;
    } cases[] = {
        {"missing.xml", "ERROR: Exception: ["},
        {"empty.xml", "no file [" + (m_work.Path() / "empty.xml").string() + "]"},
        {"folder", "ERROR: Exception: ["},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps the expected counts at one.
        LogCapture log;
        std::vector<unsigned char> buffer;
        EXPECT_FALSE(LoadURI("file://" + (m_work.Path() / c.name).string(), buffer)) << c.name;
        EXPECT_TRUE(buffer.empty());
        EXPECT_EQ(log.Count(c.message), 1) << c.name << "\n" << log.Text();
        // Despite its wording, this line is logged for each of the three failures, after the
        // specific message.
        EXPECT_EQ(log.Count("ERROR: LoadURI unreachable code"), 1) << c.name;
    }
}

TEST_F(LoadURITest, FileFormStoresTheDownloadAndMakesAMissingFolder)
{
    // The folder 1.2.3 doesn't exist yet, but its parent does, and that is as far as folder
    // creation goes.
    const fs::path target = m_work.Path() / "1.2.3" / "1.2.3.4";
    EXPECT_TRUE(LoadURI(Server().Url("/file/img.dcm"), target.string(), m_client));
    EXPECT_EQ(ReadWholeFile(target), std::string(200000, 'D'));
    // Only the finished file may be in the folder, with no temporary file beside it.
    EXPECT_EQ(NamesIn(target.parent_path()), std::vector<std::string>{"1.2.3.4"});
}

TEST_F(LoadURITest, FileFormThrowsWhenTheMissingFoldersParentIsMissingToo)
{
    // Two levels are missing here. Only the last folder of a path is created, so this throws, and
    // "a" must not be left behind.
    const fs::path target = m_work.Path() / "a" / "b" / "img";
    EXPECT_THROW(LoadURI(Server().Url("/file/img.dcm"), target.string(), m_client), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(m_work.Path() / "a"));
}

TEST_F(LoadURITest, FileFormThrowsWhenTheTargetCannotBeWritten)
{
    const fs::path target = m_work.Path() / "taken";
    // A folder under the target's name makes the write impossible, whatever rights the test runs
    // with.
    fs::create_directory(target);
    try {
        LoadURI(Server().Url("/file/img.dcm"), target.string(), m_client);
        // Reached only when LoadURI returns, which would otherwise let the test pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const mervok::tarn::tarnexception_t& e) {
        EXPECT_EQ(std::string(e.what()), "failed to open [" + target.string() + "] for writing");
    }
    // The failed attempt must leave nothing beside the folder.
    EXPECT_EQ(NamesIn(m_work.Path()), std::vector<std::string>{"taken"});
}

TEST_F(LoadURITest, FailedDownloadLeavesNoFileAndKeepsAnEarlierOne)
{
    const fs::path target = m_work.Path() / "img";
    // The query asks the fixture server to cut the 200000-byte file at 1000, so part of the body
    // may have arrived when the load fails.
    EXPECT_FALSE(LoadURI(Server().Url("/file/img.dcm?fault=cut&at=1000"), target.string(), m_client));
    EXPECT_TRUE(NamesIn(m_work.Path()).empty());

    WriteFile(target, "earlier image");
    EXPECT_FALSE(LoadURI(Server().Url("/file/img.dcm?fault=cut&at=1000"), target.string(), m_client));
    EXPECT_FALSE(LoadURI(Server().Url("/empty"), target.string(), m_client));
    // The earlier file may be replaced only once a complete, non-empty body is there; writing
    // straight into the target would have destroyed it.
    EXPECT_EQ(ReadWholeFile(target), "earlier image");
    EXPECT_EQ(NamesIn(m_work.Path()), std::vector<std::string>{"img"});
}

TEST_F(LoadURITest, FileFormCopiesLocalFiles)
{
    const fs::path source = m_served.Path() / "img.dcm";
    const fs::path target = m_work.Path() / "copy";
    // The target exists with other content, so the copy has to replace it.
    WriteFile(target, "older");
    EXPECT_TRUE(LoadURI("file://" + source.string(), target.string()));
    EXPECT_EQ(ReadWholeFile(target), std::string(200000, 'D'));
    // The source itself as target: nothing to do.
    EXPECT_TRUE(LoadURI("file://" + source.string(), source.string()));
    // Opening the source for writing as its own target would have emptied it before it was read.
    EXPECT_EQ(ReadWholeFile(source), std::string(200000, 'D'));
    // A missing source: false, no exception, nothing written.
    EXPECT_FALSE(LoadURI("file://" + (m_served.Path() / "none").string(), (m_work.Path() / "none").string()));
    EXPECT_EQ(NamesIn(m_work.Path()), std::vector<std::string>{"copy"});
}

TEST(ParseUidListTest, SplitsTheFirstGroupAtBars)
{
    // A greedy match for series alone would run to the last "&" and give A and B&images=C. The
    // expected list ends before images.
    const std::string url = "http://pacs/burn?job=1&series=A|B&images=C&x=1";
    std::vector<std::string> series, images;
    EXPECT_TRUE(ParseUidList(url, "series=(.*)&", series, true));
    EXPECT_EQ(series, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(ParseUidList(url, "images=(.*)&", images, false));
    EXPECT_EQ(images, (std::vector<std::string>{"C"}));

    // Greedy: without images, the series list runs to the last "&".
    std::vector<std::string> greedy = {"kept"};
    EXPECT_TRUE(ParseUidList("http://pacs/burn?series=A|B&x=1&y=2", "series=(.*)&", greedy, true));
    // Results are added behind what the list already holds; it isn't cleared first.
    EXPECT_EQ(greedy, (std::vector<std::string>{"kept", "A", "B&x=1"}));
}

TEST(ParseUidListTest, NoMatchEmptyGroupOrBadPatternGiveFalse)
{
    LogCapture log;
    std::vector<std::string> list;
    EXPECT_FALSE(ParseUidList("http://pacs/burn?x=1", "series=(.*)&", list, true));
    EXPECT_FALSE(ParseUidList("http://pacs/burn?series=&x=1", "series=(.*)&", list, true));
    // The unclosed parenthesis makes the pattern invalid. The error is caught and logged, and the
    // caller sees only false.
    EXPECT_FALSE(ParseUidList("http://pacs/burn?series=A&x=1", "series=((.*)&", list, false));
    EXPECT_TRUE(list.empty());
    // Just the bad pattern is logged; a URL with no match or an empty group is an ordinary false.
    EXPECT_EQ(log.Count("ERROR: Exception: ["), 1) << log.Text();
}

} // namespace

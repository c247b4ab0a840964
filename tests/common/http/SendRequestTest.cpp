// SendRequest against a real server on 127.0.0.1: bodies, headers, retries, faults, TLS and the
// per-server connection limit.
#include "common/http/HttpRequest.h"

#include "common/http/CurlTransfer.h"
#include "common/http/HostConnectionLimit.h"
#include "support/HttpFixtureServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <boost/thread/thread.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <thread>

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The caller picks the seed, so the same size and seed give the same bytes in every run, and a
// failure can be repeated. The bytes take any value, zero and line ends included, so code that
// treats a body as text would damage them visibly.
std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// this returns and the server can serve them at once. Binary mode keeps line ends as they are.
void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bodies come back as vectors of unsigned char while the expected bytes are strings. The copy
// keeps embedded zero bytes, since it goes by the range and not by a terminator.
std::string AsText(const std::vector<unsigned char>& body)
{
    return std::string(body.begin(), body.end());
}

// Each test gets a directory and a server of its own, so files written by one test are not seen by
// another. The connection limit is shared by the process, though, as the trickle test shows when
// it asks HostConnectionLimit::Process().
class SendRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // libcurl takes proxy settings from the environment, so this has to come before the first
        // request: the tests need to talk to the fixture server directly.
        ClearProxyEnvironment();
        // The size appears again as a plain number in many expectations, such as "100000 of
        // 3000000" in the log and the limit 2999999 in the size cases. Changing it here means
        // changing those too.
        m_image = RandomBytes(3000000, 7);
        WriteFile(m_root.Path() / "img.bin", m_image);
        m_server = std::make_unique<HttpFixtureServer>(m_root.Path());
    }

    // The path part of the fixture URL, as LoadURI would pass it (without the leading "/").
    static std::string Object(const std::string& pathAndQuery) { return pathAndQuery.substr(1); }

    // The body is passed on as it is, not cleared first. ABodyInTheBufferIsDroppedWithAWarning
    // depends on that to bring old content into the call.
    bool GetToMemory(const HttpClient& client, const std::string& pathAndQuery, std::vector<unsigned char>& body,
                     std::string* headers = nullptr)
    {
        return client.SendRequest("127.0.0.1", m_server->Port(), false, Object(pathAndQuery), nullptr, 0, body,
                                  headers);
    }

    // Streams into a fresh file; gives the result and leaves the file's bytes in content.
    std::int64_t GetToFile(const HttpClient& client, const std::string& pathAndQuery, std::string& content,
                           const std::string& prefix = {}, std::vector<unsigned char>* wholeBody = nullptr)
    {
        const auto path = m_root.Path() / ("out-" + std::to_string(m_files++));
        FilePtr out(std::fopen(path.c_str(), "w+b"), &std::fclose);
        EXPECT_TRUE(out);
        // Written through the same handle that SendRequest gets, so the file position at the call
        // lies just behind the prefix. With "KEEP" the download starts at offset 4, with the empty
        // default at 0.
        std::fwrite(prefix.data(), 1, prefix.size(), out.get());
        std::int64_t result = client.SendRequest("127.0.0.1", m_server->Port(), false, Object(pathAndQuery), nullptr, 0,
                                                 out.get(), nullptr, wholeBody);
        // Closing flushes what stdio still buffers. The file is read back through its path next,
        // so without this step the last bytes could be absent from content.
        out.reset();
        content = ReadWholeFile(path);
        return result;
    }

    // Declared before the server, so it is destroyed after it: the directory still exists for as
    // long as the server may read from it.
    TempDir m_root;
    std::string m_image;
    std::unique_ptr<HttpFixtureServer> m_server;
    int m_files = 0;
    // The duration is the time a transfer may go without data. Tests that need a stall to end
    // sooner build their own client with a shorter one.
    HttpClient m_client{std::chrono::seconds(5)};
};

// Bodies are compared inside EXPECT_TRUE here and in the tests below, so that a mismatch does not
// print three million random bytes into the test output.
TEST_F(SendRequestTest, LargeBodyArrivesByteIdenticalInFileAndMemory)
{
    std::string content;
    EXPECT_EQ(GetToFile(m_client, "/file/img.bin", content), 3000000);
    EXPECT_TRUE(content == m_image);

    std::vector<unsigned char> body;
    std::string headers;
    ASSERT_TRUE(GetToMemory(m_client, "/file/img.bin", body, &headers));
    EXPECT_TRUE(AsText(body) == m_image);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // headers begin with the status line.
    EXPECT_EQ(headers.rfind("HTTP/1.1 200", 0), 0u) << headers;
    EXPECT_NE(headers.find("Content-Length: 3000000\r\n"), std::string::npos) << headers;
}

TEST_F(SendRequestTest, StreamStartsAtTheFilePositionOfTheCall)
{
    std::string content;
    // The result counts downloaded bytes alone: the file ends up with 3000004 bytes, the four of
    // the prefix included, while the call gives 3000000.
    EXPECT_EQ(GetToFile(m_client, "/file/img.bin", content, "KEEP"), 3000000);
    EXPECT_TRUE(content == "KEEP" + m_image);
}

// The stream form can hand the body over in memory as well as write it to the file. The cases show
// that 9000 bytes are handed over and 3000000 are not, so the bound lies somewhere between; the
// caller has to read the file whenever the vector comes back empty.
TEST_F(SendRequestTest, ASmallBodyIsHandedOverAsWrittenAndALargeOneIsNot)
{
    const std::string small = RandomBytes(9000, 3);
    WriteFile(m_root.Path() / "small.bin", small);
    const struct {
        const char* pathAndQuery;
        std::int64_t written;
        bool handedOver;
    } cases[] = {
        {"/file/small.bin", 9000, true},
        // The broken first attempt's bytes are cut away; only the second attempt's body is handed over.
        {"/file/small.bin?fault=junk&at=5000&first=1", 9000, true},
        {"/file/img.bin", 3000000, false},
        {"/file/small.bin?fault=cut&at=4000", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pathAndQuery);
        std::string content;
        // Starts with a byte in it, so that the empty result expected below shows the call cleared
        // the vector and did not just leave it alone.
        std::vector<unsigned char> whole{'x'};
        EXPECT_EQ(GetToFile(m_client, c.pathAndQuery, content, {}, &whole), c.written);
        // The handed over bytes are checked against both the file and the original: agreeing with
        // the file alone would also hold if both carried the same junk.
        if (c.handedOver)
            EXPECT_TRUE(AsText(whole) == content && content == small);
        else
            EXPECT_TRUE(whole.empty());
    }
}

// The fixture answers /headers with the request as it received it, one header per line. The two
// forms share the agent and the accepted encodings, but only the memory form sends
// Accept-Language.
TEST_F(SendRequestTest, EachFormSendsItsAgentAndHeaders)
{
    std::vector<unsigned char> body;
    ASSERT_TRUE(GetToMemory(m_client, "/headers", body));
    const std::string memoryHeaders = AsText(body);
    EXPECT_NE(memoryHeaders.find("User-Agent: InetURL/1.0\n"), std::string::npos) << memoryHeaders;
    EXPECT_NE(memoryHeaders.find("Accept-Encoding: gzip, deflate\n"), std::string::npos);
    EXPECT_NE(memoryHeaders.find("Accept-Language: *\n"), std::string::npos);
    EXPECT_NE(memoryHeaders.find("method: GET\n"), std::string::npos);

    std::string streamHeaders;
    EXPECT_GT(GetToFile(m_client, "/headers", streamHeaders), 0);
    EXPECT_NE(streamHeaders.find("User-Agent: InetURL/1.0\n"), std::string::npos) << streamHeaders;
    EXPECT_NE(streamHeaders.find("Accept-Encoding: gzip, deflate\n"), std::string::npos);
    // The stream form must leave this header out, which is the difference from the memory form
    // that the test pins down.
    EXPECT_EQ(streamHeaders.find("Accept-Language"), std::string::npos);
    EXPECT_EQ(streamHeaders.find("Cookie"), std::string::npos);
}

TEST_F(SendRequestTest, RequestDataMakesAPost)
{
    // Nine bytes: three for "a=1", one for "&" and five for "b=two". The fixture reports that
    // number back as the body length.
    const std::string data = "a=1&b=two";
    std::vector<unsigned char> body;
    ASSERT_TRUE(m_client.SendRequest("127.0.0.1", m_server->Port(), false, "headers", data.data(), data.size(), body));
    // Both lines are searched as one string, so the POST and its length must stand next to each
    // other in the echoed request.
    EXPECT_NE(AsText(body).find("method: POST\nbody-length: 9\n"), std::string::npos) << AsText(body);
}

// The first "dropped" requests get their connection closed without an answer; "succeeds" says
// whether the call still gets through within its attempts.
struct DropCase {
    bool memory;
    int dropped;
    bool succeeds;
};

class DroppedConnectionsTest : public SendRequestTest, public ::testing::WithParamInterface<DropCase> {};

// A call has five attempts. With four dropped, attempts 1 to 4 fail and the fifth delivers the
// body; with five dropped, no attempt is left and the call fails.
TEST_P(DroppedConnectionsTest, RetriesUpToFiveAttempts)
{
    const DropCase c = GetParam();
    const std::string url = "/file/img.bin?fault=drop&first=" + std::to_string(c.dropped);
    LogCapture log;
    bool ok;
    if (c.memory) {
        std::vector<unsigned char> body;
        ok = GetToMemory(m_client, url, body);
        // On success the body must equal the image, on failure it must be empty: nothing from a
        // failed attempt may reach the caller.
        EXPECT_EQ(ok ? AsText(body) == m_image : body.empty(), true);
    } else {
        std::string content;
        std::int64_t bytes = GetToFile(m_client, url, content);
        ok = bytes > 0;
        EXPECT_EQ(content.size(), ok ? m_image.size() : 0u);
    }
    EXPECT_EQ(ok, c.succeeds);
    // A retry is logged before attempts 2 to 5, which makes four lines in both cases, whether the
    // fifth attempt then succeeds or not.
    EXPECT_EQ(log.Count("WARNING: SendRequest Retrying"), 4) << log.Text();
    // 52 is libcurl's code for a server that closed without sending anything. It is logged once
    // per failed attempt, thus four times for four dropped connections and five for five.
    EXPECT_EQ(log.Count("ERROR: Request Send Failed 52"), c.dropped > 5 ? 5 : c.dropped) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Forms, DroppedConnectionsTest,
                         ::testing::Values(DropCase{true, 4, true}, DropCase{true, 5, false}, DropCase{false, 4, true},
                                           DropCase{false, 5, false}),
                         [](const auto& info) {
                             // Builds names such as MemoryDrop4 and StreamDrop5. GoogleTest needs
                             // them unique within the suite and made of letters, digits and
                             // underscores.
                             return std::string(info.param.memory ? "Memory" : "Stream") + "Drop" +
                                    std::to_string(info.param.dropped);
                         });

TEST_F(SendRequestTest, RefusedConnectionIsRetriedThenFails)
{
    const int port = UnusedLocalPort();
    LogCapture log;
    std::vector<unsigned char> body;
    EXPECT_FALSE(m_client.SendRequest("127.0.0.1", port, false, "x", nullptr, 0, body));
    EXPECT_TRUE(body.empty());
    // 7 is libcurl's code for a connection that could not be made. The line end belongs to the
    // searched text, so that longer codes beginning with 7 are not counted.
    EXPECT_EQ(log.Count("ERROR: Request Send Failed 7\n"), 5) << log.Text();
    EXPECT_EQ(log.Count("WARNING: SendRequest Retrying"), 4);
}

// The forms differ on purpose in this test: a name that cannot be resolved ends the memory form
// after one attempt, while the stream form uses all five, with four retries between them. The
// top-level domain "invalid" is reserved and never resolves.
TEST_F(SendRequestTest, UnresolvableHostIsRetriedOnlyByTheStreamForm)
{
    const HttpClient client{std::chrono::seconds(2)};
    {
        LogCapture log;
        std::vector<unsigned char> body;
        EXPECT_FALSE(client.SendRequest("nonexistent.invalid", 0, false, "x", nullptr, 0, body));
        EXPECT_EQ(log.Count("WARNING: SendRequest Retrying"), 0) << log.Text();
        EXPECT_EQ(log.Count("ERROR: Request Send Failed"), 1);
    }
    {
        LogCapture log;
        FilePtr out(std::tmpfile(), &std::fclose);
        // Port 0 stands for the default port of the scheme. A failed stream gives 0, the same
        // value as an empty body.
        EXPECT_EQ(client.SendRequest("nonexistent.invalid", 0, false, "x", nullptr, 0, out.get()), 0);
        EXPECT_EQ(log.Count("WARNING: SendRequest Retrying"), 4) << log.Text();
    }
}

TEST_F(SendRequestTest, StalledServerTimesOutAndTheFileIsCutBack)
{
    // One second without data ends an attempt, far below the 30 seconds the server stalls. All
    // five attempts run into it, so the test takes about five seconds.
    const HttpClient client{std::chrono::seconds(1)};
    LogCapture log;
    std::string content;
    EXPECT_EQ(GetToFile(client, "/file/img.bin?fault=stall&at=100000&secs=30", content, "KEEP"), 0);
    // After the last failure the file is cut back to where the call found it: the 100000 bytes of
    // each attempt are gone, the prefix is kept.
    EXPECT_EQ(content, "KEEP");
    // The count is 100000 in all five lines, not a growing sum, because each attempt fetches the
    // body again from its beginning.
    EXPECT_EQ(log.Count("ERROR: Incomplete Download 100000 of 3000000"), 5) << log.Text();
    EXPECT_EQ(log.Count("no data for 1 seconds"), 5);
}

// The server stalls at byte 0, so the client sees a time-out and not a partial body. With first=1
// only the first request is affected, and the second attempt delivers the image.
TEST_F(SendRequestTest, StallBeforeTheAnswerIsRetriedByTheMemoryForm)
{
    const HttpClient client{std::chrono::seconds(1)};
    LogCapture log;
    std::vector<unsigned char> body;
    EXPECT_TRUE(GetToMemory(client, "/file/img.bin?fault=stall&at=0&secs=30&first=1", body));
    EXPECT_TRUE(AsText(body) == m_image);
    // 28 is libcurl's code for a time-out.
    EXPECT_EQ(log.Count("ERROR: Request Send Failed 28"), 1) << log.Text();
    EXPECT_EQ(log.Count("WARNING: SendRequest Retrying"), 1);
}

// The server announces 3000000 bytes and closes after 100000. Neither form may pass the part off
// as the whole: both try five times, then the stream form leaves an empty file and the memory form
// an empty vector.
TEST_F(SendRequestTest, BodyCutShortIsAFailureInBothForms)
{
    {
        LogCapture log;
        std::string content;
        EXPECT_EQ(GetToFile(m_client, "/file/img.bin?fault=cut&at=100000", content), 0);
        EXPECT_TRUE(content.empty());
        EXPECT_EQ(log.Count("ERROR: Incomplete Download 100000 of 3000000"), 5) << log.Text();
    }
    {
        LogCapture log;
        std::vector<unsigned char> body;
        EXPECT_FALSE(GetToMemory(m_client, "/file/img.bin?fault=cut&at=100000", body));
        EXPECT_TRUE(body.empty());
        EXPECT_EQ(log.Count("WARNING: SendRequest Retrying"), 4) << log.Text();
    }
}

TEST_F(SendRequestTest, RetryAfterALongerBrokenAttemptLeavesNoStaleTail)
{
    // The first answer announces more than the file and breaks off after 3,000,500 bytes of junk: more
    // than the real body, so anything not cut away would remain behind it.
    LogCapture log;
    std::string content;
    EXPECT_EQ(GetToFile(m_client, "/file/img.bin?fault=junk&at=3000500&first=1", content), 3000000);
    // Checked apart from the content so that a failure shows the number. A leftover tail would
    // make the file 3000500 bytes long, 500 more than the image.
    EXPECT_EQ(content.size(), m_image.size());
    EXPECT_TRUE(content == m_image);
    EXPECT_EQ(log.Count("WARNING: SendRequest Retrying"), 1);
}

// A gzip answer has a Content-Length that counts compressed bytes, and a chunked one has none, so
// neither can be compared with the 3000000 bytes that reach the caller. The two log counts show
// that such a body is not mistaken for an incomplete one.
TEST_F(SendRequestTest, CompressedAndChunkedBodiesAreComplete)
{
    for (const std::string query : {"?gzip=1", "?chunked=1"}) {
        LogCapture log;
        std::string content;
        EXPECT_EQ(GetToFile(m_client, "/file/img.bin" + query, content), 3000000) << query;
        EXPECT_TRUE(content == m_image) << query;
        std::vector<unsigned char> body;
        EXPECT_TRUE(GetToMemory(m_client, "/file/img.bin" + query, body)) << query;
        EXPECT_TRUE(AsText(body) == m_image) << query;
        EXPECT_EQ(log.Count("Incomplete Download"), 0) << log.Text();
        EXPECT_EQ(log.Count("Retrying"), 0) << log.Text();
    }
}

// An error status is still a complete answer: the call succeeds, hands over the page and logs one
// warning, and nothing is retried. Callers that need to tell a document from an error page have to
// look at the status line in the headers.
TEST_F(SendRequestTest, ErrorPageIsReturnedAsABody)
{
    LogCapture log;
    std::vector<unsigned char> body;
    std::string headers;
    EXPECT_TRUE(GetToMemory(m_client, "/file/missing.bin", body, &headers));
    EXPECT_NE(AsText(body).find("404 Not Found"), std::string::npos);
    EXPECT_EQ(headers.rfind("HTTP/1.1 404", 0), 0u);
    EXPECT_EQ(log.Count("WARNING: HTTP status 404"), 1) << log.Text();
    EXPECT_EQ(log.Count("Retrying"), 0);
}

// An empty body gives 0, just as a failed download does; the log line tells them apart. It is not
// retried, since the answer was complete.
TEST_F(SendRequestTest, EmptyBodyIsLoggedAndGivesZero)
{
    LogCapture log;
    std::string content;
    EXPECT_EQ(GetToFile(m_client, "/empty", content), 0);
    EXPECT_EQ(log.Count("ERROR: InternetReadFile read empty file [0:0]"), 1) << log.Text();
    EXPECT_EQ(log.Count("Retrying"), 0);
}

TEST_F(SendRequestTest, RedirectsAreFollowedUpToTen)
{
    std::vector<unsigned char> body;
    EXPECT_TRUE(GetToMemory(m_client, "/redirect?n=10&to=/file/img.bin", body));
    EXPECT_TRUE(AsText(body) == m_image);

    // Capturing starts only now, so the count covers the failing chain alone. Eleven redirects are
    // one too many, and as another attempt would meet the same chain, none is made.
    LogCapture log;
    EXPECT_FALSE(GetToMemory(m_client, "/redirect?n=11&to=/file/img.bin", body));
    EXPECT_EQ(log.Count("Retrying"), 0) << log.Text();
}

// Only redirects that stay with HTTP are followed; one to a local file or to FTP fails in both
// forms. The good requests afterwards prove that such a failure does not spoil later transfers to
// the same server.
TEST_F(SendRequestTest, ARedirectToAnotherSchemeFailsAloneAndTheServerIsAnsweredAfterIt)
{
    for (const std::string target : {"file:///etc/passwd", "ftp://127.0.0.1:1/list.xml"}) {
        LogCapture log;
        std::vector<unsigned char> body;
        EXPECT_FALSE(GetToMemory(m_client, "/redirect?n=1&to=" + target, body)) << target;
        std::string content;
        EXPECT_EQ(GetToFile(m_client, "/redirect?n=1&to=" + target, content), 0) << target;
        // Both forms, several times: each request may find any handle the failed ones left behind.
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(GetToMemory(m_client, "/file/img.bin", body)) << target << log.Text();
            EXPECT_TRUE(AsText(body) == m_image);
            EXPECT_EQ(GetToFile(m_client, "/file/img.bin", content), static_cast<std::int64_t>(m_image.size()));
        }
        EXPECT_EQ(log.Count("refused the option"), 0) << log.Text();
    }
}

TEST_F(SendRequestTest, ABodyInTheBufferIsDroppedWithAWarning)
{
    LogCapture log;
    std::vector<unsigned char> body = {'o', 'l', 'd'};
    EXPECT_TRUE(GetToMemory(m_client, "/file/img.bin", body));
    // Equality with the whole image also shows that the three old bytes were not kept in front of
    // the new ones.
    EXPECT_TRUE(AsText(body) == m_image);
    EXPECT_EQ(log.Count("WARNING: pBuffer Needs to be Empty"), 1);
}

// Sixteen threads ask for the same server at once and share one client. Every download has to
// complete, so callers beyond the limit must wait for a slot rather than fail.
TEST_F(SendRequestTest, SixteenParallelDownloadsHoldAtMostFourConnections)
{
    std::vector<unsigned char> reset;
    // Resets the fixture's counters, so that the peak read at the end belongs to the downloads
    // below.
    ASSERT_TRUE(GetToMemory(m_client, "/stats?reset=1", reset));
    constexpr int kDownloads = 16;
    std::atomic<int> complete{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kDownloads; ++i) {
        threads.emplace_back([&, i] {
            const auto path = m_root.Path() / ("parallel-" + std::to_string(i));
            FilePtr out(std::fopen(path.c_str(), "w+b"), &std::fclose);
            // The delay holds each answer back by 0.2 seconds, which keeps a slot busy long enough
            // for other threads to queue up behind it. Without it the downloads might finish one
            // by one and the lower bound below would fail.
            if (m_client.SendRequest("127.0.0.1", m_server->Port(), false, "file/img.bin?delay=0.2", nullptr, 0,
                                     out.get()) == 3000000)
                ++complete;
        });
    }
    // The joins come before the statistics request, which therefore does not compete with the
    // downloads for a slot.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(complete.load(), kDownloads);
    std::vector<unsigned char> stats;
    ASSERT_TRUE(GetToMemory(m_client, "/stats", stats));
    std::smatch peak;
    const std::string text = AsText(stats);
    ASSERT_TRUE(std::regex_search(text, peak, std::regex("\"active_peak\": (\\d+)"))) << text;
    // Four is the upper bound the limit must keep. The lower bound of two guards the test itself:
    // a peak of 1 would satisfy the limit without having tried it.
    EXPECT_LE(std::stoi(peak[1]), 4) << text;
    EXPECT_GE(std::stoi(peak[1]), 2) << text; // the downloads did overlap
}

// Many small downloads from many threads: each of the server's four connection slots keeps its connection
// open, so the server sees at most four connections in all, never one per download.
TEST_F(SendRequestTest, ConnectionsAreReusedAndNeverMoreThanFour)
{
    WriteFile(m_root.Path() / "small.bin", RandomBytes(8192, 3));
    std::vector<unsigned char> reset;
    ASSERT_TRUE(GetToMemory(m_client, "/stats?reset=1", reset));
    constexpr int kThreads = 8, kDownloadsEach = 10;
    std::atomic<int> complete{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            const auto path = m_root.Path() / ("small-" + std::to_string(i));
            for (int n = 0; n < kDownloadsEach; ++n) {
                // Opened anew in each round: "w+b" empties the file, so every download starts at
                // position 0 of an empty file.
                FilePtr out(std::fopen(path.c_str(), "w+b"), &std::fclose);
                if (m_client.SendRequest("127.0.0.1", m_server->Port(), false, "file/small.bin", nullptr, 0,
                                         out.get()) == 8192)
                    ++complete;
                std::vector<unsigned char> body;
                if (GetToMemory(m_client, "/file/small.bin", body) && body.size() == 8192)
                    ++complete;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Both forms run in each round, so 8 threads with 10 rounds make 160 transfers, and they have
    // to share at most four connections.
    EXPECT_EQ(complete.load(), 2 * kThreads * kDownloadsEach);
    std::vector<unsigned char> stats;
    ASSERT_TRUE(GetToMemory(m_client, "/stats", stats));
    const std::string text = AsText(stats);
    std::smatch connections, peak;
    ASSERT_TRUE(std::regex_search(text, connections, std::regex("\"connections\": (\\d+)"))) << text;
    ASSERT_TRUE(std::regex_search(text, peak, std::regex("\"peak\": (\\d+)"))) << text;
    // This counts connections opened over the whole run, the line below those open at the same
    // time. Closing and reopening a connection per download would pass the second check but not
    // this one.
    EXPECT_LE(std::stoi(connections[1]), 4) << text;
    EXPECT_LE(std::stoi(peak[1]), 4) << text;
}

// Four downloads trickle at 200 bytes a second, well above the low-speed bound, and hold all four connections
// for eight seconds. Documents asked for one after the other meanwhile each arrive at once (the first after one
// slow window): the newest trickle gives way to each, which costs it no attempt, and completes afterwards.
TEST_F(SendRequestTest, TricklingDownloadsLeaveAConnectionToRequestsThatWait)
{
    // The fixture sends 50 bytes every 0.25 seconds, so 1600 bytes take 32 steps, about eight
    // seconds.
    const std::string trickled = RandomBytes(1600, 5);
    WriteFile(m_root.Path() / "trickle.bin", trickled);
    // The trickle's 200 bytes per one-second window lie between the two bounds: above 64, so the
    // download is not cut off as too slow, and below 4096, so its slot counts as slow and may have
    // to give way.
    const HttpClient client{HttpLimits{.inactivityTimeout = std::chrono::seconds(30),
                                       .lowSpeedBytes = 64,
                                       .lowSpeedWindow = std::chrono::seconds(1),
                                       .slowBytes = 4096,
                                       .slowWindow = std::chrono::seconds(1)}};
    const std::string key = http_detail::ServerKey("127.0.0.1", m_server->Port(), false);
    LogCapture log;
    // Sized before the threads start and not changed afterwards, so each thread can write its own
    // element without a lock. The -1 marks a download that never gave a result.
    std::vector<std::string> contents(4);
    std::vector<std::int64_t> results(4, -1);
    std::vector<std::thread> trickles;
    for (int i = 0; i < 4; ++i)
        trickles.emplace_back([&, i] {
            results[i] = GetToFile(client, "/file/trickle.bin?fault=trickle&rate=50&every=0.25", contents[i]);
        });
    // Waits up to two seconds, in steps of 20 milliseconds, until the trickles hold all four
    // slots. A document requested earlier could find a free slot and would not make any of them
    // give way.
    for (int i = 0; i < 100 && HostConnectionLimit::Process().InUse(key) < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(HostConnectionLimit::Process().InUse(key), 4);

    // More turns given up than a call has attempts.
    constexpr int kDocuments = HttpClient::kMaxAttempts + 1;
    for (int i = 0; i < kDocuments; ++i) {
        const auto asked = std::chrono::steady_clock::now();
        std::vector<unsigned char> body;
        EXPECT_TRUE(GetToMemory(client, "/file/img.bin", body));
        // Three seconds cover the one-second slow window but not the eight seconds a trickle
        // needs, so a document that had to wait for a trickle to finish would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3)) << i;
        EXPECT_TRUE(AsText(body) == m_image);
    }
    for (auto& trickle : trickles)
        trickle.join();
    for (int i = 0; i < 4; ++i) {
        // The full count also holds for downloads that gave way and had to start over: their
        // earlier partial bytes are neither counted nor left in the file.
        EXPECT_EQ(results[i], 1600) << i;
        EXPECT_TRUE(contents[i] == trickled) << i;
    }
    EXPECT_EQ(log.Count("gave way: fewer than 4096 bytes in 1 seconds while every connection to " + key +
                        " was as slow and another request waited"),
              kDocuments)
        << log.Text();
    // Giving way is logged as a retry, one per document. Equal counts here and above mean that no
    // retry had another cause, and the absence of errors below that giving way is not treated as a
    // failure.
    EXPECT_EQ(log.Count("WARNING: SendRequest Retrying"), kDocuments) << log.Text();
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    EXPECT_EQ(HostConnectionLimit::Process().Slow(key), 0);
}

// A boost thread is used because interruption is a feature of boost threads. The half second lets
// the download receive its 1000 bytes and get stuck in the stall before it is interrupted.
TEST_F(SendRequestTest, InterruptedThreadStopsItsDownload)
{
    const HttpClient client{std::chrono::seconds(60)};
    // Becomes 0 only if the call returns after the interruption; an exception thrown out of it
    // would leave the -1.
    std::int64_t result = -1;
    std::string content;
    boost::thread worker([&] { result = GetToFile(client, "/file/img.bin?fault=stall&at=1000&secs=60", content); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto asked = std::chrono::steady_clock::now();
    worker.interrupt();
    worker.join();
    // Both the stall and the inactivity time-out last 60 seconds, so an end within five can only
    // come from the interruption.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(content.empty());
}

// The query decides how the image is delivered, the limit is the largest body the client takes
// into memory, and the name becomes part of the test's name.
struct SizeLimitCase {
    const char* name;
    const char* query;
    std::size_t limit;
    bool accepted;
};

class DocumentSizeLimitTest : public SendRequestTest, public ::testing::WithParamInterface<SizeLimitCase> {};

// The memory form refuses a body beyond its limit however it arrives (announced, chunked, compressed, without
// end), and does not try again.
TEST_P(DocumentSizeLimitTest, MemoryFormRefusesBodiesBeyondTheLimit)
{
    const SizeLimitCase c = GetParam();
    const HttpClient client{HttpLimits{.inactivityTimeout = std::chrono::seconds(5), .maxDocumentBytes = c.limit}};
    LogCapture log;
    std::vector<unsigned char> body;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(GetToMemory(client, std::string("/file/img.bin") + c.query, body), c.accepted);
    // The endless body never finishes by itself, so this bound shows that the limit stops the
    // transfer while it is running.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    if (c.accepted) {
        EXPECT_TRUE(AsText(body) == m_image);
        EXPECT_EQ(log.Count("Document larger"), 0) << log.Text();
    } else {
        EXPECT_TRUE(body.empty());
        // The whole line with its address and query is expected exactly once: the refusal names
        // the document, and no second attempt repeats it.
        EXPECT_EQ(log.Count("ERROR: Document larger than " + std::to_string(c.limit) +
                            " bytes refused [http://127.0.0.1:" + std::to_string(m_server->Port()) + "/file/img.bin" +
                            c.query + "]"),
                  1)
            << log.Text();
    }
    EXPECT_EQ(log.Count("Retrying"), 0) << log.Text();
}

// The limit is inclusive: 3000000 bytes pass at a limit of 3000000, and are refused at 2999999.
// Random bytes hardly compress, so the gzip case exceeds its limit of 1000000 in compressed form
// as well.
INSTANTIATE_TEST_SUITE_P(Bodies, DocumentSizeLimitTest,
                         ::testing::Values(SizeLimitCase{"Announced", "", 1000000, false},
                                           SizeLimitCase{"Chunked", "?chunked=1", 1000000, false},
                                           SizeLimitCase{"Compressed", "?gzip=1", 1000000, false},
                                           SizeLimitCase{"Endless", "?fault=endless", 1000000, false},
                                           SizeLimitCase{"AnnouncedAtTheLimit", "", 3000000, true},
                                           SizeLimitCase{"ChunkedAtTheLimit", "?chunked=1", 3000000, true},
                                           SizeLimitCase{"ChunkedOneByteOver", "?chunked=1", 2999999, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendRequestTest, TricklingServerIsCutOffAfterOneWindowWithoutRetry)
{
    // The server sends 10 bytes every 0.2 seconds, some 50 per window where 1024 are required. As
    // data keeps arriving, the inactivity time-out of 30 seconds never strikes, and only the
    // low-speed bound can end this.
    const HttpClient client{HttpLimits{.inactivityTimeout = std::chrono::seconds(30),
                                       .lowSpeedBytes = 1024,
                                       .lowSpeedWindow = std::chrono::seconds(1)}};
    for (bool memory : {true, false}) {
        LogCapture log;
        const auto started = std::chrono::steady_clock::now();
        if (memory) {
            std::vector<unsigned char> body;
            EXPECT_FALSE(GetToMemory(client, "/file/img.bin?fault=trickle&rate=10&every=0.2", body));
            EXPECT_TRUE(body.empty());
        } else {
            std::string content;
            EXPECT_EQ(GetToFile(client, "/file/img.bin?fault=trickle&rate=10&every=0.2", content, "KEEP"), 0);
            EXPECT_EQ(content, "KEEP");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << memory;
        EXPECT_EQ(log.Count("too slow: fewer than 1024 bytes in 1 seconds"), 1) << log.Text();
        // Unlike a stall, which is tried five times, a transfer that is too slow ends the call at
        // once.
        EXPECT_EQ(log.Count("Retrying"), 0) << log.Text();
    }
}

TEST_F(SendRequestTest, ServerThatThinksLongerThanTheWindowBeforeAnsweringIsNotTooSlow)
{
    // The low-speed window starts with the answer; the wait before it is bounded by the inactivity time-out.
    const HttpClient client{HttpLimits{.inactivityTimeout = std::chrono::seconds(30),
                                       .lowSpeedBytes = 1024,
                                       .lowSpeedWindow = std::chrono::seconds(1)}};
    LogCapture log;
    std::vector<unsigned char> body;
    // The delay of three seconds spans three low-speed windows in which no byte arrives, yet stays
    // far below the inactivity time-out of 30 seconds.
    EXPECT_TRUE(GetToMemory(client, "/file/img.bin?delay=3", body));
    EXPECT_TRUE(AsText(body) == m_image);
    EXPECT_EQ(log.Count("too slow"), 0) << log.Text();
}

TEST_F(SendRequestTest, DeadlineEndsAMovingTransferWithoutEndAndIsNotRetried)
{
    // At 4096 bytes every 0.1 seconds the server sends about 40000 bytes per window, well over the
    // 1024 required, so neither low speed nor inactivity can end the transfer before the deadline
    // does.
    const HttpClient client{HttpLimits{.inactivityTimeout = std::chrono::seconds(30),
                                       .lowSpeedBytes = 1024,
                                       .lowSpeedWindow = std::chrono::seconds(1),
                                       .deadline = std::chrono::seconds(2)}};
    LogCapture log;
    std::vector<unsigned char> body;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(GetToMemory(client, "/file/x?fault=endless&rate=4096&every=0.1", body));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // The lower bound shows that the transfer ran until its deadline and did not fail early; it
    // sits a little under two seconds to leave room for timer inaccuracy.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
    EXPECT_LT(elapsed, std::chrono::seconds(8));
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(log.Count("deadline passed"), 1) << log.Text();
    EXPECT_EQ(log.Count("too slow"), 0) << log.Text();
    EXPECT_EQ(log.Count("Retrying"), 0) << log.Text();
}

TEST_F(SendRequestTest, DeadlineCoversEveryAttempt)
{
    // Connections refused at once would be tried five times; past the deadline no further attempt starts.
    const HttpClient client{
        HttpLimits{.inactivityTimeout = std::chrono::seconds(30), .deadline = std::chrono::seconds(2)}};
    LogCapture log;
    std::vector<unsigned char> body;
    const auto started = std::chrono::steady_clock::now();
    // The first attempt ends after 1.5 seconds with a dropped connection. The second has half a
    // second left and is stopped by the deadline, so at most two failures are logged.
    EXPECT_FALSE(GetToMemory(client, "/file/img.bin?delay=1.5&fault=drop", body));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
    // This count is what rules out the full five attempts: at 1.5 seconds each they would take 7.5
    // seconds and could still stay within the time checked above.
    EXPECT_LE(log.Count("ERROR: Request Send Failed"), 2) << log.Text();
    EXPECT_EQ(log.Count("deadline passed"), 1) << log.Text();
}

// Starts no server in SetUp, since each test first has to create the certificate that its server
// will present.
class TlsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearProxyEnvironment(); }
    TempDir m_root;
};

TEST_F(TlsTest, SelfSignedServerFailsUntilItsCertificateIsTrusted)
{
    // The certificate names the IP address, because the client connects by address and checks that
    // against the names in the certificate. The files must exist before the server below is
    // started with them.
    MakeSelfSignedCertificate(m_root.Path(), "IP:127.0.0.1");
    WriteFile(m_root.Path() / "doc.xml", "<prefetch/>");
    HttpFixtureServer server(m_root.Path(), (m_root.Path() / "cert.pem").string(),
                             (m_root.Path() / "key.pem").string());
    const HttpClient client{std::chrono::seconds(5)};
    {
        LogCapture log;
        std::vector<unsigned char> body;
        EXPECT_FALSE(client.SendRequest("127.0.0.1", server.Port(), true, "file/doc.xml", nullptr, 0, body));
        // 60 is libcurl's code for a certificate that fails verification. A new attempt would meet
        // the same certificate, so there is none.
        EXPECT_EQ(log.Count("ERROR: Request Send Failed 60"), 1) << log.Text();
        EXPECT_EQ(log.Count("Retrying"), 0);
    }
    {
        // Holds for this block only. The client was built, and had already failed once, before the
        // variable was set, so success here shows that the trusted certificates are not fixed when
        // the client is created.
        ScopedEnv trust("SSL_CERT_FILE", (m_root.Path() / "cert.pem").string());
        std::vector<unsigned char> body;
        EXPECT_TRUE(client.SendRequest("127.0.0.1", server.Port(), true, "file/doc.xml", nullptr, 0, body));
        EXPECT_EQ(AsText(body), "<prefetch/>");
    }
}

// The certificate is trusted here, so the chain check passes and what remains to fail is the host
// name: it is issued for pacs.example.org, while the request goes to 127.0.0.1.
TEST_F(TlsTest, TrustedCertificateForAnotherHostNameIsRefused)
{
    MakeSelfSignedCertificate(m_root.Path(), "DNS:pacs.example.org");
    WriteFile(m_root.Path() / "doc.xml", "<prefetch/>");
    HttpFixtureServer server(m_root.Path(), (m_root.Path() / "cert.pem").string(),
                             (m_root.Path() / "key.pem").string());
    ScopedEnv trust("SSL_CERT_FILE", (m_root.Path() / "cert.pem").string());
    const HttpClient client{std::chrono::seconds(5)};
    LogCapture log;
    std::vector<unsigned char> body;
    EXPECT_FALSE(client.SendRequest("127.0.0.1", server.Port(), true, "file/doc.xml", nullptr, 0, body));
    // A wrong name gives the same code 60 as an untrusted certificate, so the log line alone does
    // not tell the two apart.
    EXPECT_EQ(log.Count("ERROR: Request Send Failed 60"), 1) << log.Text();
}

} // namespace

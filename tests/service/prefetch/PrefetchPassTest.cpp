/*
 * Runs whole prefetch passes against a local HTTP server: URLs are put into tarn_urllist,
 * PrefetchPass loads each one that is due, and the tests look at the list, the stored images and
 * the log. A URL leaves the list when it was loaded, when its answer is final, or when its
 * attempts are used up. The CPrefetchRetries object is handed in by the caller and carries the
 * failure counts from one pass to the next.
 */
#include "service/prefetch/PrefetchRetries.h"
#include "service/prefetch/PrefetchThread.h"

#include "service/status/StudyFixture.h"
#include "support/HttpFixtureServer.h"
#include "support/LogCapture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

class PrefetchPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A proxy set in the environment could catch the requests meant for the local server.
        ClearProxyEnvironment();
        std::ofstream(m_served.Path() / "list.xml")
            << "<tarnprefetch url=\"http://pacs/\"><study pid=\"P\" uid=\"1.1\" pname=\"N\" sdate=\"d\">"
               "<series uid=\"1.1.1\"><image uid=\"a\"/></series></study></tarnprefetch>";
        m_server = std::make_unique<HttpFixtureServer>(m_served.Path());
    }
    void Add(const std::string& url)
    {
        Query query(*PrefetchDatabase);
        ASSERT_TRUE(query.execute("insert into tarn_urllist(url) values(?)", {url}));
    }
    std::string Images()
    {
        Query query(*PrefetchDatabase);
        // group_concat over no rows gives NULL, which coalesce turns into an empty text.
        return query.get_string("select coalesce(group_concat(uid),'') from tarn_images");
    }

    StudyFixture m_fixture;
    TempDir m_served;
    std::unique_ptr<HttpFixtureServer> m_server;
};

} // namespace

TEST_F(PrefetchPassTest, UnreachableAndFailingServersAreTriedAgainOthersAreDoneWith)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(UnusedLocalPort()) + "/list.xml";
    const std::string serverError = m_server->Url("/file/list.xml?status=503");
    const std::string notFound = m_server->Url("/file/list.xml?status=404");
    const std::string good = m_server->Url("/file/list.xml");
    for (const std::string& url : {refused, serverError, notFound, good})
        Add(url);
    CPrefetchRetries retries;
    LogCapture log;
    PrefetchPass(retries);
    // A refused connection and a 503 may pass, so both URLs stay. The 404 is final and the good
    // list is done, so both are gone.
    EXPECT_EQ(StudyFixture::ListedUrls(), (std::vector<std::string>{refused, serverError}));
    EXPECT_EQ(Images(), "a");
    EXPECT_EQ(log.Count("ERROR: Loading URL " + serverError + " [HTTP status 503]"), 1);
    EXPECT_EQ(log.Count("WARNING: Loading XML from URL [" + refused + "] failed 1 times, trying again later"), 1);

    // Within their wait they are not asked again.
    PrefetchPass(retries);
    // Still the two lines of the first pass, one for each URL that stayed.
    EXPECT_EQ(log.Count("failed 1 times"), 2);
    EXPECT_EQ(log.Count("failed 2 times"), 0);
    // The list gave the second URL inserted row id 2, and attempts are kept by id and URL
    // together.
    EXPECT_EQ(retries.Attempts(2, serverError), 1);
}

TEST_F(PrefetchPassTest, AUrlIsDroppedWithAnErrorAfterItsLastAttempt)
{
    const std::string serverError = m_server->Url("/file/list.xml?status=500");
    Add(serverError);
    // Five failures are entered as an hour old, longer than any wait, so the pass asks at once.
    // Its own failure is the sixth and last.
    CPrefetchRetries retries;
    // Every attempt but the last one already failed.
    for (int attempt = 1; attempt < CPrefetchRetries::kMaxAttempts; ++attempt)
        retries.Failed(1, serverError, CPrefetchRetries::Clock::now() - std::chrono::hours(1));
    LogCapture log;
    PrefetchPass(retries);
    EXPECT_EQ(StudyFixture::ListedUrls(), std::vector<std::string>{});
    EXPECT_EQ(log.Count("ERROR: Loading XML from URL [" + serverError + "] failed 6 times, giving up"), 1);
}

#include "service/pipe/CommThread.h"

#include "common/database/Database.h"
#include "common/database/Query.h"
#include "common/database/StderrLog.h"
#include "service/ProcessState.h"
#include "service/database/PrefetchSchema.h"
#include "service/oncall/OnCall.h"
#include "support/ProcessWideState.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class PipeDatabaseCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProcessWideState();
        PrefetchDatabase = std::make_shared<Database>(m_dir.Str() + "prefetch.db", &StderrLog::Instance());
        ASSERT_TRUE(CheckDB(*PrefetchDatabase));
        ViewerCacheFolder = m_dir.Str() + "cache/";
        fs::create_directories(ViewerCacheFolder);
    }
    void TearDown() override { ResetProcessWideState(); }

    void AddImage(const std::string& study, const std::string& sop, int progress)
    {
        Query query(*PrefetchDatabase);
        ASSERT_TRUE(
            query.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                          "values(?,?,?,'20200101','p','n','http://h/x','',CURRENT_TIMESTAMP,?,0)",
                          {sop, study + ".1", study, std::int64_t{progress}}));
    }
    std::string Handle(const std::string& message)
    {
        bool quit = false;
        return HandlePipeMessage(message, {}, quit);
    }
    int Count(const std::string& sql)
    {
        Query query(*PrefetchDatabase);
        return std::stoi(query.get_string(sql));
    }

    TempDir m_dir;
};

} // namespace

TEST_F(PipeDatabaseCommandsTest, StatusGivesTheStudyMeanOrMinusOne)
{
    AddImage("1.2.3", "1.2.3.1", 100);
    AddImage("1.2.3", "1.2.3.2", 0);
    EXPECT_EQ(Handle("status 1.2.3"), std::string("50", 3));
    EXPECT_EQ(Handle("status 9.9"), std::string("-1", 3));
}

TEST_F(PipeDatabaseCommandsTest, StatusKeepsTheUsersPause)
{
    Handle("pause");
    Handle("status 9.9");
    EXPECT_TRUE(PauseFlag);
    Handle("resume");
    Handle("fullstatus");
    EXPECT_FALSE(PauseFlag);
}

TEST_F(PipeDatabaseCommandsTest, FullStatusListsEveryStudy)
{
    EXPECT_EQ(Handle("fullstatus"), std::string(1, '\0'));
    AddImage("1.1", "a", 100);
    AddImage("2.2", "b", 0);
    const std::string reply = Handle("fullstatus");
    EXPECT_EQ(reply.back(), '\0');
    EXPECT_NE(reply.find("1.1@100@"), std::string::npos) << reply;
    EXPECT_NE(reply.find("2.2@0@"), std::string::npos) << reply;
}

TEST_F(PipeDatabaseCommandsTest, UrlsAreStoredLiterallyOnceEach)
{
    // No white space: that would split the message into more tokens.
    const std::string hostile = "http://h/x');drop/**/table/**/tarn_images;--";
    Handle("add " + hostile);
    Handle("add " + hostile);
    Handle("http://h/plain.xml");
    Handle("tarnpl://x:http@h:8080/p.xml");
    Query query(*PrefetchDatabase);
    EXPECT_EQ(query.get_string("select count(*) from tarn_urllist where url = ?", {hostile}), "1");
    EXPECT_EQ(query.get_string("select count(*) from tarn_urllist where url = 'http://h/plain.xml'"), "1");
    EXPECT_EQ(query.get_string("select count(*) from tarn_urllist where url = 'http://h:8080/p.xml'"), "1");
    EXPECT_EQ(query.get_string("select count(*) from tarn_images"), "0");
}

TEST_F(PipeDatabaseCommandsTest, RemoveDeletesRowsAndOnlyFoldersInsideTheCache)
{
    AddImage("1.2.3", "x1", 100);
    fs::create_directories(ViewerCacheFolder + "1.2.3");
    std::ofstream(ViewerCacheFolder + "1.2.3/x1") << "dicom";
    std::ofstream(m_dir.Str() + "outside") << "keep";
    AddImage("..", "x2", 100);

    Handle("remove 1.2.3");
    EXPECT_FALSE(fs::exists(ViewerCacheFolder + "1.2.3"));
    EXPECT_EQ(Count("select count(*) from tarn_images where stuid = '1.2.3'"), 0);

    for (const char* hostile : {"remove ..", "remove /", "remove .", "remove a/../..", "remove "}) {
        Handle(hostile);
        EXPECT_TRUE(fs::exists(ViewerCacheFolder)) << hostile;
        EXPECT_TRUE(fs::exists(m_dir.Str() + "outside")) << hostile;
    }
    EXPECT_EQ(Count("select count(*) from tarn_images where stuid = '..'"), 0) << "rows go, folders stay";
}

TEST_F(PipeDatabaseCommandsTest, OnCallSetsTheUrlAndWakesTheThread)
{
    OnCallWake = false;
    Handle("oncall http://h/oncall.xml");
    EXPECT_EQ(GetOnCallURL(), "http://h/oncall.xml");
    EXPECT_TRUE(OnCallWake);
    Handle("oncall");
    EXPECT_EQ(GetOnCallURL(), "") << "the word alone switches checking off";
    Handle("oncall http://h/again.xml");
    Handle("oncall  ");
    EXPECT_EQ(GetOnCallURL(), "");
}

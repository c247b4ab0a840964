/*
 * Runs the SQLite wrapper against real database files. A Query borrows a connection from the pool
 * of its Database and gives it back when destroyed; in between it runs statements, at most one
 * open at a time, so a result must be freed with free_result before the next statement. Failures
 * come back as false, null or an empty string, and the details go to the sink given to the
 * Database, where the tests read them. The later tests cover waiting for locks, several threads at
 * once, file permissions and the wrong order of destruction.
 */
#include "common/database/Query.h"
#include "common/database/StderrLog.h"

#include "support/RecordingDatabaseSink.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <tuple>

using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The members are destroyed in reverse order, so the database goes first, while the sink it points
// to and the folder holding its file still exist. The Query in SetUp ends there, which leaves one
// idle connection in the pool for each test to start with.
class QueryTest : public ::testing::Test {
protected:
    std::string DbPath() const { return (dir.Path() / "test.db").string(); }
    void SetUp() override
    {
        database = std::make_unique<Database>(DbPath(), &sink);
        Query query(*database);
        ASSERT_TRUE(query.execute("create table t(a TEXT, b INT, c TEXT)"));
    }

    TempDir dir;
    RecordingSink sink;
    std::unique_ptr<Database> database;
};

} // namespace

TEST_F(QueryTest, LiveQueriesHoldDifferentConnectionsAndFreedOnesAreReused)
{
    {
        // This takes the idle connection left by SetUp and the next Query has to open another,
        // which gives the pool size of 2.
        Query first(*database);
        Query second(*database);
        ASSERT_TRUE(first.Connected());
        ASSERT_TRUE(second.Connected());
        // Both can keep a statement open at once: they are on different connections.
        ASSERT_TRUE(first.get_result("select 1"));
        ASSERT_TRUE(second.get_result("select 2"));
        EXPECT_TRUE(first.fetch_row());
        EXPECT_TRUE(second.fetch_row());
        EXPECT_EQ(first.getval(0), 1);
        EXPECT_EQ(second.getval(0), 2);
        first.free_result();
        second.free_result();
        EXPECT_EQ(database->GetPoolSize(), 2u);
    }
    // Both connections are idle again, so this one reuses one of them and the pool stays at 2.
    Query third(*database);
    EXPECT_TRUE(third.execute("select 1"));
    EXPECT_EQ(database->GetPoolSize(), 2u);
    EXPECT_TRUE(sink.reports.empty());
}

TEST_F(QueryTest, ValuesAreBoundNeverPastedIntoTheStatement)
{
    Query query(*database);
    // Pasted into the statement, the quote would end the value and the rest would run as SQL.
    // Bound, it is stored and found again as plain text.
    const std::string hostile = "x'); drop table t; --";
    ASSERT_TRUE(
        query.execute("insert into t values(?,?,?)", {hostile, std::int64_t{1} << 40, std::string("caf\xc3\xa9")}));
    ASSERT_TRUE(query.get_result("select a,b,c,typeof(b) from t where a = ?", {hostile}));
    ASSERT_TRUE(query.fetch_row());
    EXPECT_EQ(query.getstr(0), hostile);
    // 1 << 40 does not fit in 32 bits, so a narrowed binding would lose it. typeof shows that it
    // was stored as an integer and not as text.
    EXPECT_EQ(query.getstr(1), "1099511627776");
    EXPECT_EQ(query.getstr(2), "caf\xc3\xa9");
    EXPECT_EQ(query.getstr(3), "integer");
    EXPECT_FALSE(query.fetch_row());
    query.free_result();
    EXPECT_EQ(query.get_string("select count(*) from sqlite_master where name = 't'"), "1");
}

TEST_F(QueryTest, ColumnAccessOutsideTheRowGivesEmptyOrZero)
{
    Query query(*database);
    // One text, one NULL and one number held as text: getval gives 0 for the NULL and 7 for the
    // '7'.
    ASSERT_TRUE(query.execute("insert into t values('x', NULL, '7')"));
    ASSERT_TRUE(query.get_result("select a,b,c from t"));
    // Before the first fetch there is no current row.
    EXPECT_EQ(query.getstr(0), "");
    EXPECT_EQ(query.getval(2), 0);
    ASSERT_TRUE(query.fetch_row());
    EXPECT_EQ(query.getstr(5), "");
    EXPECT_EQ(query.getstr(-1), "");
    EXPECT_EQ(query.getval(5), 0);
    EXPECT_EQ(query.getval(1), 0);
    EXPECT_EQ(query.getstr(1), "");
    // The cursor forms walk the columns and start again at each row.
    EXPECT_EQ(query.getstr(), "x");
    // getstr and getval share one cursor, and the indexed calls above do not move it. After 'x'
    // come the NULL as 0, the '7' as 7, and then an empty string past the last column.
    EXPECT_EQ(query.getval(), 0);
    EXPECT_EQ(query.getval(), 7);
    EXPECT_EQ(query.getstr(), "");
    EXPECT_FALSE(query.fetch_row());
    // A finished statement is not started again by a further fetch.
    EXPECT_FALSE(query.fetch_row());
    query.free_result();
    EXPECT_TRUE(sink.reports.empty());
}

TEST_F(QueryTest, GetStringWithoutRowsGivesEmptyAndLeavesNoStatementOpen)
{
    Query query(*database);
    EXPECT_EQ(query.get_string("select a from t where 0"), "");
    // This would be refused as busy if get_string had left its statement open.
    EXPECT_TRUE(query.execute("insert into t(a) values(?)", {std::string("v")}));
    EXPECT_EQ(query.get_string("select a from t"), "v");
    EXPECT_TRUE(sink.reports.empty());
}

TEST_F(QueryTest, AnOpenStatementMakesOtherStatementsOfTheQueryBusy)
{
    Query query(*database);
    ASSERT_TRUE(query.execute("insert into t(a) values('1')"));
    sqlite3_stmt* open = query.get_result("select a from t");
    ASSERT_TRUE(open);
    EXPECT_FALSE(query.execute("insert into t(a) values('2')"));
    // While a statement is open, get_result returns that same statement and not null. A non-null
    // result therefore does not prove that the new text was run.
    EXPECT_EQ(query.get_result("select 2"), open);
    EXPECT_EQ(query.get_string("select 3"), "");
    // The caller's statement is untouched by the refused calls.
    ASSERT_TRUE(query.fetch_row());
    EXPECT_EQ(query.getstr(0), "1");
    query.free_result();
    // get_string goes through get_result, so its refusal is reported under that name.
    EXPECT_THAT(sink.Messages(),
                ElementsAre("execute: query busy", "get_result: query busy", "get_result: query busy"));
}

TEST_F(QueryTest, DestroyingAQueryWithAnOpenStatementReportsAndFinalisesIt)
{
    {
        // No free_result before the scope ends: the destructor has to finalise the statement and
        // report it.
        Query query(*database);
        ASSERT_TRUE(query.get_result("select 1"));
    }
    EXPECT_THAT(sink.Messages(), ElementsAre("sqlite3_finalize in destructor"));
    // The connection went back to the pool, and its next taker must be able to use it.
    Query next(*database);
    EXPECT_TRUE(next.execute("drop table t"));
}

TEST_F(QueryTest, FailedStatementsReportTheirMessageCodeAndText)
{
    Query query(*database);
    EXPECT_FALSE(query.execute("insert into nosuch values(1)"));
    // The index and the first insert succeed; only the second 'd' breaks the index. The chain
    // therefore adds a single report.
    EXPECT_FALSE(query.execute("create unique index tu on t(a)") && query.execute("insert into t(a) values('d')") &&
                 query.execute("insert into t(a) values('d')"));
    EXPECT_FALSE(query.get_result("select nosuch from t"));
    // A text with two statements is refused as a whole; the first one is not run alone.
    EXPECT_FALSE(query.execute("select 1; select 2"));
    // Blank text holds no statement to run, and that counts as a failure.
    EXPECT_FALSE(query.execute("   "));
    ASSERT_EQ(sink.reports.size(), 5u);
    EXPECT_EQ(sink.reports[0].message, "execute: prepare query failed");
    EXPECT_EQ(sink.reports[0].error, "no such table: nosuch");
    // SQLite's general error code; the 19 below is its code for a broken constraint.
    EXPECT_EQ(sink.reports[0].code, 1);
    EXPECT_EQ(sink.reports[0].query, "insert into nosuch values(1)");
    // A statement that fails while running reports SQLite's own text as the message. One that
    // fails to prepare has a fixed message, with SQLite's text in the error field.
    EXPECT_EQ(sink.reports[1].message, "UNIQUE constraint failed: t.a");
    EXPECT_EQ(sink.reports[1].code, 19);
    EXPECT_EQ(sink.reports[1].query, "insert into t(a) values('d')");
    EXPECT_EQ(sink.reports[2].message, "get_result: prepare query failed");
    EXPECT_EQ(sink.reports[2].query, "select nosuch from t");
    EXPECT_EQ(sink.reports[3].message, "execute: more than one statement in the text");
    EXPECT_EQ(sink.reports[4].message, "execute: query failed");
}

TEST_F(QueryTest, AStatementRunAgainSeesOnlyItsNewValuesAndTheCurrentSchema)
{
    Query query(*database);
    // The same text is run with different values throughout, so that bindings kept from an earlier
    // run would show up in a later row.
    const std::string insert = "insert into t(a,b,c) values(?,?,?)";
    ASSERT_TRUE(query.execute(insert, {std::string("x"), std::int64_t{1}, std::string("first")}));
    // Fewer values than markers: the rest are NULL, not what the last run bound.
    ASSERT_TRUE(query.execute(insert, {std::string("y")}));
    ASSERT_TRUE(query.execute(insert, {std::string("z"), std::int64_t{3}, std::string("third")}));
    // coalesce turns NULL into a visible word, since getstr gives an empty string for a NULL.
    const std::string select = "select coalesce(b,'null'), coalesce(c,'null') from t where a = ?";
    for (const auto& [key, b, c] : {std::tuple{"y", "null", "null"}, {"x", "1", "first"}, {"z", "3", "third"}}) {
        ASSERT_TRUE(query.get_result(select, {std::string(key)}));
        ASSERT_TRUE(query.fetch_row()) << key;
        EXPECT_EQ(query.getstr(0), b) << key;
        EXPECT_EQ(query.getstr(1), c) << key;
        query.free_result();
    }
    EXPECT_EQ(query.get_string("select count(*) from t"), "3");
    // Rows written before the change read the default of the new column, which follows a, b and c
    // at index 3.
    ASSERT_TRUE(query.execute("alter table t add column d TEXT default 'added'"));
    ASSERT_TRUE(query.get_result("select * from t where a = ?", {std::string("x")}));
    ASSERT_TRUE(query.fetch_row());
    EXPECT_EQ(query.getstr(3), "added");
    query.free_result();
    // A statement that failed fails again on its next run and the same text then works with other values.
    ASSERT_TRUE(query.execute("create unique index ta on t(a)"));
    // 'x' is already stored, so both runs fail and are reported. 'w' is new and must get through,
    // which needs the failed statement to be reset first.
    EXPECT_FALSE(query.execute(insert, {std::string("x")}));
    EXPECT_FALSE(query.execute(insert, {std::string("x")}));
    EXPECT_TRUE(query.execute(insert, {std::string("w")}));
    EXPECT_THAT(sink.Messages(), ElementsAre("UNIQUE constraint failed: t.a", "UNIQUE constraint failed: t.a"));
}

TEST_F(QueryTest, AStatementLeftBeforeItsLastRowHoldsNoLock)
{
    Query query(*database);
    // Three rows, so that the single fetch below leaves two unread.
    for (const char* value : {"1", "2", "3"})
        ASSERT_TRUE(query.execute("insert into t(a) values(?)", {std::string(value)}));
    ASSERT_TRUE(query.get_result("select a from t"));
    ASSERT_TRUE(query.fetch_row());
    query.free_result();
    // A table cannot be dropped while a statement of the connection still reads it.
    EXPECT_TRUE(query.execute("drop table t"));
    EXPECT_TRUE(sink.reports.empty());
}

TEST_F(QueryTest, AConnectionKeepsABoundedNumberOfStatements)
{
    {
        Query query(*database);
        // Each number makes a different text, so three times as many statements are prepared as
        // the cache holds.
        for (int i = 0; i < 3 * static_cast<int>(StatementCache::kCapacity); ++i)
            ASSERT_TRUE(query.execute("select " + std::to_string(i)));
    }
    // The Query above is gone, so this is handed the one connection of the pool, the one that ran
    // the loop.
    Database::Connection* connection = database->grabdb();
    ASSERT_TRUE(connection);
    std::size_t prepared = 0;
    // SQLite itself lists the statements alive on the connection, so one dropped from the cache
    // without being finalised would be counted too.
    for (sqlite3_stmt* statement = sqlite3_next_stmt(connection->handle, nullptr); statement;
         statement = sqlite3_next_stmt(connection->handle, statement))
        ++prepared;
    // Handed back before the fixture ends, because a Database destroyed with a connection still
    // out reports it.
    database->freedb(connection);
    EXPECT_EQ(prepared, StatementCache::kCapacity);
}

TEST_F(QueryTest, ABusyDatabaseIsWaitedOutThenReported)
{
    // Another program holds the write lock for longer than the waits last.
    Database other(DbPath(), &sink);
    // A second Database on the same file has its own connections, so its lock shuts out the first
    // as another program's would.
    Query holder(other);
    ASSERT_TRUE(holder.execute("BEGIN EXCLUSIVE"));
    Query query(*database);
    // The steady clock is not moved by changes of the system time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(query.execute("insert into t(a) values('x')"));
    // Five retries, each after 200 ms and after SQLite's own wait: a statement that gave up at once is caught.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The whole series of retries ends in one report, not one for each attempt. Its code 5 is
    // SQLite's "busy".
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].message, "execute: database busy");
    EXPECT_EQ(sink.reports[0].code, 5);
    ASSERT_TRUE(holder.execute("ROLLBACK"));
    // The Query stays usable after giving up: the same statement succeeds once the lock is gone.
    EXPECT_TRUE(query.execute("insert into t(a) values('x')"));
}

TEST_F(QueryTest, ALockReleasedWhileTheStatementWaitsLetsItThrough)
{
    Database other(DbPath(), &sink);
    Query holder(other);
    ASSERT_TRUE(holder.execute("BEGIN EXCLUSIVE"));
    // Released well after SQLite's own wait has given up once, well before the retries run out.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        holder.execute("ROLLBACK");
    });
    Query query(*database);
    EXPECT_TRUE(query.execute("insert into t(a) values('x')"));
    // Joined before the sink is read, since the ROLLBACK on the other thread could also write a
    // report to it.
    release.join();
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_EQ(query.get_string("select count(*) from t where a = 'x'"), "1");
}

TEST_F(QueryTest, ReadersAreNotBlockedByAnOpenWriteTransaction)
{
    Query writer(*database);
    ASSERT_TRUE(writer.execute("insert into t(a) values('committed')"));
    // IMMEDIATE takes the write lock at once, so the reader below really meets a writer in the
    // middle of its work.
    ASSERT_TRUE(writer.execute("BEGIN IMMEDIATE"));
    ASSERT_TRUE(writer.execute("insert into t(a) values('pending')"));
    Query reader(*database);
    // In WAL mode a reader sees the last committed state: neither the pending row nor a wait for
    // the writer.
    EXPECT_EQ(reader.get_string("select group_concat(a) from t"), "committed");
    ASSERT_TRUE(writer.execute("COMMIT"));
    // get_string closed its statement, so this read starts from a new snapshot and sees both rows.
    EXPECT_EQ(reader.get_string("select count(*) from t"), "2");
    EXPECT_EQ(reader.get_string("pragma journal_mode"), "wal");
    EXPECT_TRUE(sink.reports.empty());
}

TEST_F(QueryTest, ConcurrentWritersOnSharedDatabaseLoseNothing)
{
    constexpr int kThreads = 8, kRows = 100;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRows; ++i) {
                // Made anew for each row, so connections go back to the pool and out again 100
                // times per thread, in competition with the others.
                Query query(*database);
                if (!query.execute("insert into t(a,b) values(?,?)", {std::to_string(t), i}))
                    ++failures;
            }
        });
    // The counts are read after the joins: 8 threads of 100 rows must give 800.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    Query query(*database);
    EXPECT_EQ(query.get_string("select count(*) from t"), std::to_string(kThreads * kRows));
    // Eight threads hold at most eight connections at once. The number in fact opened depends on
    // timing, so only an upper limit is checked.
    EXPECT_LE(database->GetPoolSize(), static_cast<std::size_t>(kThreads + 1));
}

TEST(Database, ANewFileIsReadableByItsOwnerOnly)
{
    TempDir dir;
    const auto path = (dir.Path() / "new.db").string();
    // A Database works without a sink.
    Database database(path, nullptr);
    Query query(database);
    ASSERT_TRUE(query.execute("create table x(a)"));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The query is still alive here on purpose: SQLite normally removes the -wal file when the
    // last connection closes.
    ASSERT_EQ(::stat((path + "-wal").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(Database, AFileThatCannotBeOpenedLeavesTheQueryWithoutEffect)
{
    TempDir dir;
    RecordingSink sink;
    // SQLite creates a missing file but not a missing folder, so the open fails.
    Database database((dir.Path() / "missing" / "x.db").string(), &sink);
    Query query(database);
    EXPECT_FALSE(query.Connected());
    EXPECT_FALSE(query.execute("create table x(a)"));
    EXPECT_FALSE(query.get_result("select 1"));
    EXPECT_FALSE(query.fetch_row());
    EXPECT_EQ(query.get_string("select 1"), "");
    EXPECT_EQ(query.GetErrno(), 0);
    // Only the failed open is reported; the calls made without a connection fail silently.
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_THAT(sink.reports[0].message, ContainsRegex("^Can't open database: unable to open database file"));
}

TEST(Database, DestroyedWhileAQueryHoldsAConnectionItSaysSo)
{
    TempDir dir;
    RecordingSink sink;
    // Both are held by pointer so that the test can destroy them in the wrong order. A Query
    // normally has to go before its Database.
    auto database = std::make_unique<Database>((dir.Path() / "x.db").string(), &sink);
    auto query = std::make_unique<Query>(*database);
    database.reset();
    EXPECT_THAT(sink.Messages(), ElementsAre("destroying Database object before Query object"));
    query.release(); // its connection is gone with the database; the test leaks it on purpose
}

TEST(StderrLog, PrintsStatementAndDatabaseReportsWithTimeStamps)
{
    TempDir dir;
    Database database((dir.Path() / "x.db").string(), &StderrLog::Instance());
    Query query(database);
    ::testing::internal::CaptureStderr();
    // Two routes lead to the sink: a failed statement, printed with its code and text, and a
    // printf-style message from the Database itself.
    query.execute("insert into nosuch values(1)");
    database.error("pool %s %d", "message", 7);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // The parentheses and quotes belong to the printed text, and the anchors at both ends rule out
    // extra output.
    EXPECT_THAT(printed,
                ContainsRegex("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} :: Query: "
                              "execute: prepare query failed: no such table: nosuch\\(1\\)\n"
                              " \\(QUERY: \"insert into nosuch values\\(1\\)\"\\)\n"
                              "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} :: Database: pool message 7\n$"));
}

TEST(StderrLog, LongMessagesAreCutAt4999Characters)
{
    TempDir dir;
    RecordingSink sink;
    Database database((dir.Path() / "x.db").string(), &sink);
    // The message reaches a recording sink already cut from 6000 characters to 4999, so the cut is
    // made before the sink and not by StderrLog.
    database.error("%s", std::string(6000, 'm').c_str());
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].message.size(), 4999u);
}

/*
 * Checks that work done through a Transaction is kept only after a successful Commit. The
 * constructor begins the transaction on a pooled connection, statements go through GetQuery, and
 * leaving the scope without a commit rolls back. Each test then reads the child table through a
 * separate Query, to see what was really stored, and the sink, to see what was reported. Begun
 * must be looked at by the caller, since a failed begin does not throw.
 */
#include "common/database/Transaction.h"

#include "support/RecordingDatabaseSink.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = std::make_unique<Database>((dir.Path() / "test.db").string(), &sink);
        Query query(*database);
        ASSERT_TRUE(query.execute("create table parent(id INTEGER PRIMARY KEY)"));
        // A reference checked only at COMMIT: a row pointing nowhere makes the COMMIT itself fail, the
        // way a full disk or a lost lock would, while every statement before it succeeds.
        ASSERT_TRUE(query.execute(
            "create table child(a TEXT, parent INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
        // The pool hands this connection to the next taker.
        ASSERT_TRUE(query.execute("PRAGMA foreign_keys=ON"));
    }

    std::string Rows()
    {
        // Its own Query, so it reads what other connections can see. group_concat gives NULL for
        // an empty table, which coalesce makes an explicit empty text.
        Query query(*database);
        return query.get_string("select coalesce(group_concat(a),'') from child");
    }

    TempDir dir;
    RecordingSink sink;
    std::unique_ptr<Database> database;
};

} // namespace

TEST_F(TransactionTest, CommittedRowsStayAndNothingIsReported)
{
    {
        Transaction transaction(*database);
        ASSERT_TRUE(transaction.Begun());
        ASSERT_TRUE(transaction.GetQuery().execute("insert into child(a) values('kept')"));
        EXPECT_TRUE(transaction.Commit());
        // After the commit the destructor has nothing left to roll back, and so adds no report.
        EXPECT_FALSE(transaction.GetQuery().InTransaction());
    }
    EXPECT_EQ(Rows(), "kept");
    EXPECT_TRUE(sink.reports.empty());
}

TEST_F(TransactionTest, LeavingWithoutCommitRollsBack)
{
    try {
        Transaction transaction(*database);
        ASSERT_TRUE(transaction.GetQuery().execute("insert into child(a) values('lost')"));
        // Thrown while the transaction is in scope: unwinding destroys it before the handler runs.
        throw std::runtime_error("import failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Rows(), "");
    // The connection went back to the pool out of its transaction: the next one can begin.
    Transaction next(*database);
    EXPECT_TRUE(next.Begun());
    EXPECT_TRUE(next.Commit());
    EXPECT_TRUE(sink.reports.empty());
}

TEST_F(TransactionTest, AFailedCommitIsReportedWithItsStatementAndRolledBack)
{
    {
        Transaction transaction(*database);
        // SQLite keeps this setting per connection. If the transaction had another one than SetUp,
        // the dangling row would be accepted and the test would prove nothing.
        ASSERT_EQ(transaction.GetQuery().get_string("PRAGMA foreign_keys"), "1");
        ASSERT_TRUE(transaction.GetQuery().execute("insert into child(a) values('good')"));
        // No parent 7 exists, but the deferred check lets the insert through and fails the COMMIT.
        ASSERT_TRUE(transaction.GetQuery().execute("insert into child(a,parent) values('dangling',7)"));
        EXPECT_FALSE(transaction.Commit());
        EXPECT_FALSE(transaction.GetQuery().InTransaction());
        // The transaction is already over, so a second Commit returns false and adds nothing to
        // the single report expected below.
        EXPECT_FALSE(transaction.Commit());
    }
    EXPECT_EQ(Rows(), "");
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].message, "FOREIGN KEY constraint failed");
    EXPECT_EQ(sink.reports[0].query, "COMMIT;");
    Transaction next(*database);
    EXPECT_TRUE(next.Begun());
}

TEST_F(TransactionTest, ABeginThatFailsMakesTheCommitFail)
{
    // A connection handed back while still inside a transaction cannot begin another one.
    {
        Query leaked(*database);
        ASSERT_TRUE(leaked.execute("BEGIN"));
        ASSERT_TRUE(leaked.execute("insert into child(a) values('other')"));
    }
    // Gets the connection just handed back, which is still inside the first BEGIN.
    Transaction transaction(*database);
    EXPECT_FALSE(transaction.Begun());
    // Commit refuses because its own BEGIN failed; sending COMMIT now would store the row of the
    // earlier holder.
    EXPECT_FALSE(transaction.Commit());
    EXPECT_THAT(sink.Messages(), ElementsAre("cannot start a transaction within a transaction",
                                             "commit of a transaction that did not begin"));
    EXPECT_EQ(sink.reports[0].query, "BEGIN TRANSACTION;");
}

TEST(TransactionWithoutDatabase, NeitherBeginsNorCommits)
{
    TempDir dir;
    RecordingSink sink;
    Database database((dir.Path() / "missing" / "x.db").string(), &sink);
    // With no connection, construction still succeeds, and both Begun and Commit answer false.
    Transaction transaction(database);
    EXPECT_FALSE(transaction.Begun());
    EXPECT_FALSE(transaction.Commit());
}

#include "service/database/PrefetchSchema.h"

#include "common/database/Query.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// gtest builds a new fixture object for each test, so each test gets its own TempDir and Database.
// Seed and Rows work on that same Database object, and so see what CheckDB has just done to it.
class PrefetchSchemaTest : public ::testing::Test {
protected:
    PrefetchSchemaTest() : database((dir.Path() / "prefetch.db").string(), nullptr) {}

    // Runs statements as a seed script would; each must work.
    void Seed(const std::vector<std::string>& statements)
    {
        Query query(database);
        // A failed ASSERT leaves only Seed, not the test that called it, so later failures in the
        // same test may merely follow from the statement printed here.
        for (const auto& statement : statements)
            ASSERT_TRUE(query.execute(statement)) << statement << ": " << query.GetError();
    }
    // Every row of the statement, its first `columns` columns joined by "|".
    std::vector<std::string> Rows(const std::string& sql, int columns = 1)
    {
        Query query(database);
        // A statement that fails gives the same empty list as one that finds nothing. Expecting at
        // least one row therefore also proves that the statement ran.
        std::vector<std::string> rows;
        if (!query.get_result(sql))
            return rows;
        while (query.fetch_row()) {
            std::string row;
            for (int column = 0; column < columns; ++column)
                row += (column ? "|" : "") + query.getstr(column);
            rows.push_back(row);
        }
        query.free_result();
        return rows;
    }
    // Must stay declared before database: members are built in this order, and the constructor
    // takes the database path from dir. Destruction runs the other way round, so database goes
    // first.
    TempDir dir;
    Database database;
};

} // namespace

TEST(PrefetchSchemaSql, CreateTableSqlJoinsNamesAndTypes)
{
    EXPECT_EQ(CreateTableSql(UrlListTable()),
              "create table tarn_urllist(id integer primary key autoincrement not null,url url TEXT unique)");
    EXPECT_EQ(CreateTableSql(ImagesTable()),
              "create table tarn_images(id integer primary key autoincrement not null,uid TEXT UNIQUE,suid TEXT,"
              "stuid TEXT,sdate TEXT,pid TEXT,pname TEXT,url TEXT,crc TEXT,dt TIMESTAMP,progress INT,"
              "priority INT default 0)");
    // Counted from 0, uid is 1, url 7, progress 10 and priority 11. The upgrade test below reads
    // the result of PendingImagesSql by these positions.
    EXPECT_EQ(ColumnListSql(ImagesTable()), "id,uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority");
}

// The column counts are compared before anything else: equal counts give no statements at all.
// Otherwise each missing name gets one statement, in the order of the table definition and not of
// the stored text.
TEST(PrefetchSchemaSql, AlterTableSqlAddsOnlyMissingColumnsWhenTheCountDiffers)
{
    struct Case {
        std::string stored;
        std::vector<std::string> expected;
    };
    // In the third case 4 of the 12 columns are stored (id, uid, stuid, progress), so 8 statements
    // are expected. The stored types are not compared: its id is a bare integer, and yet no
    // statement is made for it.
    const std::vector<Case> cases = {
        {CreateTableSql(ImagesTable()), {}},
        {"CREATE TABLE tarn_images(id integer primary key autoincrement not null,uid TEXT UNIQUE,suid TEXT,"
         "stuid TEXT,sdate TEXT,pid TEXT,pname TEXT,url TEXT,crc TEXT,dt TIMESTAMP,progress INT)",
         {"ALTER TABLE tarn_images ADD COLUMN priority INT default 0;"}},
        // Blanks and line breaks around the pieces do not matter.
        {"CREATE TABLE tarn_images (\n  id integer,\n  uid TEXT,\n  stuid TEXT ,progress INT\n)",
         {"ALTER TABLE tarn_images ADD COLUMN suid TEXT;", "ALTER TABLE tarn_images ADD COLUMN sdate TEXT;",
          "ALTER TABLE tarn_images ADD COLUMN pid TEXT;", "ALTER TABLE tarn_images ADD COLUMN pname TEXT;",
          "ALTER TABLE tarn_images ADD COLUMN url TEXT;", "ALTER TABLE tarn_images ADD COLUMN crc TEXT;",
          "ALTER TABLE tarn_images ADD COLUMN dt TIMESTAMP;",
          "ALTER TABLE tarn_images ADD COLUMN priority INT default 0;"}},
        // Twelve columns under other names: the counts match, names are not compared.
        {"create table tarn_images(a,b,c,d,e,f,g,h,i,j,k,l)", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlterTableSql(c.stored, ImagesTable()), c.expected) << c.stored;
}

TEST_F(PrefetchSchemaTest, ANewFileReceivesTheWholeSchema)
{
    ASSERT_TRUE(CheckDB(database));
    // Indexes are left out here and checked through the query plans further down. The name filter
    // also keeps out sqlite_sequence, which SQLite adds by itself for autoincrement columns.
    EXPECT_THAT(
        Rows("select type,name from sqlite_master where name like 'tarn%' and type != 'index' order by name", 2),
        ElementsAre("table|tarn_images", "view|tarn_studies", "table|tarn_urllist", "table|tarn_version"));
    // SQLite stores the statements with their first words in capitals and without a final semicolon.
    EXPECT_THAT(
        Rows("select sql from sqlite_master where name='tarn_urllist'"),
        ElementsAre("CREATE TABLE tarn_urllist(id integer primary key autoincrement not null,url url TEXT unique)"));
    EXPECT_THAT(Rows("select sql from sqlite_master where name='tarn_images'"),
                ElementsAre("CREATE TABLE tarn_images(id integer primary key autoincrement not null,uid TEXT UNIQUE,"
                            "suid TEXT,stuid TEXT,sdate TEXT,pid TEXT,pname TEXT,url TEXT,crc TEXT,dt TIMESTAMP,"
                            "progress INT,priority INT default 0)"));
    EXPECT_THAT(Rows("select sql from sqlite_master where name='tarn_studies'"),
                ElementsAre("CREATE VIEW tarn_studies as select stuid,sdate,pid,pname,datetime(min(dt),'localtime') "
                            "as dt,(sum(progress)/count(*)) as progress, max(priority) as priority from tarn_images "
                            "group by stuid order by priority, dt"));
    EXPECT_THAT(Rows("select version from tarn_version"), ElementsAre("2.1.0.0"));
    EXPECT_THAT(Rows("pragma integrity_check"), ElementsAre("ok"));
}

TEST_F(PrefetchSchemaTest, AnElevenColumnImagesTableIsUpgradedAndItsRowsReadByName)
{
    // This is the current table without priority, 11 columns instead of 12. The progress values
    // -3, 100 and 0 are chosen so that one row is finished and two are still to be loaded.
    Seed({"create table tarn_images(id integer primary key autoincrement not null,uid TEXT UNIQUE,suid TEXT,"
          "stuid TEXT,sdate TEXT,pid TEXT,pname TEXT,url TEXT,crc TEXT,dt TIMESTAMP,progress INT)",
          "insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress) values"
          "('1.1','2.1','3.1','20240102','P1','DOE^J','http://h/1','',datetime('now'),-3)",
          "insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress) values"
          "('1.2','2.1','3.1','20240102','P1','DOE^J','http://h/2','',datetime('now'),100)",
          "insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress) values"
          "('1.3','2.1','3.1','20240102','P1','DOE^J','http://h/3','',datetime('now'),0)"});
    ASSERT_TRUE(CheckDB(database));
    EXPECT_THAT(Rows("select name,type,dflt_value from pragma_table_info('tarn_images') where name='priority'", 3),
                ElementsAre("priority|INT|0"));
    // The load thread's selection reads progress and priority by name, whatever their stored position.
    Query query(database);
    ASSERT_TRUE(query.get_result(PendingImagesSql()));
    std::vector<std::string> pending;
    while (query.fetch_row())
        pending.push_back(query.getstr(1) + " " + query.getstr(7) + " " + std::to_string(query.getval(10)) + " " +
                          std::to_string(query.getval(11)));
    query.free_result();
    // The row with progress 100 is not selected, while the one with -3 still is. Both rows were
    // stored before priority existed, so they show the default 0 that came with the added column.
    EXPECT_THAT(pending, ElementsAre("1.1 http://h/1 -3 0", "1.3 http://h/3 0 0"));
    // The view sums all three rows, the negative one included: (-3 + 100 + 0) / 3 is 97 / 3, which
    // integer division cuts to 32.
    EXPECT_EQ(query.get_string("select progress from tarn_studies where stuid='3.1'"), "32");
}

// Runs the equal-count rule through CheckDB: nothing is added to the table, and CheckDB still
// reports success although none of the expected column names exist in it.
TEST_F(PrefetchSchemaTest, TwelveColumnsUnderOtherNamesAreLeftAlone)
{
    Seed({"create table tarn_images(a,b,c,d,e,f,g,h,i,j,k,l)"});
    ASSERT_TRUE(CheckDB(database));
    EXPECT_THAT(Rows("select count(*) from pragma_table_info('tarn_images')"), ElementsAre("12"));
}

TEST_F(PrefetchSchemaTest, TheVersionRowIsReplacedOnlyWhenItDiffers)
{
    struct Case {
        std::vector<std::string> seed;
        std::vector<std::string> expected;
    };
    // Blanks around the stored version are ignored in the comparison, so the first row stays
    // exactly as it was, blanks included. An empty table gets the row, and two outdated rows are
    // reduced to one.
    const std::vector<Case> cases = {
        {{"create table tarn_version (version TEXT)", "insert into tarn_version values(' 2.1.0.0 ')"}, {" 2.1.0.0 "}},
        {{"create table tarn_version (version TEXT)", "insert into tarn_version values('2.0')"}, {"2.1.0.0"}},
        {{"create table tarn_version (version TEXT)"}, {"2.1.0.0"}},
        {{"create table tarn_version (version TEXT)", "insert into tarn_version values('2.0')",
          "insert into tarn_version values('1.0')"},
         {"2.1.0.0"}},
    };
    for (const auto& c : cases) {
        // The cases share one database, and the seeds create the table without "if not exists", so
        // the table left by the previous case has to go first.
        Seed({"drop table if exists tarn_version"});
        Seed(c.seed);
        ASSERT_TRUE(CheckDB(database));
        EXPECT_EQ(Rows("select version from tarn_version"), c.expected) << c.seed.back();
    }
}

TEST_F(PrefetchSchemaTest, RepeatedChecksLeaveOneViewOneVersionRowAndTheRows)
{
    ASSERT_TRUE(CheckDB(database));
    Seed({"insert into tarn_images(uid,stuid,dt,progress,priority) values('1','s',datetime('now'),100,2)"});
    ASSERT_TRUE(CheckDB(database));
    ASSERT_TRUE(CheckDB(database));
    EXPECT_THAT(Rows("select count(*) from sqlite_master where name='tarn_studies'"), ElementsAre("1"));
    EXPECT_THAT(Rows("select count(*) from tarn_version"), ElementsAre("1"));
    // With a single image in the study, the view's average and maximum are simply that row's own
    // values, 100 and 2.
    EXPECT_THAT(Rows("select stuid,progress,priority from tarn_studies", 3), ElementsAre("s|100|2"));
}

// Ties the index definitions to the text of the queries: a column added to a query but not to its
// index would lose the covering index and fail here.
TEST_F(PrefetchSchemaTest, TheServicesQueriesUseTheirIndexes)
{
    ASSERT_TRUE(CheckDB(database));
    // Column 3 of "explain query plan" holds the readable description of a step. The steps are
    // joined by line breaks, so a substring can be looked for in the whole plan.
    auto plan = [&](const std::string& sql) {
        std::string text;
        Query query(database);
        if (query.get_result("explain query plan " + sql))
            while (query.fetch_row())
                text += query.getstr(3) + "\n";
        query.free_result();
        return text;
    };
    EXPECT_THAT(plan(PendingImagesSql()), HasSubstr("USING COVERING INDEX tarn_images_pending"));
    EXPECT_THAT(plan("select * from tarn_studies"), HasSubstr("USING COVERING INDEX tarn_images_study"));
    EXPECT_THAT(plan("select progress, count(*) from tarn_studies where stuid = 'x'"),
                HasSubstr("USING COVERING INDEX tarn_images_study (stuid=?)"));
    // COVERING is left out of the expected text, because a delete has to reach the table rows as
    // well; what matters is that they are found by stuid and not by a full scan.
    EXPECT_THAT(plan("delete from tarn_images where stuid = 'x'"), HasSubstr("tarn_images_study (stuid=?)"));
}

TEST_F(PrefetchSchemaTest, AFileThatIsNotADatabaseIsRefusedAndLeftAsItIs)
{
    const auto path = dir.Path() / "other.db";
    const std::string text(4096, 'x');
    {
        // The inner block closes the stream, so the text is completely written before the database
        // opens the file.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    Database other(path.string(), nullptr);
    EXPECT_FALSE(CheckDB(other));
    EXPECT_EQ(ReadWholeFile(path), text);
}

TEST(PrefetchSchemaSql, CompactingIsWorthItOnlyWithEnoughFreePagesAndShare)
{
    struct Case {
        long long freePages, pages;
        bool expected;
    };
    // Both conditions must hold: at least kCompactMinFreePages free pages, and at least
    // kCompactMinFreePercent of all pages. The fourth case computes the page count at which the
    // share is just reached, and one page more tips it to false. In the last case 5000 of 1000000
    // is only 0.5 percent.
    const Case cases[] = {
        {0, 0, false},
        {kCompactMinFreePages - 1, kCompactMinFreePages, false}, // most of a small file, but few pages
        {kCompactMinFreePages, kCompactMinFreePages, true},
        {kCompactMinFreePages, kCompactMinFreePages * 100 / kCompactMinFreePercent, true},      // just the share
        {kCompactMinFreePages, kCompactMinFreePages * 100 / kCompactMinFreePercent + 1, false}, // just below
        {5000, 1000000, false}, // many pages, small share of a large file
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorthCompacting(c.freePages, c.pages), c.expected) << c.freePages << " of " << c.pages;
}

TEST_F(PrefetchSchemaTest, TheStartCheckCompactsOnlyAFileWithMuchSpaceToGiveBack)
{
    ASSERT_TRUE(CheckDB(database));
    // The recursive query makes 20000 rows, and i/10 is an integer division that puts about ten
    // images in each study. The long URLs make the rows fill enough pages for the thresholds to
    // matter.
    Seed({"with recursive n(i) as (select 1 union all select i+1 from n where i < 20000) "
          "insert into tarn_images(uid,stuid,url,progress) select 'uid'||i, 'study'||(i/10), "
          "'http://h.example/wado?objectUID='||i||'&studyUID=1.2.3.4.5.6.7.8.9', 100 from n"});
    auto number = [&](const std::string& sql) { return std::stoll(Rows(sql).at(0)); };

    // A few rows gone: their pages stay free, the file keeps its size.
    Seed({"delete from tarn_images where id <= 200"});
    const long long pages = number("pragma page_count");
    const long long fewFree = number("pragma freelist_count");
    // These two checks guard the test itself: there must be free pages to give back, yet too few
    // to be worth it. Otherwise the unchanged counts below would prove nothing.
    ASSERT_GT(fewFree, 0);
    ASSERT_FALSE(WorthCompacting(fewFree, pages));
    ASSERT_TRUE(CheckDB(database));
    EXPECT_EQ(number("pragma freelist_count"), fewFree);
    EXPECT_EQ(number("pragma page_count"), pages);

    // Most rows gone: the space is given back.
    Seed({"delete from tarn_images where id <= 18000"});
    ASSERT_TRUE(WorthCompacting(number("pragma freelist_count"), number("pragma page_count")));
    ASSERT_TRUE(CheckDB(database));
    EXPECT_EQ(number("pragma freelist_count"), 0);
    // 2000 of 20000 rows remain, about a tenth of the data, so a fifth of the old page count
    // leaves room for indexes and partly filled pages.
    EXPECT_LT(number("pragma page_count"), pages / 5);
    EXPECT_THAT(Rows("select count(*) from tarn_images"), ElementsAre("2000"));
}

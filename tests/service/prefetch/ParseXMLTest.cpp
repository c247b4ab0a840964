/*
 * Checks how ParseXML turns a tarnprefetch document into rows of tarn_images, one per image, with
 * each study in a transaction of its own. Helpers build the XML text, and others read the rows
 * back or set their progress between two runs. The progress of a known row decides what a second
 * document may do: a failed image is started again, any other ends the work on its study. A result
 * of false stands for a study that could not be stored, while faulty documents still give true.
 */
#include "service/prefetch/PrefetchThread.h"

#include "service/status/StudyFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class ParseXMLTest : public ::testing::Test {
protected:
    std::vector<std::pair<std::string, int>> Rows(const std::string& where = "1")
    {
        std::vector<std::pair<std::string, int>> rows;
        Query query(*PrefetchDatabase);
        // Ordering by id gives the order of insertion, which many expectations rely on. The
        // default condition "1" is true for every row.
        if (query.get_result("select uid,progress from tarn_images where " + where + " order by id"))
            while (query.fetch_row())
                rows.emplace_back(query.getstr(0), query.getval(1));
        query.free_result();
        return rows;
    }
    void SetProgress(const std::string& uid, int progress)
    {
        Query query(*PrefetchDatabase);
        query.execute("update tarn_images set progress = ? where uid = ?", {std::int64_t{progress}, uid});
    }
    std::string Column(const std::string& column, const std::string& uid)
    {
        Query query(*PrefetchDatabase);
        // The column name is joined into the text because a placeholder can stand for a value but
        // not for a name.
        return query.get_string("select " + column + " from tarn_images where uid = ?", {uid});
    }

    StudyFixture m_fixture;
};

std::string Study(const std::string& uid, const std::vector<std::string>& images, const std::string& extra = "",
                  const std::string& pid = "P1")
{
    // The patient name carries an apostrophe on purpose, to show how it is stored. The text in
    // extra lands inside the study tag as it is, so it must begin with a blank.
    std::string text = "<study pid=\"" + pid + "\" uid=\"" + uid + "\" pname=\"O'Neil^Ann\" sdate=\"20200101\"" +
                       extra + "><series uid=\"" + uid + ".1\">";
    for (const auto& image : images)
        text += "<image uid=\"" + image + "\"/>";
    return text + "</series></study>";
}

std::string Document(const std::string& studies)
{
    return "<tarnprefetch url=\"http://pacs/img/\">" + studies + "</tarnprefetch>";
}

} // namespace

TEST_F(ParseXMLTest, InsertsOneRowPerImageWithItsUrlNameAndPriority)
{
    ParseXML(Document(Study("1.1", {"a", "b"}) + Study("2.2", {"c"}, " stat=\"1\"", "P 2/x")));
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, int>>{{"a", 0}, {"b", 0}, {"c", 0}}));
    // The base URL is followed by patient id, study, series and image: P1, 1.1, 1.1.1 and a. The
    // series UID is the study UID with ".1" added by Study().
    EXPECT_EQ(Column("url", "a"), "http://pacs/img/P1/1.1/1.1.1/a");
    // The apostrophe is stored as a backtick.
    EXPECT_EQ(Column("pname", "a"), "O`Neil^Ann");
    EXPECT_EQ(Column("priority", "a"), "0");
    EXPECT_EQ(Column("priority", "c"), "1");
    EXPECT_EQ(Column("sdate", "c"), "20200101");
}

TEST_F(ParseXMLTest, StatMustBeExactlyOne)
{
    // The value is part of the study and image UIDs, so each round inserts a new image instead of
    // stopping at a known one. The highest priority of all rows then speaks for all four values.
    for (const std::string value : {"true", "01", "", "2"})
        ParseXML(Document(Study("s" + value, {"img" + value}, " stat=\"" + value + "\"")));
    Query query(*PrefetchDatabase);
    EXPECT_EQ(query.get_string("select max(priority) from tarn_images"), "0");
}

TEST_F(ParseXMLTest, PatientNameFromChildElementAndMissingAttributesRollBackTheirStudyOnly)
{
    LogCapture log;
    ParseXML("<tarnprefetch url=\"http://pacs/\">" + Study("1.1", {"a"}) +
             "<study pid=\"P\" uid=\"2.2\" sdate=\"d\"><pname>Child^Name</pname><series uid=\"s\"><image uid=\"b\"/>"
             "</series></study>"
             "<study pid=\"P\" uid=\"3.3\" sdate=\"d\"><series uid=\"s\"><image uid=\"c\"/></series></study>" +
             Study("4.4", {"d"}) + "</tarnprefetch>");
    // Study 2.2 has its name in a child element and is stored. Study 3.3 has none at all, which
    // also ends the document: 4.4 is complete but does not get in, while the studies before the
    // fault stay.
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, int>>{{"a", 0}, {"b", 0}}));
    EXPECT_EQ(Column("pname", "b"), "Child^Name");
    EXPECT_EQ(log.Count("Missing Patient Name Attribute"), 1);
}

TEST_F(ParseXMLTest, EachMissingAttributeIsNamed)
{
    // Each text lacks one attribute and has those that are looked at before it, so exactly one
    // message can be expected.
    const std::pair<std::string, std::string> cases[] = {
        {"<tarnprefetch/>", "Missing URL Attribute"},
        {Document("<study uid=\"u\" pname=\"n\" sdate=\"d\"/>"), "Missing Patient ID"},
        {Document("<study pid=\"p\" pname=\"n\" sdate=\"d\"/>"), "Missing StudyUID Attribute"},
        {Document("<study pid=\"p\" uid=\"u\" pname=\"n\"/>"), "Missing Study Date Attribute"},
        {Document("<study pid=\"p\" uid=\"u\" pname=\"n\" sdate=\"d\"><series/></study>"),
         "Missing SeriesUID Attribute"},
        {Document("<study pid=\"p\" uid=\"u\" pname=\"n\" sdate=\"d\"><series uid=\"s\"><image/></series></study>"),
         "Missing ImageUID Attribute"}};
    for (const auto& [text, message] : cases) {
        LogCapture log;
        // True although nothing was stored: loading the same text again would not help.
        EXPECT_TRUE(ParseXML(text));
        EXPECT_EQ(log.Count(message), 1) << text;
    }
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ParseXMLTest, NotXmlAndOtherRootsInsertNothing)
{
    LogCapture log;
    EXPECT_TRUE(ParseXML("<<not xml"));
    EXPECT_TRUE(ParseXML("<other url=\"http://x/\">" + Study("1.1", {"a"}) + "</other>"));
    EXPECT_EQ(log.Count("ERROR: BAD XML\n<<not xml"), 1);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ParseXMLTest, KnownImagesStopTheirStudyFailedOnesStartAgain)
{
    ParseXML(Document(Study("1.1", {"a", "b", "c"})));
    SetProgress("a", 100);
    SetProgress("b", -30);
    SetProgress("c", -2);
    // A new image before the known one is inserted; the rest of the study (after "a") is not looked at.
    ParseXML(Document(Study("1.1", {"new", "a", "b", "c", "late"})));
    // Image "a" at 100 ends the study, so "b" and "c" keep -30 and -2 although failed images would
    // otherwise be started again.
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, int>>{{"a", 100}, {"b", -30}, {"c", -2}, {"new", 0}}));

    // A study whose images all failed is put back to 0 with the new patient id.
    ParseXML(Document(Study("1.1", {"b", "c"}, "", "P9")));
    EXPECT_EQ(Rows("uid in ('b','c')"), (std::vector<std::pair<std::string, int>>{{"b", 0}, {"c", 0}}));
    EXPECT_EQ(Column("pid", "b"), "P9");
}

TEST_F(ParseXMLTest, AStudyWhoseCommitFailsIsRolledBackAndReportedOthersAreStored)
{
    {
        Query query(*PrefetchDatabase);
        // Rows of study 2.2 point nowhere, checked only at COMMIT: its inserts succeed, its COMMIT fails.
        ASSERT_TRUE(query.execute("create table guard(ref INTEGER REFERENCES tarn_images(id) "
                                  "DEFERRABLE INITIALLY DEFERRED)"));
        ASSERT_TRUE(query.execute("create trigger dangling after insert on tarn_images when new.stuid = '2.2' "
                                  "begin insert into guard values(-1); end"));
        // The pool hands this connection to each study's transaction.
        ASSERT_TRUE(query.execute("PRAGMA foreign_keys=ON"));
    }
    LogCapture log;
    EXPECT_FALSE(ParseXML(Document(Study("1.1", {"a"}) + Study("2.2", {"b", "c"}) + Study("3.3", {"d"}))));
    // Neither "b" nor "c" is left of the failed study, and unlike a missing attribute the failure
    // does not keep the next study from being stored.
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, int>>{{"a", 0}, {"d", 0}}));
    EXPECT_EQ(log.Count("ERROR: Unable to store the images of study [2.2]"), 1);

    // The next attempt stores what is missing and skips what is known.
    {
        Query query(*PrefetchDatabase);
        ASSERT_TRUE(query.execute("drop trigger dangling"));
    }
    EXPECT_TRUE(ParseXML(Document(Study("1.1", {"a"}) + Study("2.2", {"b", "c"}) + Study("3.3", {"d"}))));
    // The known "a" and "d" stop just their own studies. "b" and "c" come last because they were
    // inserted in this second run.
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, int>>{{"a", 0}, {"d", 0}, {"b", 0}, {"c", 0}}));
}

TEST_F(ParseXMLTest, AnImageQueuedTakenOrDoneStopsItsStudy)
{
    // 0: queued, 1: being downloaded, 100: in the cache. Only a failed image (below 0) lets the study go on.
    for (const int progress : {0, 1, 100}) {
        // A study of its own for each value keeps the rounds apart.
        const std::string study = "s" + std::to_string(progress);
        const std::string known = study + ".known";
        ParseXML(Document(Study(study, {known})));
        SetProgress(known, progress);
        // The known image stands in the middle: what comes before it is inserted, what comes after
        // it is not reached. The rows come back by id, so the known one is first.
        ParseXML(Document(Study(study, {study + ".new", known, study + ".late"})));
        EXPECT_EQ(Rows("stuid = '" + study + "'"),
                  (std::vector<std::pair<std::string, int>>{{known, progress}, {study + ".new", 0}}))
            << progress;
    }
}

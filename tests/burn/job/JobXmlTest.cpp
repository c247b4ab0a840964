/*
 * Feeds job documents to parse_xml and checks the studies, series and images that result. The URL
 * of the job matters as well as its XML, since its query can select series and images. Faults are
 * graded: an incomplete study is skipped, a fault inside a series or image refuses the whole job,
 * and bad web annotations cost only the annotations. Because parse_xml returns just true or false,
 * the reason is checked through the captured log.
 */
#include "burn/job/BurnJob.h"
#include "burn/job/JobUrlFilters.h"
#include "burn/job/TestBurnJob.h"
#include "common/xml/Element.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace mervok::tarn;

namespace {

// One study with series numbered 3, 5 and 7 and two images each, ids 1.2.3 and 1.2.4.
const std::string kThreeSeriesJob = R"(<job url="http://h/wado/">
  <study pid="P" uid="1.1">
    <series uid="1.1.3" seriesnumber="3"><image uid="1.1.3.1" id="1.2.3"/><image uid="1.1.3.2" id="1.2.4"/></series>
    <series uid="1.1.5" seriesnumber="5"><image uid="1.1.5.1" id="1.2.3"/><image uid="1.1.5.2" id="9"/></series>
    <series uid="1.1.7" seriesnumber="7"><image uid="1.1.7.1" id="8"/><image uid="1.1.7.2" id="1.2.4"/></series>
  </study>
</job>)";

// Lists the images in the order of job.images, which the tests expect to be document order.
std::vector<std::string> ImageUids(const ccd_burn_dlg_interface& job)
{
    std::vector<std::string> uids;
    for (const auto& image : job.images)
        uids.push_back(image->sopUid);
    return uids;
}

// gtest builds a new fixture object for each test, so job starts empty every time. Tests that
// parse several documents create further jobs, so that results do not mix.
class JobXml : public ::testing::Test {
protected:
    void SetUp() override { StartProcessLog(); }
    RecordingBurnJob job;
};

} // namespace

TEST_F(JobXml, UrlFiltersSelectSeriesByNumberAndImagesById)
{
    struct Case {
        std::string query;
        std::vector<std::string> images;
    };
    const std::vector<Case> cases{
        {"", {"1.1.3.1", "1.1.3.2", "1.1.5.1", "1.1.5.2", "1.1.7.1", "1.1.7.2"}},
        {"?series=3|5&x=1", {"1.1.3.1", "1.1.3.2", "1.1.5.1", "1.1.5.2"}},
        {"?series=3&images=1.2.3|1.2.4&x=1", {"1.1.3.1", "1.1.3.2", "1.1.5.1", "1.1.7.2"}},
        // A list at the end of the URL counts as much as one in the middle.
        {"?series=3&images=1.2.3", {"1.1.3.1", "1.1.3.2", "1.1.5.1"}},
        {"?images=1.2.4", {"1.1.3.2", "1.1.7.2"}},
        // A later parameter is not swallowed into the list before it.
        {"?series=5&token=abc&y=1", {"1.1.5.1", "1.1.5.2"}},
        {"?token=a&series=7", {"1.1.7.1", "1.1.7.2"}},
        {"?series=3%7C7", {"1.1.3.1", "1.1.3.2", "1.1.7.1", "1.1.7.2"}},
    };
    for (const Case& c : cases) {
        RecordingBurnJob fresh;
        ASSERT_TRUE(fresh.parse_xml(kThreeSeriesJob, "http://h/job.xml" + c.query)) << c.query;
        EXPECT_EQ(ImageUids(fresh), c.images) << c.query;
    }
}

TEST_F(JobXml, FilteredOutSeriesAndStudiesAreDropped)
{
    // Id 8 belongs to one image of series 7, so series 3 and 5 are left without images and must
    // go.
    ASSERT_TRUE(job.parse_xml(kThreeSeriesJob, "http://h/job.xml?images=8"));
    ASSERT_EQ(job.studies.size(), 1u);
    ASSERT_EQ(job.studies[0]->seriesList.size(), 1u);
    EXPECT_EQ(job.studies[0]->seriesList[0]->seriesUid, "1.1.7");

    RecordingBurnJob none;
    // Has to exist before the parse whose messages it counts.
    LogCapture log;
    // A filter that matches nothing is not an error: the parse succeeds with empty lists.
    ASSERT_TRUE(none.parse_xml(kThreeSeriesJob, "http://h/job.xml?series=42"));
    EXPECT_TRUE(none.studies.empty());
    EXPECT_TRUE(none.images.empty());
    // The count is that of the document, before filtering, so it says 1 although no study is kept.
    EXPECT_EQ(log.Count("INFO: XML Contains [1] studies"), 1);
}

TEST_F(JobXml, StudyFieldsFollowTheirAttributes)
{
    // The studies, studyseries and images wrappers are optional, and the root may have any name.
    // The four studies differ in where their description comes from and in how stat is written.
    const std::string xml = R"(<anything url="http://h/">
  <studies>
    <study pid="P1" uid="1.1" pname="O'Brien" sdate="20240101" stat="1" report="http://h/r.pdf" descr="X">
      <studyseries><series uid="1.1.1" modality="CR"><images><image uid="a"/></images></series>
                   <series uid="1.1.2" modality="DX"><image uid="b"/></series></studyseries>
    </study>
    <study pid="P2" uid="2.1" modality="MR" stat="01"><descr>Knee text</descr>
      <series uid="2.1.1"><image uid="c"/></series></study>
    <study pid="P3" uid="3.1" stat="true" descr="ignored">
      <dicom><tag element="00081030" value="First"/><tag element="00081030" value="Knee"/></dicom>
      <series uid="3.1.1"><image uid="d" url="http://other/d"/></series></study>
    <study pid="P4" uid="4.1" descr="ignored too"><dicom><tag element="00100010" value="N"/></dicom>
      <series uid="4.1.1"><image uid="e"/></series></study>
  </studies>
</anything>)";
    ASSERT_TRUE(job.parse_xml(xml, "http://h/job.xml"));
    ASSERT_EQ(job.studies.size(), 4u);
    const Study& first = *job.studies[0];
    EXPECT_EQ(first.patientId, "P1");
    // The study has no modality attribute and falls back to "OT". studyModalities is separate and
    // gathers the values of the series, here CR and DX.
    EXPECT_EQ(first.modality, "OT");
    EXPECT_EQ(first.studyModalities, "CR,DX");
    EXPECT_EQ(first.patientName, "O'Brien");
    EXPECT_EQ(first.studyDate, "20240101");
    EXPECT_TRUE(first.stat);
    EXPECT_EQ(first.report, "http://h/r.pdf");
    EXPECT_EQ(first.studyDescription, "X");
    EXPECT_EQ(first.baseUrl, "http://h/");
    EXPECT_EQ(job.studies[1]->modality, "MR");
    // The series names no modality, so the list falls back to "OT" and does not take over the
    // study's "MR".
    EXPECT_EQ(job.studies[1]->studyModalities, "OT");
    // Only the exact text "1" sets stat; neither "01" here nor "true" in the next study does.
    EXPECT_FALSE(job.studies[1]->stat);
    EXPECT_EQ(job.studies[1]->studyDescription, "Knee text");
    EXPECT_FALSE(job.studies[2]->stat);
    // The dicom element takes precedence over the descr attribute, and the last of two equal tags
    // wins.
    EXPECT_EQ(job.studies[2]->studyDescription, "Knee");
    // Once a dicom element is present the attribute is not used, even if the description tag is
    // missing from it.
    EXPECT_EQ(job.studies[3]->studyDescription, "");
    ASSERT_EQ(ImageUids(job), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // An image's own url wins. Without one, as for the first image, the address is the base URL
    // followed by patient id, study, series and image uid, joined with slashes.
    EXPECT_EQ(job.images[3]->GetURL(), "http://other/d");
    EXPECT_EQ(job.images[0]->GetURL(), "http://h/P1/1.1/1.1.1/a");
}

TEST_F(JobXml, OverrideAndAnnotationElementsStayOnTheirRecords)
{
    // Study, series and image carry different tags and values, so an element attached to the wrong
    // level would show.
    const std::string xml = R"(<job url="u/"><study pid="P" uid="1">
  <dicom><tag element="00081030" value="S"/></dicom>
  <series uid="2"><dicom><tag element="0008103E" value="R"/></dicom><annotations><annotation type="x"/></annotations>
    <image uid="3"><dicom><tag element="00200013" value="7"/></dicom><annotations><annotation type="y"/></annotations></image>
  </series></study></job>)";
    ASSERT_TRUE(job.parse_xml(xml, "u/job"));
    const DImage& image = *job.images.at(0);
    // Fatal checks guard the dereferences that follow: a missing element ends the test instead of
    // crashing it.
    ASSERT_TRUE(image.dicomElement);
    EXPECT_EQ(image.dicomElement->GetChildren()[0]->GetValue("element"), "00200013");
    ASSERT_TRUE(image.parent->dicomElement);
    EXPECT_EQ(image.parent->dicomElement->GetChildren()[0]->GetValue("value"), "R");
    ASSERT_TRUE(image.parent->annotationsElement);
    ASSERT_TRUE(image.annotationsElement);
    EXPECT_EQ(image.annotationsElement->GetChildren("annotation").size(), 1u);
    EXPECT_EQ(job.studies[0]->dicomElement->GetChildren()[0]->GetValue("value"), "S");
}

TEST_F(JobXml, IncompleteStudiesAreSkippedWithTheirReason)
{
    // The first three studies each lack one thing: series, patient id, study uid. Each is skipped
    // with its own message, and the parse still succeeds with the fourth.
    const std::string xml = R"(<job url="u/">
  <study pid="P" uid="1"/>
  <study uid="2"><series uid="2.1"><image uid="a"/></series></study>
  <study pid="P"><series uid="3.1"><image uid="b"/></series></study>
  <study pid="P" uid="4"><series uid="4.1"><image uid="c"/></series></study>
</job>)";
    LogCapture log;
    ASSERT_TRUE(job.parse_xml(xml, "u/job"));
    EXPECT_EQ(ImageUids(job), std::vector<std::string>{"c"});
    EXPECT_EQ(log.Count("Missing List of Series for study."), 1);
    EXPECT_EQ(log.Count("Missing Patient ID for study."), 1);
    EXPECT_EQ(log.Count("Missing StudyUID Attribute"), 1);
}

TEST_F(JobXml, MalformedJobIsRefusedWhole)
{
    struct Case {
        std::string xml;
        std::string logged;
    };
    // Comes first in each document, so the empty lists checked below show that a study already
    // read is dropped too. Its image has its own url because these jobs give no base URL.
    const std::string goodStudy =
        R"(<study pid="P" uid="1"><series uid="1.1"><image uid="a" url="http://h/a"/></series></study>)";
    const std::vector<Case> cases{
        {"<job>" + goodStudy +
             R"(<study pid="P" uid="2"><series uid="2.1"><image uid="b" url="http://h/b"/><image uid="c"/></series></study></job>)",
         "Missing image/study URL"},
        {"<job>" + goodStudy +
             R"(<study pid="P" uid="2"><series><image uid="b" url="http://h/b"/></series></study></job>)",
         "Missing SeriesUID Attribute"},
        {"<job>" + goodStudy +
             R"(<study pid="P" uid="2"><series uid="2.1"><image url="http://h/b"/></series></study></job>)",
         "Missing ImageUID Attribute"},
    };
    for (const Case& c : cases) {
        RecordingBurnJob refused;
        LogCapture log;
        // Unlike an incomplete study, a missing series uid, image uid or image address refuses the
        // whole job.
        EXPECT_FALSE(refused.parse_xml(c.xml, "http://h/job.xml")) << c.logged;
        EXPECT_TRUE(refused.studies.empty()) << c.logged;
        EXPECT_TRUE(refused.images.empty()) << c.logged;
        EXPECT_EQ(log.Count(c.logged), 1) << log.Text();
    }
}

TEST_F(JobXml, TextThatIsNoXmlFailsTheLoad)
{
    LogCapture log;
    // Both elements are left open, so the text is not well-formed XML.
    EXPECT_FALSE(job.parse_xml("<job><study>", "u"));
    EXPECT_EQ(log.Count("ERROR: BAD XML"), 1);
}

TEST_F(JobXml, WebAnnotationsInCdataBecomeAnnotationXmlOfTheirImages)
{
    const std::string line = R"({"type":"Line","measure":{"segments":[{"x":1,"y":2},{"x":3,"y":4}]}})";
    // The JSON holds annotations in two shapes: under "image", keyed by image uid with a
    // "measures" list, and under "series", as objects with a "uid" and an "annos" list. The
    // unknown type "nope" and the uid 9.9, which no image here has, must be ignored without losing
    // the rest.
    const std::string json = R"({"image":{"1.2.3":{"measures":[)" + line + R"(,{"type":"nope"}]},"9.9":{"measures":[)" +
                             line + R"(]}},"series":[{"any":{"uid":"1.2.4","annos":[)" + line + "," + line + "]}}]}";
    // Puts the given annotations at study level, above a series with three images, since the JSON
    // itself says which image an entry belongs to.
    auto jobWith = [](const std::string& annotations) {
        return R"(<job url="u/"><study pid="P" uid="1">)" + annotations +
               R"(<series uid="2"><image uid="1.2.3"/><image uid="1.2.4"/><image uid="1.2.5"/></series></study></job>)";
    };
    ASSERT_TRUE(job.parse_xml(jobWith("<annotations><![CDATA[" + json + "]]></annotations>"), "u/j"));
    ASSERT_EQ(job.images.size(), 3u);
    ASSERT_TRUE(job.images[0]->annotationsElement);
    const auto first = job.images[0]->annotationsElement->GetChildren("annotation");
    // Of the two measures for 1.2.3 only the line is converted.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->GetValue("type"), "TA_ANNO_LINE");
    ASSERT_TRUE(job.images[1]->annotationsElement);
    EXPECT_EQ(job.images[1]->annotationsElement->GetChildren("annotation").size(), 2u);
    EXPECT_FALSE(job.images[2]->annotationsElement);
    // After the conversion the entries belong to the images, and the study keeps no element of its
    // own.
    EXPECT_FALSE(job.studies[0]->annotationsElement);

    // Without CDATA the same text is not read as JSON: the element stays on the study and nothing
    // reaches the images.
    RecordingBurnJob plain;
    ASSERT_TRUE(plain.parse_xml(jobWith("<annotations>" + json + "</annotations>"), "u/j"));
    ASSERT_TRUE(plain.studies[0]->annotationsElement);
    EXPECT_FALSE(plain.images[0]->annotationsElement);

    RecordingBurnJob null;
    // A JSON null is valid and means no annotations, so neither an element nor a refusal results.
    ASSERT_TRUE(null.parse_xml(jobWith("<annotations><![CDATA[null]]></annotations>"), "u/j"));
    EXPECT_FALSE(null.studies[0]->annotationsElement);

    // Unreadable or hostile JSON loses the study's web annotations, never its images.
    const std::string deep = R"({"image":{"1.2.3":{"measures":)" + std::string(100'000, '[') + "]]}}}";
    // The first text is 9 bytes long, so the error at byte 10 lies just past its end. The second
    // nests 100,000 arrays and must be stopped by the depth limit before recursion can exhaust the
    // stack.
    const std::pair<std::string, std::string> refused[] = {
        {R"({"image":)", "ERROR: Web annotations of study 1 refused: JSON syntax error at byte 10"},
        {deep, "ERROR: Web annotations of study 1 refused: JSON nested deeper than 64 levels"},
    };
    for (const auto& [text, error] : refused) {
        RecordingBurnJob broken;
        LogCapture log;
        ASSERT_TRUE(broken.parse_xml(jobWith("<annotations><![CDATA[" + text + "]]></annotations>"), "u/j"));
        EXPECT_EQ(broken.images.size(), 3u);
        EXPECT_FALSE(broken.images[0]->annotationsElement);
        EXPECT_FALSE(broken.studies[0]->annotationsElement);
        EXPECT_EQ(log.Count(error), 1) << error;
    }
}

TEST_F(JobXml, LoadJobReadsTheDocumentAndReportsFailures)
{
    LogCapture log;
    // Uses a loopback port on which no server is expected, so the load fails without needing a
    // network.
    EXPECT_FALSE(job.LoadJob("http://127.0.0.1:1/none.xml"));
    EXPECT_EQ(log.Count("ERROR: Loading URL http://127.0.0.1:1/none.xml"), 1);
    // The closing message is logged after a failed load too.
    EXPECT_EQ(log.Count("DEBUG: Load and Parse Finished"), 1);
}

TEST(JobUrlFilters, ParsesEveryParameterOfTheQuery)
{
    // Covers several rules at once: %35 is decoded to 5, a repeated series parameter extends the
    // list, the empty entry after "x|" is dropped, and the fragment does not become part of the 9.
    const JobUrlFilters filters = ParseJobUrlFilters("http://h/j?a=1&series=3|%35&images=x|&series=9#frag");
    EXPECT_EQ(filters.series, (std::vector<std::string>{"3", "5", "9"}));
    EXPECT_EQ(filters.images, std::vector<std::string>{"x"});
    // Without a question mark there is no query, so text in the path that looks like a parameter
    // is not a filter.
    EXPECT_TRUE(ParseJobUrlFilters("http://h/series=3&images=4").series.empty());
}

/*
 * Takes PDF reports through download, conversion and storage, then reads back the files that
 * result. The fixture serves PDFs from a temporary folder over HTTP, AddImage first gives a study
 * its place in the file set, and AddStudyReports then files each report under the study that keys
 * it in the map. Mode 1 stores the plain PDF, mode 2 wraps its bytes in a DICOM object, and mode 3
 * stores the rendered pages as frames of one image. The PdfPages tests call the renderer directly,
 * without the fixture.
 */
#include "burn/report/PdfPages.h"
#include "burn/report/StudyReports.h"
#include "burn/report/TestPdf.h"
#include "common/TarnException.h"
#include "common/xml/XMLTree.h"
#include "dicom/PrivateDictionary.h"
#include "dicom/dicomdir/DicomDirExport.h"
#include "dicom/toolkit/DicomDirectory.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/DicomTag.h"
#include "dicom/toolkit/TransferSyntax.h"
#include "support/HttpFixtureServer.h"
#include "support/LogCapture.h"
#include "support/SmallDicomImage.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace mervok::tarn;
namespace fs = std::filesystem;

namespace {

// A file set holding one image of patient P1, study kStudy.
constexpr const char* kStudy = "1.2.826.0.1.3680043.9.7433.98.1";

// The series and image UIDs are the study UID with ".1" and ".1.1" added, so a second call for the
// same study would repeat them. ASSERT_TRUE leaves only this helper: after a failure the calling
// test still runs on.
void AddImage(TElemListDicomDir& options, const std::string& patientId, const std::string& studyUid)
{
    CElementList list = SmallDicomImage(patientId, studyUid, studyUid + ".1", studyUid + ".1.1");
    FileMetaInfo meta;
    meta.mediaStorageSopClass = "1.2.840.10008.5.1.4.1.1.7";
    meta.transferSyntax = ts::ExplicitLittle;
    ASSERT_TRUE(ElemListToDicomDir(list, meta, options, "OT", "OT", "OT"));
}

// Folders are numbered by patient and then by study: "0001/02" is the first patient's second
// study. A directory iterator promises no order, so the paths are sorted; the tests count on the
// image coming first and the report second.
std::vector<fs::path> StudyFiles(const TElemListDicomDir& options, const std::string& folder = "0001/01")
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(options.Root()) / folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class StudyReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartProcessLog();
        RegisterPrivateDictionary();
        // A proxy set in the environment could otherwise catch the downloads from the local
        // server.
        ClearProxyEnvironment();
        options.rootFolder = dir.Str() + "out";
        options.format = 1;
        // ServePdf needs this folder to exist, because opening an output stream creates no
        // directories.
        fs::create_directories(dir.Path() / "www");
    }
    // The stream is a temporary that is closed at the end of its statement, so the file is
    // complete on disk before the URL is handed out.
    std::string ServePdf(const std::string& name, const std::vector<std::uint8_t>& pdf)
    {
        std::ofstream(dir.Path() / "www" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
        return server.Url("/file/" + name);
    }
    // Declared before the server, whose initializer uses it; members are destroyed in reverse, so
    // the folder also outlives the server.
    TempDir dir;
    HttpFixtureServer server{dir.Path() / "www"};
    TElemListDicomDir options;
    std::vector<std::string> status;
    std::function<void(const std::string&)> record = [this](const std::string& text) { status.push_back(text); };
};

} // namespace

TEST(PdfPages, PagesRenderAt100DpiAsRgb)
{
    std::vector<RenderedPage> pages;
    ForEachRenderedPdfPage(PdfWithRedSquares({{595, 842}, {595, 842}}), 100,
                           [&](const RenderedPage& page) { pages.push_back(page); });
    ASSERT_EQ(pages.size(), 2u);
    // Sizes round up to whole pixels: 595 points * 100 / 72 is 826.4, giving 827, and 842 points
    // is 1169.4, giving 1170.
    EXPECT_EQ(pages[0].width, 827);
    EXPECT_EQ(pages[0].height, 1170);
    const RenderedPage& page = pages[1];
    ASSERT_EQ(page.rgb.size(), static_cast<std::size_t>(page.width) * page.height * 3);
    // Byte offset of the middle pixel at three bytes per pixel: row 585, column 413 gives (585 *
    // 827 + 413) * 3 = 1452624.
    const std::size_t centre = (static_cast<std::size_t>(page.height / 2) * page.width + page.width / 2) * 3;
    EXPECT_EQ(std::vector<int>(page.rgb.begin() + centre, page.rgb.begin() + centre + 3),
              (std::vector<int>{255, 0, 0}));
    // The first pixel lies outside the red square, so it shows the white page background.
    EXPECT_EQ(std::vector<int>(page.rgb.begin(), page.rgb.begin() + 3), (std::vector<int>{255, 255, 255}));

    // Input that is not a PDF has to throw, not pass as a document without pages.
    const std::vector<std::uint8_t> junk{'n', 'o', 't'};
    EXPECT_THROW(ForEachRenderedPdfPage(junk, 100, [](const RenderedPage&) {}), tarnexception_t);
}

TEST(PdfPages, DocumentsBeyondTheLimitsAreRefusedBeforeAnyPageIsDrawn)
{
    // At most 2 pages, and at most 1000000 pixels on one page. A page of 1000x1000 is exactly at
    // the limit and passes; 721 points round up to 1002 pixels, which makes 1002000 and is
    // refused.
    const PdfRenderLimits limits{2, 1000 * 1000};
    // 720 points at 100 dpi are 1000 pixels.
    const std::pair<std::vector<std::pair<int, int>>, std::string> cases[] = {
        {{{720, 720}, {720, 720}}, ""},
        {{{720, 720}, {720, 720}, {720, 720}}, "PDF of 3 pages refused: more than 2 pages"},
        {{{720, 720}, {720, 721}}, "PDF page 2 of 1000x1002 pixels refused: more than 1000000 pixels"},
        {{{14400, 14400}}, "PDF page 1 of 20000x20000 pixels refused: more than 1000000 pixels"},
    };
    for (const auto& [sizes, refusal] : cases) {
        int drawn = 0;
        std::string error;
        try {
            ForEachRenderedPdfPage(
                PdfWithRedSquares(sizes), 100, [&](const RenderedPage&) { ++drawn; }, limits);
        } catch (const tarnexception_t& e) {
            error = e.what();
        }
        EXPECT_EQ(error, refusal);
        // In the third case page 1 is within the limit and only page 2 is too large, yet no
        // callback may have run: the sizes of all pages have to be checked before the first one is
        // delivered.
        EXPECT_EQ(drawn, refusal.empty() ? static_cast<int>(sizes.size()) : 0) << refusal;
    }
}

TEST_F(StudyReports, EncapsulatedPdfHoldsTheBytesInANewSeriesOfItsOwnStudy)
{
    AddImage(options, "P1", kStudy);
    // P2 is added last, so a report filed under the latest patient instead of its own study would
    // turn up in 0002/01.
    AddImage(options, "P2", "1.2.826.0.1.3680043.9.7433.98.2");
    const auto pdf = PdfWithRedSquares({{200, 200}});
    BurnReportMap reports;
    // Overrides that name no patient must not move the report to the patient written last.
    xmlcc::XMLTree overrides;
    ASSERT_TRUE(overrides.Parse(R"(<dicom><tag element="00081030" value="Knee"/></dicom>)"));
    reports[kStudy] = {ServePdf("r.pdf", pdf), overrides.GetRoot()};
    AddStudyReports(reports, 2, options, record);

    EXPECT_EQ(status, std::vector<std::string>{"Adding Report 1 of 1"});
    const auto files = StudyFiles(options);
    ASSERT_EQ(files.size(), 2u);
    CDicomFile report = CDicomFile::Load(files[1]);
    const CElementList& list = report.Dataset();
    // The SOP class of Encapsulated PDF Storage.
    EXPECT_EQ(list.GetText(tags::SopClassUid), "1.2.840.10008.5.1.4.1.1.104.1");
    auto bytes = list.GetBytes(tags::EncapsulatedDocument).value_or(std::vector<std::uint8_t>{});
    // Without this check, resize could lengthen a value that is too short instead of trimming the
    // padding.
    ASSERT_GE(bytes.size(), pdf.size());
    bytes.resize(pdf.size()); // an odd length is padded to even
    EXPECT_EQ(bytes, pdf);
    EXPECT_EQ(list.GetText(tags::MimeTypeOfEncapsulatedDocument), "application/pdf");
    EXPECT_EQ(list.GetText(tags::DocumentTitle), "ExamReport");
    EXPECT_EQ(list.GetText(tags::SeriesDescription), "ExamReport");
    EXPECT_EQ(list.GetText(tags::PatientId), "P1");
    EXPECT_EQ(list.GetText(tags::StudyInstanceUid), kStudy);
    // AddImage gave the image's series the study UID plus ".1"; the report must not join that
    // series.
    EXPECT_NE(list.GetText(tags::SeriesInstanceUid), std::string(kStudy) + ".1");
    EXPECT_EQ(StudyFiles(options, "0002/01").size(), 1u);
}

TEST_F(StudyReports, PageImagesGiveOneRgbFramePerPage)
{
    AddImage(options, "P1", kStudy);
    BurnReportMap reports;
    // A null override root is accepted: the patient ID expected below is then still that of the
    // study's image.
    reports[kStudy] = {ServePdf("r.pdf", PdfWithRedSquares({{595, 842}, {595, 842}})), nullptr};
    AddStudyReports(reports, 3, options, record);

    const auto files = StudyFiles(options);
    ASSERT_EQ(files.size(), 2u);
    CDicomFile report = CDicomFile::Load(files[1]);
    const CElementList& list = report.Dataset();
    EXPECT_EQ(list.GetText(tags::SopClassUid), "1.2.840.10008.5.1.4.1.1.7");
    EXPECT_EQ(list.GetInteger(tags::NumberOfFrames), 2);
    EXPECT_EQ(list.GetInteger(tags::Columns), 827);
    EXPECT_EQ(list.GetInteger(tags::Rows), 1170);
    EXPECT_EQ(list.GetInteger(tags::SamplesPerPixel), 3);
    EXPECT_EQ(list.GetText(tags::PhotometricInterpretation), "RGB");
    EXPECT_EQ(list.GetText(tags::PatientId), "P1");
    const auto pixels = list.GetBytes(tags::PixelData).value_or(std::vector<std::uint8_t>{});
    // Two frames of 827 * 1170 * 3 = 2902770 bytes each, 5805540 in all. The size must be certain
    // before the iterators below reach into the second frame.
    ASSERT_EQ(pixels.size(), 2u * 827 * 1170 * 3);
    // Row 585, column 413 is the centre of one frame; adding a whole frame's length moves it to
    // the second page.
    const std::size_t centre = (585u * 827 + 413) * 3;
    EXPECT_EQ(std::vector<int>(pixels.begin() + 827 * 1170 * 3 + centre, pixels.begin() + 827 * 1170 * 3 + centre + 3),
              (std::vector<int>{255, 0, 0}))
        << "the second page's centre";
    // The pages were spooled through a file beside the set: it is gone.
    for (const auto& entry : fs::directory_iterator(options.Root()))
        EXPECT_EQ(entry.path().filename().string().find("REPORT"), std::string::npos) << entry.path();
}

TEST_F(StudyReports, FailuresSkipOnlyTheirOwnReport)
{
    const std::string second = "1.2.826.0.1.3680043.9.7433.98.2";
    const std::string third = "1.2.826.0.1.3680043.9.7433.98.3";
    AddImage(options, "P1", kStudy);
    AddImage(options, "P1", second);
    AddImage(options, "P1", third);
    BurnReportMap reports;
    reports[third] = {ServePdf("ok.pdf", PdfWithRedSquares({{200, 300}})), nullptr};
    // The two pages have the same area and differ only in orientation, so comparing pixel counts
    // would not tell them apart.
    reports[kStudy] = {ServePdf("mixed.pdf", PdfWithRedSquares({{595, 842}, {842, 595}})), nullptr};
    reports[second] = {server.Url("/file/none.pdf"), nullptr};
    LogCapture log;
    AddStudyReports(reports, 3, options, record);

    EXPECT_EQ(status,
              (std::vector<std::string>{"Adding Report 1 of 3", "Adding Report 2 of 3", "Adding Report 3 of 3"}));
    // The report with mixed pages and the one that cannot be downloaded are each logged once, and
    // neither keeps the remaining report from being added.
    EXPECT_EQ(log.Count("multipage PDF with different size pages not supported"), 1);
    EXPECT_EQ(log.Count("WARNING: Failed to download report [" + server.Url("/file/none.pdf") + "]"), 1);
    // Study folders follow the order of the AddImage calls. The first two hold just their image,
    // while the third has gained its report.
    EXPECT_EQ(StudyFiles(options, "0001/01").size(), 1u);
    EXPECT_EQ(StudyFiles(options, "0001/02").size(), 1u);
    EXPECT_EQ(StudyFiles(options, "0001/03").size(), 2u);
}

TEST_F(StudyReports, PdfModeStoresTheBytesAndOtherModesAreRefused)
{
    AddImage(options, "P1", kStudy);
    const auto pdf = PdfWithRedSquares({{200, 200}});
    BurnReportMap reports;
    reports[kStudy] = {ServePdf("r.pdf", pdf), nullptr};
    LogCapture log;
    // Mode 7 is refused with a warning and no exception, so the same map can be used again for
    // mode 1.
    AddStudyReports(reports, 7, options, record);
    EXPECT_EQ(log.Count("WARNING: Bad Report Store Mode [7]"), 1);
    AddStudyReports(reports, 1, options, record);
    std::ifstream in(fs::path(options.Root()) / "0001" / "01" / "report.pdf", std::ios::binary);
    const std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The plain file is compared whole: unlike the DICOM value, it may carry no padding byte.
    EXPECT_EQ(stored, pdf);
}

// The NUCCA vertex report on the fake image: its header, the rows from its saved values and from the VFL and
// VSP lines, its dialog and its XML.
#include "annotation/chiro/nucca/AnnotationChiroNUCCAOUT_V.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/dialogs/ChiroReportDialogs.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ScopedAnnotationUi.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

const std::string kHeaderR = "R\n\tNUCCA (Vertex)\t\n---------------------------\n";
const std::string kHeaderL = "L\n\tNUCCA (Vertex)\t\n---------------------------\n";

std::shared_ptr<CAnnotationChiroNUCCAOUT_V> BoxFromXml(const std::string& children)
{
    return ReadAs<CAnnotationChiroNUCCAOUT_V>({{40, 30}}, children);
}

// The VFL of centres (100, 200) and (300, 220) and the VSP of offset 2.0 mm at 0.2 mm pixels, pointing up.
void AddVertexLines(FakeImage& image)
{
    image.annotations.Add(
        FigureFromXml("TA_ANNO_CHIRO_NUCCA_VFL",
                      {{90, 190}, {110, 190}, {90, 210}, {110, 210}, {290, 210}, {310, 210}, {290, 230}, {310, 230}}));
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_NUCCA_VSP",
                                        {{100, 500}, {140, 500}, {110, 300}, {150, 300}, {-7, 119}, {247, 119}}));
}

TEST(NuccaVertexReport, RowsFromTheSavedValuesAndTheVertexLines)
{
    struct Case {
        const char* children;
        int rotation;
        std::string rows;
    };
    const char* const leftC = R"(<flip value="0"/><LAT value="L"/><C value="4.700000"/><AT value="1.000000"/>)";
    const char* const rightC = R"(<LAT value="R"/><C value="4.700000"/><AT value="1.000000"/>)";
    const Case cases[] = {
        {leftC, 0, "LAT: L\nC: 4\nLT P 5.71\xC2\xB0\nSPL 2.59 (2.00mm)\n"},
        // The other side: the rotation letter changes, and the AT value adds to the SP offset.
        {rightC, 0, "LAT: R\nC: 4\nRT A 5.71\xC2\xB0\nSPL 3.59 (2.00mm)\n"},
        // Turned half round (mirrored both ways): the header names the other side and the rotation letters
        // change places.
        {leftC, 180, "LAT: L\nC: 4\nLT A 5.71\xC2\xB0\nSPL 2.59 (2.00mm)\n"},
        // C 5.2 takes the divisor 1.154, C 2.9 none; without AT nothing is added.
        {R"(<LAT value="L"/><C value="5.2"/>)", 0, "LAT: L\nC: 5\nLT P 5.71\xC2\xB0\nSPL 1.73 (2.00mm)\n"},
        {R"(<LAT value="L"/><C value="2.9"/>)", 0, "LAT: L\nC: 2\nLT P 5.71\xC2\xB0\nSPL 2.00 (2.00mm)\n"},
        // Without a LAT text no rotation row; without C no C or SP row.
        {R"(<C value="4.7"/>)", 0, "C: 4\nSPL 2.59 (2.00mm)\n"},
        {R"(<LAT value="L"/>)", 0, "LAT: L\nLT P 5.71\xC2\xB0\n"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSquareSpacing(0.2);
        image.SetRotation(c.rotation);
        AddVertexLines(image);
        const auto box = BoxFromXml(c.children);
        const std::string& header = c.rotation == 0 ? kHeaderR : kHeaderL;
        EXPECT_EQ(box->ComposeReport(image), header + c.rows) << c.children << " " << c.rotation;
    }
}

TEST(NuccaVertexReport, SourcesLastMetWinAndAMissingVspCountsAsAVerticalOfNoAngle)
{
    FakeImage image;
    image.SetSquareSpacing(0.2);
    // A VFL without a VSP: V is 0, so T = 0 - (-5.71 + 90) = -84.29, moved to 275.71 (three quadrants past).
    image.annotations.Add(
        FigureFromXml("TA_ANNO_CHIRO_NUCCA_VFL",
                      {{90, 190}, {110, 190}, {90, 210}, {110, 210}, {290, 210}, {310, 210}, {290, 230}, {310, 230}}));
    const auto box = BoxFromXml(R"(<LAT value="L"/><C value="4"/>)");
    EXPECT_EQ(box->ComposeReport(image), kHeaderR + "LAT: L\nC: 4\nLT A 84.29\xC2\xB0\n");

    // Two VSP lines: the one met last in the list's order counts (-2.0 mm: the other side, "R").
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_NUCCA_VSP",
                                        {{100, 500}, {140, 500}, {110, 300}, {150, 300}, {-7, 119}, {247, 119}}));
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_NUCCA_VSP",
                                        {{100, 500}, {140, 500}, {90, 300}, {130, 300}, {-7, 119}, {247, 119}}));
    const std::string text = box->ComposeReport(image);
    EXPECT_NE(text.find("SPR 2.59 (2.00mm)\n"), std::string::npos) << text;
}

TEST(NuccaVertexReport, AVflWithoutADirectionGivesNoRotationRowAndAVspWithoutOneNoSpRow)
{
    FakeImage image;
    image.SetSquareSpacing(0.2);
    // Both groups of the VFL clicked alike: their centres fall together.
    const std::vector<POINT> group = {{90, 190}, {110, 190}, {90, 210}, {110, 210}};
    std::vector<POINT> vfl = group;
    vfl.insert(vfl.end(), group.begin(), group.end());
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_NUCCA_VFL", vfl));
    // Five points: no construction pair, so no direction.
    image.annotations.Add(
        FigureFromXml("TA_ANNO_CHIRO_NUCCA_VSP", {{100, 500}, {140, 500}, {110, 300}, {150, 300}, {-7, 119}}));
    const auto box = BoxFromXml(R"(<LAT value="L"/><C value="4"/>)");
    EXPECT_EQ(box->ComposeReport(image), kHeaderR + "LAT: L\nC: 4\n");
}

TEST(NuccaVertexReport, ASavedCOrAtNoFilmCanHaveReadsAsNotSetWithOneWarning)
{
    StartProcessLog();
    const LogCapture log;
    FakeImage image;
    const auto box = BoxFromXml(R"(<C value="1e300"/>)");
    EXPECT_EQ(box->ComposeReport(image), kHeaderR) << "never C: 2147483647";
    EXPECT_EQ(log.Count("WARNING: Saved value C = \"1e300\""), 1) << log.Text();
}

TEST(NuccaVertexReport, HeaderLetterFollowsTheFlipAndAMirroredView)
{
    struct Case {
        const char* children;
        bool mirrored;
        const std::string& header;
    };
    const Case cases[] = {
        {"", false, kHeaderR},
        {R"(<flip value="1"/>)", false, kHeaderL},
        {"", true, kHeaderL},
        {R"(<flip value="2"/>)", false, kHeaderR},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetFlip(c.mirrored);
        const auto box = BoxFromXml(c.children);
        EXPECT_EQ(box->ComposeReport(image), c.header) << c.children << c.mirrored;
    }
}

TEST(NuccaVertexReport, BurnedBoxDrawsTheHeaderAndTheSavedRowsInADashedBox)
{
    FakeImage image;
    const auto box = BoxFromXml(R"(<flip value="0"/><LAT value="L"/><C value="4.700000"/>)");
    g::RecordingCanvas canvas;
    box->Draw(image, canvas);
    EXPECT_EQ(LabelTexts(canvas), (std::vector<std::string>{kHeaderR + "LAT: L\nC: 4\n"}));
    const auto frames = canvas.CallsOf(g::CallKind::DrawRectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pen->GetDashStyle(), g::DashStyle::Dash);
    EXPECT_EQ(box->GetBoxRect().left, 35);
    EXPECT_EQ(box->GetBoxRect().top, 25);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty()) << "no handle while resting";

    // The drawn box widened by the pen leaves the region; before any drawing the region is emptied.
    g::Region region(g::RectF(0, 0, 1000, 1000));
    box->AddUpdateRegion(image, region);
    EXPECT_FALSE(region.IsVisible({40, 30}));
    EXPECT_TRUE(region.IsVisible({900, 900}));
    const auto fresh = BoxFromXml("");
    g::Region emptied(g::RectF(0, 0, 1000, 1000));
    fresh->AddUpdateRegion(image, emptied);
    EXPECT_TRUE(emptied.IsEmpty());
}

TEST(NuccaVertexReport, XmlKeepsOnlyTheValuesEntered)
{
    const std::string head = R"(<annotation type="TA_ANNO_CHIRO_NUCCA_OUT_V" colorset="0" id="INVALID">)"
                             R"(<points count="1"><point x="40" y="30"/></points>)";
    struct Case {
        const char* read;
        const char* written;
    };
    const Case cases[] = {
        {"", R"(<flip value="0"/>)"},
        {R"(<flip value="1"/><LAT value="R"/><C value="4.7"/><AT value="-1.25"/>)",
         R"(<flip value="1"/><LAT value="R"/><C value="4.700000"/><AT value="-1.250000"/>)"},
        {R"(<C/><AT value="nan"/>)", R"(<flip value="0"/><AT value="0.000000"/>)"},
        // Values no film can have read as not set.
        {R"(<C value="1e300"/><AT value="-1e308"/><LAT value="L"/>)", R"(<flip value="0"/><LAT value="L"/>)"},
    };
    for (const Case& c : cases) {
        const auto box = BoxFromXml(c.read);
        EXPECT_EQ(WrittenXml(*box), head + c.written + "</annotation>") << c.read;
    }
}

TEST(NuccaVertexReport, DialogShowsTheSavedValuesAndOkStoresAllThree)
{
    ScriptedAnnotationUi ui;
    ScopedAnnotationUi scoped(ui);
    FakeImage image;
    const auto box = BoxFromXml(R"(<C value="4.5"/>)");
    ui.ExpectDialog<CChiroNUCCAOUTVDlg>([](CChiroNUCCAOUTVDlg& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(CChiroNUCCAOUTVDlg::kValueBEdit), "4.5");
        dialog.SelectItem(CChiroNUCCAOUTVDlg::kSideCombo, 1);
        EXPECT_TRUE(dialog.EditText(CChiroNUCCAOUTVDlg::kValueAEdit, "2.5"));
        return ScriptedAnnotationUi::DialogResult::Ok;
    });
    EXPECT_TRUE(box->OnLButtonDblClk(image, {40, 30}));
    EXPECT_EQ(box->ComposeReport(image), kHeaderR + "LAT: L\nC: 4\n");
    EXPECT_NE(WrittenXml(*box).find(R"(<AT value="2.500000"/>)"), std::string::npos);

    ui.ExpectDialog<CChiroNUCCAOUTVDlg>([](CChiroNUCCAOUTVDlg& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(CChiroNUCCAOUTVDlg::kSideCombo), "L");
        dialog.SelectItem(CChiroNUCCAOUTVDlg::kSideCombo, 0);
        return ScriptedAnnotationUi::DialogResult::Cancel;
    });
    EXPECT_TRUE(box->OnLButtonDblClk(image, {40, 30}));
    EXPECT_EQ(box->ComposeReport(image), kHeaderR + "LAT: L\nC: 4\n") << "Cancel changes nothing";
}

} // namespace

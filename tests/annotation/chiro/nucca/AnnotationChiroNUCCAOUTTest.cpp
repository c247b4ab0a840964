// The NUCCA report on the burn path (empty lists) and on a filled fake image: its two boxes, their rows, the
// typed corrections and notes, its dialog, its XML and the handling of its two boxes.
#include "annotation/chiro/nucca/AnnotationChiroNUCCAOUT.h"

#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/dialogs/ChiroReportDialogs.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ScopedAnnotationUi.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

const std::string kRule = "-----------------------\n";
const std::string kIndent(22, ' ');
const std::string kFirstHeaderL = "L\n\tNUCCA\t\n" + kRule;
const std::string kSecondHeaderR = kIndent + "R\n\tNUCCA\t\n" + kRule;
const std::string kDeg = "\xC2\xB0";

std::shared_ptr<CAnnotationChiroNUCCAOUT> Report(const std::string& children = "")
{
    return ReadAs<CAnnotationChiroNUCCAOUT>({{40, 30}}, children);
}

void Draw(CTarnAnnotation& box, CTarnImage& image)
{
    g::RecordingCanvas canvas;
    box.Draw(image, canvas);
}

void AddSource(FakeImage& image, const std::string& type, double value, CVector3 direction = {},
               std::vector<POINT> points = {{0, 0}, {0, 0}})
{
    image.annotations.Add(std::make_shared<MeasuredSource>(type, value, direction, points));
}

// Every source the summary needs: a level PL of the given value with its middle at (100, 100), an FCL
// tilted atan(0.1) = 5.71 degrees, an AR tilted atan(0.2) = 11.31 degrees the other way round the vertical
// with its middle (of its first two points) at (arX, 150) and a value of 3 mm, C 4.2 and A 5.3.
void AddSummarySources(FakeImage& image, double plValue = 10.0, int arX = 120)
{
    AddSource(image, "TA_ANNO_CHIRO_NUCCA_PL", plValue, {1.0, 0.0, 0.0}, {{0, 100}, {200, 100}});
    AddSource(image, "TA_ANNO_CHIRO_AO_FCL", 0.0, {0.1, -1.0, 0.0});
    AddSource(image, "TA_ANNO_CHIRO_NUCCA_AR", 3.0, {0.2, -1.0, 0.0}, {{arX - 10, 150}, {arX + 10, 150}, {0, 0}});
    image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_C>(4.2));
    image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_A>(5.3));
}

TEST(NuccaReport, BurnPathPrintsTheHeadersAndTheSavedValuesOnly)
{
    struct Case {
        const char* children;
        std::string result;
    };
    const Case cases[] = {
        {"", kRule},
        {R"(<flip value="0"/><APL value="0.500000"/><TRANS value="T1"/>)",
         kRule + "Trans: T1\nUser APL: +0.50\"\nUser A/O: +0.00\"\nUser C/A: +0.00\"\nUser ANG: +0.00\"\n" + kRule +
             "User HV: +0.50\"  T1\n"},
        // A/O is saved as HT; the notes take their own rows, HPP last.
        {R"(<HT value="-0.25"/><SP value="C2 R"/><HPP value="H"/>)",
         kRule + "User APL: +0.00\"\nUser A/O: -0.25\"\nUser C/A: +0.00\"\nUser ANG: +0.00\"\n" + kRule +
             "User HV: -0.25\"  \nUser SP: C2 R\nHPP: H\n"},
        // An empty TRANS note prints no Trans row.
        {R"(<TRANS value=""/>)", kRule},
    };
    for (const Case& c : cases) {
        FakeImage image;
        const auto box = Report(c.children);
        Draw(*box, image);
        EXPECT_EQ(box->GetResultText(), c.result) << c.children;
        const std::size_t rule = c.result.find(kRule);
        EXPECT_EQ(box->GetFirstBoxText(), kFirstHeaderL + c.result.substr(0, rule)) << c.children;
        EXPECT_EQ(box->GetSecondBoxText(), kSecondHeaderR + c.result.substr(rule + kRule.size())) << c.children;
    }
}

TEST(NuccaReport, FirstDrawingPutsTheSecondBoxDirectlyBelowTheFirst)
{
    FakeImage image;
    const auto box = Report();
    g::RecordingCanvas canvas;
    box->Draw(image, canvas);
    ASSERT_EQ(box->GetPoints().size(), 2u);
    const RECT first = box->GetFirstBoxRect();
    const POINT p1 = box->GetPoints()[1];
    EXPECT_EQ(p1.x, 40);
    EXPECT_EQ(p1.y, first.bottom) << "the box's measured height plus 5 pixels below point 0";
    EXPECT_EQ(box->GetSecondBoxRect().top, p1.y - 5);
    // Both texts drawn at their anchors, each in a dashed box.
    const std::vector<g::DrawCall> labels = LabelCalls(canvas);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels.back().text, box->GetSecondBoxText());
    EXPECT_EQ(labels.back().rect.y, p1.y);

    // Later drawings keep the two points.
    box->Draw(image, canvas);
    EXPECT_EQ(box->GetPoints().size(), 2u);
}

TEST(NuccaReport, HeadersFollowTheFlipTheBoxesOrderAndTheView)
{
    struct Case {
        const char* flip;
        POINT second;
        bool mirrored;
        std::string first;
        std::string secondHeader;
    };
    const Case cases[] = {
        {"0", {40, 200}, false, kFirstHeaderL, kSecondHeaderR},
        {"1", {40, 200}, false, "R\n\tNUCCA\t\n" + kRule, kIndent + "L\n\tNUCCA\t\n" + kRule},
        // The second box dragged left of the first: the indentation and the letters change places.
        {"0", {10, 200}, false, kIndent + "R\n\tNUCCA\t\n" + kRule, "L\n\tNUCCA\t\n" + kRule},
        {"0", {40, 200}, true, "R\n\tNUCCA\t\n" + kRule, kIndent + "L\n\tNUCCA\t\n" + kRule},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetFlip(c.mirrored);
        const std::string xml =
            R"(<annotation type="TA_ANNO_CHIRO_NUCCA_OUT" colorset="0" id="INVALID"><points count="2"><point x="40" y="30"/>)"
            R"(<point x=")" +
            std::to_string(c.second.x) + R"(" y=")" + std::to_string(c.second.y) + R"("/></points><flip value=")" +
            c.flip + R"("/></annotation>)";
        const auto box = std::dynamic_pointer_cast<CAnnotationChiroNUCCAOUT>(CreateAnnotationFromXml(ParseXml(xml)));
        ASSERT_NE(box, nullptr);
        Draw(*box, image);
        EXPECT_EQ(box->GetFirstBoxText(), c.first) << c.flip << " " << c.second.x << " " << c.mirrored;
        EXPECT_EQ(box->GetSecondBoxText(), c.secondHeader) << c.flip << " " << c.second.x << " " << c.mirrored;
    }
}

TEST(NuccaReport, GathersTheNuccaToolsOfTheImage)
{
    FakeImage image;
    image.SetSquareSpacing(0.2);
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_AO_FCL", {{200, 50}, {190, 250}}));
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_NUCCA_IML", {{100, 320}, {400, 250}}));
    image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_C>(4.7));
    image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_A>(5.2));
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_NUCCA_CONTACT", {{150, 300}}));
    const auto box = Report();
    Draw(*box, image);
    EXPECT_EQ(box->GetResultText(), "C:   4.70  A: 5.20\nIML: R16.00" + kDeg + "\n" + kRule + "CONTACT:  0.16\"\n");
}

TEST(NuccaReport, EverySourcePrintsTheFindingsAndTheSummary)
{
    FakeImage image;
    AddSummarySources(image);
    const auto box = Report(R"(<TRANS value="T1"/>)");
    Draw(*box, image);
    // AT = 84.29 - 90; AR = 78.69 - 90; BC: the AR's middle lies 20 mm along the PL from the PL's middle,
    // on the AT's side: 5.71 + 20 / 0.773; SP 3 / 0.773; PL 10 mm = 6/16".
    EXPECT_EQ(box->GetFirstBoxText(), kFirstHeaderL + "AT: R5.71" + kDeg + " (R5.71" + kDeg + ")\n" +
                                          "BC: R31.58  (20.00mm)\n" + "AR: L11.31" + kDeg + " (R11.31" + kDeg + ") \n" +
                                          "SP: L3.88  (3.00mm)\n" + "C:   4.20  A: 5.30\n" + "PL:  6/16\" (10.00mm)\n");
    // Type 4 (the FCL on the AT's side, the AR on the other); A/BC = -5.71 / 2; C/A = (6 - 4) / 2 beside
    // (5.3 - 4.2) / 2; ANG = (11.31 - 5.71) / 4 cut to 1.39; HV the sum, with the TRANS note.
    EXPECT_EQ(box->GetSecondBoxText(), kSecondHeaderR + "\tBASIC TYPE 4\n" + kRule + "PL: +2.00\"\n" +
                                           "A/BC: -2.86\"\n" + "C/A: +1.00\"  (0.55\")\n" + "ANG: +1.39\"\n" + kRule +
                                           "HV: +1.53\" T1\n" + kRule);
}

TEST(NuccaReport, BcAddsOrTakesTheArOffsetFromTheAt)
{
    struct Case {
        int arX;
        bool upsideDown;
        const char* row;
        std::pair<double, double> spacing = {1.0, 1.0};
    };
    const Case cases[] = {
        {120, false, "BC: R31.58  (20.00mm)\n"},
        // The offset on the other side of the AT: 5.71 - 25.87, named by the larger one's side.
        {80, false, "BC: R20.16  (20.00mm)\n"},
        // No offset: the AT alone.
        {100, false, "BC: R5.71  (0.00mm)\n"},
        // Upside down the letters exchange and the side is turned once more: the same letter.
        {120, true, "BC: R31.58  (20.00mm)\n"},
        // The offset runs along the level PL: 20 pixels of the horizontal spacing, 5.71 + 6 / 0.773.
        {120, false, "BC: R13.47  (6.00mm)\n", {0.3, 0.2}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSpacing(c.spacing.first, c.spacing.second);
        image.SetRotation(c.upsideDown ? 180 : 0);
        AddSummarySources(image, 10.0, c.arX);
        const auto box = Report();
        Draw(*box, image);
        EXPECT_NE(box->GetFirstBoxText().find(c.row), std::string::npos) << c.arX << " " << box->GetFirstBoxText();
    }
}

TEST(NuccaReport, PlSixteenthsAndCorrection)
{
    struct Case {
        double plValue;
        const char* sixteenths;
        const char* correction;
    };
    const Case cases[] = {
        {10.0, "PL:  6/16\" (10.00mm)\n", "PL: +2.00\"\n"},
        {-4.0, "PL:  2/16\" (4.00mm)\n", "PL: -0.75\"\n"},
        {7.0, "PL:  4/16\" (7.00mm)\n", "PL: +1.25\"\n"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        AddSummarySources(image, c.plValue);
        const auto box = Report();
        Draw(*box, image);
        EXPECT_NE(box->GetFirstBoxText().find(c.sixteenths), std::string::npos) << box->GetFirstBoxText();
        EXPECT_NE(box->GetSecondBoxText().find(c.correction), std::string::npos) << box->GetSecondBoxText();
    }
}

TEST(NuccaReport, ContactAndAtlasSizeDivisor)
{
    struct Case {
        double contact;
        double c;
        std::string rows;
    };
    const Case cases[] = {
        // 10 mm = 0.394" less the quarter inch; 5 mm = 0.197" is not above it and stays.
        {10.0, 6.2, "SP: L3.00  (3.00mm)\nC:   6.20\n" + kRule + "CONTACT:  0.14\"\n"},
        {5.0, 4.0, "SP: L3.88  (3.00mm)\nC:   4.00\n" + kRule + "CONTACT:  0.20\"\n"},
        {-10.0, 3.5, "SP: L4.72  (3.00mm)\nC:   3.50\n" + kRule + "CONTACT:  -0.14\"\n"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        AddSource(image, "TA_ANNO_CHIRO_NUCCA_CONTACT", c.contact);
        AddSource(image, "TA_ANNO_CHIRO_NUCCA_AR", 3.0, {0.0, -1.0, 0.0});
        image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_C>(c.c));
        const auto box = Report();
        Draw(*box, image);
        EXPECT_EQ(box->GetResultText(), c.rows) << c.contact;
    }
}

TEST(NuccaReport, TheAtlasAngleIsTakenAgainstAPlLineRisingOrFallingToTheRight)
{
    // The FCL leans 11.31 degrees; the PL rises or falls 5.71 degrees to the right.
    const std::pair<CVector3, std::string> cases[] = {
        {{1.0, -0.1, 0.0}, "AT: L5.60" + kDeg + " (L11.31" + kDeg + ")\n"},
        {{1.0, 0.1, 0.0}, "AT: L17.02" + kDeg + " (L11.31" + kDeg + ")\n"},
    };
    for (const auto& [pl, row] : cases) {
        FakeImage image;
        AddSource(image, "TA_ANNO_CHIRO_NUCCA_PL", 0.0, pl.Normalized());
        AddSource(image, "TA_ANNO_CHIRO_AO_FCL", 0.0, CVector3(-0.2, -1.0, 0.0).Normalized());
        const auto box = Report();
        Draw(*box, image);
        EXPECT_EQ(box->GetFirstBoxText(), kFirstHeaderL + row + "PL:  0/16\" (0.00mm)\n");
    }
}

TEST(NuccaReport, ALineWithoutADirectionIsNoSource)
{
    // Each source line in turn without a direction (a line of one point, or of two equal points, gives the
    // zero vector) reads as if it were not there.
    const std::vector<std::pair<std::string, CVector3>> lines = {{"TA_ANNO_CHIRO_NUCCA_PL", {1.0, 0.0, 0.0}},
                                                                 {"TA_ANNO_CHIRO_AO_FCL", {0.1, -1.0, 0.0}},
                                                                 {"TA_ANNO_CHIRO_NUCCA_AR", {0.2, -1.0, 0.0}},
                                                                 {"TA_ANNO_CHIRO_NUCCA_IML", {1.0, 0.2, 0.0}}};
    // The given line replaced (or left out); a later line of the kind without a direction, with a value of its
    // own, after every line when asked.
    const auto reportWith = [&](const std::string& type, std::optional<CVector3> direction,
                                const std::string& later = "") {
        FakeImage image;
        for (const auto& [kind, d] : lines) {
            if (kind != type) {
                AddSource(image, kind, 3.0, d, {{90, 100}, {110, 100}});
            } else if (direction) {
                AddSource(image, kind, 3.0, *direction, {{90, 100}, {110, 100}});
            }
        }
        if (!later.empty()) {
            AddSource(image, later, 9.0, CVector3(), {{40, 60}, {70, 60}});
        }
        image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_C>(4.2));
        image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_A>(5.3));
        const auto box = Report();
        Draw(*box, image);
        return box->GetFirstBoxText() + box->GetSecondBoxText();
    };
    for (const auto& [type, direction] : lines) {
        const std::string without = reportWith(type, std::nullopt);
        EXPECT_EQ(reportWith(type, CVector3()), without) << type;
        EXPECT_NE(reportWith(type, direction), without) << type << " is a source when it has a direction";
        EXPECT_EQ(reportWith("", std::nullopt, type), reportWith("", std::nullopt)) << type << " after its own";
    }

    // The tools themselves, each of two equal points: no AT, no summary.
    FakeImage image;
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_NUCCA_PL", {{100, 100}, {100, 100}}));
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_AO_FCL", {{150, 100}, {150, 100}}));
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_NUCCA_AR", std::vector<POINT>(6, POINT{120, 150})));
    image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_C>(4.2));
    image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_A>(5.3));
    const auto box = Report();
    Draw(*box, image);
    EXPECT_EQ(box->GetResultText(), "C:   4.20  A: 5.30\n" + kRule);
}

TEST(NuccaReport, SavedCorrectionsNoFilmCanHaveReadAsNotSetWithOneWarningEach)
{
    StartProcessLog();
    const LogCapture log;
    const auto box = Report(R"(<APL value="1e308"/><HT value="1e308"/><CA value="-1e999"/>)");
    FakeImage image;
    Draw(*box, image);
    EXPECT_EQ(box->GetResultText(), kRule) << "no user block";
    EXPECT_EQ(log.Count("WARNING: Saved value "), 3) << log.Text();
    EXPECT_EQ(WrittenXml(*box).find("APL"), std::string::npos);

    const auto kept = Report(R"(<APL value="1e308"/><HT value="-2.5"/><ANG value="no number"/>)");
    Draw(*kept, image);
    EXPECT_EQ(kept->GetResultText(), kRule +
                                         "User APL: +0.00\"\nUser A/O: -2.50\"\nUser C/A: +0.00\"\n"
                                         "User ANG: +0.00\"\n" +
                                         kRule + "User HV: -2.50\"  \n");
}

TEST(NuccaReport, TheSourceMetLastWins)
{
    FakeImage image;
    // The circle tool counts as a C reading through its alias; the list orders by type name, so the holder
    // ("..._NUCCA_C") comes after the circle tool ("..._NUCCA_A_C").
    image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_C>(4.5));
    image.annotations.Add(std::make_shared<AliasedTestAnnotation>("TA_ANNO_CHIRO_NUCCA_A_C", "TA_ANNO_CHIRO_NUCCA_C"));
    const auto box = Report();
    Draw(*box, image);
    EXPECT_EQ(box->GetResultText(), "C:   4.50\n" + kRule);
}

TEST(NuccaReport, UserBlockTakesTheComputedCorrectionsForTheUnsetOnes)
{
    FakeImage image;
    AddSummarySources(image);
    const auto box = Report(R"(<ANG value="0.5"/>)");
    Draw(*box, image);
    const std::string second = box->GetSecondBoxText();
    EXPECT_NE(second.find("User APL: +2.00\"\nUser A/O: +0.00\"\nUser C/A: +1.00\"\nUser ANG: +0.50\"\n" + kRule +
                          "User HV: +3.50\"  \n"),
              std::string::npos)
        << second;
    EXPECT_EQ(second.find("Trans:"), std::string::npos);
}

TEST(NuccaReport, HitTestAndDragOfEachBox)
{
    FakeImage image;
    const auto box = Report();
    EXPECT_EQ(box->HitTest(image, {200, 200}), 0) << "a box with one point and nothing drawn";
    EXPECT_EQ(box->HitTest(image, {42, 32}), 1);
    Draw(*box, image);
    const RECT first = box->GetFirstBoxRect();
    const RECT second = box->GetSecondBoxRect();
    EXPECT_EQ(box->HitTest(image, {first.left + 1, first.top + 1}), 1);
    EXPECT_EQ(box->HitTest(image, {second.right - 1, second.bottom - 1}), 2);
    EXPECT_EQ(box->HitTest(image, {second.right, second.bottom}), 0) << "right and bottom edges lie outside";

    const std::vector<POINT> before = box->GetPoints();
    box->BeginDrag(image, {second.left + 10, second.top + 10}, 2);
    EXPECT_TRUE(box->OnMouseDrag(image, {second.left + 15, second.top + 15}));
    EXPECT_EQ(box->GetPoints()[0].x, before[0].x);
    EXPECT_EQ(box->GetPoints()[0].y, before[0].y);
    EXPECT_EQ(box->GetPoints()[1].x, before[1].x + 5);
    EXPECT_EQ(box->GetPoints()[1].y, before[1].y + 5);
}

TEST(NuccaReport, KeysFlipAndTakeTheAnalysisKey)
{
    FakeImage image;
    const auto box = Report();
    EXPECT_TRUE(box->OnKeyDown(image, 191, 1));
    EXPECT_FALSE(box->IsFlipped());
    EXPECT_TRUE(box->OnKeyDown(image, 70, 1));
    EXPECT_TRUE(box->IsFlipped());
    EXPECT_TRUE(box->OnKeyDown(image, 102, 1));
    EXPECT_FALSE(box->IsFlipped());
    EXPECT_FALSE(box->OnKeyDown(image, 71, 1));
}

TEST(NuccaReport, XmlKeepsTheTypedValuesAndNotesOnly)
{
    FakeImage image;
    AddSummarySources(image);
    const auto box = Report(R"(<flip value="1"/><HT value="0.25"/><SP value="x"/><TRANS value="T"/>)");
    Draw(*box, image);
    const std::string xml = WrittenXml(*box);
    EXPECT_NE(xml.find(R"(<flip value="1"/><HT value="0.250000"/><TRANS value="T"/><SP value="x"/></annotation>)"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("APL"), std::string::npos) << "computed corrections are not saved";
}

TEST(NuccaReport, DialogPresetsAndStoresTheCorrectionsAndNotes)
{
    ScriptedAnnotationUi ui;
    ScopedAnnotationUi scoped(ui);
    FakeImage image;
    AddSummarySources(image);
    const auto box = Report(R"(<CA value="0.75"/><HPP value="H1"/>)");
    Draw(*box, image);
    ui.ExpectDialog<CChiroNUCCAOUTDlg>([](CChiroNUCCAOUTDlg& dialog) {
        // APL computed, C/A typed, HPP typed.
        EXPECT_FALSE(dialog.numbers[0].overridden);
        EXPECT_DOUBLE_EQ(dialog.numbers[0].value, 2.0);
        EXPECT_TRUE(dialog.numbers[2].overridden);
        EXPECT_DOUBLE_EQ(dialog.numbers[2].value, 0.75);
        EXPECT_DOUBLE_EQ(dialog.numbers[2].computed, 1.0);
        EXPECT_TRUE(dialog.texts[0].entered);
        EXPECT_EQ(dialog.texts[0].text, "H1");
        EXPECT_FALSE(dialog.texts[1].entered);
        // Type the A/O correction, restore C/A to its computed value, take the HPP note away, add SP.
        EXPECT_TRUE(dialog.EditText(CChiroNUCCAOUTDlg::kNumberEdits[1], "-0.5"));
        dialog.Click(CChiroNUCCAOUTDlg::kRestoreButtons[2]);
        dialog.texts[0].entered = false;
        EXPECT_TRUE(dialog.EditText(CChiroNUCCAOUTDlg::kTextEdits[2], "S"));
        return ScriptedAnnotationUi::DialogResult::Ok;
    });
    EXPECT_TRUE(box->OnLButtonDblClk(image, {40, 30}));
    EXPECT_NE(WrittenXml(*box).find(R"(<flip value="0"/><HT value="-0.500000"/><SP value="S"/></annotation>)"),
              std::string::npos)
        << WrittenXml(*box);

    ui.ExpectDialog<CChiroNUCCAOUTDlg>([](CChiroNUCCAOUTDlg& dialog) {
        EXPECT_TRUE(dialog.EditText(CChiroNUCCAOUTDlg::kNumberEdits[0], "9"));
        return ScriptedAnnotationUi::DialogResult::Cancel;
    });
    EXPECT_TRUE(box->OnLButtonDblClk(image, {40, 30}));
    EXPECT_EQ(WrittenXml(*box).find("APL"), std::string::npos) << "Cancel changes nothing";
}

TEST(NuccaReport, UpdateRegionIsEmptyBeforeTheFirstDrawingAndKeepsBothBoxesAfter)
{
    FakeImage image;
    const auto box = Report();
    g::Region before;
    box->AddUpdateRegion(image, before);
    EXPECT_TRUE(before.IsEmpty());

    Draw(*box, image);
    g::Region after;
    box->AddUpdateRegion(image, after);
    const RECT first = box->GetFirstBoxRect();
    const RECT second = box->GetSecondBoxRect();
    EXPECT_FALSE(after.IsVisible(g::PointF(first.left + 6.0, first.top + 6.0)));
    EXPECT_FALSE(after.IsVisible(g::PointF(second.left + 6.0, second.top + 6.0)));
    EXPECT_TRUE(after.IsVisible(g::PointF(400.0, 400.0)));
}

} // namespace

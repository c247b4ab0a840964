// The EPIC frontal report: its inputs gathered from the image's tools and the other EPIC reports or set by
// the user, the rows it composes, the side it publishes, its dialog and its XML.
#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/chiro/epic/AnnotationChiroEPICOUT.h"
#include "annotation/chiro/epic/EpicReportTestSupport.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/ScopedAnnotationUi.h"
#include "graphics/Region.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

// The first line is the side mark: L here, R when the XML sets flip to 1. One rule closes the
// header and another follows the angle rows, so a report with no rows at all reads kHeader +
// kRule.
const std::string kHeader = "L\n\tEPIC - Frontal\t\n" + kRule;

// The frontal film: spacing 0.2, upright, with the FAP, FCL and AXSP lines, C 3.25 and A 3.0, and one
// horizontal report publishing -3.
void AddFrontalFilm(FakeImage& image)
{
    image.SetSquareSpacing(0.2);
    // This line rises 10 pixels over 200 and the FCL line below leans 10 over 200, 2.86 degrees
    // each. Together they make the FAC angle of 5.72.
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_EPIC_FAP", {{100, 100}, {300, 90}}));
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_AO_FCL", {{200, 50}, {190, 250}}));
    image.annotations.Add(
        FigureFromXml("TA_ANNO_CHIRO_AO_AXSP", {{180, 300}, {220, 300}, {205, 320}, {190, 400}, {230, 400}}));
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_C>(3.25));
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_A>(3.0));
    // This source is a stub that only publishes a number. Its -3 appears in two rows of the
    // report, HAC and Y, both as P 3.00.
    AddSource(image, "TA_ANNO_CHIRO_EPIC_OUT_V")->result = {-3.0, true};
}

std::shared_ptr<CAnnotationChiroEPICOUT> DrawnReport(FakeImage& image, const std::string& children = "")
{
    auto box = ReportFromXml<CAnnotationChiroEPICOUT>(children);
    // The box joins the image before it is drawn, so it is itself among the figures it looks
    // through for its inputs. The image shares ownership, and a test can draw the same box again
    // after adding sources.
    image.annotations.Add(box);
    const std::string drawn = DrawnText(*box, image);
    // The text on the canvas and the composed text must be one string; that lets the tests check
    // GetResultText alone.
    EXPECT_EQ(drawn, box->GetResultText());
    return box;
}

TEST(EpicFrontalReport, TheFilledFrontalFilmGivesTheWholeReport)
{
    FakeImage image;
    AddFrontalFilm(image);
    auto box = DrawnReport(image);
    // FAC joins the FAP and FCL lines, while FA is the tilt of the FAP line alone, 2.86. FAx is an
    // offset of 5 pixels, 5 x 0.2 = 1.00 mm, with its angle of 3.00 degrees in brackets.
    EXPECT_EQ(box->GetResultText(), kHeader + "FAC\t:R 5.72" + kDeg + " \nFAS\t:R 2.22" + kDeg + "\nHAC\t:P 3.00" +
                                        kDeg + "\nFAx\t:R 1.00mm (3.00" + kDeg + ")\nFA\t: +2.86" + kDeg + "\n" +
                                        kRule + "Co/Ax\t: 3.25/3.00\n" + kRule + "Z\t:R +4.39 \nY\t:P 3.00 \n");
    EXPECT_TRUE(box->GetResult().valid);
    // What is published is the side alone, not an angle: 1 for R, and -1 for L as in the second
    // CAB case.
    EXPECT_EQ(box->GetResult().value, 1.0);
    // A row can be asked for singly, with its line feed. A row that has been merged into another
    // comes back empty.
    EXPECT_EQ(box->GetRowText(CAnnotationChiroEPICOUT::HAC), "HAC\t:P 3.00" + kDeg + "\n");
    EXPECT_EQ(box->GetRowText(CAnnotationChiroEPICOUT::CX), "") << "C and A make the Co/Ax row";
}

TEST(EpicFrontalReport, ALineWithoutADirectionIsNoSource)
{
    // The film with one source replaced (or left out), and the later figures after its own.
    const auto reportWith = [](const std::string& type, const std::optional<std::vector<POINT>>& points,
                               const FilmFigures& later = {}) {
        FakeImage image;
        image.SetSquareSpacing(0.2);
        // Without points the figure of the given type is left out. An empty type matches none of
        // the three, so the film stays whole.
        AddFiguresReplacing(image,
                            {{"TA_ANNO_CHIRO_EPIC_FAP", {{100, 100}, {300, 90}}},
                             {"TA_ANNO_CHIRO_AO_FCL", {{200, 50}, {190, 250}}},
                             {"TA_ANNO_CHIRO_AO_AXSP", {{180, 300}, {220, 300}, {205, 320}, {190, 400}, {230, 400}}}},
                            type, points);
        // These go in behind the film's own figures, so a line of the same type is met a second
        // time.
        for (const auto& [kind, figure] : later) {
            image.annotations.Add(FigureFromXml(kind, figure));
        }
        image.annotations.Add(std::make_shared<CAnnotationChiroAO_C>(3.25));
        image.annotations.Add(std::make_shared<CAnnotationChiroAO_A>(3.0));
        auto box = DrawnReport(image);
        // The flag goes along with the text, because the text alone does not say whether a side
        // was published.
        return std::make_pair(box->GetResultText(), box->GetResult().valid);
    };
    // One point makes no line, and two equal points make one of length zero. In the AXSP case no
    // two neighbouring points are equal, but the first pair and the last pair both have their
    // middle at (200, 300), so the axis between the middles has no length.
    struct Case {
        const char* type;
        std::vector<POINT> points;
    } cases[] = {{"TA_ANNO_CHIRO_EPIC_FAP", {{150, 150}}},
                 {"TA_ANNO_CHIRO_EPIC_FAP", {{150, 150}, {150, 150}}},
                 {"TA_ANNO_CHIRO_AO_FCL", {{150, 150}, {150, 150}}},
                 {"TA_ANNO_CHIRO_AO_AXSP", {{180, 300}, {220, 300}, {200, 300}, {180, 300}, {220, 300}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + std::to_string(c.points.size()));
        // The expected report comes from the film without the figure, so no numbers are needed
        // here: a line without a direction must read exactly like a missing one.
        const auto without = reportWith(c.type, std::nullopt);
        EXPECT_EQ(reportWith(c.type, c.points), without);
        // Z needs all three lines. Whichever of them is missing, the row is gone.
        EXPECT_EQ(without.first.find("Z\t"), std::string::npos) << without.first;
        // After the film's own line, a line without a direction leaves it and the value read with it.
        EXPECT_EQ(reportWith("", std::nullopt, {{c.type, c.points}}), reportWith("", std::nullopt)) << "after";
    }
    EXPECT_FALSE(reportWith("TA_ANNO_CHIRO_EPIC_FAP", {{{150, 150}}}).second) << "no side is published";
}

TEST(EpicFrontalReport, ZAddsTheLargerAtlasOrAxisAngleWhenTheyLieOnOppositeSides)
{
    // A level FAP, an FCL leaning 5.71 degrees (side L), C equal to A: Z is the angle difference D alone.
    struct Case {
        CVector3 axsp;
        std::string fas;
        std::string z;
    } cases[] = {
        // The same side: the axis angle taken from the atlas angle.
        {{0.2, -1, 0}, "FAS\t:L 11.31" + kDeg, "Z\t:L -5.60 "},
        // Opposite sides: the larger of the two, whichever it is.
        {{-0.2, -1, 0}, "FAS\t:R 11.31" + kDeg, "Z\t:L +11.31 "},
        {{-0.05, -1, 0}, "FAS\t:R 2.86" + kDeg, "Z\t:L +5.71 "},
    };
    // The FCL gives atan(0.1) = 5.71 degrees, the axis atan(0.2) = 11.31 or atan(0.05) = 2.86. On
    // the same side Z is 5.71 - 11.31 = -5.60. On opposite sides it is the larger of the two and
    // not their sum: 11.31 in the second case, 5.71 in the third.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        FakeImage image;
        AddSource(image, "TA_ANNO_CHIRO_EPIC_FAP")->direction = {1, 0, 0};
        // The letters of the two lines run against each other: an FCL leaning to negative x reads
        // L, while the AXSP line reads L when its x is positive. That makes {0.2, -1} the case of
        // the same side.
        AddSource(image, "TA_ANNO_CHIRO_AO_FCL")->direction = CVector3(-0.1, -1, 0).Normalized();
        AddSource(image, "TA_ANNO_CHIRO_AO_AXSP")->direction = c.axsp.Normalized();
        image.annotations.Add(std::make_shared<CAnnotationChiroAO_C>(3.0));
        image.annotations.Add(std::make_shared<CAnnotationChiroAO_A>(3.0));
        const std::string text = DrawnReport(image)->GetResultText();
        EXPECT_NE(text.find("FAC\t:L 5.71" + kDeg + " \n" + c.fas + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(kRule + c.z + "\n"), std::string::npos) << text;
    }
}

TEST(EpicFrontalReport, SavedInputsNoFilmCanHaveReadAsNotSetWithOneWarningEach)
{
    StartProcessLog();
    const LogCapture log;
    FakeImage burn(400, 300);
    // The user flags do not save a value that is out of range. 2e3 is an ordinary number, yet too
    // large for M, so the limits are far tighter than what a double can hold.
    auto box = DrawnReport(burn, "<HACD value=\"1e308\"/><C value=\"-1e300\"/><M value=\"2e3\"/>"
                                 "<isHACDUserDefined value=\"true\"/><isCUserDefined value=\"true\"/>"
                                 "<isMUserDefined value=\"true\"/>");
    // The image has no tools that could fill the gaps, so the HAC, Cx and M rows are all missing.
    EXPECT_EQ(box->GetResultText(), kHeader + kRule);
    EXPECT_EQ(log.Count("WARNING: Saved value "), 3) << log.Text();
}

TEST(EpicFrontalReport, TheAxisOffsetIsInMillimetresOnlyOnAnImageWithASpacing)
{
    for (const bool calibrated : {true, false}) {
        FakeImage image;
        // The offset is 5 pixels in both runs. With the spacing it is 5 x 0.2 = 1.00 mm and 3 x
        // 1.00 = 3.00 degrees; without one the row keeps the pixels and drops the angle.
        image.SetSquareSpacing(calibrated ? std::optional<double>(0.2) : std::nullopt);
        image.annotations.Add(
            FigureFromXml("TA_ANNO_CHIRO_AO_AXSP", {{180, 300}, {220, 300}, {205, 320}, {190, 400}, {230, 400}}));
        const std::string text = DrawnReport(image)->GetResultText();
        // Three degrees per millimetre: an offset in pixels has no angle.
        EXPECT_NE(text.find(calibrated ? "FAx\t:R 1.00mm (3.00" + kDeg + ")\n" : "FAx\t:R 5.00px\n"), std::string::npos)
            << text;
    }
}

TEST(EpicFrontalReport, ACabValueCorrectsTheAtlasAngleAndMayTurnItsSide)
{
    struct Case {
        double cab;
        std::string rows;
        std::string fa;
        double published;
    } cases[] = {
        {1.0, "FAC\t:R 5.72" + kDeg + " (-> 1.00" + kDeg + " FCAb) \ncFAC\t:R 6.72" + kDeg + "\n", "+2.86", 1.0},
        {-7.0, "FAC\t:R 5.72" + kDeg + " (<- 7.00" + kDeg + " FCAb) \ncFAC\t:L 1.28" + kDeg + "\n", "-2.86", -1.0},
    };
    // CAB is added to the angle on side R: 5.72 + 1 = 6.72 stays R, but 5.72 - 7 = -1.28 is shown
    // as L 1.28. The FAC row keeps the uncorrected angle. The sign of FA and the published side
    // follow the corrected one, although the FAP line is the same in both cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cab);
        FakeImage image;
        AddSource(image, "TA_ANNO_CHIRO_EPIC_FAP")->direction = CVector3(200, -10, 0).Normalized();
        image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_AO_FCL", {{200, 50}, {190, 250}}));
        image.annotations.Add(std::make_shared<CAnnotationChiroAO_CAB>(c.cab));
        auto box = DrawnReport(image);
        EXPECT_EQ(box->GetResultText(), kHeader + c.rows + "FA\t: " + c.fa + kDeg + "\n" + kRule);
        EXPECT_EQ(box->GetResult().value, c.published);
    }
}

TEST(EpicFrontalReport, AVerticalFapLineReadsFromItsFirstPointToItsSecond)
{
    // Drawn down the image its angle is 270 degrees, no deviation; drawn up it is 90 degrees.
    struct Case {
        std::vector<POINT> fap;
        std::string rows;
    } cases[] = {
        {{{100, 100}, {100, 300}}, "FAC\t:R 0.00" + kDeg + " \nFA\t: +0.00" + kDeg + "\n"},
        {{{100, 300}, {100, 100}}, "FAC\t:R 90.00" + kDeg + " \nFA\t: +90.00" + kDeg + "\n"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_EPIC_FAP", c.fap));
        // A vertical FCL adds no lean of its own, so FAC and FA both show the angle of the FAP
        // line alone.
        image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_AO_FCL", {{200, 50}, {200, 250}}));
        EXPECT_EQ(DrawnReport(image)->GetResultText(), kHeader + c.rows + kRule) << c.fap[0].y;
    }
}

TEST(EpicFrontalReport, WithTheFapLineAloneFaIsUnsignedAndNoSideIsPublished)
{
    FakeImage image;
    // This line tilts the other way from the film's, 10 pixels down over 200, and still reads
    // +2.86. The sign of FA depends on the side of the FAC angle, and without an FCL line there is
    // no such side.
    AddSource(image, "TA_ANNO_CHIRO_EPIC_FAP")->direction = CVector3(200, 10, 0).Normalized();
    auto box = DrawnReport(image);
    EXPECT_EQ(box->GetResultText(), kHeader + "FA\t: +2.86" + kDeg + "\n" + kRule);
    EXPECT_FALSE(box->GetResult().valid);
}

TEST(EpicFrontalReport, OnTheBurnPathOnlyTheUsersInputsShow)
{
    // Without a FAC row the HAC row names both sides, and the letters depend on the sign and on
    // flip: -2.50 reads LA/RP, +2.00 on a flipped box RA/LP, and +1.50 in the dialog test RP/LA.
    struct Case {
        std::string children;
        std::string text;
    } cases[] = {
        // C without its user flag was gathered: the first drawing resets it.
        {"<HACD value=\"-2.500000\"/><C value=\"3.0\"/><isHACDUserDefined value=\"true\"/>",
         kHeader + "HAC\t:LA/RP -2.50" + kDeg + "\n" + kRule},
        {"<flip value=\"1\"/><HACD value=\"2.0\"/><C value=\"3.0\"/><SA value=\"S1@2.00?\"/><M value=\"0.5\"/>"
         "<isHACDUserDefined value=\"true\"/><isCUserDefined value=\"true\"/><isSAUserDefined value=\"true\"/>"
         "<isMUserDefined value=\"true\"/>",
         "R\n\tEPIC - Frontal\t\n" + kRule + "HAC\t:RA/LP +2.00" + kDeg + "\n" + kRule +
             "Cx\t: 3.00\nSA\t:S1@2.00?\nM\t:0.50\n"},
        {"<HACD value=\"1.0\"/><A value=\"2.0\"/><SA value=\"x\"/><TP value=\"y\"/><M value=\"0.5\"/>",
         kHeader + kRule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        // The image has no tools, so a value without its flag is reset and nothing can be gathered
        // in its place. The third case loses all five of its values that way.
        FakeImage burn(400, 300);
        auto box = DrawnReport(burn, c.children);
        EXPECT_EQ(box->GetResultText(), c.text);
        // The user's inputs in these cases give no FAC angle, and without one there is no side to
        // publish.
        EXPECT_FALSE(box->GetResult().valid);
    }
}

TEST(EpicFrontalReport, TheSagittalReportsTextSplitsAtItsFirstAndLastTilde)
{
    // Two tildes are the least that is needed; with one, no part is taken. An empty first or last
    // part means not set, but an empty middle is a valid empty text, so ~~ still sets SAx. Further
    // tildes stay in the middle part, as in c~d.
    struct Case {
        const char* result;
        std::optional<std::string> sa, sax, tp;
    } cases[] = {
        {"ab~cd~ef", "ab", "cd", "ef"},
        {"~~", std::nullopt, "", std::nullopt},
        {"a~b~c", std::nullopt, "b", "c"},
        {"ab~c~d~ef", "ab", "c~d", "ef"},
        {"ab~cd", std::nullopt, std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        FakeImage image;
        AddSource(image, "TA_ANNO_CHIRO_EPIC_OUT_S")->resultText = c.result;
        auto box = DrawnReport(image);
        const auto& in = box->GetInputs();
        // The optional joins the flag and the text, so an input that is not set and one that holds
        // an empty text compare as different.
        EXPECT_EQ(in.sa.valid ? std::optional(in.sa.text) : std::nullopt, c.sa);
        EXPECT_EQ(in.sax.valid ? std::optional(in.sax.text) : std::nullopt, c.sax);
        EXPECT_EQ(in.tp.valid ? std::optional(in.tp.text) : std::nullopt, c.tp);
    }
}

TEST(EpicFrontalReport, SeveralOtherReportsAreWarnedAboutAndNotUsed)
{
    // With two reports of one kind the box takes neither and prints a warning instead. An input of
    // the user's silences it: HACD the warning about the vertical reports, and TP alone the one
    // about the sagittal reports.
    struct Case {
        const char* type;
        std::string children;
        std::string text;
    } cases[] = {
        {"TA_ANNO_CHIRO_EPIC_OUT_V", "", kHeader + "Too Many Verical Calcs found in study !!!\n" + kRule},
        {"TA_ANNO_CHIRO_EPIC_OUT_V", "<HACD value=\"-1.0\"/><isHACDUserDefined value=\"true\"/>",
         kHeader + "HAC\t:LA/RP -1.00" + kDeg + "\n" + kRule},
        {"TA_ANNO_CHIRO_EPIC_OUT_A", "", kHeader + "Too Many Axial Calcs found in study !!!\n" + kRule},
        {"TA_ANNO_CHIRO_EPIC_OUT_S", "", kHeader + "Too Many Sagittal Calcs found in study !!!\n" + kRule},
        {"TA_ANNO_CHIRO_EPIC_OUT_S", "<TP value=\"t\"/><isTPUserDefined value=\"true\"/>",
         kHeader + kRule + "TP\t:t\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + c.children);
        FakeImage image;
        for (int k = 0; k < 2; ++k) {
            auto other = AddSource(image, c.type);
            // Both stubs get a number and a text whatever their type. The vertical and axial
            // reports are read by their number, the sagittal one by its text.
            other->result = {4.0, true};
            other->resultText = "ab~cd~ef";
        }
        EXPECT_EQ(DrawnReport(image, c.children)->GetResultText(), c.text);
    }
}

TEST(EpicFrontalReport, OneAxialReportGivesAAndTheMastoidShapeAlwaysGivesM)
{
    FakeImage image;
    AddSource(image, "TA_ANNO_CHIRO_EPIC_OUT_A")->result = {0.75, true};
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_A>(3.0)); // the axial report's A comes first
    AddSource(image, "TA_ANNO_CHIRO_EPIC_FRONTAL_MASTOID_SHAPE")->result = {0.91, true};
    const std::string userM = "<M value=\"0.5\"/><isMUserDefined value=\"true\"/>";
    // For M the image wins over the user: the shape's 0.91 replaces the flagged 0.5, where a
    // flagged HACD would have stayed. The row is headed Ax because there is an A but no C; with
    // both it would be Co/Ax.
    EXPECT_EQ(DrawnReport(image, userM)->GetResultText(), kHeader + kRule + "Ax\t: 0.75\nM\t:0.91\n");

    FakeImage burn;
    EXPECT_EQ(DrawnReport(burn, userM)->GetResultText(), kHeader + kRule + "M\t:0.50\n")
        << "the user's M survives only without a mastoid shape";
}

// Runs the dialog on the box: the script edits it and says OK or Cancel.
bool RunDialog(CAnnotationChiroEPICOUT& box, CTarnImage& image, std::function<DialogResult(CChiroEPICOUTDlg&)> script)
{
    // Declared before the scope object, the scripted interface is also destroyed after it and so
    // outlives its use. The dialog has to be announced before the double click that opens it.
    ScriptedAnnotationUi ui;
    ScopedAnnotationUi scoped(ui);
    ui.ExpectDialog<CChiroEPICOUTDlg>(std::move(script));
    // The click lands on (20, 20), where the helper places the box by default. The result is true
    // after OK and false after Cancel.
    return box.OnLButtonDblClk(image, {20, 20});
}

// The numbers' edits in the dialog's member order: HACD, A, C, CAB, M.
constexpr std::size_t kHacd = 0, kA = 1, kC = 2;

TEST(EpicFrontalReport, ATypedZeroIsTakenAsTheUsersInput)
{
    FakeImage image;
    auto box = DrawnReport(image);
    EXPECT_TRUE(RunDialog(*box, image, [](CChiroEPICOUTDlg& d) {
        // The set flag, not the value, tells an empty field from a zero. That is how a typed 0 can
        // become the user's C and get a row of its own.
        EXPECT_FALSE(d.numbers[kC].set) << "no C to show";
        EXPECT_TRUE(d.EditText(CChiroEPICOUTDlg::kNumberEdits[kC], "0"));
        return DialogResult::Ok;
    }));
    EXPECT_TRUE(box->GetInputs().c.userDefined);
    EXPECT_EQ(DrawnText(*box, image), kHeader + kRule + "Cx\t: 0.00\n");
}

TEST(EpicFrontalReport, TheDialogOverridesUnsetsOrLeavesTheInputs)
{
    FakeImage image;
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_C>(2.0));
    AddSource(image, "TA_ANNO_CHIRO_EPIC_OUT_V")->result = {-3.0, true};
    // A comes from the user alone here, as no tool on the image gives one. Once it is cleared
    // below, the next drawing has nothing to gather and shows no A.
    auto box = DrawnReport(image, "<A value=\"1.0\"/><isAUserDefined value=\"true\"/>");

    // Cancel has to drop the 9 already typed into the edit, so C stays gathered.
    EXPECT_FALSE(RunDialog(*box, image, [](CChiroEPICOUTDlg& d) {
        EXPECT_TRUE(d.EditText(CChiroEPICOUTDlg::kNumberEdits[kC], "9"));
        return DialogResult::Cancel;
    }));
    EXPECT_FALSE(box->GetInputs().c.userDefined);

    EXPECT_TRUE(RunDialog(*box, image, [](CChiroEPICOUTDlg& d) {
        // The dialog opens with the gathered values too, not only with the user's own.
        EXPECT_EQ(d.numbers[kHacd].value, -3.0);
        // Within 0.0001 of the gathered C: the shown value, C stays gathered.
        EXPECT_TRUE(d.EditText(CChiroEPICOUTDlg::kNumberEdits[kC], "2.00005"));
        EXPECT_TRUE(d.EditText(CChiroEPICOUTDlg::kNumberEdits[kHacd], "1.5"));
        d.Click(CChiroEPICOUTDlg::kNumberClearButtons[kA]);
        return DialogResult::Ok;
    }));
    // The inputs are checked before the next drawing, so this is the work of the dialog alone. C
    // still holds exactly 2.0 and not the typed 2.00005.
    const auto& in = box->GetInputs();
    EXPECT_FALSE(in.c.userDefined);
    EXPECT_EQ(in.c.value.value, 2.0);
    EXPECT_TRUE(in.hacd.userDefined);
    EXPECT_EQ(in.hacd.value.value, 1.5);
    EXPECT_FALSE(in.a.userDefined);
    // This drawing gathers again, yet the user's 1.5 keeps its place before the -3 of the vertical
    // report.
    EXPECT_EQ(DrawnText(*box, image), kHeader + "HAC\t:RP/LA +1.50" + kDeg + "\n" + kRule + "Cx\t: 2.00\n");
}

TEST(EpicFrontalReport, XmlWritesTheInputsRowsAndUserFlagsAndReadsBackTheInputs)
{
    FakeImage image;
    AddFrontalFilm(image);
    // The text ab~~ sets SA, gives SAx an empty text and leaves TP not set. So SAx is written with
    // an empty value and has its row, while TP does not appear at all.
    AddSource(image, "TA_ANNO_CHIRO_EPIC_OUT_S")->resultText = "ab~~";
    // The user's CAB of 1 raises the corrected angle from 5.72 to 6.72 and with it Z from the
    // film's 4.39 to 5.39.
    auto box = DrawnReport(image, "<CAB value=\"1.0\"/><isCABUserDefined value=\"true\"/>");
    const std::string written = WrittenXml(*box);
    const std::string d = kDeg;
    // Comparing the whole string fixes the order as well: inputs, then rows, then flags. Unset
    // inputs, empty rows and flags that are false are left out. Tabs and line feeds are written as
    // character references because an XML reader turns plain ones inside an attribute into blanks.
    EXPECT_EQ(written,
              "<annotation type=\"TA_ANNO_CHIRO_EPIC_OUT\" colorset=\"0\" id=\"INVALID\">"
              "<points count=\"1\"><point x=\"20\" y=\"20\"/></points><flip value=\"0\"/>"
              "<HACD value=\"-3.000000\"/><C value=\"3.250000\"/><A value=\"3.000000\"/><CAB value=\"1.000000\"/>"
              "<SA value=\"ab\"/><SAx value=\"\"/>"
              "<strFAC value=\"FAC&#09;:R 5.72" +
                  d + " (-> 1.00" + d +
                  " FCAb) &#10;\"/>"
                  "<strcFAC value=\"cFAC&#09;:R 6.72" +
                  d +
                  "&#10;\"/>"
                  "<strFAS value=\"FAS&#09;:R 2.22" +
                  d +
                  "&#10;\"/>"
                  "<strHAC value=\"HAC&#09;:P 3.00" +
                  d +
                  "&#10;\"/>"
                  "<strFAxR value=\"FAx&#09;:R 1.00mm (3.00" +
                  d +
                  ")&#10;\"/>"
                  "<strFAP value=\"FA&#09;: +2.86" +
                  d +
                  "&#10;\"/>"
                  "<strCxAx value=\"Co/Ax&#09;: 3.25/3.00&#10;\"/>"
                  "<strSA value=\"SA&#09;:ab&#10;\"/><strSAx value=\"SAx&#09;:&#10;\"/>"
                  "<strZ value=\"Z&#09;:R +5.39 &#10;\"/><strY value=\"Y&#09;:P 3.00 &#10;\"/>"
                  "<isCABUserDefined value=\"true\"/></annotation>");

    auto reread = std::make_shared<CAnnotationChiroEPICOUT>();
    EXPECT_EQ(reread->FromXML(ParseXml(written)), 1);
    const auto& in = reread->GetInputs();
    EXPECT_TRUE(in.cab.userDefined && in.cab.value.valid);
    EXPECT_EQ(in.cab.value.value, 1.0);
    // A gathered input is read back with its value but without the flag, so it holds only until
    // the next drawing gathers anew.
    EXPECT_EQ(in.hacd.value.value, -3.0);
    EXPECT_FALSE(in.hacd.userDefined);
    EXPECT_EQ(WrittenXml(*reread), written) << "written again before a drawing, the rows stay";
    // This image has no FAP or FCL line, so the FAC row read from the XML cannot be composed again
    // and must vanish.
    FakeImage burn;
    DrawnText(*reread, burn);
    EXPECT_EQ(reread->GetRowText(CAnnotationChiroEPICOUT::FAC), "") << "the drawing composes the rows anew";
}

TEST(EpicFrontalReport, AnotherTextModeKeepsTheFirstComposedText)
{
    FakeImage image;
    auto box = ReportFromXml<CAnnotationChiroEPICOUT>();
    // In mode 0 the first drawing still composes the text. Later drawings repeat it, so the C
    // added below does not show.
    box->SetTextMode(0);
    const std::string first = DrawnText(*box, image);
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_C>(1.0));
    EXPECT_EQ(DrawnText(*box, image), first);
    // Back in mode -1 the next drawing composes again, and C appears without the box being loaded
    // anew.
    box->SetTextMode(-1);
    EXPECT_EQ(DrawnText(*box, image), kHeader + kRule + "Cx\t: 1.00\n");
}

TEST(EpicFrontalReport, TheUpdateRegionTakesOutTheDrawnBoxWithItsWideMarginOrEmptiesBeforeTheFirstDrawing)
{
    namespace g = mervok::tarn::graphics;
    FakeImage image;
    auto box = ReportFromXml<CAnnotationChiroEPICOUT>("", {100, 100});
    // The region starts as the whole 512 x 512 square. Before a drawing there is no box to cut
    // out, and the call empties the region instead of leaving it as it was.
    g::Region before(g::RectF(0, 0, 512, 512));
    box->AddUpdateRegion(image, before);
    EXPECT_TRUE(before.IsEmpty());

    DrawnText(*box, image);
    const RECT r = box->GetBoxRect();
    g::Region region(g::RectF(0, 0, 512, 512));
    box->AddUpdateRegion(image, region);
    // Pen width 1 + 2 = 3: the margin is 5 x 3 + 5 = 20 pixels.
    EXPECT_FALSE(region.IsVisible({80.5, 80.5}));
    EXPECT_TRUE(region.IsVisible({79.5, 79.5}));
    EXPECT_FALSE(region.IsVisible({80.0 + r.right - r.left + 19, 80.0 + r.bottom - r.top + 19}));
    // Far from the box the region is kept: after a drawing only the box and its margin are taken
    // out.
    EXPECT_TRUE(region.IsVisible({500.5, 500.5}));
}

} // namespace

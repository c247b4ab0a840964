// The EPIC axial report: A from the first AO A circle tool or typed by the user, published for the frontal
// report, and the user's A kept in the XML.
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_A.h"
#include "annotation/chiro/epic/EpicReportTestSupport.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/ScopedAnnotationUi.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

const std::string kHeader = "\tEPIC - Axial\t\n" + kRule;

// An AO A circle through four points around (r, r) with radius r: at 0.254 mm per pixel a radius of 100
// pixels is a diameter of 2 inches.
void AddACircle(FakeImage& image, int r, const std::string& type = "TA_ANNO_CHIRO_AO_A_A")
{
    image.annotations.Add(FigureFromXml(type, {{2 * r, r}, {r, 2 * r}, {0, r}, {r, 0}}));
}

TEST(EpicAxialReport, AIsTheFirstACircleToolsDiameter)
{
    struct Case {
        const char* name;
        std::vector<int> radii;
        std::string type;
        std::string text;
    } cases[] = {
        {"none", {}, "TA_ANNO_CHIRO_AO_A_A", kHeader},
        {"one", {25}, "TA_ANNO_CHIRO_AO_A_A", kHeader + "A:   0.50"},
        {"the first of two", {100, 25}, "TA_ANNO_CHIRO_AO_A_A", kHeader + "A:   2.00"},
        {"under its EPIC name", {25}, "TA_ANNO_CHIRO_EPIC_A_A", kHeader + "A:   0.50"},
        {"a C circle is no source", {25}, "TA_ANNO_CHIRO_AO_A_C", kHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        image.SetSquareSpacing(0.254);
        for (int r : c.radii) {
            AddACircle(image, r, c.type);
        }
        auto box = ReportFromXml<CAnnotationChiroEPICOUT_A>();
        image.annotations.Add(box);
        EXPECT_EQ(DrawnText(*box, image), c.text);
        EXPECT_EQ(box->GetResult().valid, c.text != kHeader);
    }
}

TEST(EpicAxialReport, TheHeaderMovesRightWhenTheSecondPointLiesLeftOfTheAnchor)
{
    auto box = std::make_shared<CAnnotationChiroEPICOUT_A>();
    box->SetPoints({{200, 50}, {100, 50}});
    box->SetState(CTarnAnnotation::kStateIdle);
    FakeImage image;
    EXPECT_EQ(DrawnText(*box, image), std::string(32, ' ') + kHeader);
}

// Runs the dialog on the box: the script edits it and says OK or Cancel.
bool RunDialog(CAnnotationChiroEPICOUT_A& box, CTarnImage& image,
               std::function<DialogResult(CChiroEPICOUT_ADlg&)> script)
{
    ScriptedAnnotationUi ui;
    ScopedAnnotationUi scoped(ui);
    ui.ExpectDialog<CChiroEPICOUT_ADlg>(std::move(script));
    return box.OnLButtonDblClk(image, {20, 20});
}

std::function<DialogResult(CChiroEPICOUT_ADlg&)> Typing(const std::string& text)
{
    return [text](CChiroEPICOUT_ADlg& d) {
        EXPECT_TRUE(d.EditText(CChiroEPICOUT_ADlg::kValueEdit, text));
        return DialogResult::Ok;
    };
}

TEST(EpicAxialReport, ATypedZeroIsTakenAsTheUsersA)
{
    FakeImage image;
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_A>();
    DrawnText(*box, image);
    EXPECT_TRUE(RunDialog(*box, image, [](CChiroEPICOUT_ADlg& d) {
        EXPECT_FALSE(d.set) << "no A to show";
        EXPECT_TRUE(d.EditText(CChiroEPICOUT_ADlg::kValueEdit, "0"));
        return DialogResult::Ok;
    }));
    EXPECT_TRUE(box->GetA().userDefined);
    EXPECT_EQ(DrawnText(*box, image), kHeader + "A:   0.00");
    EXPECT_TRUE(box->GetResult().valid);
}

TEST(EpicAxialReport, TheDialogOverridesUnsetsOrLeavesTheGatheredA)
{
    FakeImage image;
    image.SetSquareSpacing(0.254);
    AddACircle(image, 25);
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_A>();
    DrawnText(*box, image);

    // Within 0.0001 of the gathered 0.5: the user's entry is the shown value, A stays gathered.
    EXPECT_TRUE(RunDialog(*box, image, Typing("0.50005")));
    EXPECT_FALSE(box->GetA().userDefined);
    EXPECT_EQ(box->GetResult().value, 0.5);

    EXPECT_FALSE(RunDialog(*box, image, [](CChiroEPICOUT_ADlg& d) {
        EXPECT_TRUE(d.EditText(CChiroEPICOUT_ADlg::kValueEdit, "3"));
        return DialogResult::Cancel;
    }));
    EXPECT_FALSE(box->GetA().userDefined);

    EXPECT_TRUE(RunDialog(*box, image, Typing("1.25")));
    EXPECT_TRUE(box->GetA().userDefined);
    EXPECT_EQ(DrawnText(*box, image), kHeader + "A:   1.25") << "the user's A is not gathered";

    // Unset: cleared at once and gathered again at the next drawing.
    EXPECT_TRUE(RunDialog(*box, image, [](CChiroEPICOUT_ADlg& d) {
        d.Click(CChiroEPICOUT_ADlg::kClearButton);
        return DialogResult::Ok;
    }));
    EXPECT_FALSE(box->GetResult().valid);
    EXPECT_FALSE(box->GetA().userDefined);
    EXPECT_EQ(DrawnText(*box, image), kHeader + "A:   0.50");
}

TEST(EpicAxialReport, TheUsersAIsSavedAndShownWhereTheBoxIsDrawnFromItsXml)
{
    FakeImage image;
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_A>();
    EXPECT_TRUE(RunDialog(*box, image, Typing("1.25")));
    const std::string written = WrittenXml(*box);
    EXPECT_EQ(written, "<annotation type=\"TA_ANNO_CHIRO_EPIC_OUT_A\" colorset=\"0\" id=\"INVALID\">"
                       "<points count=\"1\"><point x=\"20\" y=\"20\"/></points>"
                       "<A value=\"1.250000\"/><isAUserDefined value=\"true\"/></annotation>");

    auto reread = std::make_shared<CAnnotationChiroEPICOUT_A>();
    EXPECT_EQ(reread->FromXML(ParseXml(written)), 1);
    FakeImage burn(400, 300);
    EXPECT_EQ(DrawnText(*reread, burn), kHeader + "A:   1.25");
    EXPECT_EQ(reread->GetResult().value, 1.25);
}

TEST(EpicAxialReport, XmlWithoutTheUsersAReadsAsBefore)
{
    FakeImage burn(400, 300);
    // Written without the user flag, A is a gathered value: the next drawing gathers again.
    for (const char* children : {"", "<A value=\"0.75\"/>"}) {
        auto box = ReportFromXml<CAnnotationChiroEPICOUT_A>(children);
        EXPECT_EQ(DrawnText(*box, burn), kHeader) << children;
        EXPECT_FALSE(box->GetResult().valid);
        EXPECT_FALSE(box->GetA().userDefined);
    }
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_A>();
    EXPECT_EQ(WrittenXml(*box).find("<A "), std::string::npos) << "no A, nothing written";
}

} // namespace

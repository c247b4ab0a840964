// The leg-length rulers: the interpolated table of both kinds, readings through the dialog on creation and
// double-click, the XML of the readings, and the readings or marks that give no scale.
#include "annotation/chiro/measure/AnnotationChiroLegLengths.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/ScopedAnnotationUi.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

using Result = ScriptedAnnotationUi::DialogResult;

// Checks leg rulers that build a linear scale over image height from the readings at two marks and
// print its value at the landmarks. Readings are held tenfold, so a stored 1000 stands for 100. A
// tool comes either from FromXml or from simulated clicks, is drawn on a recording canvas, and its
// table is compared as the last text drawn. Tests that open the reading dialog queue the scripted
// answers first, in the order in which the dialogs are to appear.
std::shared_ptr<CChiroLegRuler> FromXml(const std::string& type, const std::vector<POINT>& points,
                                        const std::string& reading1, const std::string& reading2)
{
    std::string xml = "<annotation type=\"" + type + "\" colorset=\"0\" id=\"l\"><points count=\"" +
                      std::to_string(points.size()) + "\">";
    for (const POINT& p : points) {
        xml += "<point x=\"" + std::to_string(p.x) + "\" y=\"" + std::to_string(p.y) + "\"/>";
    }
    xml += "</points><ruler_measurement_1 value=\"" + reading1 + "\"/><ruler_measurement_2 value=\"" + reading2 +
           "\"/></annotation>";
    auto tool = std::dynamic_pointer_cast<CChiroLegRuler>(CreateAnnotationFromXml(ParseXml(xml)));
    // A non-void function cannot use the ASSERT_ macros, so a wrong type is recorded with EXPECT_.
    EXPECT_TRUE(tool);
    return tool;
}

// The first two points are the ruler marks, 1000 pixels apart in height. The next two are the left
// and right landmarks, at 3/4 and 4/5 of the way down, and the last is the table's anchor.
const std::vector<POINT> kLegPoints{{10, 500}, {10, 1500}, {100, 1250}, {200, 1300}, {300, 100}};

// The canvas belongs to the caller, so a test can go on to inspect the rectangles, lines and fonts
// of the same drawing. An empty result means that no text was drawn.
std::string DrawnTable(CTarnAnnotation& tool, g::RecordingCanvas& canvas)
{
    FakeImage image(2000, 2000);
    tool.Draw(image, canvas);
    const std::vector<std::string> texts = canvas.Texts();
    return texts.empty() ? std::string() : texts.back();
}

TEST(ChiroLegLengths, ReadingsInterpolatedAtTheLandmarksInAMonospaceTableInADashedBox)
{
    const auto tool = FromXml("TA_ANNO_CHIRO_LEG_LENGTHS", kLegPoints, "1000", "600");
    g::RecordingCanvas canvas;
    // The scale runs from 100 at y 500 to 60 at y 1500. At 1250 that gives 100 - 0.75 * 40 = 70,
    // and at 1300 it gives 100 - 0.8 * 40 = 68.
    EXPECT_EQ(DrawnTable(*tool, canvas), "LEG LENGTHS \n------------\n  L      R\n70.00  68.00");
    const auto strings = canvas.CallsOf(g::CallKind::DrawString);
    ASSERT_FALSE(strings.empty());
    EXPECT_TRUE(strings.back().font->IsMonospace());
    EXPECT_EQ(strings.back().rect.x, 300);
    const auto rects = canvas.CallsOf(g::CallKind::DrawRectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].pen->GetDashStyle(), g::DashStyle::Dash);
    // The box starts 5 pixels left of and above the anchor (300, 100).
    EXPECT_EQ(tool->GetTableBox().left, 295);
    EXPECT_EQ(tool->GetTableBox().top, 95);
    // Idle on the burn overlay: no ruler or level lines.
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty());
    // Dereferencing the pointer gives an lvalue, which a non-const reference can bind, and the
    // temporary image lives until the whole statement ends.
    EXPECT_EQ(tool->HitTest(*std::make_unique<FakeImage>(2000, 2000), {300, 100}), CChiroLegRuler::kHitTable);
}

TEST(ChiroLegLengths, KneeTableWithWideValuesInBothFields)
{
    // Readings 0 and 910 over 1000 pixels: the femur landmarks at 500 read 45.5.
    const auto tool = FromXml("TA_ANNO_CHIRO_LEG_LENGTHS_KNEE",
                              {{0, 0}, {0, 1000}, {5, 500}, {6, 500}, {7, 1000}, {8, 0}, {900, 900}}, "0", "910");
    g::RecordingCanvas canvas;
    EXPECT_EQ(DrawnTable(*tool, canvas),
              " LEG LENGTH KNEE ANALYSIS\n--------------------------\n                L      R\n"
              "BOTTOM FEMUR  45.50  45.50\nTOP TIBIA     91.00   0.00");
}

TEST(ChiroLegLengths, AMissingReadingOrMarksAtOneHeightGiveNoValues)
{
    struct Case {
        std::vector<POINT> points;
        const char* reading1;
        const char* reading2;
    };
    // Both marks lie at y 500, which leaves no height to spread the readings over.
    const std::vector<POINT> level{{10, 500}, {20, 500}, {100, 1250}, {200, 1300}, {300, 100}};
    for (const Case& c : {Case{kLegPoints, "-1", "600"}, Case{kLegPoints, "1000", "-1"}, Case{level, "1000", "600"}}) {
        const auto tool = FromXml("TA_ANNO_CHIRO_LEG_LENGTHS", c.points, c.reading1, c.reading2);
        g::RecordingCanvas canvas;
        EXPECT_EQ(DrawnTable(*tool, canvas), "LEG LENGTHS \n------------\n  L      R\n   --     --");
    }
}

TEST(ChiroLegLengths, FourPointsFromXmlDrawOnlyTheHandles)
{
    // The table's anchor is the missing fifth point. The readings and landmarks are complete, so
    // only the point count can hold the table back.
    const auto tool =
        FromXml("TA_ANNO_CHIRO_LEG_LENGTHS", {{10, 500}, {10, 1500}, {100, 1250}, {200, 1300}}, "1000", "600");
    g::RecordingCanvas canvas;
    EXPECT_EQ(DrawnTable(*tool, canvas), "");
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 4u);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawRectangle).empty());
}

TEST(ChiroLegLengths, XmlKeepsTheTenfoldReadingsAndMinusOneForNone)
{
    // 950 must come back as written, not as 95, and the cleared second reading must stay -1 rather
    // than be dropped.
    const auto tool = FromXml("TA_ANNO_CHIRO_LEG_LENGTHS", kLegPoints, "950", "-1");
    const std::string xml = WrittenXml(*tool);
    EXPECT_NE(xml.find("<ruler_measurement_1 value=\"950\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ruler_measurement_2 value=\"-1\"/>"), std::string::npos) << xml;
}

TEST(ChiroLegLengths, CreationAsksForBothReadingsThenTakesLandmarksAndTheAnchor)
{
    ScriptedAnnotationUi ui;
    const ScopedAnnotationUi injected(ui);
    for (const char* typed : {"100", "60"}) {
        // The lambda runs later, during the clicks, so it copies the pointer instead of referring
        // to the loop variable.
        ui.ExpectDialog<ChiroLegLength_Dlg>([typed](ChiroLegLength_Dlg& dialog) {
            EXPECT_EQ(dialog.GetDlgItemText(ChiroLegLength_Dlg::kReadingEdit), "");
            EXPECT_TRUE(dialog.EditText(ChiroLegLength_Dlg::kReadingEdit, typed));
            return Result::Ok;
        });
    }
    FakeImage image(2000, 2000);
    AnnotationChiroLegLengths tool;
    // Stops before the anchor: the first four clicks must each report that creation is not
    // finished, and only the fifth completes the tool.
    for (std::size_t i = 0; i + 1 < kLegPoints.size(); ++i) {
        EXPECT_FALSE(tool.OnLButtonDown(image, kLegPoints[i]));
    }
    // The typed 100 and 60 are stored tenfold.
    EXPECT_EQ(tool.GetReading(0), 1000.0);
    EXPECT_EQ(tool.GetReading(1), 600.0);
    EXPECT_TRUE(tool.OnLButtonDown(image, kLegPoints.back()));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(tool.GetPoints(), kLegPoints);
    g::RecordingCanvas canvas;
    EXPECT_EQ(DrawnTable(tool, canvas), "LEG LENGTHS \n------------\n  L      R\n70.00  68.00");
}

TEST(ChiroLegLengths, DoubleClickOnAMarkShowsItsReadingAndAnEmptyTextClearsIt)
{
    ScriptedAnnotationUi ui;
    const ScopedAnnotationUi injected(ui);
    ui.ExpectDialog<ChiroLegLength_Dlg>([](ChiroLegLength_Dlg& dialog) {
        // The stored 955 stands for 95.5, but the edit field shows whole units with the fraction
        // cut off.
        EXPECT_EQ(dialog.GetDlgItemText(ChiroLegLength_Dlg::kReadingEdit), "95");
        EXPECT_TRUE(dialog.EditText(ChiroLegLength_Dlg::kReadingEdit, ""));
        return Result::Ok;
    });
    ui.ExpectDialog<ChiroLegLength_Dlg>([](ChiroLegLength_Dlg& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(ChiroLegLength_Dlg::kReadingEdit), "60");
        EXPECT_TRUE(dialog.EditText(ChiroLegLength_Dlg::kReadingEdit, "7"));
        return Result::Cancel;
    });
    FakeImage image(2000, 2000);
    const auto tool = FromXml("TA_ANNO_CHIRO_LEG_LENGTHS", kLegPoints, "955", "600");
    // One pixel beside the mark at (10, 500) still counts as a hit on it.
    EXPECT_TRUE(tool->OnLButtonDblClk(image, {11, 501}));
    EXPECT_EQ(tool->GetReading(0), CChiroLegRuler::kNoReading);
    // Cancel makes the call return false, and the typed 7 must not replace the stored 600.
    EXPECT_FALSE(tool->OnLButtonDblClk(image, {10, 1500}));
    EXPECT_EQ(tool->GetReading(1), 600.0);
    // A landmark is not a ruler mark.
    EXPECT_FALSE(tool->OnLButtonDblClk(image, {100, 1250}));
}

TEST(ChiroLegLengths, DraggingTheTableMovesOnlyItsAnchor)
{
    FakeImage image(2000, 2000);
    const auto tool = FromXml("TA_ANNO_CHIRO_LEG_LENGTHS", kLegPoints, "1000", "600");
    g::RecordingCanvas canvas;
    DrawnTable(*tool, canvas);
    tool->BeginDrag(image, {300, 100}, CChiroLegRuler::kHitTable);
    EXPECT_EQ(tool->GetCursor(CursorId::Default), CursorId::Move);
    // The table is grabbed exactly at its anchor, so the move by (20, -10) puts the anchor under
    // the pointer at (320, 90).
    EXPECT_TRUE(tool->OnMouseDrag(image, {320, 90}));
    std::vector<POINT> moved = kLegPoints;
    moved[4] = {320, 90};
    EXPECT_EQ(tool->GetPoints(), moved);
    tool->EndDrag(true);
    // Once the drag has ended, a further mouse move must be refused.
    EXPECT_FALSE(tool->OnMouseDrag(image, {0, 0}));
}

} // namespace

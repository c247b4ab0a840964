// The relative-angle analysis: its table from XML, the sign rule and the F key, XML out of range, creation
// through the vertebra dialog, and lines that cannot be measured.
#include "annotation/chiro/relative/AnnotationChiroRelativeAngle.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ScopedAnnotationUi.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// The table text is matched with its exact padding and tabs; the rule of 67 dashes appears again
// above the regional rows.
const std::string kHeader =
    "                     Relative Angles\n\t\tMeasured\tStandard\tDifference\n" + std::string(67, '-') + "\n";

// The count attribute is taken from the list itself, so it agrees with the points written even
// when there are none.
std::string PointsXml(const std::vector<POINT>& points)
{
    std::string xml = "<points count=\"" + std::to_string(points.size()) + "\">";
    for (const POINT& p : points) {
        xml += "<point x=\"" + std::to_string(p.x) + "\" y=\"" + std::to_string(p.y) + "\"/>";
    }
    return xml + "</points>";
}

// The tool read from XML with the given range and points.
std::shared_ptr<CAnnotationChiroRelativeAngle> FromXml(const std::string& first, const std::string& last,
                                                       const std::vector<POINT>& points,
                                                       const std::string& flipped = "false")
{
    // The range comes in as text so that a test can pass a value outside the spine. Vertebrae are
    // numbered from 0 for C1 down to 24 for S1, with L1 at 19 and L5 at 23.
    auto tool = std::make_shared<CAnnotationChiroRelativeAngle>();
    const std::string xml = "<annotation type=\"TA_ANNO_CHIRO_RELATIVE_ANGLE\" colorset=\"0\" id=\"a\">" +
                            PointsXml(points) + "<flipped value=\"" + flipped +
                            "\"/><first_measured_vert_index value=\"" + first +
                            "\"/><last_measured_vert_index value=\"" + last + "\"/></annotation>";
    // Reading is expected to succeed even for a range that makes no sense; such a range shows only
    // later, as a missing table.
    EXPECT_EQ(tool->FromXML(ParseXml(xml)), 1);
    return tool;
}

// L1 (0,0)-(100,0), L2 (0,0)-(80,60), then L3 to S1 horizontal, and the table anchor.
std::vector<POINT> LumbarLines()
{
    // Two points make a line and the odd one at the end is the table's anchor. L2 rises by 60 over
    // 80, which is 36.87 degrees, so L1-L2 and L2-L3 get the same angle with opposite signs, and
    // the later rows are 0.
    std::vector<POINT> points{{0, 0}, {100, 0}, {0, 0}, {80, 60}};
    for (int k = 2; k < 6; ++k) {
        points.push_back({0, 100 * k});
        points.push_back({100, 100 * k});
    }
    points.push_back({300, 300});
    return points;
}

// Draws on a recording canvas and sorts the texts: the one with the title is the table, the others
// are line labels and go to the list if one is given. An empty result means that no table was
// drawn.
std::string DrawnTable(CAnnotationChiroRelativeAngle& tool, std::vector<std::string>* labels = nullptr)
{
    FakeImage image;
    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    std::string table;
    for (const std::string& text : canvas.Texts()) {
        if (text.find("Relative Angles") != std::string::npos) {
            table = text;
        } else if (labels) {
            labels->push_back(text);
        }
    }
    return table;
}

// The percentage is the distance from the standard over the size of the standard: from -5.00 to
// 36.87 is 41.87, and 41.87 / 5 is 837.40%. Regional rows stand below the second rule and appear
// only for regions that the range covers.
TEST(ChiroRelativeAngle, LumbarTableFromXmlShowsSignedRowsAndTheRegionsTheRangeCovers)
{
    const auto tool = FromXml("19", "24", LumbarLines());
    const std::string table = DrawnTable(*tool);
    EXPECT_EQ(table.rfind(kHeader, 0), 0u) << table;
    EXPECT_NE(table.find("\nL1-L2               36.87               -5.00              837.40%\n"), std::string::npos)
        << table;
    EXPECT_NE(table.find("\nL2-L3              -36.87"), std::string::npos) << table;
    EXPECT_NE(table.find(std::string(67, '-') + "\nL1-L5"), std::string::npos) << table;
    EXPECT_EQ(table.find("C2-C7"), std::string::npos);
    EXPECT_EQ(table.find("T12-L1"), std::string::npos);
    // Five segment rows, L1-L2 to L5-S1.
    EXPECT_NE(table.find("\nL5-S1"), std::string::npos);
    // The table's frame is dashed and stands 5 pixels clear of the anchor. Drawn for real, nothing lies in the
    // 3 columns inside its right border: the widest row's "%" stays clear of it.
    FakeImage image(1000, 1000);
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    const auto rects = canvas.CallsOf(g::CallKind::DrawRectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].pen->GetDashStyle(), g::DashStyle::Dash);
    const g::RectF box = rects[0].rect;
    EXPECT_EQ(box.x, 295);
    EXPECT_EQ(box.y, 295);
    // The recording supplies the frame's rectangle, and this second pass onto the image supplies
    // the pixels to look at.
    tool->Draw(image, image.GetCanvas());
    // A pen straddles the edge it draws, so half its width is taken off to reach the inner side of
    // the right border.
    const int border = int(box.x + box.width - rects[0].pen->GetWidth() / 2.0);
    int litBesideBorder = 0;
    // Three rows at the top and bottom are left out, so that the horizontal borders are not
    // counted as text.
    for (int y = int(box.y) + 3; y < int(box.y + box.height) - 3; ++y) {
        for (int x = border - 3; x < border; ++x) {
            litBesideBorder += IsLit(image, x, y);
        }
    }
    EXPECT_EQ(litBesideBorder, 0);
}

// The region is shown when the range holds both L1 and L5, with its own ends included, so 19 to 23
// is enough and 19 to 22 is not. The percentage is (36.87 + 40) / 40, or 192.17%.
TEST(ChiroRelativeAngle, TheLumbarRegionalRowComparesTheL1AndL5LinesWhenTheRangeHoldsBoth)
{
    // L1 level, L2 to L4 a little steeper each, L5 at 36.87 degrees, S1 steeper still: only the L1 and L5
    // lines give 36.87 (L2 with L5 gives 31.16, L1 with S1 53.13).
    const std::vector<POINT> lines{{0, 0},   {100, 0},   {0, 100}, {100, 110}, {0, 200}, {100, 220},
                                   {0, 300}, {100, 330}, {0, 400}, {80, 460},  {0, 500}, {60, 580}};
    const std::string row = "\nL1-L5               36.87              -40.00              192.17%\n";
    struct Case {
        const char* first;
        const char* last;
        std::size_t lineCount;
        bool shown;
    };
    const Case cases[] = {
        {"19", "24", 6, true}, // L1 to S1
        {"19", "23", 5, true}, // L1 to L5, the range's own ends
        {"19", "22", 4, false},
        {"20", "24", 5, false}, // L2 to S1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + ".." + c.last);
        // Takes the first lineCount lines of two points each; the anchor has to follow them, since
        // the last odd point is where the table goes. For a range from L2 the first line then
        // stands for L2, which does no harm as only the missing row is checked.
        std::vector<POINT> points(lines.begin(), lines.begin() + 2 * c.lineCount);
        points.push_back({300, 300});
        const auto tool = FromXml(c.first, c.last, points);
        const std::string table = DrawnTable(*tool);
        EXPECT_EQ(table.find("L1-L5") != std::string::npos, c.shown) << table;
        if (c.shown) {
            EXPECT_NE(table.find(std::string(67, '-') + row), std::string::npos) << table;
        }
    }
}

TEST(ChiroRelativeAngle, LineLabelsSkipTheSecondLineAndShowTheAngleAboveEachLaterLine)
{
    const auto tool = FromXml("19", "24", LumbarLines());
    std::vector<std::string> labels;
    DrawnTable(*tool, &labels);
    // Shadow and text of each label: line 0 (row L1-L2), line 2 (L2-L3), lines 3 to 5 (0 degrees).
    const std::vector<std::string> expected{"36.9", "36.9", "-36.9", "-36.9", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"};
    EXPECT_EQ(labels, expected);
}

// The sign is turned in the stored values, not just in the text: they are read right after the key
// press, with no new computation or drawing in between. Rows without a value must stay without
// one.
TEST(ChiroRelativeAngle, FlipKeyNegatesEveryMeasuredValue)
{
    FakeImage image;
    const auto tool = FromXml("19", "24", LumbarLines());
    // Nothing is drawn in this test, so the angles have to be computed by hand before they can be
    // read.
    tool->ComputeAngles();
    std::vector<std::optional<double>> before;
    for (int row = 0; row < CAnnotationChiroRelativeAngle::kRows; ++row) {
        before.push_back(tool->Measured(row));
    }
    EXPECT_TRUE(tool->OnKeyDown(image, 70, 0));
    EXPECT_TRUE(tool->IsFlipped());
    for (int row = 0; row < CAnnotationChiroRelativeAngle::kRows; ++row) {
        ASSERT_EQ(tool->Measured(row).has_value(), before[row].has_value()) << row;
        if (before[row]) {
            EXPECT_DOUBLE_EQ(*tool->Measured(row), -*before[row]) << row;
        }
    }
    // The sign changes the percentage as well, since the standard does not flip: from -5.00 to
    // -36.87 is 31.87, and 31.87 / 5 is 637.40%.
    EXPECT_NE(tool->TableText().find("\nL1-L2              -36.87               -5.00              637.40%\n"),
              std::string::npos);
    EXPECT_TRUE(tool->OnKeyDown(image, 102, 0));
    EXPECT_FALSE(tool->IsFlipped());
    EXPECT_FALSE(tool->OnKeyDown(image, 71, 0));
}

// The range and the flag survive a round trip, and so does an unset range of -1. A flag text other
// than "true", here "yes", reads as not flipped.
TEST(ChiroRelativeAngle, XmlWritesTheRangeAndFlagBack)
{
    const auto tool = FromXml("19", "24", LumbarLines(), "true");
    const std::string xml = WrittenXml(*tool);
    EXPECT_NE(xml.find("<flipped value=\"true\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<first_measured_vert_index value=\"19\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<last_measured_vert_index value=\"24\"/>"), std::string::npos) << xml;

    const auto unset = FromXml("-1", "-1", LumbarLines(), "yes");
    EXPECT_FALSE(unset->IsFlipped());
    const std::string unsetXml = WrittenXml(*unset);
    EXPECT_NE(unsetXml.find("<first_measured_vert_index value=\"-1\"/>"), std::string::npos) << unsetXml;
}

// A bad range costs the table and the line labels but not the lines. The cases cover a negative
// first or last vertebra, one past the end, a last before the first, and the largest int, where
// adding even 1 to the index would overflow.
TEST(ChiroRelativeAngle, VertebraIndexesOutsideTheSpineDrawTheLinesButNoTable)
{
    struct Case {
        const char* first;
        const char* last;
    };
    for (const Case& c : {Case{"-5", "24"}, Case{"30", "24"}, Case{"19", "99"}, Case{"0", "-5"}, Case{"20", "19"},
                          Case{"-1", "24"}, Case{"2147483647", "2147483647"}}) {
        SCOPED_TRACE(std::string(c.first) + ".." + c.last);
        // More lines than the spine has below the first vertebra, too.
        std::vector<POINT> points = LumbarLines();
        // Adding 25 lines to the six makes 31, more than the 25 vertebrae, so indexing by line
        // would run off the spine if the range were not checked first. Points go in as pairs,
        // which keeps the later lines and the anchor aligned.
        for (int k = 0; k < 25; ++k) {
            points.insert(points.begin(), {POINT{0, k}, POINT{50, k}});
        }
        const auto tool = FromXml(c.first, c.last, points);
        FakeImage image;
        g::RecordingCanvas canvas;
        tool->Draw(image, canvas);
        EXPECT_TRUE(canvas.Texts().empty());
        // Integer division drops the anchor: 63 points are 31 lines.
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), points.size() / 2);
        EXPECT_TRUE(tool->TableText().empty());
        for (int row = 0; row < CAnnotationChiroRelativeAngle::kRows; ++row) {
            EXPECT_FALSE(tool->Measured(row)) << row;
        }
    }
}

// From L2 to S1 there are five vertebrae, so five of the ten lines are used and the fifth is S1.
// The remaining ones must not push the index past the last row.
TEST(ChiroRelativeAngle, MoreLinesThanVertebraeBelowTheFirstAreIgnored)
{
    std::vector<POINT> points;
    for (int k = 0; k < 10; ++k) {
        points.push_back({0, 10 * k});
        points.push_back({100, 10 * k});
    }
    points.push_back({300, 300});
    const auto tool = FromXml("20", "24", points);
    const std::string table = DrawnTable(*tool);
    EXPECT_NE(table.find("\nL5-S1                0.00              -33.00              100.00%\n"), std::string::npos)
        << table;
    EXPECT_EQ(table.find("L1-L2"), std::string::npos);
}

// A dash stands for a value that cannot be measured. L3 has no length and therefore no direction,
// which spoils both rows that use it; L5 and S1 have no line at all, which takes L4-L5 and the
// L1-L5 region with them.
TEST(ChiroRelativeAngle, ParallelAndMissingLinesGiveNoNumberThatIsNotOne)
{
    // Two parallel lines whose unit vectors' dot product rounds just above 1, a zero-length line, and a
    // range that reaches beyond the lines drawn.
    const std::vector<POINT> points{{0, 0},   {1, 5},  {10, 0},  {11, 5},   {20, 20},
                                    {20, 20}, {40, 0}, {140, 0}, {300, 300}};
    // Both lines run along (1, 5). An arc cosine of a value just above 1 is not a number, so L1-L2
    // shows 0.00 only if the product is limited to 1 first.
    const auto tool = FromXml("19", "24", points);
    const std::string table = DrawnTable(*tool);
    EXPECT_EQ(table.find("nan"), std::string::npos) << table;
    EXPECT_NE(table.find("\nL1-L2                0.00               -5.00              100.00%\n"), std::string::npos)
        << table;
    EXPECT_NE(table.find("\nL2-L3                  --               -6.00                  --\n"), std::string::npos)
        << table;
    EXPECT_NE(table.find("\nL3-L4                  --"), std::string::npos) << table;
    EXPECT_NE(table.find("\nL4-L5                  --"), std::string::npos) << table;
    EXPECT_NE(table.find("\nL1-L5                  --"), std::string::npos) << table;
    ASSERT_TRUE(tool->Measured(19));
    EXPECT_EQ(std::fabs(*tool->Measured(19)), 0.0);
}

// L1 falls by 1 over 20000, about 0.003 degrees, and L2 is level. The percentage comes from the
// unrounded angle, 4.997 / 5 or 99.94%; the displayed 0.00 would give 100.00%.
TEST(ChiroRelativeAngle, NearlyParallelLinesShowAZeroWithoutASign)
{
    // L2 turns 0.003 degrees the negative way from L1: a measured -0.00 that rounds to no angle at all.
    const auto tool = FromXml("19", "20", {{0, 0}, {20000, 1}, {0, 100}, {20000, 100}, {300, 300}});
    std::vector<std::string> labels;
    const std::string table = DrawnTable(*tool, &labels);
    EXPECT_NE(table.find("\nL1-L2                0.00               -5.00               99.94%\n"), std::string::npos)
        << table;
    EXPECT_EQ(labels, (std::vector<std::string>{"0.0", "0.0"}));
    ASSERT_TRUE(tool->Measured(19));
    EXPECT_LT(*tool->Measured(19), 0.0) << "the value keeps its sign; only its text has none";
}

// Image y grows downwards, so a line that rises to the right has a negative angle here. Drawn from
// right to left, its raw direction would be 150 degrees away from the horizontal, yet the row must
// show -30.00 both times. The difference of 1.00 from -29.00 is 3.45% of it.
TEST(ChiroRelativeAngle, FirstRowIsTheC1LineAgainstTheHorizontalWhicheverWayItWasDrawn)
{
    // C1 rising 30 degrees to the right, drawn both ways; C2 horizontal.
    for (const std::vector<POINT>& c1 :
         {std::vector<POINT>{{0, 0}, {866, -500}}, std::vector<POINT>{{866, -500}, {0, 0}}}) {
        std::vector<POINT> points = c1;
        points.insert(points.end(), {{0, 100}, {100, 100}, {300, 300}});
        const auto tool = FromXml("0", "1", points);
        const std::string table = DrawnTable(*tool);
        EXPECT_NE(table.find("\nC1-Horizontal  -30.00              -29.00                3.45%\n"), std::string::npos)
            << table;
    }
}

// The dialog's answer 22 is L4. From there the last vertebra follows from the finished lines,
// first + lines - 1, and stops at 24 for S1, after which the next click can only be the table's
// anchor.
TEST(ChiroRelativeAngle, CreationTakesTheFirstVertebraFromTheDialogAndEndsAtTheSacrum)
{
    ScriptedAnnotationUi ui;
    const ScopedAnnotationUi injected(ui);
    // The answer has to be scripted before the first click, because that click is what opens the
    // dialog.
    ui.ExpectDialog<chiro_vertebra_selection_dlg>([](chiro_vertebra_selection_dlg& dialog) {
        dialog.SelectItem(chiro_vertebra_selection_dlg::kVertebraCombo, 22);
        return ScriptedAnnotationUi::DialogResult::Ok;
    });
    FakeImage image;
    CAnnotationChiroRelativeAngle tool;
    int y = 0;
    // Each click lands 10 lower than the one before, so the last point shows which click put it
    // there.
    const auto click = [&] { return tool.OnLButtonDown(image, {10, y += 10}); };
    EXPECT_FALSE(click());
    EXPECT_EQ(tool.GetFirst(), 22);
    EXPECT_EQ(tool.GetLast(), 22);
    // The first click adds the clicked point and a second one that follows the mouse.
    EXPECT_EQ(tool.GetPoints().size(), 2u);
    EXPECT_TRUE(tool.OnMouseMove(image, {77, 88}));
    EXPECT_EQ(tool.GetPoints().back(), (POINT{77, 88}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(click());
    }
    EXPECT_EQ(tool.GetLast(), 23); // two lines
    EXPECT_FALSE(click());
    EXPECT_FALSE(click());
    EXPECT_EQ(tool.GetLast(), 24); // three lines: L4, L5, S1
    // Six clicks have finished three lines, but creation goes on until the anchor is placed.
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_FALSE(click()); // the table anchor
    // The state is what tells that creation is over; the closing click still returned false.
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateDragging);
    EXPECT_EQ(tool.GetPoints().size(), 7u);
    EXPECT_EQ(tool.GetPoints().back(), (POINT{10, y}));
}

// A range that stops short of the sacrum: 5 is C6 and two lines reach 6, C7. The sacrum does not
// end the creation here, so the D key does.
TEST(ChiroRelativeAngle, DialogAnswerFiveAndTwoLinesGiveLastSix)
{
    ScriptedAnnotationUi ui;
    const ScopedAnnotationUi injected(ui);
    ui.ExpectDialog<chiro_vertebra_selection_dlg>([](chiro_vertebra_selection_dlg& dialog) {
        dialog.SelectItem(chiro_vertebra_selection_dlg::kVertebraCombo, 5);
        return ScriptedAnnotationUi::DialogResult::Ok;
    });
    FakeImage image;
    CAnnotationChiroRelativeAngle tool;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(tool.OnLButtonDown(image, {i, i}));
    }
    EXPECT_EQ(tool.GetFirst(), 5);
    EXPECT_EQ(tool.GetLast(), 6);
    // D drops the line being drawn and ends the creation.
    EXPECT_EQ(tool.GetPoints().size(), 5u);
    // 68 is the code of D. The count stays at 5, four points for the two finished lines and one
    // for the anchor.
    EXPECT_TRUE(tool.OnKeyDown(image, 68, 0));
    EXPECT_EQ(tool.GetPoints().size(), 5u);
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateDragging);
}

// 51 points are the most a full spine needs: two for each of the 25 vertebrae from C1 to S1, plus
// the anchor.
TEST(ChiroRelativeAngle, TheFiftyFirstPointEndsCreationAndLaterClicksAreIgnored)
{
    FakeImage image;
    CAnnotationChiroRelativeAngle tool; // no dialog answer: the range stays C1 to S1 until the last click
    std::vector<POINT> points(50, POINT{1, 1});
    tool.SetPoints(points);
    tool.SetState(CTarnAnnotation::kStateCreating);
    // The click that adds the 51st point still returns false. The next one returns true, and the
    // last point then holds its position.
    EXPECT_FALSE(tool.OnLButtonDown(image, {5, 5}));
    EXPECT_EQ(tool.GetPoints().size(), 51u);
    EXPECT_TRUE(tool.OnLButtonDown(image, {6, 6}));
    EXPECT_EQ(tool.GetLast(), 24);
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateDragging);
    EXPECT_EQ(tool.GetPoints().back(), (POINT{6, 6}));
}

// The type name used in the XML must lead the factory to this class; the cast would give null for
// any other kind.
TEST(ChiroRelativeAngle, FactoryCreatesTheKind)
{
    const AnnotationPtr created = CreateAnnotation("TA_ANNO_CHIRO_RELATIVE_ANGLE");
    ASSERT_TRUE(created);
    EXPECT_NE(dynamic_cast<CAnnotationChiroRelativeAngle*>(created.get()), nullptr);
}

} // namespace

// The modified Cobb, the modified angle and the two baseline angle tools on the fake image and the recording
// canvas.
#include "annotation/chiro/angles/BaselineAngles.h"
#include "annotation/chiro/angles/ModifiedAngles.h"
#include "annotation/support/DrawnFigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Labels are compared in the order they are drawn; an empty list means that no angle may appear.
struct LabelCase {
    const char* name;
    std::vector<POINT> points;
    std::vector<PlacedLabel> labels;
};

TEST(MCobb, ConnectorsFromTheMiddlesAndTheAngleBetweenSegments)
{
    FakeImage image;
    g::RecordingCanvas canvas;
    DrawFromXml(canvas, image, CAnnotationChiroMCobb::kTypeName, {{0, 0}, {100, 0}, {0, 100}, {100, 110}});
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    // The two segments come first and their connectors after them, so indexes 2 and 3 are the
    // connectors. The count is asserted because all four places are relied on below.
    ASSERT_EQ(lines.size(), 4u);
    // Middles (50, 0) and (50, 105); they meet at (50, 53).
    EXPECT_EQ(lines[2].points, (Segment{{50, 0}, {50, 53}}));
    // Both connectors end in the same point. Halfway between 0 and 105 is 52.5, which is expected
    // as 53.
    EXPECT_EQ(lines[3].points, (Segment{{50, 105}, {50, 53}}));
    EXPECT_EQ(lines[2].pen->GetDashStyle(), g::DashStyle::Dash);
    EXPECT_EQ(lines[0].pen->GetDashStyle(), g::DashStyle::Solid);
    // The second segment falls 10 over 100, so atan(0.1) gives 5.7°. The label stands 8 to the
    // right of the meeting point: 50 + 8 = 58.
    EXPECT_EQ(PlacedLabels(canvas), (std::vector<PlacedLabel>{{"5.7°", {58, 53}}}));

    // The order of the points in a segment counts: swapping the last pair turns 5.7° into 180 -
    // 5.7 = 174.3°. Angles are taken between neighbouring segments, so three segments give two.
    // The third segment has its middle at (50, 250), meets (50, 100) at (50, 175) and is labelled
    // at (58, 175).
    const LabelCase cases[] = {
        {"last pair placed the other way", {{0, 0}, {100, 0}, {100, 110}, {0, 100}}, {{"174.3°", {58, 53}}}},
        {"three segments give two angles",
         {{0, 0}, {100, 0}, {0, 100}, {100, 100}, {0, 200}, {100, 300}},
         {{"0.0°", {58, 50}}, {"45.0°", {58, 175}}}},
        {"one segment and an unpaired point", {{0, 0}, {100, 0}, {5, 5}}, {}},
        // A segment of zero length has no direction: no angle beside it.
        {"segment of zero length", {{0, 0}, {100, 0}, {50, 100}, {50, 100}}, {}},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        g::RecordingCanvas other;
        DrawFromXml(other, image, CAnnotationChiroMCobb::kTypeName, c.points);
        EXPECT_EQ(PlacedLabels(other), c.labels);
        // A point without a partner takes part in no segment but still shows its handle.
        EXPECT_EQ(HandleCentres(other).size(), c.points.size());
    }
}

TEST(MAngle, DeviationFromAStraightCourseAtEachInnerVertex)
{
    // Going straight on counts as 0° and a right-angled turn as 90°. The label is placed 10 right
    // of and 5 above the vertex: (10, 0) gives (20, -5). With a repeated point both inner vertices
    // touch the piece of zero length, so neither gets an angle.
    const LabelCase cases[] = {
        {"right-angled turn", {{0, 0}, {10, 0}, {10, 10}}, {{"90.0°", {20, -5}}}},
        {"straight on", {{0, 0}, {10, 0}, {20, 0}}, {{"0.0°", {20, -5}}}},
        {"two points: one segment", {{0, 0}, {10, 0}}, {}},
        {"a point left of the screen is drawn like any other",
         {{-1, 0}, {10, 0}, {10, 10}, {-1, 10}},
         {{"90.0°", {20, -5}}, {"90.0°", {20, 5}}}},
        {"a repeated point has no direction", {{0, 0}, {10, 0}, {10, 0}, {10, 10}}, {}},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        g::RecordingCanvas canvas;
        DrawFromXml(canvas, image, CAnnotationChiroMAngle::kTypeName, c.points);
        EXPECT_EQ(PlacedLabels(canvas), c.labels);
        // The course is open, so n points give n - 1 lines. The piece between two equal points is
        // counted as well.
        EXPECT_EQ(DrawnLines(canvas).size(), c.points.size() - 1);
    }
}

TEST(ModifiedAngles, ClicksUntilEscape)
{
    FakeImage image;
    CAnnotationChiroMCobb cobb;
    // A click returns false as long as the tool is still being created.
    for (const POINT& p : {POINT{0, 0}, POINT{10, 0}, POINT{0, 10}}) {
        EXPECT_FALSE(cobb.OnLButtonDown(image, p));
    }
    // Key 13 does not finish the tool; the Escape after it does.
    EXPECT_FALSE(cobb.OnKeyDown(image, 13, 0));
    EXPECT_TRUE(cobb.OnKeyDown(image, kKeyEscape, 0));
    // The third click never got its partner, so Escape drops it and keeps the complete segment.
    EXPECT_EQ(cobb.GetPoints(), (std::vector<POINT>{{0, 0}, {10, 0}}));
    EXPECT_EQ(cobb.GetState(), CTarnAnnotation::kStateIdle);
    // The tool is already finished, so a second Escape finds nothing to do and reports false.
    EXPECT_FALSE(cobb.OnKeyDown(image, kKeyEscape, 0));

    // With one click no segment remains after the unpaired point is dropped. The tool ends up
    // empty and passive instead of idle, though Escape still returns true.
    CAnnotationChiroMCobb single;
    single.OnLButtonDown(image, {1, 1});
    EXPECT_TRUE(single.OnKeyDown(image, kKeyEscape, 0));
    EXPECT_TRUE(single.GetPoints().empty());
    EXPECT_EQ(single.GetState(), CTarnAnnotation::kStatePassive);

    // This tool has no pairs to complete: a single point survives Escape and leaves it idle. Only
    // without any point does it become passive.
    CAnnotationChiroMAngle angle;
    angle.OnLButtonDown(image, {1, 1});
    EXPECT_TRUE(angle.OnKeyDown(image, kKeyEscape, 0));
    EXPECT_EQ(angle.GetPoints().size(), 1u);
    EXPECT_EQ(angle.GetState(), CTarnAnnotation::kStateIdle);
    CAnnotationChiroMAngle none;
    EXPECT_TRUE(none.OnKeyDown(image, kKeyEscape, 0));
    EXPECT_EQ(none.GetState(), CTarnAnnotation::kStatePassive);
}

// Gives the concrete class, so that tests can reach the line point count. The result is null when
// the XML yields nothing or another type.
std::shared_ptr<CAnnotationChiroBaselineAngle> BaselineFromXml(const std::vector<POINT>& points)
{
    return std::dynamic_pointer_cast<CAnnotationChiroBaselineAngle>(
        FigureFromXml(CAnnotationChiroBaselineAngle::kTypeName, points));
}

TEST(BaselineAngle, EachLineLabelledAtItsOwnPoint)
{
    // linePoints is how many leading points belong to lines, baseline included; the points after
    // them place the labels. lines counts the baseline too.
    struct Case {
        const char* name;
        std::vector<POINT> points;
        int linePoints;
        std::size_t lines;
        std::vector<PlacedLabel> labels;
    };
    // The baseline takes two points, and each measured line takes two more plus one label point at
    // the end. Five points are therefore 2 + 2 + 1 with 4 line points, and eight are 2 + 4 + 2
    // with 6. Each label is drawn exactly on its own point, without an offset.
    const Case cases[] = {
        {"one measured line with its label",
         {{0, 0}, {100, 0}, {0, 50}, {100, 150}, {50, 105}},
         4,
         2,
         {{"45.0°", {50, 105}}}},
        {"no label point yet", {{0, 0}, {100, 0}, {0, 50}, {100, 150}}, 4, 2, {}},
        {"two lines",
         {{0, 0}, {100, 0}, {0, 50}, {100, 150}, {0, 0}, {0, 100}, {50, 105}, {5, 55}},
         6,
         3,
         {{"45.0°", {50, 105}}, {"90.0°", {5, 55}}}},
        // A measured line of zero length has no direction: no angle on its label point.
        {"line of zero length", {{0, 0}, {100, 0}, {30, 30}, {30, 30}, {30, 35}}, 4, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        const auto tool = BaselineFromXml(c.points);
        ASSERT_NE(tool, nullptr);
        // The count is checked before Draw, so reading the XML must already have settled it.
        EXPECT_EQ(tool->GetLinePoints(), c.linePoints);
        g::RecordingCanvas canvas;
        tool->Draw(image, canvas);
        EXPECT_EQ(DrawnLines(canvas).size(), c.lines);
        EXPECT_EQ(PlacedLabels(canvas), c.labels);
    }
}

TEST(BaselineAngle, StoredSeparatorGivesTheLinePointCountOnFirstDrawing)
{
    FakeImage image;
    image.SetZoom(2.0, 2.0);
    // The entry with both coordinates INT_MIN is a separator, not a place: the points before it
    // form lines, those after it are label points. The first drawing takes its index, 4, as the
    // count and removes it from the list.
    auto tool = RestingTool<CAnnotationChiroBaselineAngle>(
        {{0, 0}, {100, 0}, {0, 50}, {100, 150}, {INT_MIN, INT_MIN}, {50, 105}});
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    EXPECT_EQ(tool->GetLinePoints(), 4);
    EXPECT_EQ(tool->GetPoints(), (std::vector<POINT>{{0, 0}, {100, 0}, {0, 50}, {100, 150}, {50, 105}}));
    // The label point (50, 105) appears at (100, 210) at zoom 2. Equal zoom on both axes leaves
    // the angle at 45.0°.
    EXPECT_EQ(PlacedLabels(canvas), (std::vector<PlacedLabel>{{"45.0°", {100, 210}}}));

    // Without a known count the lines are drawn but not labelled.
    auto unknown = RestingTool<CAnnotationChiroBaselineAngle>({{0, 0}, {100, 0}, {0, 50}, {100, 150}, {50, 105}});
    g::RecordingCanvas unlabelled;
    unknown->Draw(image, unlabelled);
    // The fifth point has no partner, so five points still give two lines.
    EXPECT_EQ(DrawnLines(unlabelled).size(), 2u);
    EXPECT_TRUE(LabelTexts(unlabelled).empty());
}

TEST(BaselineAngle, EscapeAddsALabelPointBelowEachMeasuredLine)
{
    FakeImage image;
    CAnnotationChiroBaselineAngle tool;
    // Seven clicks make the baseline, two measured lines and one unpaired point, (7, 7), which
    // Escape has to drop. That leaves 6 line points.
    for (const POINT& p :
         {POINT{0, 0}, POINT{100, 0}, POINT{-3, 50}, POINT{100, 150}, POINT{0, 0}, POINT{0, 9}, POINT{7, 7}}) {
        EXPECT_FALSE(tool.OnLButtonDown(image, p));
    }
    EXPECT_TRUE(tool.OnKeyDown(image, kKeyEscape, 0));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(tool.GetLinePoints(), 6);
    // (-3 + 100) / 2 = 48, (50 + 150) / 2 + 5 = 105; (0, 4 + 5).
    EXPECT_EQ(tool.GetPoints(),
              (std::vector<POINT>{{0, 0}, {100, 0}, {-3, 50}, {100, 150}, {0, 0}, {0, 9}, {48, 105}, {0, 9}}));
    // Written and read back, the count follows from the number of points.
    const auto back =
        std::dynamic_pointer_cast<CAnnotationChiroBaselineAngle>(CreateAnnotationFromXml(ParseXml(WrittenXml(tool))));
    ASSERT_NE(back, nullptr);
    // Eight points are 2 + 4 + 2, so 6 of them are line points.
    EXPECT_EQ(back->GetLinePoints(), 6);

    // After the unpaired third click is dropped only the baseline is left. It measures nothing by
    // itself, so the tool turns passive.
    CAnnotationChiroBaselineAngle baselineOnly;
    baselineOnly.OnLButtonDown(image, {0, 0});
    baselineOnly.OnLButtonDown(image, {1, 0});
    baselineOnly.OnLButtonDown(image, {2, 0});
    EXPECT_TRUE(baselineOnly.OnKeyDown(image, kKeyEscape, 0));
    EXPECT_EQ(baselineOnly.GetState(), CTarnAnnotation::kStatePassive);
}

TEST(BaselineAngle, HitLinesAndDragThemWhole)
{
    FakeImage image;
    const auto tool = BaselineFromXml({{0, 0}, {100, 0}, {0, 50}, {100, 150}, {50, 105}});
    // A hit on a line returns the position of its first point, counted from 1: the baseline gives
    // 1 and the line starting at index 2 gives 3. A hit on a handle returns kHitHandle plus the
    // index counted from 0, so the label point gives + 4.
    EXPECT_EQ(tool->HitTest(image, {50, 2}), 1);
    EXPECT_EQ(tool->HitTest(image, {25, 76}), 3);
    EXPECT_EQ(tool->HitTest(image, {50, 106}), CTarnAnnotation::kHitHandle + 4);
    EXPECT_EQ(tool->HitTest(image, {300, 300}), 0);

    EXPECT_FALSE(tool->OnMouseDrag(image, {10, 10})) << "only while dragged";
    // The drag runs from (25, 76) to (35, 71), a shift of +10 and -5. Both ends of the line that
    // was hit move by it, while the baseline and the label point stay where they were.
    tool->BeginDrag(image, {25, 76}, 3);
    EXPECT_TRUE(tool->OnMouseDrag(image, {35, 71}));
    EXPECT_EQ(tool->GetPoints(), (std::vector<POINT>{{0, 0}, {100, 0}, {10, 45}, {110, 145}, {50, 105}}));
}

std::shared_ptr<CAnnotationChiroBaselineAngleO> BaselineOFromXml(const std::vector<POINT>& points)
{
    return std::dynamic_pointer_cast<CAnnotationChiroBaselineAngleO>(
        FigureFromXml(CAnnotationChiroBaselineAngleO::kTypeName, points));
}

TEST(BaselineAngleO, FirstDrawingAddsSeparatorAndLabelPoint)
{
    FakeImage image;
    const auto tool = BaselineOFromXml({{0, 0}, {100, 0}, {40, -50}, {60, 50}});
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    // The measured line crosses the baseline at (50, 0). The first drawing stores that crossing as
    // the label point, behind a separator that closes the four line points.
    const std::vector<POINT> settled{{0, 0}, {100, 0}, {40, -50}, {60, 50}, {INT_MIN, INT_MIN}, {50, 0}};
    EXPECT_EQ(tool->GetPoints(), settled);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 3u);
    // The measured line is drawn from its second point to its first. The dash-dotted line after it
    // runs at x = 50, through the crossing and at right angles to the baseline.
    EXPECT_EQ(lines[1].points, (Segment{{60, 50}, {40, -50}}));
    EXPECT_EQ(lines[2].points, (Segment{{50, 300}, {50, -400}}));
    EXPECT_EQ(lines[2].pen->GetDashStyle(), g::DashStyle::DashDot);
    // The measured line leans 20 over 100 from that perpendicular: atan(0.2) = 11.3°, and in this
    // point order the label shows 180 - 11.3 = 168.7°.
    EXPECT_EQ(PlacedLabels(canvas), (std::vector<PlacedLabel>{{"168.7°", {50, 0}}}));

    // Drawing again changes nothing, and the new points are written with the tool.
    g::RecordingCanvas again;
    tool->Draw(image, again);
    EXPECT_EQ(tool->GetPoints(), settled);
    EXPECT_EQ(PlacedLabels(again), PlacedLabels(canvas));
    EXPECT_EQ(HandleCentres(again).size(), 5u) << "no handle for the separator";
    const std::string written = WrittenXml(*tool);
    EXPECT_NE(written.find(R"(<point x="-2147483648" y="-2147483648"/>)"), std::string::npos) << written;
    // Read back, the separator is not counted as a line of two billion pixels: the tool is not refused.
    const AnnotationPtr back = CreateAnnotationFromXml(ParseXml(written));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPoints(), settled);

    // The same line with its two points swapped gives the other angle of the pair, 11.3°.
    const auto reversed = BaselineOFromXml({{0, 0}, {100, 0}, {60, 50}, {40, -50}});
    g::RecordingCanvas reversedCanvas;
    reversed->Draw(image, reversedCanvas);
    EXPECT_EQ(LabelTexts(reversedCanvas), std::vector<std::string>{"11.3°"});
}

TEST(BaselineAngleO, SeparatorIsNeverConvertedToTheScreen)
{
    // At zoom 2 the separator's coordinates cannot be converted: were they, the whole tool would vanish or
    // its handle would be drawn somewhere.
    FakeImage image;
    image.SetZoom(2.0, 2.0);
    // These points already hold the separator and the label point, as a stored tool does.
    const auto tool = BaselineOFromXml({{0, 0}, {100, 0}, {40, -50}, {60, 50}, {INT_MIN, INT_MIN}, {50, 0}});
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    EXPECT_EQ(HandleCentres(canvas), (std::vector<g::PointF>{{0, 0}, {200, 0}, {80, -100}, {120, 100}, {100, 0}}));
    EXPECT_EQ(PlacedLabels(canvas), (std::vector<PlacedLabel>{{"168.7°", {100, 0}}}));
    // Nothing is added a second time: still six points, of which five have handles.
    EXPECT_EQ(tool->GetPoints().size(), 6u);
}

TEST(BaselineAngleO, WhileCreatedTheLabelFollowsTheCrossing)
{
    FakeImage image;
    CAnnotationChiroBaselineAngleO tool;
    // Even the fourth click, which completes the second line, returns false: creation goes on
    // until Escape.
    for (const POINT& p : {POINT{0, 0}, POINT{100, 0}, POINT{40, -50}, POINT{60, 50}}) {
        EXPECT_FALSE(tool.OnLButtonDown(image, p));
    }
    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    EXPECT_EQ(tool.GetPoints().size(), 4u) << "nothing is added while the tool is created";
    // No label point is stored yet, so the place is worked out from the crossing (50, 0) at each
    // drawing: 21 to the left and 8 up, giving (29, -8).
    EXPECT_EQ(PlacedLabels(canvas), (std::vector<PlacedLabel>{{"168.7°", {50 - 21, -8}}}));

    EXPECT_TRUE(tool.OnKeyDown(image, kKeyEscape, 0));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    // Two points are only the baseline. Without a second line there is no crossing and no angle,
    // so Escape leaves the tool passive.
    CAnnotationChiroBaselineAngleO tooFew;
    tooFew.OnLButtonDown(image, {0, 0});
    tooFew.OnLButtonDown(image, {1, 0});
    EXPECT_TRUE(tooFew.OnKeyDown(image, kKeyEscape, 0));
    EXPECT_EQ(tooFew.GetState(), CTarnAnnotation::kStatePassive);
}

} // namespace

// The eye line to atlas plane, the spinous midpoints and the G lines, on the fake image and the recording
// canvas.
#include "annotation/chiro/lines/AnnotationChiroEyelineToAtlasPlane.h"
#include "annotation/chiro/lines/AnnotationChiroGLines.h"
#include "annotation/chiro/lines/AnnotationChiroSpinousMidpoint.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

using Segment = std::vector<g::PointF>;

// Keeps the order of drawing, which the tests use to pick out a line by its index.
std::vector<Segment> Lines(const g::RecordingCanvas& canvas)
{
    std::vector<Segment> lines;
    for (const g::DrawCall& call : canvas.CallsOf(g::CallKind::DrawLine)) {
        lines.push_back(call.points);
    }
    return lines;
}

// Pairs a text with its top left corner. The comparison is exact, so expected places must be the
// very numbers that are drawn.
struct Label {
    std::string text;
    g::PointF at;
    friend bool operator==(const Label&, const Label&) = default;
};

// Keeps the order of drawing, so a comparison also checks which of the two angles is drawn first.
std::vector<Label> Labels(const g::RecordingCanvas& canvas)
{
    std::vector<Label> labels;
    for (const g::DrawCall& call : LabelCalls(canvas)) {
        labels.push_back({call.text, {call.rect.x, call.rect.y}});
    }
    return labels;
}

// The eye line's middle is (50, 0), and the perpendicular from it meets the atlas line at (50,
// 150). The atlas line falls at 45 degrees, so the angle towards its first end is 45 and the one
// towards its second end is 135. The two add up to 180.
TEST(EyelineToAtlasPlane, PerpendicularFromTheEyeLineMiddleAndBothAngles)
{
    FakeImage image;
    const AnnotationPtr tool =
        FigureFromXml(CAnnotationChiroEyelineToAtlasPlane::kTypeName, {{0, 0}, {100, 0}, {0, 100}, {100, 200}});
    ASSERT_NE(tool, nullptr);
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    EXPECT_EQ(Labels(canvas), (std::vector<Label>{{"45.00", {7, 75}}, {"135.00", {57, 125}}}));
    const auto circles = canvas.CallsOf(g::CallKind::FillEllipse);
    ASSERT_EQ(circles.size(), 4u);
    // A circle is 4w wide and the arms of the cross reach 2w from its middle, so w can be taken
    // from the recording without knowing the handle size.
    const double w = circles[0].rect.width / 4.0;
    // The order is the eye line, the two strokes of the cross on its middle, the perpendicular and
    // the atlas line. The perpendicular is drawn from the atlas line back to the eye line.
    EXPECT_EQ(Lines(canvas), (std::vector<Segment>{{{0, 0}, {100, 0}},
                                                   {{50 - 2 * w, -2 * w}, {50 + 2 * w, 2 * w}},
                                                   {{50 + 2 * w, -2 * w}, {50 - 2 * w, 2 * w}},
                                                   {{50, 150}, {50, 0}},
                                                   {{0, 100}, {100, 200}}}));
}

TEST(EyelineToAtlasPlane, AnglesByAtlasLineAndDegenerateLines)
{
    struct Case {
        const char* name;
        std::vector<POINT> points;
        std::vector<std::string> texts;
    };
    // Parallel lines give 90 on both sides. An atlas line that lies along the perpendicular gives
    // 0 towards one end and 180 towards the other.
    const Case cases[] = {
        {"atlas parallel to the eye line", {{0, 0}, {100, 0}, {0, 100}, {100, 100}}, {"90.00", "90.00"}},
        {"atlas at right angles", {{0, 0}, {100, 0}, {50, 100}, {50, 200}}, {"0.00", "180.00"}},
        {"atlas ends swapped: each end keeps its value", {{0, 0}, {100, 0}, {100, 200}, {0, 100}}, {"135.00", "45.00"}},
        // A line of zero length has no direction: no angle is shown rather than a false 90.00.
        {"eye line of zero length", {{50, 0}, {50, 0}, {0, 100}, {100, 200}}, {}},
        {"atlas line of zero length", {{0, 0}, {100, 0}, {30, 100}, {30, 100}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        const AnnotationPtr tool = FigureFromXml(CAnnotationChiroEyelineToAtlasPlane::kTypeName, c.points);
        g::RecordingCanvas canvas;
        tool->Draw(image, canvas);
        EXPECT_EQ(LabelTexts(canvas), c.texts);
    }

    FakeImage image;
    const AnnotationPtr square =
        FigureFromXml(CAnnotationChiroEyelineToAtlasPlane::kTypeName, {{0, 0}, {100, 0}, {50, 100}, {50, 200}});
    g::RecordingCanvas canvas;
    square->Draw(image, canvas);
    EXPECT_EQ(Lines(canvas)[3], (Segment{{50, 0}, {50, 0}})) << "the perpendicular shrinks to the middle";
    const AnnotationPtr swapped =
        FigureFromXml(CAnnotationChiroEyelineToAtlasPlane::kTypeName, {{0, 0}, {100, 0}, {100, 200}, {0, 100}});
    g::RecordingCanvas swappedCanvas;
    swapped->Draw(image, swappedCanvas);
    // Swapping the atlas ends swaps the order of the labels, but 45.00 stays at (7, 75) and 135.00
    // at (57, 125). A value belongs to a place on the film and not to the order of the clicks.
    EXPECT_EQ(Labels(swappedCanvas), (std::vector<Label>{{"135.00", {57, 125}}, {"45.00", {7, 75}}}));
}

TEST(EyelineToAtlasPlane, FourClicksThenHandlesOnly)
{
    FakeImage image;
    CAnnotationChiroEyelineToAtlasPlane tool;
    EXPECT_FALSE(tool.OnLButtonDown(image, {0, 0}));
    EXPECT_FALSE(tool.OnLButtonDown(image, {100, 0}));
    // With two points only the eye line is drawn. Its cross and the angles wait for the atlas
    // line.
    g::RecordingCanvas two;
    tool.Draw(image, two);
    EXPECT_EQ(Lines(two).size(), 1u);
    EXPECT_TRUE(LabelTexts(two).empty());
    EXPECT_FALSE(tool.OnLButtonDown(image, {0, 100}));
    EXPECT_TRUE(tool.OnLButtonDown(image, {100, 200}));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(tool.GetPoints().size(), 4u);

    // Handle codes count from kHitHandle, so adding 2 means the third point, the first end of the
    // atlas line.
    tool.BeginDrag(image, {0, 100}, CTarnAnnotation::kHitHandle + 2);
    EXPECT_TRUE(tool.OnMouseDrag(image, {10, 110}));
    EXPECT_EQ(tool.GetPoints()[2], (POINT{10, 110}));
    // A drag by the body is accepted, yet it leaves the points where they are.
    tool.BeginDrag(image, {50, 50}, 1);
    EXPECT_TRUE(tool.OnMouseDrag(image, {70, 70}));
    EXPECT_EQ(tool.GetPoints()[0], (POINT{0, 0})) << "the figure does not move as a whole";
    // There are four points, so handle 4 does not exist. The drag is declined and does not reach
    // beyond the list.
    tool.BeginDrag(image, {50, 50}, CTarnAnnotation::kHitHandle + 4);
    EXPECT_FALSE(tool.OnMouseDrag(image, {70, 70}));
}

// The tool has no fixed number of points, so no click reports completion. Creation goes on until
// Escape, which drops the pointer's provisional point. Seven points become six, which are two
// whole triples.
TEST(SpinousMidpoint, CrossPerCompleteTripleAndEscapeKeepsWholeTriples)
{
    FakeImage image;
    CAnnotationChiroSpinousMidpoint tool;
    const std::vector<POINT> clicks{{0, 0}, {10, 0}, {5, 20}, {100, 0}, {110, 10}, {106, 30}};
    for (const POINT& p : clicks) {
        EXPECT_FALSE(tool.OnLButtonDown(image, p));
    }
    EXPECT_TRUE(tool.OnMouseMove(image, {200, 200}));
    ASSERT_EQ(tool.GetPoints().size(), 7u);
    EXPECT_EQ(tool.GetPoints().back(), (POINT{200, 200}));
    // Another key, here 13, is left to others and does not end creation.
    EXPECT_FALSE(tool.OnKeyDown(image, 13, 0));

    EXPECT_TRUE(tool.OnKeyDown(image, kKeyEscape, 0));
    EXPECT_EQ(tool.GetPoints(), clicks);
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateDragging);
    EXPECT_FALSE(tool.OnKeyDown(image, kKeyEscape, 0)) << "only while being created";

    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    const auto squares = canvas.CallsOf(g::CallKind::FillRectangle);
    ASSERT_EQ(squares.size(), 6u);
    const double r = squares[0].rect.width; // 2w
    const auto lines = Lines(canvas);
    ASSERT_EQ(lines.size(), 4u);
    // Triple 0: the middle of (0,0) and (10,0) is (5,0), halfway to (5,20) is (5,10). Triple 1: (105,5)
    // and (106,30) give (105,17), halves truncated.
    EXPECT_EQ(lines[0], (Segment{{5 - r, 10 - r}, {5 + r, 10 + r}}));
    EXPECT_EQ(lines[2], (Segment{{105 - r, 17 - r}, {105 + r, 17 + r}}));

    // Points read from XML need not fill their last triple. The two left over keep their squares
    // but get no cross, and the figure is not refused.
    const AnnotationPtr five =
        FigureFromXml(CAnnotationChiroSpinousMidpoint::kTypeName, {{0, 0}, {10, 0}, {5, 20}, {1, 1}, {2, 2}});
    g::RecordingCanvas fiveCanvas;
    five->Draw(image, fiveCanvas);
    EXPECT_EQ(Lines(fiveCanvas).size(), 2u);
    EXPECT_EQ(fiveCanvas.CallsOf(g::CallKind::FillRectangle).size(), 5u);
}

// Two upright lines, the second 10 pixels to the right of the first. The first ends at y = 200 and
// the second starts at y = 210, so the gap's middle is y = 205.
const std::vector<POINT> kTwoLines{{100, 100}, {100, 200}, {110, 210}, {110, 300}};

// Gives the concrete type because the tests need its label boxes and flags. The result is null
// when the XML gives no figure or one of another type.
std::shared_ptr<CAnnotationChiroGLines> GLinesFromXml(const std::string& xml)
{
    return std::dynamic_pointer_cast<CAnnotationChiroGLines>(CreateAnnotationFromXml(ParseXml(xml)));
}

// The offset is measured level from the end of the first line, (100, 200), to the second line
// extended upwards, at x = 110. That is 10 pixels, or 2.00 mm at 0.2 mm each. The leader starts at
// x = 110, runs 50 pixels to the right, and the text follows 10 pixels after it.
TEST(GLines, OffsetLabelWithLeaderAndArrowRightOfTheGap)
{
    FakeImage image;
    image.SetSpacing(0.2, 0.2);
    const auto tool = GLinesFromXml(FigureXml(CAnnotationChiroGLines::kTypeName, kTwoLines));
    ASSERT_NE(tool, nullptr);
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    const auto labels = LabelCalls(canvas);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "2.00mm");
    const g::SizeF size = canvas.MeasureString("2.00mm", *labels[0].font);
    EXPECT_EQ(labels[0].rect.x, 170);
    // The half height is cut to a whole number before it is added, so the cast has to stay inside
    // the sum.
    EXPECT_EQ(labels[0].rect.y, 205 + int(-0.5 * size.height));
    const auto lines = Lines(canvas);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], (Segment{{110, 205}, {160, 205}}));
    const auto arrows = canvas.CallsOf(g::CallKind::FillPolygon);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].points[0], (g::PointF{110, 205}));
    EXPECT_GT(arrows[0].points[1].x, 110) << "the head lies along the leader";

    // The box covers leader and text together, from the tip of the arrow to the padded end of the
    // text. It is set by the drawing, so it is read only afterwards.
    const RECT box = tool->GetLabelBoxes().at(0);
    EXPECT_EQ(box.left, 110);
    EXPECT_EQ(box.right, 170 + std::round(size.width + 10));
    EXPECT_EQ(tool->GetUserDefined(), std::vector<bool>{false});

    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(tool->ToXML(element), 1);
    const std::string xml = element->ToString();
    EXPECT_NE(xml.find("<custom_labels count=\"1\"><rect_point top_left_x=\"110\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<user_defined_rects count=\"1\"><is_user_defined value=\"false\"/></user_defined_rects>"),
              std::string::npos)
        << xml;
    const auto reread = GLinesFromXml(xml);
    ASSERT_NE(reread, nullptr);
    // Boxes and flags are saved with the figure, so the reread one has them before it is drawn for
    // the first time.
    EXPECT_EQ(reread->GetLabelBoxes(), tool->GetLabelBoxes());
    EXPECT_EQ(reread->GetUserDefined(), tool->GetUserDefined());
}

TEST(GLines, MeasuredEndFollowsTheFirstLinesDirection)
{
    struct Spacing {
        double x, y;
    };
    struct Case {
        const char* name;
        std::vector<POINT> points;
        std::optional<Spacing> spacing;
        std::vector<std::string> texts;
    };
    // Where no offset can be measured, no text is expected, rather than a zero. With three lines
    // the second gap goes from (110, 300) to x = 95, giving 15. In the backwards case the second
    // line runs from y = 50 down to 60, so extending it past its start leads up and away from the
    // measured end at y = 200.
    const Case cases[] = {
        // Upward: from the end of line 0 (100,100) to line 1 extended from (110,0) through (110,90).
        {"first line upward", {{100, 200}, {100, 100}, {110, 90}, {110, 0}}, Spacing{1.0, 1.0}, {"10.00mm"}},
        {"three lines, two gaps",
         {{100, 100}, {100, 200}, {110, 210}, {110, 300}, {95, 310}, {95, 400}},
         Spacing{1.0, 1.0},
         {"10.00mm", "15.00mm"}},
        {"uncalibrated", kTwoLines, std::nullopt, {"10.00px"}},
        // The offset is horizontal: the x spacing measures it.
        {"non-square pixels", kTwoLines, Spacing{0.3, 0.2}, {"3.00mm"}},
        {"extension would run backwards", {{100, 100}, {100, 200}, {110, 50}, {110, 60}}, Spacing{1.0, 1.0}, {}},
        {"one line", {{100, 100}, {100, 200}, {300, 300}}, Spacing{1.0, 1.0}, {}},
        // A level line at the measured point's height runs along the measuring horizontal: the next line
        // starts on its extension, or 50 pixels before its start when it is drawn away from that point.
        {"level line, next starts on its extension",
         {{100, 300}, {300, 300}, {350, 300}, {380, 500}},
         Spacing{0.5, 0.5},
         {"0.00mm"}},
        {"level line drawn away from the next", {{300, 300}, {100, 300}, {350, 300}, {380, 500}}, std::nullopt,
         {"50.00px"}},
        {"level line at another height", {{100, 300}, {300, 300}, {350, 310}, {380, 500}}, Spacing{0.5, 0.5}, {}},
        // A line of no length has no direction to extend.
        {"line of no length", {{100, 300}, {100, 300}, {350, 300}, {380, 500}}, Spacing{0.5, 0.5}, {}},
        {"all points at one place", {{250, 250}, {250, 250}, {250, 250}, {250, 250}}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        // The image is cleared explicitly for the uncalibrated cases, where the values are given
        // in px.
        c.spacing ? image.SetSpacing(c.spacing->x, c.spacing->y) : image.ClearSpacing();
        const auto tool = GLinesFromXml(FigureXml(CAnnotationChiroGLines::kTypeName, c.points));
        ASSERT_NE(tool, nullptr);
        g::RecordingCanvas canvas;
        tool->Draw(image, canvas);
        EXPECT_EQ(LabelTexts(canvas), c.texts);
        // There is one box for each gap between lines, whether or not its offset could be
        // measured, so box and gap numbers stay in step. An odd last point does not count: three
        // points give 3 / 2 - 1 = 0 boxes.
        EXPECT_EQ(tool->GetLabelBoxes().size(), c.points.size() / 2 - 1);
    }

    FakeImage image;
    const auto upward = GLinesFromXml(FigureXml(CAnnotationChiroGLines::kTypeName, cases[0].points));
    g::RecordingCanvas canvas;
    upward->Draw(image, canvas);
    // The extended line passes right of the measured end: the label goes left of the gap.
    const auto lines = Lines(canvas);
    ASSERT_EQ(lines.size(), 3u);
    // The leader starts at the measured end's x, 100, and runs 50 pixels to the left. Its height
    // 95 is half way between the line ends at y = 100 and y = 90.
    EXPECT_EQ(lines[2], (Segment{{100, 95}, {50, 95}}));
    const auto labels = LabelCalls(canvas);
    const g::SizeF size = canvas.MeasureString(labels[0].text, *labels[0].font);
    EXPECT_EQ(labels[0].rect.x, 50 - int(size.width + 10));
}

// Dragging turns a label from laid out to placed by the user. The flag then keeps later drawings
// from computing its box again.
TEST(GLines, DraggedLabelKeepsItsBox)
{
    FakeImage image;
    image.SetSpacing(0.2, 0.2);
    const auto tool = GLinesFromXml(FigureXml(CAnnotationChiroGLines::kTypeName, kTwoLines));
    g::RecordingCanvas first;
    tool->Draw(image, first);
    const RECT laidOut = tool->GetLabelBoxes().at(0);
    const POINT inside{laidOut.left + 30, (laidOut.top + laidOut.bottom) / 2};
    const int code = tool->HitTest(image, inside);
    // Label codes follow those of the handles: four points take 0 to 3, so label 0 has code 4.
    ASSERT_EQ(code, CTarnAnnotation::kHitHandle + 4 + 0);
    tool->BeginDrag(image, inside, code);
    EXPECT_TRUE(tool->OnMouseDrag(image, {inside.x + 20, inside.y}));
    RECT moved = laidOut;
    OffsetRect(moved, 20, 0);
    EXPECT_EQ(tool->GetLabelBoxes().at(0), moved);
    EXPECT_EQ(tool->GetUserDefined(), std::vector<bool>{true});

    g::RecordingCanvas second;
    tool->Draw(image, second);
    EXPECT_EQ(tool->GetLabelBoxes().at(0), moved) << "a dragged label is not laid out again";
    const auto labels = LabelCalls(second);
    ASSERT_EQ(labels.size(), 1u);
    // For a dragged label the places inside the box are fixed: the text starts 65 pixels from its
    // left edge and the leader runs from 45 to 5. For a laid-out label the text starts at 60, as
    // 170 - 110 in the layout test shows.
    EXPECT_EQ(labels[0].rect.x, moved.left + 65);
    // The division is done in whole numbers before the result becomes a double, so an odd sum
    // loses its half.
    const double yc = (moved.top + moved.bottom) / 2;
    EXPECT_EQ(Lines(second)[2], (Segment{{moved.left + 45.0, yc}, {moved.left + 5.0, yc}}));

    tool->BeginDrag(image, {100, 100}, CTarnAnnotation::kHitHandle);
    EXPECT_TRUE(tool->OnMouseDrag(image, {90, 100}));
    EXPECT_EQ(tool->GetPoints()[0], (POINT{90, 100})) << "handles still move their points";
}

// The count attribute is input like any other. It must be there for the boxes to be read, but the
// elements present decide how many are read.
TEST(GLines, HostileLabelElementsNeitherCrashNorAllocateFromTheCount)
{
    const auto withChildren = [&](const std::string& children) {
        return FigureXml(CAnnotationChiroGLines::kTypeName, kTwoLines, children);
    };
    struct Case {
        const char* name;
        std::string children;
        std::size_t boxes;
        std::vector<bool> flags;
    };
    // Without a count on the boxes the flags are not read either, although theirs is given. In the
    // last case the count is 1, yet both flags are read, and only the exact text "true" sets one,
    // so "TRUE" gives false.
    const Case cases[] = {
        {"flags' element missing",
         "<custom_labels count=\"1\"><rect_point top_left_x=\"1\" top_left_y=\"2\" bottom_right_x=\"3\" "
         "bottom_right_y=\"4\"/></custom_labels>",
         1,
         {}},
        {"huge count", "<custom_labels count=\"2000000000\"><rect_point/></custom_labels>", 1, {}},
        {"huge count, no boxes",
         "<custom_labels count=\"2000000000\"/><user_defined_rects count=\"2000000000\"/>",
         0,
         {}},
        {"no count: nothing read",
         "<custom_labels><rect_point/></custom_labels><user_defined_rects count=\"1\"><is_user_defined "
         "value=\"true\"/></user_defined_rects>",
         0,
         {}},
        {"flags read exactly",
         "<custom_labels count=\"1\"><rect_point/></custom_labels><user_defined_rects count=\"1\"><is_user_defined "
         "value=\"true\"/><is_user_defined value=\"TRUE\"/></user_defined_rects>",
         1,
         {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tool = GLinesFromXml(withChildren(c.children));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetLabelBoxes().size(), c.boxes);
        // A list reserved from a count of two thousand million would show in its capacity even
        // with only one box in it.
        EXPECT_LE(tool->GetLabelBoxes().capacity(), 16u);
        EXPECT_EQ(tool->GetUserDefined(), c.flags);
        FakeImage image;
        g::RecordingCanvas canvas;
        // Drawing brings both lists to one entry per gap, whatever was read, so a missing box or
        // flag is filled in and a surplus one goes.
        tool->Draw(image, canvas);
        EXPECT_EQ(tool->GetLabelBoxes().size(), 1u);
        ASSERT_EQ(tool->GetUserDefined().size(), 1u);
        EXPECT_EQ(LabelTexts(canvas).size(), 1u);
    }
}

TEST(GLines, CreationByClicksEscapeAndClickOnTheLineStart)
{
    FakeImage image;
    CAnnotationChiroGLines tool;
    // The moving point follows the pointer to each click.
    const auto click = [&](POINT p) {
        tool.OnMouseMove(image, p);
        return tool.OnLButtonDown(image, p);
    };
    // The first click stores two points, the start of the line and a moving end that follows the
    // pointer.
    EXPECT_FALSE(click({100, 100}));
    EXPECT_EQ(tool.GetPoints().size(), 2u);
    EXPECT_TRUE(tool.OnMouseMove(image, {100, 150}));
    EXPECT_EQ(tool.GetPoints()[1], (POINT{100, 150}));
    EXPECT_FALSE(click({100, 200}));
    EXPECT_FALSE(click({110, 210}));
    EXPECT_FALSE(click({110, 300}));
    EXPECT_FALSE(click({120, 310}));
    // Five clicks and the moving point make six points, that is three lines and two gaps. The line
    // still being drawn already has its label box.
    EXPECT_EQ(tool.GetPoints().size(), 6u);
    EXPECT_EQ(tool.GetLabelBoxes().size(), 2u);
    // A click on the start of the line being drawn discards that line and ends the tool.
    EXPECT_TRUE(click({120, 310}));
    EXPECT_EQ(tool.GetPoints(), (std::vector<POINT>{{100, 100}, {100, 200}, {110, 210}, {110, 300}}));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);

    CAnnotationChiroGLines escaped;
    escaped.OnLButtonDown(image, {100, 100});
    // The second click ends the first line and adds the moving start of the next, hence three
    // points.
    escaped.OnLButtonDown(image, {100, 200});
    EXPECT_EQ(escaped.GetPoints().size(), 3u);
    // Escape ends the tool and keeps the finished line. The second Escape is not taken, because
    // the figure is no longer being created.
    EXPECT_TRUE(escaped.OnKeyDown(image, kKeyEscape, 0));
    EXPECT_EQ(escaped.GetPoints().size(), 2u) << "the unpaired moving point goes";
    EXPECT_EQ(escaped.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_FALSE(escaped.OnKeyDown(image, kKeyEscape, 0));
}

} // namespace

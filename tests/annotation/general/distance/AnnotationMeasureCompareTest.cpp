/*
 * Tests a figure of three points in which the middle one is shared by two segments whose lengths
 * are compared. At rest just the longer length is labelled; both appear when the figure is dragged
 * or hovered, or when the lengths agree to the hundredth. The tests read labels, arrow heads and
 * handles from a RecordingCanvas, and the creation test follows the point list click by click.
 */
#include "annotation/general/distance/AnnotationMeasureCompare.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/ToolTestSupport.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// One label as drawn: its text and the x and y of the rectangle passed to DrawString.
struct Label {
    std::string text;
    g::PointF at;
};

// The labels drawn in the brush (every second string: the first of each pair is the shadow).
std::vector<Label> DrawnLabels(CTarnAnnotation& tool, FakeImage& image)
{
    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    std::vector<Label> labels;
    const std::vector<g::DrawCall> strings = canvas.CallsOf(g::CallKind::DrawString);
    for (std::size_t i = 1; i < strings.size(); i += 2) {
        labels.push_back({strings[i].text, {strings[i].rect.x, strings[i].rect.y}});
    }
    return labels;
}

TEST(AnnotationMeasureCompare, IdleShowsOnlyTheLongerLengthAtItsMiddle)
{
    FakeImage image;
    auto compare = RestingTool<CAnnotationMeasureCompare>({{0, 0}, {10, 0}, {30, 0}});
    // The segments are 10 and 20 long, so the second is labelled, at x = (10 + 30) / 2 = 20.
    const std::vector<Label> labels = DrawnLabels(*compare, image);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "20.00mm");
    EXPECT_EQ(labels[0].at, (g::PointF{20, 0}));
    // Index 0 gives the label that was drawn, although it belongs to the second segment. The
    // middle of the first would be x = 5.
    EXPECT_EQ(compare->GetLabelRect(0).x, 20.0);
}

TEST(AnnotationMeasureCompare, DraggedOrEqualToTheHundredthShowsBoth)
{
    FakeImage image;
    auto dragged = RestingTool<CAnnotationMeasureCompare>({{0, 0}, {10, 0}, {30, 0}});
    dragged->SetState(CTarnAnnotation::kStateDragging);
    std::vector<Label> labels = DrawnLabels(*dragged, image);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "10.00mm");
    EXPECT_EQ(labels[1].text, "20.00mm");

    // 12.344 and 12.349 both truncate to 1234 hundredths.
    image.SetSpacing(0.12344, 0.12349);
    // One segment is horizontal and the other vertical, so each takes its length from a different
    // spacing value: 100 * 0.12344 and 100 * 0.12349.
    auto equal = RestingTool<CAnnotationMeasureCompare>({{0, 0}, {100, 0}, {100, 100}});
    labels = DrawnLabels(*equal, image);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "12.34mm");
    // The comparison truncates but the text rounds, so lengths that count as equal can print
    // different last digits.
    EXPECT_EQ(labels[1].text, "12.35mm");
}

TEST(AnnotationMeasureCompare, PixelsWithoutSpacing)
{
    FakeImage image;
    image.ClearSpacing();
    auto compare = RestingTool<CAnnotationMeasureCompare>({{0, 0}, {10, 0}, {30, 0}});
    const std::vector<Label> labels = DrawnLabels(*compare, image);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "20.00px");
}

TEST(AnnotationMeasureCompare, LabelOfASegmentRunningDownRightToTheVertexIsLifted)
{
    FakeImage image;
    auto compare = RestingTool<CAnnotationMeasureCompare>({{0, 0}, {40, 40}, {60, 0}});
    g::RecordingCanvas canvas;
    // The lengths are 56.57 and 44.72, so at rest the second label would be missing. Hovering
    // brings out both, which makes four strings with the shadows.
    compare->SetState(CTarnAnnotation::kStateHover);
    compare->Draw(image, canvas);
    const std::vector<g::DrawCall> strings = canvas.CallsOf(g::CallKind::DrawString);
    ASSERT_EQ(strings.size(), 4u);
    const g::SizeF size = canvas.MeasureString(strings[1].text, *strings[1].font);
    EXPECT_EQ(strings[1].rect.x, 20.0);
    EXPECT_NEAR(strings[1].rect.y, 20.0 - (1.0 + size.height), 1e-9); // vertex below-right of (20,20)
    EXPECT_EQ(strings[3].rect.x, 50.0);
    EXPECT_EQ(strings[3].rect.y, 20.0); // vertex below-left of (50,20): not lifted
}

TEST(AnnotationMeasureCompare, TwoPointsDrawOneHeadAndTheVertexOnly)
{
    FakeImage image;
    auto compare = RestingTool<CAnnotationMeasureCompare>({{0, 0}, {10, 0}});
    g::RecordingCanvas canvas;
    compare->Draw(image, canvas);
    // The head belongs to the first segment. The second has no end point yet, so there is nothing
    // to compare and no text.
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillPolygon).size(), 1u);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 1u);
    EXPECT_TRUE(canvas.Texts().empty());
}

TEST(AnnotationMeasureCompare, EqualPointsSkipTheirHeadAndKeepLaterDrawing)
{
    FakeImage image(100, 100);
    // Points 0 and 1 coincide, so the first segment has no direction for a head to point in.
    auto compare = RestingTool<CAnnotationMeasureCompare>({{20, 20}, {20, 20}, {60, 20}});
    g::RecordingCanvas canvas;
    compare->Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillPolygon).size(), 1u) << "only the head at point 2";
    compare->Draw(image, image.GetCanvas());
    image.GetCanvas().DrawLine(g::Pen(g::Colors::White, 1.0), {10, 80.5}, {90, 80.5});
    EXPECT_TRUE(IsSet(image, 50, 80));
}

TEST(AnnotationMeasureCompare, ThreeClicksCreateWithThePointerFollowed)
{
    FakeImage image;
    CAnnotationMeasureCompare compare;
    EXPECT_FALSE(compare.OnLButtonDown(image, {0, 0}));
    compare.OnMouseMove(image, {8, 1});
    EXPECT_EQ(compare.GetPoints(), (std::vector<POINT>{{0, 0}, {8, 1}}));
    EXPECT_FALSE(compare.OnLButtonDown(image, {10, 0}));
    // This click appends a new point and leaves the followed one at (8,1), rather than moving it
    // to (10,0).
    EXPECT_EQ(compare.GetPoints(), (std::vector<POINT>{{0, 0}, {8, 1}, {10, 0}}));
    compare.OnMouseMove(image, {30, 0});
    EXPECT_EQ(compare.GetPoints()[2], (POINT{30, 0}));
    EXPECT_TRUE(compare.OnLButtonDown(image, {31, 0}));
    EXPECT_EQ(compare.GetState(), CTarnAnnotation::kStateIdle);
    // The last click just ends creation: the point keeps the position of the last move, not the
    // click's (31,0).
    EXPECT_EQ(compare.GetPoints()[2], (POINT{30, 0}));
}

} // namespace

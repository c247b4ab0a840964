// The Blair upper-cervical analysis: rungs, midlines and their deviation from the perpendicular to the
// reference line.
#include "annotation/chiro/blair/AnnotationChiroBlairUpperCervical.h"
#include "annotation/support/FigureTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

using Segment = std::vector<g::PointF>;

// Points 0 to 3 are the first structure: the two ends of its base line, then one depth point for
// each end. Points 4 to 7 are the second structure in the same order, and 8 and 9 are the
// reference line. The tests replace points by these indexes.
const std::vector<POINT> kBlair{{0, 100},   {100, 100}, {0, 50},    {100, 50}, {0, 300},
                                {100, 300}, {0, 250},   {100, 200}, {0, 0},    {0, 100}};

// Takes the points by value and returns the changed copy, so calls can be nested and kBlair stays
// as it is.
std::vector<POINT> With(std::vector<POINT> points, std::size_t index, POINT p)
{
    points[index] = p;
    return points;
}

TEST(BlairUpperCervical, DeviationsOfBothMidlinesFromTheReferencePerpendicular)
{
    FakeImage image;
    const AnnotationPtr tool = FigureFromXml(CAnnotationChiroBlairUpperCervical::kTypeName, kBlair);
    ASSERT_NE(tool, nullptr);
    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(*tool, image, canvas);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "0.00\xC2\xB0");
    EXPECT_EQ(g::PointF(labels[0].rect.x, labels[0].rect.y), (g::PointF{0, 50}));
    // The second structure's rungs have their middles at (0, 275) and (100, 250), so its midline
    // drops 25 over 100: atan(0.25) = 14.04 degrees from the perpendicular to the vertical
    // reference. The first structure's middles are level, which gives 0.
    EXPECT_EQ(labels[1].text, "14.04") << "the second value has no degree sign";
    EXPECT_EQ(g::PointF(labels[1].rect.x, labels[1].rect.y), (g::PointF{0, 250}));

    std::vector<Segment> lines;
    for (const g::DrawCall& call : canvas.CallsOf(g::CallKind::DrawLine)) {
        lines.push_back(call.points);
    }
    // Per structure: base line, the two rungs, the midline from the second rung's middle 1000 pixels past
    // the first's; then the reference line.
    EXPECT_EQ(lines, (std::vector<Segment>{{{0, 100}, {100, 100}},
                                           {{0, 100}, {0, 50}},
                                           {{100, 100}, {100, 50}},
                                           {{100, 75}, {-1000, 75}},
                                           {{0, 300}, {100, 300}},
                                           {{0, 300}, {0, 250}},
                                           {{100, 300}, {100, 200}},
                                           {{100, 250}, {-970, 517}},
                                           {{0, 0}, {0, 100}}}));
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 10u);
}

TEST(BlairUpperCervical, ValuesByConfiguration)
{
    struct Case {
        const char* name;
        std::vector<POINT> points;
        std::vector<std::string> texts;
    };
    // Swapping the reference ends changes nothing, because the deviation has no sign or direction.
    // Moving a depth point across the base line puts that rung's middle at (100, 125), so the
    // midline drops 50 over 100: 26.57 degrees. Turning the reference level makes the values 90
    // and 90 - 14.04 = 75.96. With nine points the figure is incomplete and shows no value.
    const Case cases[] = {
        {"reference ends swapped", With(With(kBlair, 8, {0, 100}), 9, {0, 0}), {"0.00\xC2\xB0", "14.04"}},
        {"depth points across the base line", With(kBlair, 3, {100, 150}), {"26.57\xC2\xB0", "14.04"}},
        {"midline along the reference", With(With(kBlair, 8, {0, 0}), 9, {100, 0}), {"90.00\xC2\xB0", "75.96"}},
        // A base line of length 0 has no normal: that structure and its value are left out.
        {"first base line of length 0", With(kBlair, 1, {0, 100}), {"14.04"}},
        // A reference of length 0 has no direction: no value would mean anything.
        {"reference of length 0", With(kBlair, 9, {0, 0}), {}},
        {"nine points", std::vector<POINT>(kBlair.begin(), kBlair.end() - 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        const AnnotationPtr tool = FigureFromXml(CAnnotationChiroBlairUpperCervical::kTypeName, c.points);
        ASSERT_NE(tool, nullptr);
        g::RecordingCanvas canvas;
        tool->Draw(image, canvas);
        EXPECT_EQ(LabelTexts(canvas), c.texts);
    }
}

// A rung stands square on the base line at its end and goes to the side of its depth point, as far
// as that point is from the line; a and b are the middles of the two rungs. In the first case one
// rung goes up 50 and the other down 30, giving middles at 75 and 115.
TEST(BlairUpperCervical, RungsFollowTheirDepthPointsSides)
{
    const std::optional<BlairRungs> opposite = BuildBlairRungs({0, 100}, {100, 100}, {0, 50}, {100, 130});
    ASSERT_TRUE(opposite);
    EXPECT_EQ(opposite->g, (POINT{0, 50}));
    EXPECT_EQ(opposite->k, (POINT{100, 130}));
    EXPECT_EQ(opposite->a, (POINT{0, 75}));
    EXPECT_EQ(opposite->b, (POINT{100, 115}));

    // Depths of 51.99 pixels from a slanted base line count as 51 whole pixels: the rung ends (18.9, 52.6) and
    // (118.9, 92.6) truncate to (18, 52) and (118, 92), where 52 pixels would reach (19, 51) and (119, 91).
    const std::optional<BlairRungs> slanted = BuildBlairRungs({0, 100}, {100, 140}, {0, 44}, {100, 84});
    ASSERT_TRUE(slanted);
    EXPECT_EQ(slanted->g, (POINT{18, 52}));
    EXPECT_EQ(slanted->k, (POINT{118, 92}));
    EXPECT_EQ(slanted->a, (POINT{9, 76}));
    EXPECT_EQ(slanted->b, (POINT{109, 116}));

    const std::optional<BlairRungs> onLine = BuildBlairRungs({0, 100}, {100, 100}, {50, 100}, {100, 100});
    ASSERT_TRUE(onLine);
    EXPECT_EQ(onLine->g, (POINT{0, 100})) << "a depth point on the base line gives a rung of length 0";
    // With both ends at one place the base line has no direction to build a perpendicular from, so
    // there is no result at all, unlike the rung of length 0 above.
    EXPECT_FALSE(BuildBlairRungs({5, 5}, {5, 5}, {0, 0}, {1, 1}));
}

TEST(BlairUpperCervical, TenClicksShowTheValuesAtOnce)
{
    FakeImage image;
    CAnnotationChiroBlairUpperCervical tool;
    // Places the first nine points; none of these clicks completes the figure.
    for (std::size_t i = 0; i + 1 < kBlair.size(); ++i) {
        EXPECT_FALSE(tool.OnLButtonDown(image, kBlair[i]));
    }
    // Moves the pending tenth point to (0, 90), which is not where it ends up. The final click at
    // (0, 100) has to replace this preview position, or the points would differ from kBlair.
    EXPECT_TRUE(tool.OnMouseMove(image, {0, 90}));
    g::RecordingCanvas creating;
    tool.Draw(image, creating);
    EXPECT_TRUE(LabelTexts(creating).empty()) << "no values while being created";
    EXPECT_TRUE(tool.OnLButtonDown(image, kBlair[9]));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateDragging);
    EXPECT_EQ(tool.GetPoints(), kBlair);
    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    EXPECT_EQ(LabelTexts(canvas).size(), 2u);
}

} // namespace

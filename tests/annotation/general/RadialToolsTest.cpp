/*
 * Checks two figures that a single click lays out: two lines crossing at a centre, labelled with
 * their angles, and an axis with two cross lines, labelled with the distance between those. Their
 * points depend on each other, so an edit through SetPoint or a mouse drag must also carry the
 * partner points along. Several expected values are whole pixels with the fraction cut off, which
 * is why some differ slightly from exact geometry.
 */
#include "annotation/general/radial/AnnotationRadialAngle.h"
#include "annotation/general/radial/AnnotationRadialLength.h"
#include "annotation/support/FigureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Centre first, then the upper, lower, left and right ends; points 1 and 2 form one line, 3 and 4
// the other.
const std::vector<POINT> kCross{{200, 200}, {200, 100}, {200, 300}, {100, 200}, {300, 200}};
// The axis from upper to lower end, then each cross line from left to right. The cross lines are
// 20 pixels apart.
const std::vector<POINT> kRuler{{200, 100}, {200, 300}, {100, 150}, {300, 150}, {100, 170}, {300, 170}};

// Draws the figure on a canvas of its own and returns its only label. With any other number of
// labels it returns their count in angle brackets, which matches no expected label and shows up in
// the failure message.
std::string LabelOf(CTarnAnnotation& a, FakeImage& image)
{
    g::RecordingCanvas canvas;
    a.Draw(image, canvas);
    const auto labels = LabelTexts(canvas);
    return labels.size() == 1 ? labels[0] : "<" + std::to_string(labels.size()) + " labels>";
}

TEST(RadialAngle, OneClickLaysFiftyMillimetreArms)
{
    struct Case {
        std::optional<double> spacing;
        int arm;
    };
    // The arm is 50 mm divided by the spacing, with the fraction dropped: 50 / 0.3 = 166.67 gives
    // 166. Without a spacing it is 50 pixels.
    for (const Case& c : {Case{0.5, 100}, Case{std::nullopt, 50}, Case{0.3, 166}}) {
        FakeImage image;
        SetSpacingOrNone(image, c.spacing);
        CAnnotationRadialAngle angle;
        EXPECT_TRUE(angle.OnLButtonDown(image, {200, 200}));
        EXPECT_EQ(angle.GetState(), CTarnAnnotation::kStateIdle);
        EXPECT_EQ(angle.GetPoints(),
                  (std::vector<POINT>{
                      {200, 200}, {200, 200 - c.arm}, {200, 200 + c.arm}, {200 - c.arm, 200}, {200 + c.arm, 200}}));
    }
}

TEST(RadialAngle, DrawsTwoLinesHandlesAndTheAngleLabelAtTheUpperEnd)
{
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    const AnnotationPtr angle = FigureFromXml("TA_ANNO_RADIALANGLE", kCross);
    ASSERT_NE(angle, nullptr);
    g::RecordingCanvas canvas;
    angle->Draw(image, canvas);

    const auto texts = canvas.CallsOf(g::CallKind::DrawString);
    // The label is drawn twice, first in black one pixel right and down as a shadow, then the text
    // itself at the upper end. The order matters, since the shadow would otherwise cover the text.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].brush->GetColor(), g::Colors::Black);
    EXPECT_EQ(texts[0].rect.x, 201);
    EXPECT_EQ(texts[0].rect.y, 101);
    EXPECT_EQ(texts[1].text, "[90.00/90.00]");
    EXPECT_EQ(texts[1].rect.x, 200);
    EXPECT_EQ(texts[1].rect.y, 100);

    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{200, 100}, {200, 300}}));
    EXPECT_EQ(lines[1].points, (std::vector<g::PointF>{{100, 200}, {300, 200}}));
    const auto squares = canvas.CallsOf(g::CallKind::FillRectangle);
    ASSERT_EQ(squares.size(), 5u);
    // Handles are 4 pixel squares centred on their points and drawn in point order: 200 - 2 = 198
    // for the centre, 300 - 2 = 298 for the right end.
    EXPECT_EQ(squares[0].rect, g::RectF(198, 198, 4, 4));
    EXPECT_EQ(squares[4].rect, g::RectF(298, 198, 4, 4));
}

TEST(RadialAngle, MovingAnEndSwingsTheOppositeEndAndTheLabelFollows)
{
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    const AnnotationPtr angle = FigureFromXml("TA_ANNO_RADIALANGLE", kCross);
    angle->SetPoint(1, {300, 100});
    // The opposite end turns to stay in line with the centre but keeps its own length of 100. The
    // moved end is offset by (100, -100), so the other goes to (200 - 70.71, 200 + 70.71), cut to
    // (129, 270).
    EXPECT_EQ(angle->GetPoints()[2], (POINT{129, 270}));
    // The first number is the angle at the centre between points 1 and 3, the second its
    // supplement. Measured from the truncated point 2 it would not be exactly 45.
    EXPECT_EQ(LabelOf(*angle, image), "[135.00/45.00]");

    angle->SetPoint(0, {210, 190});
    // Moving the centre shifts the whole figure by (10, -10), keeping both lines as they are.
    EXPECT_EQ(angle->GetPoints(), (std::vector<POINT>{{210, 190}, {310, 90}, {139, 260}, {110, 190}, {310, 190}}));
    angle->SetPoint(3, {210, 190}); // onto the centre: the opposite end collapses onto it
    EXPECT_EQ(angle->GetPoints()[4], (POINT{210, 190}));
}

TEST(RadialAngle, DraggingTheUpperHandleGoesThroughTheSameSwing)
{
    FakeImage image;
    const AnnotationPtr angle = FigureFromXml("TA_ANNO_RADIALANGLE", kCross);
    // A handle's code is 100 plus its point index. The position also lies on the arm, so here the
    // handle wins over the line.
    EXPECT_EQ(angle->HitTest(image, {200, 103}), 101);
    ASSERT_TRUE(angle->OnLButtonDown(image, {200, 103}));
    EXPECT_TRUE(angle->OnMouseDrag(image, {300, 100}));
    // This result needs point 1 to land on the pointer itself at (300, 100); moving it by the
    // pointer's travel would put it at (300, 97) and the opposite end elsewhere.
    EXPECT_EQ(angle->GetPoints()[2], (POINT{129, 270}));
}

TEST(RadialAngle, NearlyParallelArmsLabelZeroNotNan)
{
    FakeImage image;
    // Points 1 and 3 have the same offset from the centre, the limit where rounding can push a
    // computed cosine just past 1.
    const AnnotationPtr angle = FigureFromXml("TA_ANNO_RADIALANGLE", {{0, 0}, {-1, -5}, {1, 5}, {-1, -5}, {1, 5}});
    EXPECT_EQ(LabelOf(*angle, image), "[0.00/180.00]");
}

TEST(RadialAngle, TooFewPointsDrawNothingAndASecondCreatingClickIsRefused)
{
    FakeImage image;
    const AnnotationPtr angle = FigureFromXml("TA_ANNO_RADIALANGLE", {{0, 0}, {10, 10}, {20, 20}, {5, 5}});
    g::RecordingCanvas canvas;
    angle->Draw(image, canvas);
    EXPECT_TRUE(canvas.Calls().empty());
    angle->SetPoint(1, {40, 40});
    // With one of the five points absent, an edit must neither add a point nor drop one.
    EXPECT_EQ(angle->GetPoints().size(), 4u);

    CAnnotationRadialAngle creating;
    creating.AddPoint({1, 1});
    // The click lays out the figure only while it has no points; here it changes neither the list
    // nor the state.
    EXPECT_FALSE(creating.OnLButtonDown(image, {200, 200}));
    EXPECT_EQ(creating.GetPoints().size(), 1u);
    EXPECT_EQ(creating.GetState(), CTarnAnnotation::kStateCreating);
}

TEST(RadialLength, OneClickLaysTheAxisAndCrossLinesAndLabelsTheirSeparation)
{
    struct Case {
        std::optional<double> spacing;
        std::vector<POINT> points;
        std::string label;
    };
    // From the click, the axis reaches 50 mm each way and the cross lines lie 25 and 15 mm above
    // it. At 0.3 mm per pixel these become 166, 83 and 50 pixels with the fractions dropped, so
    // the separation is 33 pixels and the label 9.90mm instead of 10.
    const Case cases[] = {
        {0.5, kRuler, "10.00mm"},
        {0.3, {{200, 34}, {200, 366}, {34, 117}, {366, 117}, {34, 150}, {366, 150}}, "9.90mm"},
        {std::nullopt, {{200, 150}, {200, 250}, {150, 175}, {250, 175}, {150, 185}, {250, 185}}, "10.00px"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeImage image;
        SetSpacingOrNone(image, c.spacing);
        CAnnotationRadialLength ruler;
        EXPECT_TRUE(ruler.OnLButtonDown(image, {200, 200}));
        EXPECT_EQ(ruler.GetPoints(), c.points);
        g::RecordingCanvas canvas;
        const auto labels = DrawnLabels(ruler, image, canvas);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.label);
        EXPECT_EQ(labels[0].rect.x, c.points[0].x);
        EXPECT_EQ(labels[0].rect.y, c.points[0].y);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 3u);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 6u);
    }
}

TEST(RadialLength, HitCodesPreferTheLinesOverTheHandles)
{
    FakeImage image;
    const AnnotationPtr ruler = FigureFromXml("TA_ANNO_RADIALLENGTH", kRuler);
    // Codes 1, 2 and 3 are the axis and the two cross lines, and 100 plus the index is a handle.
    // Lines are asked first, so a handle answers only where no line is hit, such as 3 pixels past
    // the axis end.
    EXPECT_EQ(ruler->HitTest(image, {200, 100}), 1) << "an axis end is on the axis";
    EXPECT_EQ(ruler->HitTest(image, {200, 97}), 100) << "just beyond the end";
    EXPECT_EQ(ruler->HitTest(image, {120, 152}), 2);
    EXPECT_EQ(ruler->HitTest(image, {280, 168}), 3);
    EXPECT_EQ(ruler->HitTest(image, {203, 250}), 1);
    EXPECT_EQ(ruler->HitTest(image, {150, 250}), 0);
}

TEST(RadialLength, DraggingACrossLineMovesItAloneAndTheAxisMovesEverything)
{
    FakeImage image;
    const AnnotationPtr ruler = FigureFromXml("TA_ANNO_RADIALLENGTH", kRuler);
    ASSERT_TRUE(ruler->OnLButtonDown(image, {120, 152}));
    EXPECT_EQ(ruler->GetDragHitCode(), 2);
    EXPECT_TRUE(ruler->OnMouseDrag(image, {125, 160}));
    // The pointer moved by (5, 8) and both ends of the first cross line move with it, even off
    // centre from the axis.
    EXPECT_EQ(ruler->GetPoints(),
              (std::vector<POINT>{{200, 100}, {200, 300}, {105, 158}, {305, 158}, {100, 170}, {300, 170}}));
    ruler->EndDrag(true);

    ASSERT_TRUE(ruler->OnLButtonDown(image, {200, 250}));
    EXPECT_TRUE(ruler->OnMouseDrag(image, {190, 260}));
    // The shift of (-10, 10) applies to all six points and adds to the earlier one: (105, 158)
    // becomes (95, 168).
    EXPECT_EQ(ruler->GetPoints(),
              (std::vector<POINT>{{190, 110}, {190, 310}, {95, 168}, {295, 168}, {90, 180}, {290, 180}}));
}

TEST(RadialLength, TurningTheAxisKeepsTheCrossLinesSquareToIt)
{
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    const AnnotationPtr ruler = FigureFromXml("TA_ANNO_RADIALLENGTH", kRuler);
    ruler->SetPoint(1, {400, 100}); // a quarter turn about the upper end
    const auto& p = ruler->GetPoints();
    EXPECT_EQ(p[1], (POINT{400, 100}));
    const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y;
    for (std::size_t first : {2u, 4u}) {
        const double cx = p[first + 1].x - p[first].x, cy = p[first + 1].y - p[first].y;
        // The dot product over both lengths is the cosine of the angle between axis and cross
        // line. Staying below 0.02 allows about one degree for ends held in whole pixels.
        EXPECT_LT(std::fabs(ax * cx + ay * cy) / std::hypot(ax, ay) / std::hypot(cx, cy), 0.02) << first;
        EXPECT_NEAR(std::hypot(cx, cy), 200.0, 1.5) << "the cross line keeps its length";
    }
    EXPECT_EQ(LabelOf(*ruler, image), "10.00mm");
    // The whole figure turned with the axis: each cross line still runs from the same side of the axis.
    EXPECT_EQ(p, (std::vector<POINT>{{200, 100}, {400, 100}, {250, 200}, {250, 0}, {270, 200}, {270, 0}}));
}

TEST(RadialLength, ACrossLineEndSlidesAlongItsLineAndThePartnerKeepsItsSide)
{
    FakeImage image;
    const AnnotationPtr ruler = FigureFromXml("TA_ANNO_RADIALLENGTH", kRuler);
    ruler->SetPoint(2, {150, 400}); // the pointer's line parallel to the axis meets the cross line at x 150
    EXPECT_EQ(ruler->GetPoints()[2], (POINT{150, 150}));
    // Only the end being set slides; its partner stays, so the cross line becomes shorter and need
    // not be centred on the axis.
    EXPECT_EQ(ruler->GetPoints()[3], (POINT{300, 150}));
    ruler->SetPoint(5, {260, 0});
    EXPECT_EQ(ruler->GetPoints()[5], (POINT{260, 170}));
    EXPECT_EQ(ruler->GetPoints()[4], (POINT{100, 170}));
}

TEST(RadialFigures, UpdateRegionBecomesEmpty)
{
    FakeImage image;
    for (const char* type : {"TA_ANNO_RADIALANGLE", "TA_ANNO_RADIALLENGTH"}) {
        // Both kinds accept the six points of kRuler, so one list serves for the two.
        const AnnotationPtr figure = FigureFromXml(type, kRuler);
        g::Region region;
        figure->AddUpdateRegion(image, region);
        EXPECT_TRUE(region.IsEmpty()) << type;
    }
}

} // namespace

/*
 * Checks the podiatry measuring tools one at a time: their values and directions, the lines,
 * squares and labels they draw, and how they are created by clicks. A tool is made at rest, from
 * XML or by the factory, drawn on a recording canvas, and the recorded calls are compared in
 * drawing order, so a line's index tells which part of the construction it is. The forefoot tool
 * also looks at the other annotations on its image when it draws, which makes the image's contents
 * part of that test's input. XML serves for point counts that finished clicking would not produce.
 */
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/general/podiatry/AnnotationPodCalTal.h"
#include "annotation/general/podiatry/AnnotationPodFF.h"
#include "annotation/general/podiatry/AnnotationPodLT.h"
#include "annotation/general/podiatry/AnnotationPodMPAR.h"
#include "annotation/general/podiatry/AnnotationPodTaloCalc.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

const std::vector<POINT> kTaloCalc{{0, 0}, {100, 0}, {40, 40}, {60, 40}, {80, 80}, {100, 80}};
const std::vector<POINT> kForefoot{{100, 0},  {110, 0},  {100, 10}, {110, 10}, {100, 20}, {110, 20}, {90, 30},
                                   {100, 30}, {100, 15}, {110, 15}, {90, 35},  {100, 35}, {90, 40},  {100, 40},
                                   {90, 60},  {100, 60}, {120, 40}, {130, 40}, {110, 60}, {120, 60}};
const std::vector<POINT> kLesserTarsus{{100, 150}, {100, 160}, {200, 150}, {200, 160}};

// The count must not exceed the number of points, as the end iterator is not checked; zero gives
// an empty list.
std::vector<POINT> FirstPoints(const std::vector<POINT>& points, std::size_t n)
{
    return {points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Keeps the order of drawing, on which the indices in the tests rely.
std::vector<std::pair<g::PointF, g::PointF>> Lines(const g::RecordingCanvas& canvas)
{
    std::vector<std::pair<g::PointF, g::PointF>> lines;
    for (const g::DrawCall& call : canvas.CallsOf(g::CallKind::DrawLine)) {
        lines.emplace_back(call.points.front(), call.points.back());
    }
    return lines;
}

using Line = std::pair<g::PointF, g::PointF>;

// The order of the ends matters: a line drawn from its other end fails. The tolerance absorbs
// rounding in computed crossings.
void ExpectLine(const Line& line, g::PointF a, g::PointF b)
{
    EXPECT_NEAR(line.first.x, a.x, 1e-9);
    EXPECT_NEAR(line.first.y, a.y, 1e-9);
    EXPECT_NEAR(line.second.x, b.x, 1e-9);
    EXPECT_NEAR(line.second.y, b.y, 1e-9);
}

TEST(PodiatryTools, CalTalLabelsTheCalcanealAngleHalfwayToTheReferenceLineAndAddsTheTalarAxisWhenComplete)
{
    FakeImage image;
    const AnnotationPtr threePoints = FigureFromXml("TA_ANNO_POD_CALTAL", {{0, 100}, {200, 100}, {0, 0}});
    ASSERT_NE(threePoints, nullptr);
    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(*threePoints, image, canvas);
    ASSERT_EQ(labels.size(), 1u);
    // The angle lies at the second point (200, 100): the third is 200 across and 100 up, and
    // atan(100 / 200) = 26.57 degrees.
    EXPECT_EQ(labels[0].text, "26.6\xC2\xB0");
    // (50, 50) is halfway between the third point (0, 0) and (100, 100), the middle of the
    // reference line.
    EXPECT_EQ(labels[0].rect.x, 50);
    EXPECT_EQ(labels[0].rect.y, 50);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 3u) << "a square on every point, idle too";

    const std::vector<POINT> full{{0, 100}, {200, 100}, {300, 0}, {0, 0}, {10, 0}, {0, 100}, {10, 100}};
    g::RecordingCanvas six;
    // Points four to six bring no second label; the talar angle appears only once both of its
    // pairs are complete.
    EXPECT_EQ(DrawnLabels(*FigureFromXml("TA_ANNO_POD_CALTAL", FirstPoints(full, 6)), image, six).size(), 1u);
    EXPECT_EQ(six.CallsOf(g::CallKind::DrawLine).size(), 2u) << "no talar axis before the seventh point";

    g::RecordingCanvas seven;
    const auto both = DrawnLabels(*FigureFromXml("TA_ANNO_POD_CALTAL", full), image, seven);
    ASSERT_EQ(both.size(), 2u);
    // With the third point at (300, 0) the calcaneal arm leaves (200, 100) away from the first
    // point, so the angle is 180 - 45 = 135. The talar axis is vertical on a horizontal line,
    // hence 90.
    EXPECT_EQ(both[0].text, "135.0\xC2\xB0");
    EXPECT_EQ(both[1].text, "90.0\xC2\xB0");
    EXPECT_EQ(both[1].rect.x, 2) << "(5 + 0) / 2 in whole pixels";
    EXPECT_EQ(both[1].rect.y, 100);
    const auto lines = Lines(seven);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].first, (g::PointF{5, 0})) << "from the first talus midpoint";
    EXPECT_EQ(lines[2].second, (g::PointF{5, 100})) << "to the reference line";
}

TEST(PodiatryTools, TaloCalcValueIsTheAngleAtTheCrossingAndZeroWithoutSixPointsOrACrossing)
{
    FakeImage image;
    EXPECT_NEAR(RestingTool<CAnnotationPodTaloCalc>(kTaloCalc)->GetValue(image), 135.0, 1e-9);
    // The count must be exactly six: one point too few and one too many both give 0.
    EXPECT_EQ(RestingTool<CAnnotationPodTaloCalc>(FirstPoints(kTaloCalc, 5))->GetValue(image), 0.0);
    std::vector<POINT> seven = kTaloCalc;
    seven.push_back({1, 1});
    EXPECT_EQ(RestingTool<CAnnotationPodTaloCalc>(seven)->GetValue(image), 0.0);
    // The talar axis runs parallel to the line: there is no crossing and no angle between them.
    const std::vector<POINT> parallel{{0, 0}, {100, 0}, {40, 40}, {40, 60}, {80, 40}, {80, 60}};
    EXPECT_EQ(RestingTool<CAnnotationPodTaloCalc>(parallel)->GetValue(image), 0.0);

    g::RecordingCanvas canvas;
    RestingTool<CAnnotationPodTaloCalc>(kTaloCalc)->Draw(image, canvas);
    const auto lines = Lines(canvas);
    ASSERT_EQ(lines.size(), 2u);
    // Each end moves out by 1.25 times the length of 100, from 0 to -125 and from 100 to 225.
    ExpectLine(lines[0], g::PointF{-125, 0}, g::PointF{225, 0});
    // The talar axis from its first midpoint through the crossing (10, 0), extended by 1.5.
    ExpectLine(lines[1], g::PointF{110, 100}, g::PointF{-50, -60});
    EXPECT_TRUE(LabelTexts(canvas).empty());
}

TEST(PodiatryTools, LesserTarsusDirectionAndTooFewPointsDrawHandlesOnly)
{
    FakeImage image;
    const auto lt = RestingTool<CAnnotationPodLT>({{0, 0}, {10, 0}, {0, 100}, {10, 100}});
    // The direction is the first midpoint minus the second, (5, 0) - (5, 100). It is not
    // normalised and points from the second pair to the first.
    const CVector3 d = lt->GetDirection();
    EXPECT_EQ(d.x, 0.0);
    EXPECT_EQ(d.y, -100.0);
    EXPECT_EQ(d.z, 0.0);
    g::RecordingCanvas canvas;
    lt->Draw(image, canvas);
    ASSERT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 1u);
    // The axis from (5, 0) to (5, 100) is lengthened at each end by 1.2 times its length, 120.
    ExpectLine(Lines(canvas)[0], g::PointF{5, -120}, g::PointF{5, 220});

    // Tools read from XML with fewer points than they need draw their squares and give zero values.
    struct Case {
        const char* type;
        std::size_t points;
    };
    // One point short of a first axis, a single point and no point at all are covered; a missing
    // guard would read past the end of the list.
    for (const Case& c : {Case{"TA_ANNO_POD_LT", 3}, Case{"TA_ANNO_POD_TALOCALC", 1}, Case{"TA_ANNO_POD_FF", 3},
                          Case{"TA_ANNO_POD_CALTAL", 1}, Case{"TA_ANNO_POD_LT", 0}}) {
        SCOPED_TRACE(std::string(c.type) + " with " + std::to_string(c.points));
        const AnnotationPtr tool = FigureFromXml(c.type, FirstPoints(kForefoot, c.points));
        ASSERT_NE(tool, nullptr);
        g::RecordingCanvas few;
        tool->Draw(image, few);
        EXPECT_EQ(few.CallsOf(g::CallKind::FillRectangle).size(), c.points);
        EXPECT_TRUE(few.CallsOf(g::CallKind::DrawLine).empty());
        EXPECT_EQ(tool->GetValue(image), 0.0);
        EXPECT_EQ(tool->GetDirection().Length(), 0.0);
    }
}

TEST(PodiatryTools, ForefootMetatarsalAxesAndTheLesserTarsusConstruction)
{
    FakeImage image;
    g::RecordingCanvas sixteen;
    RestingTool<CAnnotationPodFF>(FirstPoints(kForefoot, 16))->Draw(image, sixteen);
    auto lines = Lines(sixteen);
    ASSERT_EQ(lines.size(), 5u) << "two phalanx axes, two articular lines and the first metatarsal";
    g::PointF start, end;
    // The axis is 20 long, so 1.3 times that adds 26 at each end: y runs from 14 to 86.
    ExtendSegment({95, 40}, {95, 60}, 1.3, start, end);
    ExpectLine(lines[4], start, end);

    // Complete, on an image without a lesser-tarsus tool: both metatarsal axes end where they cross.
    g::RecordingCanvas alone;
    const auto ff = RestingTool<CAnnotationPodFF>(kForefoot);
    // The tool finds a lesser-tarsus tool through the image's annotations, so the image drawn on
    // is the one that has to be filled.
    image.annotations.Add(ff);
    ff->Draw(image, alone);
    lines = Lines(alone);
    ASSERT_EQ(lines.size(), 6u);
    // The second axis moves 10 left for 20 down and reaches x = 95 at y = 100. The starts keep
    // their extension by 1.3, for example (125 + 13, 40 - 26) = (138, 14).
    ExpectLine(lines[4], g::PointF{95, 14}, g::PointF{95, 100});
    ExpectLine(lines[5], g::PointF{138, 14}, g::PointF{95, 100});
    for (const g::DrawCall& call : alone.CallsOf(g::CallKind::DrawLine)) {
        EXPECT_EQ(call.pen->GetDashStyle(), g::DashStyle::Solid);
    }

    // A lesser-tarsus tool still being created does not count; a finished one adds the dashed perpendicular.
    const auto creating = std::make_shared<CAnnotationPodLT>();
    // Setting points does not finish a tool: it has all four but keeps the creating state it was
    // made with.
    creating->SetPoints(kLesserTarsus);
    image.annotations.Add(creating);
    g::RecordingCanvas stillAlone;
    ff->Draw(image, stillAlone);
    EXPECT_EQ(Lines(stillAlone), Lines(alone));

    image.annotations.Add(RestingTool<CAnnotationPodLT>(kLesserTarsus));
    g::RecordingCanvas withTarsus;
    ff->Draw(image, withTarsus);
    lines = Lines(withTarsus);
    ASSERT_EQ(lines.size(), 7u);
    // The second metatarsal to its crossing with the lesser-tarsus axis, the lower of the two crossings.
    ExpectLine(lines[5], g::PointF{143, 4}, g::PointF{67.5, 155});
    ExpectLine(lines[6], g::PointF{67.5, 155}, g::PointF{68, 5});
    EXPECT_EQ(withTarsus.CallsOf(g::CallKind::DrawLine)[6].pen->GetDashStyle(), g::DashStyle::Dash);
}

TEST(PodiatryTools, MetatarsalParabolaShowsItsArmsOnlyWhileHoveredOrDragged)
{
    FakeImage image;
    // The middle point is the vertex of both arms.
    const auto mpar = RestingTool<CAnnotationPodMPAR>({{100, 100}, {110, 120}, {130, 110}});
    g::RecordingCanvas idle;
    mpar->Draw(image, idle);
    EXPECT_EQ(idle.CallsOf(g::CallKind::DrawLine).size(), 6u) << "an X on each point";
    EXPECT_TRUE(idle.CallsOf(g::CallKind::FillRectangle).empty());
    const g::DrawCall first = idle.CallsOf(g::CallKind::DrawLine)[0];
    EXPECT_EQ(first.points.front(), (g::PointF{98, 98})) << "half-size 2w with w = 1";

    // Hovering is reached through a real pointer move onto a point, so the state change is tested
    // together with its effect on drawing.
    mpar->OnMouseMove(image, {110, 120});
    ASSERT_EQ(mpar->GetState(), CTarnAnnotation::kStateHover);
    g::RecordingCanvas hovered;
    mpar->Draw(image, hovered);
    const auto lines = Lines(hovered);
    ASSERT_EQ(lines.size(), 8u);
    // The six strokes of the crosses come first, then the arms. Each arm starts at the vertex and
    // is 2.2 times as long as the distance to its outer point: (-10, -20) becomes (-22, -44) and
    // (20, -10) becomes (44, -22).
    ExpectLine(lines[6], g::PointF{110, 120}, g::PointF{88, 76});
    ExpectLine(lines[7], g::PointF{110, 120}, g::PointF{154, 98});
}

TEST(PodiatryTools, EachClickAddsAPointUntilTheToolIsComplete)
{
    FakeImage image;
    for (const auto& [type, count] : {std::pair<const char*, std::size_t>{"TA_ANNO_POD_CALTAL", 7},
                                      {"TA_ANNO_POD_TALOCALC", 6},
                                      {"TA_ANNO_POD_LT", 4},
                                      {"TA_ANNO_POD_FF", 20},
                                      {"TA_ANNO_POD_MPAR", 3}}) {
        SCOPED_TRACE(type);
        const AnnotationPtr tool = CreateAnnotation(type);
        ASSERT_NE(tool, nullptr);
        // Each click before the last returns false and leaves exactly as many points as there were
        // clicks, with no provisional point for the pointer.
        for (std::size_t i = 1; i < count; ++i) {
            EXPECT_FALSE(tool->OnLButtonDown(image, {int(i), 2 * int(i)}));
            EXPECT_EQ(tool->GetPoints().size(), i);
        }
        // The last click has coordinates of its own, so the checks below show that it was appended
        // and the first point was kept.
        EXPECT_TRUE(tool->OnLButtonDown(image, {0, 0}));
        EXPECT_EQ(tool->GetState(), CTarnAnnotation::kStateIdle);
        EXPECT_EQ(tool->GetPoints().size(), count);
        EXPECT_EQ(tool->GetPoints()[0], (POINT{1, 2}));
        EXPECT_EQ(tool->GetPoints()[count - 1], (POINT{0, 0}));
    }
}

TEST(PodiatryTools, WholeViewIsRedrawnWhenThePointsConvert)
{
    FakeImage image;
    const auto lt = RestingTool<CAnnotationPodLT>(kLesserTarsus);
    g::Region region;
    lt->AddUpdateRegion(image, region);
    EXPECT_TRUE(region.IsEmpty());
    // With the conversion to screen failing, the tool leaves the region as it was and draws
    // nothing. A new region is not empty, so the emptiness seen before was the tool's doing.
    image.fail.imageToScreen = true;
    g::Region kept;
    lt->AddUpdateRegion(image, kept);
    EXPECT_FALSE(kept.IsEmpty());
    g::RecordingCanvas canvas;
    lt->Draw(image, canvas);
    EXPECT_TRUE(canvas.Calls().empty());
}

} // namespace

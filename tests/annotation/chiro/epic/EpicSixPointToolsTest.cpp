// The EPIC transverse process, whose grid code the sagittal report reads, and the mastoid shape, whose
// roundness the frontal report reads.
#include "annotation/chiro/epic/EpicSixPointTools.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FigureTestSupport.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Checks two tools made of six points each: one turns its points into a grid code, the other into
// a measure of how round they lie. Both work out their result while drawing, so a test draws
// before it reads GetCode or GetResult, and draws again after moving a point. The state decides
// what else appears: at rest just the point marks are drawn, while a tool being worked on also
// shows its grid, or its fitted circle and value. Points come from XML, which gives a resting
// tool, or from clicks in the order the tool expects.
constexpr const char* kTransverse = "TA_ANNO_CHIRO_EPIC_TRANSVERSE_PROCESS";
constexpr const char* kMastoid = "TA_ANNO_CHIRO_EPIC_FRONTAL_MASTOID_SHAPE";

// In click order: the origin, the second measured point, the edge across, the baseline's end, the far edge
// and the measured point. One grid unit is 100 pixels: point 4 lies at (6, 2), point 2 at (1, -2).
const std::vector<POINT> kGrid = {{0, 0}, {200, 0}, {100, -200}, {400, 0}, {600, 200}, {300, 100}};
// Six points on the circle of radius 100 about (200, 200).
const std::vector<POINT> kOutline = {{300, 200}, {200, 300}, {100, 200}, {200, 100}, {280, 260}, {120, 140}};

// Takes the points by value, so the shared outline stays as it is and calls can be nested to move
// two points. The index has to lie within the list.
std::vector<POINT> With(std::vector<POINT> points, std::size_t index, POINT p)
{
    points[index] = p;
    return points;
}

std::vector<POINT> Shifted(std::vector<POINT> points, int dx, int dy)
{
    for (POINT& p : points) {
        p = {p.x + dx, p.y + dy};
    }
    return points;
}

// Reflects about x = 500 and leaves y alone. The baseline then runs from right to left while point
// 2 stays on the upper side, which shows that the code does not depend on the baseline's
// direction.
std::vector<POINT> Mirrored(std::vector<POINT> points)
{
    for (POINT& p : points) {
        p.x = 1000 - p.x;
    }
    return points;
}

// Checks that a tool read from XML is at rest, which the tests of the resting picture count on;
// those that need the working picture set another state or click the points.
AnnotationPtr Read(const char* type, const std::vector<POINT>& points)
{
    AnnotationPtr tool = FigureFromXml(type, points);
    EXPECT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetState(), CTarnAnnotation::kStateIdle);
    return tool;
}

TEST(EpicTransverseProcess, CodeGivesTheMeasuredPointsInGridUnits)
{
    // Along the baseline of 400 pixels a unit is a quarter, 100 pixels; beyond its end a unit is
    // the whole stretch to point 4, here 200. So x = 450 gives 4 + 50 / 200 = 4.25, and a second
    // point at 500 gives 4.50. Across, a unit is a quarter of the way to the edge on that side: y
    // = 100 of 200 gives 2.00, and y = -100 towards point 2 gives -2.00.
    struct Case {
        const char* what;
        std::vector<POINT> points;
        const char* code; // empty: not available
    } cases[] = {
        {"inside the grid", kGrid, "(3.00,2.00),2.00"},
        {"the same grid lower on the image", Shifted(kGrid, 0, 300), "(3.00,2.00),2.00"},
        {"beyond the baseline, on point 2's side", With(kGrid, 5, {450, -100}), "(4.25,-2.00),2.00"},
        {"the grid mirrored left to right", Mirrored(kGrid), "(3.00,2.00),2.00"},
        {"mirrored beyond the baseline", Mirrored(With(kGrid, 5, {450, -100})), "(4.25,-2.00),2.00"},
        {"the second point beyond the baseline", With(kGrid, 1, {500, 0}), "(3.00,2.00),4.50"},
        // Grids that give no number: no size, no stretch beyond the baseline, no edge on the point's side.
        {"point 3 on point 0", With(kGrid, 3, {0, 0}), ""},
        {"all points equal", std::vector<POINT>(6, POINT{50, 50}), ""},
        {"point 4 at the baseline's end", With(With(kGrid, 4, {400, 200}), 5, {450, 100}), ""},
        {"point 2 on the baseline", With(With(kGrid, 2, {100, 0}), 5, {300, -100}), ""},
    };
    FakeImage image;
    for (const Case& c : cases) {
        // A new tool for each case, so no code left from an earlier grid can hide a failure.
        const AnnotationPtr tool = Read(kTransverse, c.points);
        EXPECT_EQ(tool->GetCode().text, "");
        EXPECT_FALSE(tool->GetCode().flag) << "no code before the first drawing";
        g::RecordingCanvas canvas;
        tool->Draw(image, canvas);
        EXPECT_EQ(tool->GetCode().text, c.code) << c.what;
        // The flag has to agree with the text: set with a code, clear with the empty one.
        EXPECT_EQ(bool(tool->GetCode().flag), *c.code != '\0') << c.what;
    }
}

TEST(EpicTransverseProcess, AtRestOnlyTheDotsAreDrawnAndFewerThanSixPointsGiveNoCode)
{
    FakeImage image;
    const AnnotationPtr tool = Read(kTransverse, kGrid);
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    const auto dots = canvas.CallsOf(g::CallKind::FillEllipse);
    ASSERT_EQ(dots.size(), 6u);
    // Takes the unit from the first dot rather than from a fixed pen width: a dot is four units
    // across. The sixth must then be centred on point 5 at (300, 100).
    const double w = dots[0].rect.width / 4.0;
    EXPECT_EQ(dots[5].rect, g::RectF(300 - 2 * w, 100 - 2 * w, 4 * w, 4 * w));
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty());
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty()) << "dots instead of squares";

    // The first five points alone: they are still drawn, but there is nothing to measure.
    const AnnotationPtr partial = Read(kTransverse, {kGrid.begin(), kGrid.begin() + 5});
    g::RecordingCanvas partialCanvas;
    partial->Draw(image, partialCanvas);
    EXPECT_EQ(partialCanvas.CallsOf(g::CallKind::FillEllipse).size(), 5u);
    EXPECT_EQ(partial->GetCode().text, "");
    EXPECT_FALSE(partial->GetCode().flag);
}

TEST(EpicTransverseProcess, SixClicksLeaveItDraggedWithItsGridUntilAClickBesideIt)
{
    FakeImage image;
    CAnnotationChiroEPICTransverseProcess tool;
    // Places all but the last point. Until then nothing can be hit, not even a point already
    // placed, and moving the pointer adds no point.
    for (std::size_t i = 0; i + 1 < kGrid.size(); ++i) {
        EXPECT_EQ(tool.HitTest(image, kGrid[0]), -1);
        EXPECT_FALSE(tool.OnLButtonDown(image, kGrid[i])) << "click " << i;
        tool.OnMouseMove(image, {777, 777});
        EXPECT_EQ(tool.GetPoints().size(), i + 1) << "no point follows the pointer";
    }
    EXPECT_TRUE(tool.OnLButtonDown(image, kGrid.back()));
    // The sixth click ends in the dragging state, not at rest, so the drawing below includes the
    // grid.
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateDragging);
    EXPECT_EQ(tool.GetPoints(), kGrid);

    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    std::vector<std::vector<g::PointF>> expected;
    // Lines across the baseline come first: one at each quarter of its 400 pixels, then a single
    // one at the far edge, 600.
    for (const double u : {0, 100, 200, 300, 400, 600}) {
        expected.push_back({{u, -200}, {u, 200}});
    }
    // Lines along the baseline follow, four steps of 50 pixels to each side, which makes 6 + 9 =
    // 15 lines. They are compared by index, so the drawing order counts.
    for (const double t : {-200, -150, -100, -50, 0, 50, 100, 150, 200}) {
        expected.push_back({{0, t}, {600, t}});
    }
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].points, expected[i]) << "grid line " << i;
        EXPECT_EQ(lines[i].pen->GetDashStyle(), g::DashStyle::Solid);
    }
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillEllipse).size(), 6u);
    EXPECT_EQ(tool.GetCode().text, "(3.00,2.00),2.00");

    // A hit on a point gives 100 plus its index, and (302, 103) is close enough to point 5. The
    // place tested next lies inside the grid but on no point, and gives 0.
    EXPECT_EQ(tool.HitTest(image, {302, 103}), 105);
    EXPECT_EQ(tool.HitTest(image, {350, 150}), 0);
    // The click on no point is what puts the tool to rest; the grid is then gone from the next
    // drawing.
    EXPECT_FALSE(tool.OnLButtonDown(image, {350, 150}));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    g::RecordingCanvas resting;
    tool.Draw(image, resting);
    EXPECT_TRUE(resting.CallsOf(g::CallKind::DrawLine).empty());

    // SetPoints fills the list without ending creation, which is how a seventh click can meet a
    // full tool.
    CAnnotationChiroEPICTransverseProcess full;
    full.SetPoints(kGrid);
    EXPECT_TRUE(full.OnLButtonDown(image, {9, 9})) << "a seventh click is taken and ignored";
    EXPECT_EQ(full.GetPoints().size(), 6u);
    EXPECT_EQ(full.GetState(), CTarnAnnotation::kStateCreating);
}

TEST(EpicTransverseProcess, AGridOfNoSizeDrawsNoGridAndWithdrawsTheCode)
{
    FakeImage image;
    CAnnotationChiroEPICTransverseProcess tool;
    // Clicking leaves the tool in the dragging state, where a grid is normally drawn. Its absence
    // further down is therefore due to the grid's size and not to the tool being at rest.
    for (const POINT& p : kGrid) {
        tool.OnLButtonDown(image, p);
    }
    g::RecordingCanvas first;
    tool.Draw(image, first);
    ASSERT_EQ(tool.GetCode().text, "(3.00,2.00),2.00");
    // Puts the baseline's end on its origin. The code from the first drawing must not survive the
    // second.
    tool.SetPoint(3, kGrid[0]);
    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty());
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillEllipse).size(), 6u);
    EXPECT_EQ(tool.GetCode().text, "");
    EXPECT_FALSE(tool.GetCode().flag);
}

TEST(EpicMastoidShape, ValueIsOneForPointsOnACircleAndLessForAFlattenedOutline)
{
    FakeImage image;
    const AnnotationPtr round = Read(kMastoid, kOutline);
    EXPECT_EQ(round->GetResult().value, 0.0);
    EXPECT_TRUE(round->GetResult().valid) << "valid before the first drawing";
    g::RecordingCanvas canvas;
    round->Draw(image, canvas);
    EXPECT_NEAR(round->GetResult().value, 1.0, 0.005);
    EXPECT_TRUE(round->GetResult().valid);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 6u);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawEllipse).empty()) << "no circle at rest";
    EXPECT_TRUE(LabelTexts(canvas).empty());

    // Moves two opposite points 40 pixels towards the centre, so that no circle passes near all
    // six.
    const AnnotationPtr flat = Read(kMastoid, With(With(kOutline, 1, {200, 260}), 3, {200, 140}));
    g::RecordingCanvas flatCanvas;
    flat->Draw(image, flatCanvas);
    EXPECT_LT(flat->GetResult().value, 0.95);
    EXPECT_TRUE(flat->GetResult().valid);

    const AnnotationPtr partial = Read(kMastoid, {kOutline.begin(), kOutline.begin() + 5});
    g::RecordingCanvas partialCanvas;
    partial->Draw(image, partialCanvas);
    EXPECT_EQ(partial->GetResult().value, 0.0);
    EXPECT_TRUE(partial->GetResult().valid) << "fewer than six points change nothing";
}

TEST(EpicMastoidShape, ValueAveragesTheDeviationOfEverySixPointsFromTheTruncatedCentre)
{
    // Six points on the circle of radius 62.93 about (100.5, 100.5); measured from the centre truncated to
    // (100, 100) they lie 63.57, 62.63, 63.25, 62.30, 63.57 and 62.30 away: 1 - mean(|d - r| / r) = 0.99163.
    FakeImage image;
    // From the true centre all six distances are sqrt(59.5 * 59.5 + 20.5 * 20.5) = 62.93 and the
    // value would be 1. The tolerance of a millionth is what tells the truncated centre from the
    // true one.
    const AnnotationPtr tool = Read(kMastoid, {{160, 121}, {41, 121}, {160, 80}, {41, 80}, {121, 160}, {80, 41}});
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    EXPECT_NEAR(tool->GetResult().value, 0.991626, 1e-6);
}

TEST(EpicMastoidShape, WhileWorkedOnItShowsTheFittedCircleAndTheValueBelowRightOfThePoints)
{
    FakeImage image;
    const AnnotationPtr tool = Read(kMastoid, kOutline);
    tool->SetState(CTarnAnnotation::kStateHover);
    g::RecordingCanvas canvas;
    const std::vector<g::DrawCall> labels = DrawnLabels(*tool, image, canvas);
    const auto circles = canvas.CallsOf(g::CallKind::DrawEllipse);
    ASSERT_EQ(circles.size(), 1u);
    // The circle about (200, 200) with radius 100 fills the box from 100 to 300. The slack of a
    // pixel or two leaves room for whole-pixel rounding.
    EXPECT_NEAR(circles[0].rect.x, 100, 1);
    EXPECT_NEAR(circles[0].rect.y, 100, 1);
    EXPECT_NEAR(circles[0].rect.width, 200, 2);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "1.00");
    // The largest x and the largest y among the points are both 300; the label stands 10 pixels
    // beyond each.
    EXPECT_EQ(labels[0].rect.x, 310);
    EXPECT_EQ(labels[0].rect.y, 310);
}

TEST(EpicMastoidShape, PointsOnALineFitNoCircleAndPublishNoValue)
{
    FakeImage image;
    const AnnotationPtr tool = Read(kMastoid, {{0, 0}, {10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}});
    // Hovering would show the circle and the value, so their absence comes from the failed fit.
    // The value itself must stay a finite number even though it is marked as not valid.
    tool->SetState(CTarnAnnotation::kStateHover);
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    EXPECT_FALSE(tool->GetResult().valid);
    EXPECT_TRUE(std::isfinite(tool->GetResult().value));
    EXPECT_TRUE(LabelTexts(canvas).empty());
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawEllipse).empty());
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 6u);
}

TEST(EpicMastoidShape, SixClicksWithThePointerFollowedMakeTheShape)
{
    FakeImage image;
    CAnnotationChiroEPICM tool;
    for (std::size_t i = 0; i + 1 < kOutline.size(); ++i) {
        EXPECT_FALSE(tool.OnLButtonDown(image, kOutline[i]));
        // Here a point does follow the pointer after each click. The next click has to put its own
        // place in that point's stead, or the finished list would hold the (5, 6) entries as well.
        EXPECT_TRUE(tool.OnMouseMove(image, {5, 6}));
        EXPECT_EQ(tool.GetPoints().back(), (POINT{5, 6}));
    }
    EXPECT_TRUE(tool.OnLButtonDown(image, kOutline.back()));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(tool.GetPoints(), kOutline);
    // One pixel off point 3 at (200, 100), hence 100 + 3.
    EXPECT_EQ(tool.HitTest(image, {201, 99}), 103);
}

TEST(EpicSixPointTools, FactoryNamesAndAnEmptiedRegion)
{
    for (const char* type : {kTransverse, kMastoid}) {
        FakeImage image;
        const AnnotationPtr tool = Read(type, kOutline);
        EXPECT_EQ(tool->GetType(), type);
        EXPECT_EQ(tool->GetAliasTypeName(), type);
        EXPECT_FALSE(tool->IsAnalysisMember());
        EXPECT_EQ(WrittenXml(*tool), FigureXml(type, kOutline)) << "the base form only";
        // Starts with an area of 100 by 100, so the empty region afterwards shows that the call
        // clears what was there and does not merely add nothing.
        g::Region region(g::RectF(0, 0, 100, 100));
        tool->AddUpdateRegion(image, region);
        EXPECT_TRUE(region.IsEmpty()) << type;
    }
}

} // namespace

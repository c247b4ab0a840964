/*
 * Tests two circle tools, one through three points labelled with its radius, the other from centre
 * and rim labelled with its diameter. Finished figures come from XML and are drawn on a recording
 * canvas, whose ellipses, crosses and label are compared. Creation by mouse is tested apart:
 * clicks fix points, the moving mouse carries a provisional one, and a click returns true once
 * creation has ended. Sizes are in mm when the pixel spacing is usable and in px otherwise.
 */
#include "annotation/framework/PointConversions.h"
#include "annotation/general/circle/AnnotationCircle.h"
#include "annotation/general/circle/AnnotationRadialCircle.h"
#include "annotation/support/FigureTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// These lie on the circle around (100, 100) with radius 100. The chord from first to last point is
// horizontal, with the middle point above it.
const std::vector<POINT> kArc{{0, 100}, {100, 0}, {200, 100}};

TEST(Circle, ThroughThreePointsLabelsItsRadiusBesideTheChord)
{
    struct Case {
        std::optional<double> spacing;
        std::string label;
    };
    // The radius of 100 pixels times 0.5 gives 50.00mm. A spacing of 1e300 is treated like a
    // missing one, so the label falls back to pixels.
    for (const Case& c :
         {Case{0.5, "50.00mm"}, Case{1.0, "100.00mm"}, Case{std::nullopt, "100.00px"}, Case{1e300, "100.00px"}}) {
        SCOPED_TRACE(c.label);
        FakeImage image;
        SetSpacingOrNone(image, c.spacing);
        const AnnotationPtr circle = FigureFromXml("TA_ANNO_CIRCLE", kArc);
        ASSERT_NE(circle, nullptr);
        g::RecordingCanvas canvas;
        ExpectSizeLabelBesideTheArcChord(DrawnLabels(*circle, image, canvas), c.label);
        const auto ellipses = canvas.CallsOf(g::CallKind::DrawEllipse);
        ASSERT_EQ(ellipses.size(), 1u);
        EXPECT_EQ(ellipses[0].rect, g::RectF(0, 0, 200, 200));
        // The fourth cross marks the computed centre, after the three given points.
        EXPECT_EQ(CrossCentres(canvas), (std::vector<g::PointF>{{0, 100}, {100, 0}, {200, 100}, {100, 100}}));
    }
}

TEST(Circle, LabelGoesToTheOtherSideWhenTheMiddlePointIsLeftOfTheChord)
{
    FakeImage image;
    // The same circle with a vertical chord at x 100 and the middle point to its left.
    const AnnotationPtr circle = FigureFromXml("TA_ANNO_CIRCLE", {{100, 0}, {0, 100}, {100, 200}});
    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(*circle, image, canvas);
    ASSERT_EQ(labels.size(), 1u);
    // The label's rectangle starts 500 to the left of its anchor. Adding 500 gives the anchor,
    // four font heights right of the chord and so opposite the middle point.
    EXPECT_EQ(labels[0].rect.x + 500, int(100 + 4 * labels[0].font->GetHeight()));
}

TEST(Circle, CollinearPointsDrawTheirMarksOnly)
{
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    // No circle passes through three points on a line, so there is no centre to mark and no radius
    // to label.
    const AnnotationPtr circle = FigureFromXml("TA_ANNO_CIRCLE", {{0, 0}, {50, 0}, {100, 0}});
    g::RecordingCanvas canvas;
    circle->Draw(image, canvas);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty());
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawEllipse).empty());
    EXPECT_EQ(CrossCentres(canvas), (std::vector<g::PointF>{{0, 0}, {50, 0}, {100, 0}}));
}

TEST(Circle, AFourthPointIsDroppedAndOtherCountsDrawNothing)
{
    FakeImage image;
    std::vector<POINT> four = kArc;
    four.push_back({7, 7});
    const AnnotationPtr circle = FigureFromXml("TA_ANNO_CIRCLE", four);
    g::RecordingCanvas canvas;
    circle->Draw(image, canvas);
    // Drawing itself removes the fourth point from the figure, not just from the picture.
    EXPECT_EQ(circle->GetPoints(), kArc);
    EXPECT_EQ(LabelTexts(canvas), (std::vector<std::string>{"100.00mm"}));

    // Five points are neither drawn nor trimmed: the cut applies to exactly four. The figure keeps
    // its points in each of these cases.
    for (std::size_t count : {0u, 1u, 2u, 5u}) {
        std::vector<POINT> points(count, POINT{40, 40});
        const AnnotationPtr odd = FigureFromXml("TA_ANNO_CIRCLE", points);
        ASSERT_NE(odd, nullptr);
        canvas.ForgetCalls();
        odd->Draw(image, canvas);
        EXPECT_TRUE(canvas.Calls().empty()) << count;
        EXPECT_EQ(odd->GetPoints().size(), count);
    }
}

TEST(Circle, ThreeClicksCreateItAndAFurtherCreatingClickGivesItUp)
{
    FakeImage image;
    CAnnotationCircle circle;
    EXPECT_FALSE(circle.OnLButtonDown(image, {0, 100}));
    EXPECT_TRUE(circle.OnMouseMove(image, {90, 10}));
    // The second point is provisional and follows the mouse; the next click replaces (90, 10) with
    // (100, 0) instead of adding a point.
    EXPECT_EQ(circle.GetPoints(), (std::vector<POINT>{{0, 100}, {90, 10}}));
    g::RecordingCanvas canvas;
    circle.Draw(image, canvas);
    EXPECT_EQ(CrossCentres(canvas).size(), 2u) << "only the marks while the circle is made";
    EXPECT_FALSE(circle.OnLButtonDown(image, {100, 0}));
    EXPECT_TRUE(circle.OnLButtonDown(image, {200, 100}));
    EXPECT_EQ(circle.GetPoints(), kArc);
    EXPECT_EQ(circle.GetState(), CTarnAnnotation::kStateIdle);

    CAnnotationCircle overfull;
    overfull.SetPoints({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    // With more points than a circle needs, the click ends creation, hence true, but leaves the
    // figure passive and not idle as after a normal finish.
    EXPECT_TRUE(overfull.OnLButtonDown(image, {5, 5}));
    EXPECT_EQ(overfull.GetState(), CTarnAnnotation::kStatePassive);
}

TEST(RadialCircle, LabelsItsDiameterTenPixelsRightOfTheCircle)
{
    struct Case {
        std::vector<POINT> points;
        std::optional<double> spacing;
        std::string label;
        g::RectF ellipse;
        g::PointF labelAt;
    };
    // From (100, 100) to (130, 140) is 30 and 40, so the radius is 50 and the diameter 100 pixels,
    // or 50.00mm at 0.5. The circle ends at x 150 and the label stands at 160, level with the
    // centre. Zero spacing counts as none, and coinciding points still give a circle of size 0
    // with its label.
    const Case cases[] = {
        {{{100, 100}, {130, 140}}, 0.5, "50.00mm", {50, 50, 100, 100}, {160, 100}},
        {{{100, 100}, {130, 140}}, std::nullopt, "100.00px", {50, 50, 100, 100}, {160, 100}},
        {{{100, 100}, {130, 140}}, 1.0, "100.00mm", {50, 50, 100, 100}, {160, 100}},
        {{{100, 100}, {130, 140}}, 0.0, "100.00px", {50, 50, 100, 100}, {160, 100}},
        {{{100, 100}, {100, 100}}, 0.5, "0.00mm", {100, 100, 0, 0}, {110, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeImage image;
        SetSpacingOrNone(image, c.spacing);
        const AnnotationPtr circle = FigureFromXml("TA_ANNO_RADIAL_CIRCLE", c.points);
        g::RecordingCanvas canvas;
        const auto labels = DrawnLabels(*circle, image, canvas);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.label);
        EXPECT_EQ(labels[0].rect.x, c.labelAt.x);
        EXPECT_EQ(labels[0].rect.y, c.labelAt.y);
        const auto ellipses = canvas.CallsOf(g::CallKind::DrawEllipse);
        ASSERT_EQ(ellipses.size(), 1u);
        EXPECT_EQ(ellipses[0].rect, c.ellipse);
        EXPECT_EQ(CrossCentres(canvas), ToPointFs(c.points));
    }
}

TEST(RadialCircle, ClicksPlaceCentreThenRim)
{
    FakeImage image;
    CAnnotationRadialCircle circle;
    EXPECT_FALSE(circle.OnLButtonDown(image, {100, 100}));
    EXPECT_TRUE(circle.OnMouseMove(image, {120, 120}));
    EXPECT_EQ(circle.GetPoints(), (std::vector<POINT>{{100, 100}, {120, 120}}));
    EXPECT_TRUE(circle.OnLButtonDown(image, {130, 140}));
    EXPECT_EQ(circle.GetPoints(), (std::vector<POINT>{{100, 100}, {130, 140}}));
    EXPECT_EQ(circle.GetState(), CTarnAnnotation::kStateIdle);

    CAnnotationRadialCircle oneOnly;
    // The point is added directly and not by a click, so the next click does not complete a
    // circle; it ends creation in the passive state.
    oneOnly.AddPoint({5, 5});
    EXPECT_TRUE(oneOnly.OnLButtonDown(image, {9, 9}));
    EXPECT_EQ(oneOnly.GetState(), CTarnAnnotation::kStatePassive);
}

TEST(CircleFigures, UpdateRegionBecomesEmptyAndTheHandlesDragPoints)
{
    FakeImage image;
    const AnnotationPtr circle = FigureFromXml("TA_ANNO_RADIAL_CIRCLE", {{100, 100}, {130, 140}});
    g::Region region;
    circle->AddUpdateRegion(image, region);
    // The region began infinite, so these figures do not take out their own area as the axis and
    // spot do; they leave nothing in it.
    EXPECT_TRUE(region.IsEmpty());
    // The mouse is about 3.6 pixels from the rim point. Handle codes are 100 plus the point's
    // index, so the rim gives 101.
    EXPECT_EQ(circle->HitTest(image, {132, 137}), 101);
    ASSERT_TRUE(circle->OnLButtonDown(image, {132, 137}));
    EXPECT_TRUE(circle->OnMouseDrag(image, {150, 100}));
    // The rim point lands on the mouse position itself; the small offset from the grab is not
    // kept.
    EXPECT_EQ(circle->GetPoints()[1], (POINT{150, 100}));
}

} // namespace

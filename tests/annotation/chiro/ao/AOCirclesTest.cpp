// The AO circle tools: the C and A diameters in inches, their four clicks, and a circle that shows only while
// the tool is not at rest.
#include "annotation/chiro/ao/AnnotationChiroAOCircles.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/ToolTestSupport.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// On the outline of the circle of radius 100 about (100,100).
const std::vector<POINT> kOutline = {{200, 100}, {100, 200}, {0, 100}, {100, 0}};
// Four points on one line, away from the image's origin.
const std::vector<POINT> kOnALine = {{100, 300}, {200, 300}, {300, 300}, {400, 300}};

// EXPECT_NE records a failure but does not stop the test, so a null tool is still returned. A
// caller that goes on to dereference it needs its own ASSERT_NE if the run is to survive a type
// the factory cannot make.
AnnotationPtr ReadCircle(const std::string& type, const std::vector<POINT>& points)
{
    AnnotationPtr tool = FigureFromXml(type, points);
    EXPECT_NE(tool, nullptr) << type;
    return tool;
}

// Each circle tool answers to two names in XML, but it reports one type and one alias. The EPIC
// rows fix that a figure read under the EPIC name becomes the AO tool and does not keep the name
// it was read with.
TEST(AOCircles, TheFactoryMakesBothToolsUnderTheirAOAndEPICNamesCountingAsTheValueHolders)
{
    struct Case {
        const char* name;
        const char* type;
        const char* alias;
    } cases[] = {
        {"TA_ANNO_CHIRO_AO_A_C", "TA_ANNO_CHIRO_AO_A_C", "TA_ANNO_CHIRO_AO_C"},
        {"TA_ANNO_CHIRO_EPIC_A_C", "TA_ANNO_CHIRO_AO_A_C", "TA_ANNO_CHIRO_AO_C"},
        {"TA_ANNO_CHIRO_AO_A_A", "TA_ANNO_CHIRO_AO_A_A", "TA_ANNO_CHIRO_AO_A"},
        {"TA_ANNO_CHIRO_EPIC_A_A", "TA_ANNO_CHIRO_AO_A_A", "TA_ANNO_CHIRO_AO_A"},
    };
    for (const Case& c : cases) {
        const AnnotationPtr tool = ReadCircle(c.name, kOutline);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetType(), c.type);
        EXPECT_EQ(tool->GetAliasTypeName(), c.alias);
        EXPECT_TRUE(tool->IsAnalysisMember());
        AnnotationList list;
        list.Add(tool);
        // The list is asked for the alias, which differs from the tool's type in each row, so the
        // tool can be found here only if the lookup also compares alias names.
        EXPECT_EQ(list.FindFirstByType(c.alias), tool) << "a report looking for the value finds the tool";
    }
}

// The outline has a diameter of 200 pixels, so at 0.254 mm per pixel the value is 200 x 0.254 /
// 25.4 = 2.0 inches. Three points and five points both give 0.0, although a circle could be fitted
// to either set: the count is checked, not just the fit.
TEST(AOCircles, ValuesAreTheFittedDiameterInInchesWithExactlyFourPoints)
{
    struct Case {
        std::vector<POINT> points;
        std::optional<double> spacing;
        double value;
    } cases[] = {
        {kOutline, 0.254, 2.0},
        // Without a spacing the diameter is counted in pixels: 200 / 25.4.
        {kOutline, std::nullopt, 200.0 / 25.4},
        {{{200, 100}, {100, 200}, {0, 100}}, 0.254, 0.0},
        {{{200, 100}, {100, 200}, {0, 100}, {100, 0}, {171, 29}}, 0.254, 0.0},
        {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 0.254, 0.0}, // no circle fits a straight line
    };
    for (const Case& c : cases) {
        FakeImage image;
        SetSpacingOrNone(image, c.spacing);
        for (const char* type : {"TA_ANNO_CHIRO_AO_A_C", "TA_ANNO_CHIRO_AO_A_A"}) {
            EXPECT_NEAR(ReadCircle(type, c.points)->GetValue(image), c.value, 1e-9) << type << " " << c.points.size();
        }
    }
    // The diameter is read across: the horizontal spacing.
    FakeImage wide;
    // The two spacings differ so that a mix-up shows: the horizontal 0.254 gives 2.0, while the
    // vertical 0.127 would give 1.0.
    wide.SetSpacing(0.254, 0.127);
    for (const char* type : {"TA_ANNO_CHIRO_AO_A_C", "TA_ANNO_CHIRO_AO_A_A"}) {
        EXPECT_NEAR(ReadCircle(type, kOutline)->GetValue(wide), 2.0, 1e-9) << type;
    }
    FakeImage failing;
    failing.SetSquareSpacing(0.254);
    // With this conversion failing, the two tools part ways. The A tool needs it and falls back to
    // exactly 0.0, while the C tool measures the image points directly and still reads 2.0.
    failing.fail.imageToSource = true;
    EXPECT_EQ(ReadCircle("TA_ANNO_CHIRO_AO_A_A", kOutline)->GetValue(failing), 0.0) << "A reads the source frame";
    EXPECT_NEAR(ReadCircle("TA_ANNO_CHIRO_AO_A_C", kOutline)->GetValue(failing), 2.0, 1e-9);
}

// A click returns true when it ends the creation, so false is expected for the first three and
// true for the fourth.
TEST(AOCircles, FourClicksMakeTheToolAndASurplusAbandonsIt)
{
    FakeImage image;
    CAnnotationChiroAOA_C tool;
    for (std::size_t i = 0; i < kOutline.size(); ++i) {
        EXPECT_EQ(tool.OnLButtonDown(image, kOutline[i]), i + 1 == kOutline.size()) << "click " << i;
        if (i + 1 < kOutline.size()) {
            // After each unfinished click the list ends in a floating point that the next click
            // must replace. (150,150) is not on the outline, so a floating point left behind would
            // break the final comparison with kOutline.
            EXPECT_TRUE(tool.OnMouseMove(image, {150, 150}));
            EXPECT_EQ(tool.GetPoints().back(), (POINT{150, 150})) << "the last point follows the pointer";
        }
    }
    EXPECT_EQ(tool.GetPoints(), kOutline);
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);

    CAnnotationChiroAOA_A surplus;
    // Five points is one more than the tool takes. The next click must report the creation as
    // ended and leave the tool passive, so that it does not go on collecting points.
    surplus.SetPoints({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    EXPECT_TRUE(surplus.OnLButtonDown(image, {9, 9}));
    EXPECT_EQ(surplus.GetState(), CTarnAnnotation::kStatePassive);
}

// The two tools follow different rules. The C tool needs exactly four points and draws nothing but
// handles while being created. The A tool has no cross, fits its circle to five points as well,
// and already shows it during creation.
TEST(AOCircles, AtRestOnlyTheHandlesAndTheCCrossShowTheCircleWhenHoveredDraggedOrAbandoned)
{
    struct Case {
        const char* type;
        std::vector<POINT> points;
        int state;
        // Counts strokes, not crosses: one cross is two DrawLine calls.
        std::size_t crossLines;
        bool circle;
    } cases[] = {
        {"TA_ANNO_CHIRO_AO_A_C", kOutline, CTarnAnnotation::kStateIdle, 2, false},
        {"TA_ANNO_CHIRO_AO_A_C", kOutline, CTarnAnnotation::kStateHover, 2, true},
        {"TA_ANNO_CHIRO_AO_A_C", kOutline, CTarnAnnotation::kStateDragging, 2, true},
        {"TA_ANNO_CHIRO_AO_A_C", kOutline, CTarnAnnotation::kStatePassive, 2, true},
        {"TA_ANNO_CHIRO_AO_A_C", kOutline, CTarnAnnotation::kStateCreating, 0, false},
        {"TA_ANNO_CHIRO_AO_A_A", kOutline, CTarnAnnotation::kStateIdle, 0, false},
        {"TA_ANNO_CHIRO_AO_A_A", kOutline, CTarnAnnotation::kStateHover, 0, true},
        {"TA_ANNO_CHIRO_AO_A_A", kOutline, CTarnAnnotation::kStateCreating, 0, true},
        // Five points: the A tool still fits its circle, the C tool draws neither cross nor circle.
        {"TA_ANNO_CHIRO_AO_A_C",
         {kOutline[0], kOutline[1], kOutline[2], kOutline[3], {171, 29}},
         CTarnAnnotation::kStateHover,
         0,
         false},
        {"TA_ANNO_CHIRO_AO_A_A",
         {kOutline[0], kOutline[1], kOutline[2], kOutline[3], {171, 29}},
         CTarnAnnotation::kStateHover,
         0,
         true},
        {"TA_ANNO_CHIRO_AO_A_C", {kOutline[0], kOutline[1], kOutline[2]}, CTarnAnnotation::kStateHover, 0, false},
        // Four points on one line fit no circle: no cross, no circle, at rest or not.
        {"TA_ANNO_CHIRO_AO_A_C", kOnALine, CTarnAnnotation::kStateIdle, 0, false},
        {"TA_ANNO_CHIRO_AO_A_C", kOnALine, CTarnAnnotation::kStateHover, 0, false},
        {"TA_ANNO_CHIRO_AO_A_A", kOnALine, CTarnAnnotation::kStateHover, 0, false},
    };
    for (const Case& c : cases) {
        FakeImage image;
        const AnnotationPtr tool = ReadCircle(c.type, c.points);
        tool->SetState(c.state);
        g::RecordingCanvas canvas;
        tool->Draw(image, canvas);
        const std::string what = std::string(c.type) + " state " + std::to_string(c.state);
        // The handles depend on neither state nor fit: there is one filled rectangle per point,
        // also for three points, five points or points on a line.
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), c.points.size()) << what;
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), c.crossLines) << what;
        if (c.crossLines) {
            EXPECT_EQ(CrossCentres(canvas)[0], g::PointF(100, 100)) << what;
        }
        const auto circles = canvas.CallsOf(g::CallKind::DrawEllipse);
        // This has to be an ASSERT, because circles[0] is read below and would be out of range if
        // no ellipse had been drawn.
        ASSERT_EQ(circles.size(), c.circle ? 1u : 0u) << what;
        // The exact box is known for the four outline points alone: centre 100 less radius 100
        // gives 0, and the size is 200. The fifth point (171,29) lies about 100.4 from the centre,
        // so a fit that includes it need not give whole numbers.
        if (c.circle && c.points.size() == 4) {
            EXPECT_EQ(circles[0].rect, g::RectF(0, 0, 200, 200)) << what;
        }
        EXPECT_TRUE(canvas.Texts().empty()) << what;
    }
}

// A failed fit must not leave a default centre of (0,0) to be drawn. The points are kept away from
// the origin so that no handle can set the pixels tested there.
TEST(AOCircles, OnTheOverlayPointsOnALineSetNoMarkAtTheOrigin)
{
    FakeImage image;
    ReadCircle("TA_ANNO_CHIRO_AO_A_C", kOnALine)->Draw(image, image.GetCanvas());
    for (const POINT p : {POINT{0, 0}, POINT{1, 1}, POINT{2, 0}}) {
        EXPECT_FALSE(IsSet(image, p.x, p.y)) << p.x << "," << p.y;
    }
    // Without this check the test would also pass if Draw had set no pixel at all.
    EXPECT_TRUE(IsSet(image, 100, 300)) << "the handles are still drawn";
}

TEST(AOCircles, OnAZoomedViewTheRadiusTakesTheHorizontalZoom)
{
    // The radius is scaled by the horizontal spacing over the horizontal screen spacing.
    struct Case {
        std::optional<PixelSize> spacing;
        double zoomX, zoomY;
        // The box is given as x, y, width and height. In the last row the centre (100,100) lands
        // on (200,100) and the radius becomes 100 x 2 = 200, so the top is 100 - 200 = -100. The
        // shape stays a circle although the vertical zoom is 1.
        g::RectF circle;
    } cases[] = {
        {PixelSize{0.254, 0.254}, 2.0, 2.0, {0, 0, 400, 400}},
        {std::nullopt, 2.0, 2.0, {0, 0, 400, 400}},
        {PixelSize{0.3, 0.2}, 2.0, 1.0, {0, -100, 400, 400}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        SetPixelSizeOrNone(image, c.spacing);
        image.SetZoom(c.zoomX, c.zoomY);
        for (const char* type : {"TA_ANNO_CHIRO_AO_A_C", "TA_ANNO_CHIRO_AO_A_A"}) {
            const AnnotationPtr tool = ReadCircle(type, kOutline);
            // A resting tool draws no circle, so there would be nothing to measure without a state
            // such as hover.
            tool->SetState(CTarnAnnotation::kStateHover);
            g::RecordingCanvas canvas;
            tool->Draw(image, canvas);
            const auto circles = canvas.CallsOf(g::CallKind::DrawEllipse);
            ASSERT_EQ(circles.size(), 1u) << type;
            EXPECT_EQ(circles[0].rect, c.circle) << type << " zoom " << c.zoomX << " x " << c.zoomY;
        }
    }
}

TEST(AOCircles, TheCToolLabelsNoLineNotEvenTheFCLLine)
{
    // The distance label the C tool once made against a line type no tool carries is left out, also when a
    // line of that name or the FCL line is in the list.
    FakeImage image;
    for (const char* key : {"TA_ANNO_CHIRO_AO_CSL", "TA_ANNO_CHIRO_AO_FCL"}) {
        auto line = std::make_shared<TestAnnotation>(key);
        // A vertical line at x = 300, clear of the circle, whose right edge is at x = 200.
        line->SetPoints({{300, 0}, {300, 400}});
        image.annotations.Insert(key, line);
    }
    const AnnotationPtr tool = ReadCircle("TA_ANNO_CHIRO_AO_A_C", kOutline);
    tool->SetState(CTarnAnnotation::kStateHover);
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    EXPECT_TRUE(canvas.Texts().empty());
}

TEST(AOCircles, OnTheOverlayTheRestingCToolSetsItsCrossButNotItsCircle)
{
    // Both draws go to this one image, so the resting draw and its checks have to come first:
    // pixels set by the hovered draw could otherwise be taken for the resting tool's.
    FakeImage image;
    const AnnotationPtr tool = ReadCircle("TA_ANNO_CHIRO_AO_A_C", kOutline);
    tool->Draw(image, image.GetCanvas());
    EXPECT_TRUE(IsSet(image, 100, 100));
    EXPECT_TRUE(IsSet(image, 101, 101) && IsSet(image, 99, 101)) << "both strokes of the cross";
    // (171,29) lies on the circle, far from every handle.
    EXPECT_FALSE(IsSet(image, 171, 29) || IsSet(image, 170, 30) || IsSet(image, 171, 30));
    tool->SetState(CTarnAnnotation::kStateHover);
    tool->Draw(image, image.GetCanvas());
    // The true outline point at 45 degrees is about (170.7, 29.3). Rounding may put it on any of
    // the four neighbouring pixels, so one of them is enough.
    EXPECT_TRUE(IsSet(image, 171, 29) || IsSet(image, 170, 30) || IsSet(image, 171, 30) || IsSet(image, 170, 29));
}

TEST(AOCircles, TheUpdateRegionIsLeftEmpty)
{
    FakeImage image;
    for (const char* type : {"TA_ANNO_CHIRO_AO_A_C", "TA_ANNO_CHIRO_AO_A_A"}) {
        // The region starts as a full 512 x 512 box, so finding it empty shows that the call
        // cleared it and did not merely add nothing.
        g::Region region(g::RectF(0, 0, 512, 512));
        ReadCircle(type, kOutline)->AddUpdateRegion(image, region);
        EXPECT_TRUE(region.IsEmpty()) << type;
    }
}

} // namespace

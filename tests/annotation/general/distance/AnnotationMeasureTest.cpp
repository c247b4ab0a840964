/*
 * Tests a two-point length measurement whose label hangs on a third point, the anchor. The anchor
 * does not come from the clicks: the first draw appends it, so what GetPoints returns depends on
 * whether the figure has been drawn. The label rectangle used for hit testing also exists only
 * after a draw. The tests cover text and units, label placement, creation with and without the
 * left Control key, dragging, XML and extreme coordinates. The key state comes from a replaceable
 * query shared by the whole program, which a guard object swaps for the length of one test.
 */
#include "annotation/framework/InputState.h"
#include "annotation/general/distance/AnnotationMeasure.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Holds left Control for as long as it lives.
class HeldLeftControl {
public:
    // SetLeftControlQuery hands back the query it replaces, so the swap and the saving are one
    // step. The destructor puts the old query back, which also happens when an ASSERT leaves the
    // test early.
    HeldLeftControl() : m_previous(SetLeftControlQuery([] { return true; })) {}
    ~HeldLeftControl() { SetLeftControlQuery(m_previous); }

private:
    std::function<bool()> m_previous;
};

// Drawing can change the tool, because a first draw appends the anchor. Look at the points before
// calling this if the undrawn state matters.
std::vector<std::string> DrawnTexts(CTarnAnnotation& tool, FakeImage& image)
{
    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    return canvas.Texts();
}

TEST(AnnotationMeasure, LabelsMillimetresAndPlacesTheAnchorAtTheEndPointOnFirstDraw)
{
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    auto measure = RestingTool<CAnnotationMeasure>({{0, 0}, {100, 0}});

    const std::vector<std::string> texts = DrawnTexts(*measure, image);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "50.00mm");
    // The segment runs to the right, so the anchor is placed exactly on the end point.
    EXPECT_EQ(measure->GetPoints(), (std::vector<POINT>{{0, 0}, {100, 0}, {100, 0}}));

    auto element = std::make_shared<xmlcc::Element>("annotation");
    // Saving after the draw puts all three points into the XML, so the copy must come back with
    // the anchor as well.
    ASSERT_EQ(measure->ToXML(element), 1);
    CAnnotationMeasure copy;
    ASSERT_EQ(copy.FromXML(ParseXml(element->ToString())), 1);
    EXPECT_EQ(copy.GetPoints(), measure->GetPoints());
}

TEST(AnnotationMeasure, UnitFollowsSpacingAndInchSetting)
{
    struct Case {
        const char* name;
        bool spacing;
        bool inches;
        const char* text;
    };
    // 100 pixels at 0.5 make 50 mm, and 50 / 25.4 = 1.97 inches. Without spacing there is no
    // physical length to convert, so the inch setting has no effect.
    const Case cases[] = {
        {"spacing 0.5", true, false, "50.00mm"},
        {"no spacing: pixels, never mm", false, false, "100.00px"},
        {"inches", true, true, "1.97\""},
        {"inch setting without spacing stays in pixels", false, true, "100.00px"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop and ahead of the change to the shared display settings, so each
        // pass has a guard of its own.
        ScopedDisplaySettings restore;
        DisplaySettings().inchDisplay = c.inches;
        FakeImage image;
        if (c.spacing) {
            image.SetSpacing(0.5, 0.5);
        } else {
            image.ClearSpacing();
        }
        auto measure = RestingTool<CAnnotationMeasure>({{0, 0}, {100, 0}});
        const std::vector<std::string> texts = DrawnTexts(*measure, image);
        ASSERT_FALSE(texts.empty()) << c.name;
        EXPECT_EQ(texts.back(), c.text) << c.name;
    }
}

TEST(AnnotationMeasure, LabelOfALeftwardSegmentSitsBeforeItsEndPoint)
{
    FakeImage image;
    auto measure = RestingTool<CAnnotationMeasure>({{200, 0}, {100, 0}});
    g::RecordingCanvas canvas;
    measure->Draw(image, canvas);
    const std::vector<g::DrawCall> strings = canvas.CallsOf(g::CallKind::DrawString);
    ASSERT_FALSE(strings.empty());
    const g::SizeF size = canvas.MeasureString(strings.back().text, *strings.back().font);
    ASSERT_EQ(measure->GetPoints().size(), 3u);
    // The anchor is moved left by the width of the text, so the label ends at the end point
    // instead of covering the segment. The width is measured with the recorded font, and the cast
    // drops the fraction.
    EXPECT_EQ(measure->GetPoints()[2], (POINT{int(100 - size.width), 0}));
}

// A segment of length 0 has no direction, and dividing by its length would give NaN. Every
// recorded point is checked, since one such value could sit in any call.
TEST(AnnotationMeasure, EqualPointsDrawAFiniteLabelAtThePoint)
{
    FakeImage image;
    auto measure = RestingTool<CAnnotationMeasure>({{40, 40}, {40, 40}});
    g::RecordingCanvas canvas;
    measure->Draw(image, canvas);
    ASSERT_FALSE(canvas.Texts().empty());
    EXPECT_EQ(canvas.Texts().back(), "0.00mm");
    EXPECT_EQ(measure->GetPoints()[2], (POINT{40, 40}));
    for (const g::DrawCall& call : canvas.Calls()) {
        for (const g::PointF& p : call.points) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << g::CallKindName(call.kind);
        }
    }
}

TEST(AnnotationMeasure, FewerThanTwoPointsFromXmlDrawNothing)
{
    FakeImage image;
    for (const std::vector<POINT>& points : {std::vector<POINT>{}, std::vector<POINT>{{5, 5}}}) {
        CAnnotationMeasure measure;
        // Short lists are accepted here, so Draw must cope with them. It also must not append an
        // anchor, which is why the points are compared again afterwards.
        ASSERT_EQ(measure.FromXML(ParseXml(FigureXml("TA_ANNO_MEASURE", points))), 1);
        g::RecordingCanvas canvas;
        measure.Draw(image, canvas);
        EXPECT_TRUE(canvas.Calls().empty()) << points.size();
        EXPECT_EQ(measure.GetPoints(), points);
    }
}

TEST(AnnotationMeasure, TwoClicksCreateAndMovesFollowThePointer)
{
    FakeImage image;
    CAnnotationMeasure measure;
    // A move before the first click is reported as handled but adds no point.
    EXPECT_TRUE(measure.OnMouseMove(image, {7, 7}));
    EXPECT_TRUE(measure.GetPoints().empty());

    EXPECT_FALSE(measure.OnLButtonDown(image, {10, 10}));
    // The first click stores the point twice, as start and as the end that then follows the
    // pointer.
    EXPECT_EQ(measure.GetPoints(), (std::vector<POINT>{{10, 10}, {10, 10}}));
    EXPECT_TRUE(measure.OnMouseMove(image, {60, 25}));
    EXPECT_EQ(measure.GetPoints()[1], (POINT{60, 25}));
    EXPECT_EQ(measure.GetState(), CTarnAnnotation::kStateCreating);

    EXPECT_TRUE(measure.OnLButtonDown(image, {70, 30}));
    // The second click moves the end to its own position. No anchor is there yet, because nothing
    // has been drawn.
    EXPECT_EQ(measure.GetPoints(), (std::vector<POINT>{{10, 10}, {70, 30}}));
    EXPECT_EQ(measure.GetState(), CTarnAnnotation::kStateIdle);
}

TEST(AnnotationMeasure, ALoneStartPointIgnoresAClick)
{
    FakeImage image;
    CAnnotationMeasure measure;
    // Clicking never leaves a single point, since the first click stores two, so the list is set
    // directly. The click is reported as handled but changes neither the points nor the state.
    measure.SetPoints({{3, 4}});
    EXPECT_TRUE(measure.OnLButtonDown(image, {50, 50}));
    EXPECT_EQ(measure.GetPoints(), (std::vector<POINT>{{3, 4}}));
    EXPECT_EQ(measure.GetState(), CTarnAnnotation::kStateCreating);
}

TEST(AnnotationMeasure, HeldLeftControlKeepsTheSegmentHorizontalOrVertical)
{
    struct Case {
        POINT pointer;
        POINT end;
    };
    // The start is (10,10). For (50,20) the offsets are 40 and 10, so y is held at 10; for (30,30)
    // both are 20, and x is held. In the last case the offset of -10 counts by its size, 10
    // against 35.
    const Case cases[] = {
        {{50, 20}, {50, 10}}, // wider than tall: horizontal
        {{20, 50}, {10, 50}}, // taller than wide: vertical
        {{30, 30}, {10, 30}}, // a tie is vertical
        {{0, 45}, {10, 45}},
    };
    FakeImage image;
    HeldLeftControl held;
    for (const Case& c : cases) {
        CAnnotationMeasure measure;
        measure.OnLButtonDown(image, {10, 10});
        measure.OnMouseMove(image, c.pointer);
        EXPECT_EQ(measure.GetPoints()[1], c.end) << c.pointer.x << "," << c.pointer.y;
        // The click gets the unconstrained pointer position again, so it must apply the same rule
        // as the move, or the end would jump off the axis.
        measure.OnLButtonDown(image, c.pointer);
        EXPECT_EQ(measure.GetPoints()[1], c.end) << c.pointer.x << "," << c.pointer.y;
    }
}

// No HeldLeftControl is alive here, so the end stays at (50,20); with the key held it would be
// (50,10).
TEST(AnnotationMeasure, WithoutAKeyboardQueryTheEndFollowsThePointerFreely)
{
    FakeImage image;
    CAnnotationMeasure measure;
    measure.OnLButtonDown(image, {10, 10});
    measure.OnLButtonDown(image, {50, 20});
    EXPECT_EQ(measure.GetPoints()[1], (POINT{50, 20}));
}

TEST(AnnotationMeasure, HitCodesAndTheLabelRectangleAfterADraw)
{
    FakeImage image;
    auto measure = RestingTool<CAnnotationMeasure>({{0, 100}, {200, 100}, {300, 300}});
    EXPECT_EQ(measure->HitTest(image, {303, 305}), 0) << "no label rectangle before the first draw";
    g::RecordingCanvas canvas;
    measure->Draw(image, canvas);
    const RECT label = measure->GetLabelRect();
    // The rectangle begins 2 pixels left of and above the anchor at (300,300).
    EXPECT_EQ(label.left, 298);
    EXPECT_EQ(label.top, 298);
    EXPECT_GT(label.right, 310);

    EXPECT_EQ(measure->HitTest(image, {303, 305}), CAnnotationMeasure::kHitLabel);
    EXPECT_EQ(measure->HitTest(image, {100, 104}), CAnnotationMeasure::kHitSegment);
    // The limit for the segment lies between 4 and 5 pixels: y = 104 hits and 105 doesn't.
    EXPECT_EQ(measure->HitTest(image, {100, 105}), 0);
    // This point is 1 pixel from the segment too, but the handle of the start point takes
    // precedence.
    EXPECT_EQ(measure->HitTest(image, {2, 101}), CTarnAnnotation::kHitHandle);
    EXPECT_EQ(measure->HitTest(image, {150, 200}), 0);
}

TEST(AnnotationMeasure, DraggingTheEndCarriesTheAnchorAndTheAnchorMovesByThePointerDelta)
{
    FakeImage image;
    auto measure = RestingTool<CAnnotationMeasure>({{0, 0}, {100, 0}, {120, 10}});

    ASSERT_TRUE(measure->OnLButtonDown(image, {100, 0}));
    EXPECT_EQ(measure->GetDragHitCode(), CTarnAnnotation::kHitHandle + 1);
    measure->OnMouseDrag(image, {100, 50});
    // The end moved by (0,50) and the anchor by the same amount, from (120,10) to (120,60), so the
    // label keeps its place relative to the end.
    EXPECT_EQ(measure->GetPoints(), (std::vector<POINT>{{0, 0}, {100, 50}, {120, 60}}));
    // The first drag has to be closed before the next press can start one with a different hit
    // code.
    measure->EndDrag(true);

    // Grabbed 3 pixels right of the anchor: it keeps that offset instead of jumping under the pointer.
    ASSERT_TRUE(measure->OnLButtonDown(image, {123, 60}));
    // Nothing has been drawn, so there is no label rectangle to hit. Being close to the anchor is
    // enough, and it answers with the label code rather than a handle code.
    EXPECT_EQ(measure->GetDragHitCode(), CAnnotationMeasure::kHitLabel);
    measure->OnMouseDrag(image, {133, 80});
    EXPECT_EQ(measure->GetPoints()[2], (POINT{130, 80}));
    measure->OnMouseDrag(image, {134, 81});
    EXPECT_EQ(measure->GetPoints()[2], (POINT{131, 81}));
}

TEST(AnnotationMeasure, LabelOutlineOnlyOutsideIdleAndLeaderDashed)
{
    FakeImage image;
    auto measure = RestingTool<CAnnotationMeasure>({{0, 0}, {100, 0}, {120, 10}});
    g::RecordingCanvas idle;
    measure->Draw(image, idle);
    EXPECT_TRUE(idle.CallsOf(g::CallKind::DrawRectangle).empty());
    const std::vector<g::DrawCall> lines = idle.CallsOf(g::CallKind::DrawLine);
    ASSERT_FALSE(lines.empty());
    // The leader is the last line drawn. It runs from the middle of the segment, (50,0), to the
    // anchor.
    const g::DrawCall& leader = lines.back();
    EXPECT_EQ(leader.pen->GetCustomDashPattern(), (std::vector<double>{2.0, 4.0}));
    EXPECT_EQ(leader.points.front(), (g::PointF{50, 0}));
    EXPECT_EQ(leader.points.back(), (g::PointF{120, 10}));

    measure->SetState(CTarnAnnotation::kStateHover);
    g::RecordingCanvas hover;
    measure->Draw(image, hover);
    const std::vector<g::DrawCall> outlines = hover.CallsOf(g::CallKind::DrawRectangle);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].rect.x, measure->GetLabelRect().left);
}

TEST(AnnotationMeasure, DrawsAsAnOverlayWithoutBreakingLaterDrawing)
{
    FakeImage image(200, 200);
    auto measure = RestingTool<CAnnotationMeasure>({{20, 150}, {180, 150}});
    measure->Draw(image, image.GetCanvas());
    EXPECT_TRUE(IsSet(image, 100, 150));
    EXPECT_FALSE(IsSet(image, 100, 120));
}

TEST(AnnotationMeasure, ALabelAtTheFarLeftOfTheCoordinateRangeStopsAtItsEnd)
{
    FakeImage image;
    auto measure = RestingTool<CAnnotationMeasure>({{0, 0}, {100, 0}, {INT_MIN + 1, INT_MIN + 1}});
    g::RecordingCanvas canvas;
    measure->Draw(image, canvas);
    // The rectangle normally starts 2 before the anchor, which would be INT_MIN - 1 here and
    // overflow an int, so the edge stops at INT_MIN.
    EXPECT_EQ(measure->GetLabelRect().left, INT_MIN);
    EXPECT_EQ(measure->GetLabelRect().top, INT_MIN);
    // The right edge must stay near the left one, which shows that it has not wrapped round to the
    // other end of the range.
    EXPECT_LT(measure->GetLabelRect().right, INT_MIN + 1000);
}

} // namespace

/*
 * Pins down the drawing, hit testing, XML loading and mouse creation of a figure made of four
 * points: the vertex, the end of each arm, and a label point whose side picks the angle or its
 * reflex. Most tests build the figure in one step, draw it onto a RecordingCanvas and pick the
 * recorded calls out by kind, so that exact coordinates can be compared. The creation test sends
 * clicks and moves to an empty figure instead. The test of degenerate arms also draws onto the
 * image's own canvas, to see whether pixels still come out afterwards.
 */
#include "annotation/general/angle/AnnotationAngle.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// A fresh canvas for each call keeps the strings of an earlier draw out of the result. The caller
// takes the last entry as the reading.
std::vector<std::string> DrawnTexts(CTarnAnnotation& tool, FakeImage& image)
{
    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    return canvas.Texts();
}

TEST(AnnotationAngle, LabelPointChoosesTheAngleOrItsReflex)
{
    struct Case {
        POINT label;
        const char* text;
    };
    // The arms run right and up from (50,50), with y growing downwards. (70,30) lies between them
    // and reads 90, while (30,70) lies opposite and reads 360 - 90 = 270.
    const Case cases[] = {
        {{70, 30}, "90.0\xC2\xB0"},
        {{30, 70}, "270.0\xC2\xB0"},
        {{80, 50}, "90.0\xC2\xB0"}, // on an arm counts as inside
    };
    FakeImage image;
    for (const Case& c : cases) {
        auto angle = RestingTool<CAnnotationAngle>({{50, 50}, {100, 50}, {50, 0}, c.label});
        const std::vector<std::string> texts = DrawnTexts(*angle, image);
        ASSERT_FALSE(texts.empty()) << c.text;
        EXPECT_EQ(texts.back(), c.text);
        g::RecordingCanvas canvas;
        angle->Draw(image, canvas);
        const std::vector<g::DrawCall> strings = canvas.CallsOf(g::CallKind::DrawString);
        EXPECT_EQ(strings.back().rect.x, c.label.x + 5) << c.text;
        EXPECT_EQ(strings.back().rect.y, c.label.y) << c.text;
    }
}

TEST(AnnotationAngle, ArcRunsThroughTheLabelSideWithHeadsOnTheArms)
{
    FakeImage image;
    // Label inside the right angle: the arc sweeps 90 degrees from the arm to (50,0) (drawing angle 270).
    auto inside = RestingTool<CAnnotationAngle>({{50, 50}, {100, 50}, {50, 0}, {70, 30}});
    g::RecordingCanvas canvas;
    inside->Draw(image, canvas);
    std::vector<g::DrawCall> arcs = canvas.CallsOf(g::CallKind::DrawArc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].start, 270.0);
    EXPECT_EQ(arcs[0].sweep, 90.0);
    // The label is 20 right of and 20 above the vertex, so its distance sets the radius: 28.28
    // rounds to 28, the box starts at 50 - 28 = 22 and is 2 * 28 = 56 wide.
    EXPECT_EQ(arcs[0].rect, g::RectF(22, 22, 56, 56)); // r = round(sqrt(800)) = 28
    EXPECT_EQ(arcs[0].pen->GetDashStyle(), g::DashStyle::Dash);
    const std::vector<g::DrawCall> heads = canvas.CallsOf(g::CallKind::FillPolygon);
    ASSERT_EQ(heads.size(), 2u);
    // Each head lies along the arc, pointing at its arm: from (78,50) up the arc, from (50,22) to the right.
    using Corners = std::vector<g::PointF>;
    // The tip is repeated as the fourth point to close the triangle, and it sits where the arc
    // meets the arm: 50 + 28 = 78.
    EXPECT_EQ(heads[0].points, (Corners{{78, 50}, {72, 39}, {83, 39}, {78, 50}}));
    EXPECT_EQ(heads[1].points, (Corners{{50, 22}, {60, 16}, {60, 27}, {50, 22}}));

    // Label outside: the long way round, starting on the first arm.
    auto outside = RestingTool<CAnnotationAngle>({{50, 50}, {100, 50}, {50, 0}, {30, 70}});
    g::RecordingCanvas reflex;
    outside->Draw(image, reflex);
    arcs = reflex.CallsOf(g::CallKind::DrawArc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].start, 360.0); // the +x arm, whose y is not positive, lies at 360 - 0
    // 360 + 270 = 630, one full turn past 270, so the arc ends on the arm to (50,0) after passing
    // below and left of the vertex.
    EXPECT_EQ(arcs[0].sweep, 270.0);
    // The heads turn with the arc: down from (78,50), to the left from (50,22).
    const std::vector<g::DrawCall> reflexHeads = reflex.CallsOf(g::CallKind::FillPolygon);
    ASSERT_EQ(reflexHeads.size(), 2u);
    // This label is also sqrt(800) from the vertex, so the tips stay where they were and only the
    // base corners change sides.
    EXPECT_EQ(reflexHeads[0].points, (Corners{{78, 50}, {83, 60}, {72, 60}, {78, 50}}));
    EXPECT_EQ(reflexHeads[1].points, (Corners{{50, 22}, {39, 27}, {39, 16}, {50, 22}}));
}

TEST(AnnotationAngle, HandlesInEveryStateSoAnIdleAngleShowsFourSquares)
{
    FakeImage image;
    CAnnotationAngle angle;
    ASSERT_EQ(angle.FromXML(ParseXml(FigureXml("TA_ANNO_ANGLE", {{50, 50}, {100, 50}, {50, 0}, {70, 30}}))), 1);
    // The state is set explicitly because the square count is claimed for an idle figure: one
    // square for each of the four points.
    angle.SetState(CTarnAnnotation::kStateIdle);
    g::RecordingCanvas canvas;
    angle.Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 4u);
}

TEST(AnnotationAngle, XmlWithOtherThanFourPointsIsRefused)
{
    // The counts take in the empty list and both neighbours of four. FromXML answers 0 for a
    // refusal and 1 for success.
    for (std::size_t n : {0u, 3u, 5u}) {
        std::vector<POINT> points;
        for (std::size_t i = 0; i < n; ++i) {
            points.push_back({int(10 * i), 5});
        }
        CAnnotationAngle angle;
        EXPECT_EQ(angle.FromXML(ParseXml(FigureXml("TA_ANNO_ANGLE", points))), 0) << n;
    }
}

TEST(AnnotationAngle, DegenerateArmsNeverPrintNanNorBreakTheCanvas)
{
    struct Case {
        const char* name;
        std::vector<POINT> points;
        const char* text;
    };
    // With both arms in one direction the wedge has no width: a label off the arm gets the full
    // 360, one on it gets 0. A null text means that the reading is left open and just has to be
    // free of "nan".
    const Case cases[] = {
        {"collinear, same direction", {{50, 50}, {100, 50}, {150, 50}, {120, 60}}, "360.0\xC2\xB0"},
        {"collinear, label on the arm", {{50, 50}, {100, 50}, {150, 50}, {120, 50}}, "0.0\xC2\xB0"},
        {"opposite arms", {{50, 50}, {100, 50}, {0, 50}, {50, 20}}, "180.0\xC2\xB0"},
        {"zero-length arm", {{50, 50}, {50, 50}, {50, 0}, {70, 30}}, nullptr},
        {"label on the vertex", {{50, 50}, {100, 50}, {50, 0}, {50, 50}}, nullptr},
    };
    FakeImage image(200, 200);
    for (const Case& c : cases) {
        auto angle = RestingTool<CAnnotationAngle>(c.points);
        g::RecordingCanvas canvas;
        angle->Draw(image, canvas);
        ASSERT_FALSE(canvas.Texts().empty()) << c.name;
        EXPECT_EQ(canvas.Texts().back().find("nan"), std::string::npos) << c.name;
        if (c.text) {
            EXPECT_EQ(canvas.Texts().back(), c.text) << c.name;
        }
        for (const g::DrawCall& call : canvas.Calls()) {
            for (const g::PointF& p : call.points) {
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
            }
        }
        // Drawn onto the overlay, a later line still appears.
        angle->Draw(image, image.GetCanvas());
        // The line runs along y = 180.5, the middle of pixel row 180, so pixel (170,180) must be
        // set if the canvas still accepts drawing.
        image.GetCanvas().DrawLine(g::Pen(g::Colors::White, 1.0), {150, 180.5}, {190, 180.5});
        EXPECT_TRUE(IsSet(image, 170, 180)) << c.name;
    }
}

// Each click fixes the point that followed the pointer at the click position, so (90,50) and
// (55,10) leave no trace in the final list.
TEST(AnnotationAngle, FourClicksCreateWithTheNewestPointFollowingThePointer)
{
    FakeImage image;
    CAnnotationAngle angle;
    EXPECT_FALSE(angle.OnLButtonDown(image, {50, 50}));
    angle.OnMouseMove(image, {90, 50});
    EXPECT_FALSE(angle.OnLButtonDown(image, {100, 50}));
    angle.OnMouseMove(image, {55, 10});
    EXPECT_EQ(angle.GetPoints().back(), (POINT{55, 10}));
    EXPECT_FALSE(angle.OnLButtonDown(image, {50, 0}));
    EXPECT_EQ(angle.GetValue(image), 90.0) << "three points: the angle between the arms";
    EXPECT_TRUE(angle.OnLButtonDown(image, {30, 70}));
    EXPECT_EQ(angle.GetPoints(), (std::vector<POINT>{{50, 50}, {100, 50}, {50, 0}, {30, 70}}));
    EXPECT_EQ(angle.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(angle.GetValue(image), 270.0);
}

TEST(AnnotationAngle, HitsArmsAndHandles)
{
    FakeImage image;
    auto angle = RestingTool<CAnnotationAngle>({{50, 50}, {100, 50}, {50, 0}, {70, 30}});
    // (80,53) is 3 pixels off the first arm and (46,20) is 4 off the second. The label is point 3,
    // hence handle code + 3, and (80,40) is 10 from the nearer arm.
    EXPECT_EQ(angle->HitTest(image, {80, 53}), CAnnotationAngle::kHitArm);
    EXPECT_EQ(angle->HitTest(image, {46, 20}), CAnnotationAngle::kHitArm);
    EXPECT_EQ(angle->HitTest(image, {70, 30}), CTarnAnnotation::kHitHandle + 3);
    EXPECT_EQ(angle->HitTest(image, {80, 40}), 0);
}

} // namespace

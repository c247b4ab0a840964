/*
 * Checks a figure made of an angle's two arms and a circle about their vertex, from XML or mouse
 * clicks through drawing, hit testing and dragging to the XML written back. Its points run in a
 * fixed order: vertex, first arm end, second arm end, rim point and label anchor. Drawing also
 * changes the figure, because the first draw with four points appends the anchor as a fifth.
 * Checks of that anchor, or of hits on the label, therefore have to come after a draw.
 */
#include "annotation/general/femoralhead/AnnotationFemoralHeadMeasurement.h"
#include "annotation/support/FigureTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

const char* const kType = "TA_ANNO_FEMORALHEADMEASUREMENT";
// The arms run right and up from (100, 100), 90 degrees apart. The rim point is offset by (30,
// -40), so the radius is 50 pixels, and it lies between the arms.
const std::vector<POINT> kHead{{100, 100}, {200, 100}, {100, 0}, {130, 60}};

TEST(FemoralHead, LabelsAngleRadiusCircumferenceAndAreaAndKeepsTheLabelAnchor)
{
    FakeImage image;
    // At 0.5 mm per pixel the 50 pixel radius is 25 mm, so the label must show 2 * pi * 25 =
    // 157.08 and pi * 25 * 25 = 1963.50.
    image.SetSpacing(0.5, 0.5);
    const AnnotationPtr head = FigureFromXml(kType, kHead);
    ASSERT_NE(head, nullptr);
    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(*head, image, canvas);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "Angle: 90.0\xC2\xB0\nRadius: 25.00mm\nLength: 157.08mm\nArea: 1963.50mm\xC2\xB2");
    EXPECT_EQ(labels[0].rect.x, 200);
    EXPECT_EQ(labels[0].rect.y, 100);

    const auto ellipses = canvas.CallsOf(g::CallKind::DrawEllipse);
    ASSERT_EQ(ellipses.size(), 1u);
    // The box is the vertex less the radius, 100 - 50 = 50, with sides of twice the radius.
    EXPECT_EQ(ellipses[0].rect, g::RectF(50, 50, 100, 100));
    EXPECT_EQ(ellipses[0].pen->GetDashStyle(), g::DashStyle::Dash);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 2u);
    // One handle for each of the four points given; the appended label anchor gets none.
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 4u);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawRectangle).empty()) << "no label frame while idle";

    // The XML supplied four points. The fifth was added by the draw above at the first arm's end,
    // and ToXML must write it too.
    EXPECT_EQ(head->GetPoints().size(), 5u);
    EXPECT_EQ(head->GetPoints()[4], (POINT{200, 100}));
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(head->ToXML(element), 1);
    EXPECT_NE(element->ToString().find("<points count=\"5\">"), std::string::npos);

    const g::SizeF size = canvas.MeasureString(labels[0].text, *labels[0].font);
    const RECT& box = dynamic_cast<CAnnotationFemoralHeadMeasurement&>(*head).GetLabelRect();
    // The hit box is the text's rectangle with a 2 pixel margin on each side; adding 2.5 before
    // the cast rounds the far edges to the nearest pixel.
    EXPECT_EQ(box, (RECT{198, 98, 200 + int(size.width + 2.5), 100 + int(size.height + 2.5)}));
    EXPECT_EQ(head->HitTest(image, {260, 110}), CAnnotationFemoralHeadMeasurement::kHitLabel);
}

TEST(FemoralHead, AngleTableWithReflexAndUnits)
{
    // An empty spacing stands for an image without one. firstLines is compared as a prefix, so a
    // case names only the lines it is about.
    struct Case {
        const char* name;
        std::vector<POINT> points;
        std::optional<double> spacing;
        std::string firstLines;
    };
    // The rim point picks which side of the arms is measured: at (130, 140) it lies below the
    // vertex, outside the 90 degree wedge, so the label gives 360 - 90 = 270. An arm of no length
    // has no direction and is expected to read 90.0, while two arms with the same offset (-1, -5)
    // must read 0.0.
    const Case cases[] = {
        {"rim outside the arms",
         {{100, 100}, {200, 100}, {100, 0}, {130, 140}},
         0.5,
         "Angle: 270.0\xC2\xB0\nRadius: 25.00mm"},
        {"no spacing: pixels", kHead, std::nullopt, "Angle: 90.0\xC2\xB0\nRadius: 50.00px\nLength: 314.16px"},
        {"zero-length arm", {{100, 100}, {100, 100}, {100, 0}, {100, 50}}, 1.0, "Angle: 90.0\xC2\xB0"},
        {"nearly parallel arms", {{0, 0}, {-1, -5}, {-1, -5}, {-2, -10}}, 1.0, "Angle: 0.0\xC2\xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        SetSpacingOrNone(image, c.spacing);
        const AnnotationPtr head = FigureFromXml(kType, c.points);
        g::RecordingCanvas canvas;
        head->Draw(image, canvas);
        const auto texts = LabelTexts(canvas);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].substr(0, c.firstLines.size()), c.firstLines);
        if (!c.spacing) {
            EXPECT_EQ(texts[0].find("mm"), std::string::npos);
            // The area has to change its unit along with the lengths, to square pixels.
            EXPECT_NE(texts[0].find("px\xC2\xB2"), std::string::npos);
        }
    }
}

TEST(FemoralHead, LabelFlipsToTheLeftOfAnArmPointingLeft)
{
    FakeImage image;
    // The first arm ends at x 200, left of its vertex at 300, so the text must end at x 200
    // instead of starting there.
    const AnnotationPtr head = FigureFromXml(kType, {{300, 100}, {200, 100}, {300, 0}, {270, 60}});
    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(*head, image, canvas);
    ASSERT_EQ(labels.size(), 1u);
    const g::SizeF size = canvas.MeasureString(labels[0].text, *labels[0].font);
    EXPECT_DOUBLE_EQ(labels[0].rect.x, 200.0 - size.width);
    // Points hold whole pixels, so the stored anchor is the drawn x with its fraction cut off.
    EXPECT_EQ(head->GetPoints()[4], (POINT{int(200.0 - size.width), 100}));
}

TEST(FemoralHead, WrongPointCountsAreRefusedAndFivePointsUseTheGivenAnchor)
{
    // Only four points, or five with the anchor, make a figure here; three, six and none give
    // null.
    EXPECT_EQ(FigureFromXml(kType, {{1, 1}, {2, 2}, {3, 3}}), nullptr);
    EXPECT_EQ(FigureFromXml(kType, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}), nullptr);
    EXPECT_EQ(FigureFromXml(kType, {}), nullptr);

    FakeImage image;
    std::vector<POINT> five = kHead;
    // An anchor that is read in must win over the default place at the arm's end, and drawing must
    // not append another.
    five.push_back({300, 400});
    const AnnotationPtr head = FigureFromXml(kType, five);
    ASSERT_NE(head, nullptr);
    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(*head, image, canvas);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].rect.x, 300);
    EXPECT_EQ(labels[0].rect.y, 400);
    EXPECT_EQ(head->GetPoints().size(), 5u);
}

TEST(FemoralHead, FewerPointsDrawTheArmsOnlyAndNoneDrawNothing)
{
    FakeImage image;
    CAnnotationFemoralHeadMeasurement head;
    g::RecordingCanvas canvas;
    head.Draw(image, canvas);
    EXPECT_TRUE(canvas.Calls().empty());
    // Without points the result is -1, unlike the 0 for a position that misses an existing figure.
    EXPECT_EQ(head.HitTest(image, {0, 0}), -1);

    head.SetPoints({{100, 100}, {200, 100}, {100, 0}});
    head.Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 2u);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawEllipse).empty());
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty());
}

TEST(FemoralHead, FourClicksCreateItWhileTheMovingPointFollowsThePointer)
{
    FakeImage image;
    CAnnotationFemoralHeadMeasurement head;
    EXPECT_FALSE(head.OnLButtonDown(image, {100, 100}));
    EXPECT_TRUE(head.OnMouseMove(image, {180, 100}));
    // The move changes the last point in place, so the list does not grow while the pointer
    // travels.
    EXPECT_EQ(head.GetPoints(), (std::vector<POINT>{{100, 100}, {180, 100}}));
    EXPECT_FALSE(head.OnLButtonDown(image, {200, 100}));
    EXPECT_FALSE(head.OnLButtonDown(image, {100, 0}));
    // The third click fixes the second arm's end and starts the rim point on the same spot, hence
    // the repeated (100, 0).
    EXPECT_EQ(head.GetPoints(), (std::vector<POINT>{{100, 100}, {200, 100}, {100, 0}, {100, 0}}));
    g::RecordingCanvas canvas;
    head.Draw(image, canvas); // appends the label anchor
    ASSERT_EQ(head.GetPoints().size(), 5u);
    EXPECT_TRUE(head.OnMouseMove(image, {130, 60}));
    EXPECT_EQ(head.GetPoints()[3], (POINT{130, 60})) << "the moving index stays at the rim point";
    // The fourth click is the first to return true; it completes the figure and leaves it idle.
    EXPECT_TRUE(head.OnLButtonDown(image, {130, 60}));
    EXPECT_EQ(head.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_DOUBLE_EQ(head.GetValue(image), 90.0);
}

TEST(FemoralHead, ArmsHitAndTheLabelDragsByThePointerMovement)
{
    FakeImage image;
    const AnnotationPtr head = FigureFromXml(kType, kHead);
    g::RecordingCanvas canvas;
    // HitTest has no canvas to measure text with, so the label must be drawn before it can be hit.
    head->Draw(image, canvas);
    // Both positions lie 3 pixels beside an arm, the first below the horizontal one and the second
    // left of the vertical one.
    EXPECT_EQ(head->HitTest(image, {150, 103}), CAnnotationFemoralHeadMeasurement::kHitArm);
    EXPECT_EQ(head->HitTest(image, {97, 50}), CAnnotationFemoralHeadMeasurement::kHitArm);
    EXPECT_EQ(head->HitTest(image, {60, 150}), 0);

    ASSERT_TRUE(head->OnLButtonDown(image, {230, 110}));
    EXPECT_EQ(head->GetDragHitCode(), CAnnotationFemoralHeadMeasurement::kHitLabel);
    EXPECT_TRUE(head->OnMouseDrag(image, {240, 130}));
    // The pointer moved by (10, 20), so the anchor goes from (200, 100) to (210, 120) rather than
    // jumping to the pointer, and the vertex stays put.
    EXPECT_EQ(head->GetPoints()[4], (POINT{210, 120}));
    EXPECT_EQ(head->GetPoints()[0], (POINT{100, 100}));

    canvas.ForgetCalls();
    head->Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawRectangle).size(), 1u) << "the label is framed while dragged";
}

} // namespace

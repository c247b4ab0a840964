// The sacrum distances report and the weight line, on the fake image and the recording canvas.
#include "annotation/chiro/plumb/AnnotationChiroSacrumDistance.h"
#include "annotation/chiro/plumb/AnnotationChiroWeightLine.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ScopedDisplaySettings.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// In click order, from the bottom up: the sacrum, T12, C7, C1 and last the corner of the report.
// The distances are taken from the sacrum's x of 100, so T12 at 120 gives -20 pixels, C7 at 90
// gives 10 and C1 at 100 gives 0.
const std::vector<POINT> kSacrum{{100, 500}, {120, 400}, {90, 200}, {100, 50}, {300, 50}};
const std::string kSacrumHeader = "Gonstead - Sacrum Distances\n---------------------------------\n";

// Draw is what fills the results, so they are read only after a pass on a canvas that is then
// thrown away.
std::vector<double> DrawnResults(CTarnAnnotation& tool, CTarnImage& image)
{
    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    return tool.GetResults();
}

// With 0.5 mm per pixel, the offsets of 10 and -20 pixels become 5.00 and -10.00 mm. Points to the
// left of the sacrum count as positive until the figure is flipped.
TEST(SacrumDistance, IdleReportPrintsSignedDistancesWithoutLines)
{
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    const AnnotationPtr tool = FigureFromXml(CAnnotationChiroSacrumDistance::kTypeName, kSacrum);
    ASSERT_NE(tool, nullptr);
    // Loading the points from XML does not compute anything: three zeros stand here until the
    // first draw.
    EXPECT_EQ(tool->GetResults(), (std::vector<double>{0.0, 0.0, 0.0})) << "nothing computed yet";

    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(*tool, image, canvas);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, kSacrumHeader + "C1:\t0.00mm\nC7:\t5.00mm\nT12:\t-10.00mm");
    EXPECT_EQ(labels[0].rect.x, 300);
    EXPECT_EQ(labels[0].rect.y, 50);
    // The results run from the top down, C1 first, which is the reverse of the click order.
    EXPECT_EQ(tool->GetResults(), (std::vector<double>{0.0, 5.0, -10.0})) << "C1, C7, T12";
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillEllipse).size(), 5u);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty()) << "no plumb line on the overlay";

    const auto boxes = canvas.CallsOf(g::CallKind::DrawRectangle);
    ASSERT_EQ(boxes.size(), 1u);
    const g::SizeF size = canvas.MeasureString(labels[0].text, *labels[0].font);
    // The frame starts 5 pixels left of and above the text at (300, 50). Its size is the text size
    // plus 5, cut to a whole number, plus another 5, so the expected value has to repeat the same
    // casts.
    EXPECT_EQ(boxes[0].rect, g::RectF(295, 45, int(size.width + 5) + 5, int(size.height + 5) + 5));
    EXPECT_EQ(boxes[0].pen->GetDashStyle(), g::DashStyle::Dash);

    // 70 and 102 are the codes of F and f. Each press turns the signs round, so the second one
    // restores the first result; C1 stays at 0 either way. Any other key, such as 71 for G, is
    // reported as not handled.
    EXPECT_TRUE(tool->OnKeyDown(image, 70, 0));
    EXPECT_EQ(DrawnResults(*tool, image), (std::vector<double>{0.0, -5.0, 10.0}));
    EXPECT_TRUE(tool->OnKeyDown(image, 102, 0));
    EXPECT_EQ(DrawnResults(*tool, image), (std::vector<double>{0.0, 5.0, -10.0}));
    EXPECT_FALSE(tool->OnKeyDown(image, 71, 0));
}

// Without a spacing the report falls back to pixels. The first four clicks return false and the
// fifth, which sets the report's corner, returns true and leaves the figure in the dragging state.
TEST(SacrumDistance, FiveClicksLeaveItDraggedWithPlumbAndHorizontalLines)
{
    FakeImage image;
    image.ClearSpacing();
    CAnnotationChiroSacrumDistance tool;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(tool.OnLButtonDown(image, kSacrum[i]));
    }
    // Four points are enough for the lines but not for the report, whose place is the fifth point.
    g::RecordingCanvas four;
    tool.Draw(image, four);
    EXPECT_EQ(four.CallsOf(g::CallKind::DrawLine).size(), 4u) << "lines while being created";
    EXPECT_TRUE(four.CallsOf(g::CallKind::DrawRectangle).empty()) << "no report without its corner";

    EXPECT_TRUE(tool.OnLButtonDown(image, kSacrum[4]));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateDragging);

    g::RecordingCanvas canvas;
    // The drawing is checked on a copy, with the dragging state set explicitly, since an idle
    // figure draws no lines.
    CAnnotationChiroSacrumDistance dragged(tool);
    dragged.SetState(CTarnAnnotation::kStateDragging);
    const auto labels = DrawnLabels(dragged, image, canvas);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, kSacrumHeader + "C1:\t0.00px\nC7:\t10.00px\nT12:\t-20.00px");
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 4u);
    // The plumb line stands at the sacrum's x and runs from its y of 500 up to C1's 50. The next
    // line lies at T12's height and joins the plumb line to the point, so its length is the 20
    // pixels reported for T12.
    EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{100, 500}, {100, 50}}));
    EXPECT_EQ(lines[1].points, (std::vector<g::PointF>{{100, 400}, {120, 400}}));
    for (const g::DrawCall& line : lines) {
        EXPECT_EQ(line.pen->GetDashStyle(), g::DashStyle::Dash);
    }
}

// The report needs exactly five points. A sixth one suppresses it instead of being ignored, though
// its marker is still drawn.
TEST(SacrumDistance, SixPointsFromXmlDrawNoReport)
{
    FakeImage image;
    std::vector<POINT> six = kSacrum;
    six.push_back({10, 10});
    const AnnotationPtr tool = FigureFromXml(CAnnotationChiroSacrumDistance::kTypeName, six);
    ASSERT_NE(tool, nullptr);
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    EXPECT_TRUE(LabelTexts(canvas).empty());
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillEllipse).size(), 6u);
}

// A value other than the exact text "true" clears the flag, whatever its case or spacing. A
// missing child or a missing value leaves the flag as it was, which is why each case also sets a
// starting state.
TEST(SacrumDistance, FlippedChildIsTrueOnlyForExactlyTrue)
{
    struct Case {
        const char* child;
        bool start;
        bool expected;
    };
    const Case cases[] = {
        {"<flipped value=\"true\"/>", false, true},
        {"<flipped value=\"TRUE\"/>", true, false},
        {"<flipped value=\"1\"/>", true, false},
        {"<flipped value=\"true \"/>", true, false},
        {"<flipped/>", true, true},
        {"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        CAnnotationChiroSacrumDistance tool;
        // The flag starts out false, and one press of F brings it to true before the XML is read.
        if (c.start) {
            FakeImage image;
            tool.OnKeyDown(image, 70, 0);
        }
        const std::string xml = FigureXml(CAnnotationChiroSacrumDistance::kTypeName, kSacrum, c.child);
        ASSERT_EQ(tool.FromXML(ParseXml(xml)), 1);
        EXPECT_EQ(tool.IsFlipped(), c.expected);
    }

    // A flag set by key outlives a load that does not mention it and is then written out again.
    CAnnotationChiroSacrumDistance tool;
    FakeImage image;
    tool.OnKeyDown(image, 70, 0);
    ASSERT_EQ(tool.FromXML(ParseXml(FigureXml(CAnnotationChiroSacrumDistance::kTypeName, kSacrum))), 1);
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(tool.ToXML(element), 1);
    EXPECT_NE(element->ToString().find("<flipped value=\"true\"/>"), std::string::npos) << element->ToString();
}

TEST(WeightLine, OffsetRowsByUnitAndState)
{
    struct Case {
        const char* name;
        POINT second;
        std::optional<double> spacing;
        bool inches;
        std::string text;
    };
    const Case cases[] = {
        {"millimetres and tenths of an inch", {150, 300}, 0.2, false, "10.0mm\n4#s"},
        {"straight below", {100, 300}, 0.2, false, "0.0mm\n0#s"},
        {"left of the line is never negative", {50, 300}, 0.2, false, "10.0mm\n4#s"},
        {"inches", {227, 300}, 0.2, true, "1.0\"\n10#s"},
        {"one inch", {227, 300}, 0.2, false, "25.4mm\n10#s"},
        // Without a spacing no inch is known: the pixels alone, no tenths row.
        {"no spacing", {150, 300}, std::nullopt, false, "50.0px"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDisplaySettings keep;
        // The inch setting is not passed to the tool but read from shared settings, so each case
        // writes it, false included.
        DisplaySettings().inchDisplay = c.inches;
        FakeImage image;
        SetSpacingOrNone(image, c.spacing);
        const AnnotationPtr tool = FigureFromXml(CAnnotationChiroWeightLine::kTypeName, {{100, 100}, c.second});
        ASSERT_NE(tool, nullptr);
        g::RecordingCanvas canvas;
        const auto labels = DrawnLabels(*tool, image, canvas);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.text);
        // The label hangs at the second point's x, 15 pixels below its y of 300.
        EXPECT_EQ(labels[0].rect.x, c.second.x);
        EXPECT_EQ(labels[0].rect.y, 315);
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty()) << "no plumb line when idle";
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 2u);
    }
}

// The first click already places two points, and the second of them follows the mouse until the
// next click fixes it. That click ends in the idle state, where the sacrum figure goes on to
// dragging.
TEST(WeightLine, TwoClicksWithRubberBandAndPlumbLineWhenActive)
{
    FakeImage image;
    image.SetSpacing(0.2, 0.2);
    CAnnotationChiroWeightLine tool;
    EXPECT_FALSE(tool.OnLButtonDown(image, {100, 100}));
    EXPECT_TRUE(tool.OnMouseMove(image, {140, 250}));
    EXPECT_EQ(tool.GetPoints(), (std::vector<POINT>{{100, 100}, {140, 250}}));
    EXPECT_TRUE(tool.OnLButtonDown(image, {150, 300}));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(tool.GetPoints(), (std::vector<POINT>{{100, 100}, {150, 300}}));

    tool.SetState(CTarnAnnotation::kStateHover);
    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    // The plumb line drops from the first point at its own x of 100 and ends at 400, beyond the
    // second point's y of 300.
    EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{100, 100}, {100, 400}}));

    // With a single point there is no offset to measure, so no label appears.
    g::RecordingCanvas one;
    CAnnotationChiroWeightLine single;
    single.SetPoints({{100, 100}});
    single.Draw(image, one);
    EXPECT_TRUE(LabelTexts(one).empty());
}

} // namespace

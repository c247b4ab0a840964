/*
 * Draws the two neck curve figures on a recording canvas and checks the geometry that comes out.
 * One figure takes two chord ends and a side point and shows a measured arc, a dashed ideal arc
 * and the horizontal offset of the ends; the other takes pairs of points as segments and shows the
 * ideal arc and the offset. Finished figures are mostly built from XML, so the saved radius and
 * ideal angle steer the drawing. Key handling, angle limits and click-by-click creation are
 * checked as well.
 */
#include "annotation/chiro/curves/AnnotationChiroCSpineAnalysis.h"
#include "annotation/chiro/curves/AnnotationChiroCSpineSegmentAnalysis.h"
#include "annotation/chiro/curves/CurveTestSupport.h"
#include "annotation/framework/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Gives null when no figure could be made or it is of another type, so a test can assert on the
// result before drawing.
std::shared_ptr<CAnnotationChiroCSpineAnalysis> CSpine(const std::vector<POINT>& points, const std::string& children)
{
    return std::dynamic_pointer_cast<CAnnotationChiroCSpineAnalysis>(
        FigureFromXml("TA_ANNO_CHIRO_C_SPINE_ANALYSIS", points, children));
}

// With a radius of -1 the ideal arc's radius comes from the height between the chord ends. For 200
// pixels and 42 degrees that is 100 / sin(21°), about 279.04.
const std::string kDerivedRadius42 = "<radius value=\"-1\"/><ideal_angle value=\"42\"/>";

// Whatever follows the last line break is kept as a line too, so a text with two breaks gives
// three lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
        lines.push_back(text.substr(from, at - from));
    }
    lines.push_back(text.substr(from));
    return lines;
}

// The line style separates the two arcs: the ideal one is dashed, the measured one is solid.
std::vector<g::DrawCall> DashedArcs(const g::RecordingCanvas& canvas, bool dashed)
{
    std::vector<g::DrawCall> arcs;
    for (const g::DrawCall& arc : canvas.CallsOf(g::CallKind::DrawArc)) {
        if (IsDashed(arc) == dashed) {
            arcs.push_back(arc);
        }
    }
    return arcs;
}

// An ideal sweep of 42 degrees is centred on the horizontal, so it starts at 360 - 21 = 339 when
// it bulges right and at 180 - 21 = 159 when it bulges left. The chord ends are 30 pixels apart
// across, giving 15mm at a spacing of 0.5 and 9mm at 0.3; the differing y spacing of 0.2 in the
// second case must not enter.
TEST(CSpineAnalysis, MeasuredArcIdealArcAndHorizontalOffset)
{
    struct Case {
        POINT side;
        g::RectF idealBox;
        double idealStart;
        double sx, sy;
        const char* offset; // the chord ends lie 30 pixels apart across, 200 down
    };
    // Point 2 right of the line from the lower to the upper chord end: the ideal arc bulges right, its centre
    // (-161, 200) with R = 279.04; on the left it mirrors about the lower end. The offset is horizontal: the
    // x spacing alone measures it.
    const Case cases[] = {{{200, 200}, g::RectF(-440, -79, 558, 558), 339.0, 0.5, 0.5, "15mm"},
                          {{0, 200}, g::RectF(82, -79, 558, 558), 159.0, 0.3, 0.2, "9mm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idealStart);
        FakeImage image;
        image.SetSpacing(c.sx, c.sy);
        const auto analysis = CSpine({{100, 300}, {130, 100}, c.side}, kDerivedRadius42);
        ASSERT_NE(analysis, nullptr);
        g::RecordingCanvas canvas;
        analysis->Draw(image, canvas);

        const std::vector<std::string> labels = LabelTexts(canvas);
        ASSERT_EQ(labels.size(), 1u);
        const std::vector<std::string> lines = Lines(labels[0]);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], c.offset);
        EXPECT_EQ(lines[2], "(42.00\xC2\xB0)");

        const auto ideal = DashedArcs(canvas, true);
        ASSERT_EQ(ideal.size(), 1u);
        EXPECT_EQ(ideal[0].rect, c.idealBox);
        EXPECT_EQ(ideal[0].start, c.idealStart);
        EXPECT_EQ(ideal[0].sweep, 42.0);

        const auto measured = DashedArcs(canvas, false);
        ASSERT_EQ(measured.size(), 1u);
        // The measured sweep is about the same on both sides, so the side point decides where the
        // arc bulges. Its sign may differ with the direction of drawing, hence the absolute value.
        EXPECT_NEAR(std::fabs(measured[0].sweep), 63.0, 0.5);
        // The label must quote the sweep that was really drawn, to two decimals.
        EXPECT_EQ(lines[1], FormatText("%.02f\xC2\xB0", std::fabs(measured[0].sweep)));
        // The cross takes its x from the lower end and its y from the upper one, (100, 100); from
        // there to the upper end at (130, 100) is the offset.
        EXPECT_EQ(CrossCentres(canvas), (std::vector<g::PointF>{{100, 100}})) << "at the upper point's height";

        const RECT box = analysis->GetDrawnBox();
        // The drawn box has to enclose the circles' bounding boxes as well as the label, because
        // the region to repaint is taken from it.
        EXPECT_LE(box.left, int(c.idealBox.x));
        EXPECT_GE(box.bottom, int(c.idealBox.y + c.idealBox.height));
        EXPECT_LE(box.left, int(measured[0].rect.x));
    }
}

// With no height between the ends the derived radius is 0 and there is no ideal arc to draw. The
// measured arc is unaffected, since its chord is still 100 pixels long.
TEST(CSpineAnalysis, ChordEndsAtOneHeightLeaveTheIdealArcAPoint)
{
    FakeImage image;
    const auto analysis = CSpine({{100, 200}, {200, 200}, {150, 100}}, kDerivedRadius42);
    g::RecordingCanvas canvas;
    analysis->Draw(image, canvas);
    EXPECT_TRUE(DashedArcs(canvas, true).empty());
    EXPECT_EQ(DashedArcs(canvas, false).size(), 1u);
    const std::vector<std::string> labels = LabelTexts(canvas);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(Lines(labels[0])[0], "0mm");
    EXPECT_EQ(CrossCentres(canvas), (std::vector<g::PointF>{{200, 200}}));
}

// An arc of zero degrees has no finite radius over a chord, so the dashed arc is left out, but the
// label still reports the angle.
TEST(CSpineAnalysis, AnIdealAngleOfZeroFromAFileDrawsNoIdealArc)
{
    FakeImage image;
    const auto analysis = CSpine({{100, 300}, {130, 100}, {200, 200}}, "<ideal_angle value=\"0\"/>");
    g::RecordingCanvas canvas;
    analysis->Draw(image, canvas);
    EXPECT_TRUE(DashedArcs(canvas, true).empty());
    ASSERT_EQ(LabelTexts(canvas).size(), 1u);
    EXPECT_EQ(Lines(LabelTexts(canvas)[0])[2], "(0.00\xC2\xB0)");
}

TEST(CSpineAnalysis, ImpossibleArcClearsTheDrawnBox)
{
    FakeImage image;
    // A circle of radius 50 mm cannot span a chord longer than its 100 mm diameter. The label then
    // says so, no arc is drawn, and both the drawn box and the update region must end up empty.
    const auto analysis = CSpine({{100, 300}, {130, 100}, {200, 200}}, "<radius value=\"50\"/>");
    g::RecordingCanvas canvas;
    analysis->Draw(image, canvas);
    EXPECT_EQ(LabelTexts(canvas), std::vector<std::string>{"50mm\nArch Not Possible"});
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawArc).empty());
    EXPECT_EQ(analysis->GetDrawnBox(), RECT{});
    g::Region region;
    analysis->AddUpdateRegion(image, region);
    EXPECT_TRUE(region.IsEmpty());
}

TEST(CSpineAnalysis, KeysAndXml)
{
    FakeImage image;
    const auto analysis = CSpine({{100, 300}, {130, 100}, {200, 200}}, "<radius value=\"3000\"/><ideal_angle/>");
    EXPECT_EQ(analysis->GetIdealAngle(), 42.0) << "a child without a value";
    EXPECT_EQ(CSpine({{100, 300}, {130, 100}, {200, 200}}, "<ideal_angle value=\"1e300\"/>")->GetIdealAngle(), 42.0)
        << "an angle no arc can have is not set";
    // 187 is the plus key and raises the radius by 5; 221 and 219 are the bracket keys, which
    // raise and lower the ideal angle.
    EXPECT_TRUE(analysis->OnKeyDown(image, 187, 0));
    EXPECT_EQ(analysis->GetRadius(), 3005.0) << "no upper bound";
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(analysis->OnKeyDown(image, 221, 0));
    }
    // Ten presses up from 42 stop at 50 and twenty down stop at 35, so the angle is held within 35
    // to 50 degrees however often a key is pressed.
    EXPECT_EQ(analysis->GetIdealAngle(), 50.0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(analysis->OnKeyDown(image, 219, 0));
    }
    EXPECT_EQ(analysis->GetIdealAngle(), 35.0);
    EXPECT_FALSE(analysis->OnKeyDown(image, 70, 0));
    const std::string xml = WrittenXml(*analysis);
    EXPECT_NE(xml.find("<radius value=\"3005\"/><ideal_angle value=\"35\"/>"), std::string::npos) << xml;
}

// Each segment runs 40 pixels across and 5 down, and the next starts 10 further right and 60
// lower. The points come in pairs, left end first.
std::vector<POINT> SixSegments()
{
    std::vector<POINT> points;
    for (int k = 0; k < 6; ++k) {
        points.push_back({100 + 10 * k, 100 + 60 * k});
        points.push_back({140 + 10 * k, 105 + 60 * k});
    }
    return points; // first (100, 100), last (190, 405)
}

TEST(CSpineSegmentAnalysis, SegmentsIdealArcAndOffset)
{
    struct Case {
        std::optional<double> spacing;
        std::string label;
    };
    // The offset runs from the first point's x to the last one's, 190 - 100 = 90 pixels. At a
    // spacing of 0.5 that is 45mm; without a spacing it is given in pixels.
    for (const Case& c : {Case{0.5, "45mm"}, Case{std::nullopt, "90px"}}) {
        SCOPED_TRACE(c.label);
        FakeImage image;
        SetSpacingOrNone(image, c.spacing);
        const AnnotationPtr analysis =
            FigureFromXml("TA_ANNO_CHIRO_C_SPINE_SEGMENT_ANALYSIS", SixSegments(), "<ideal_angle value=\"42\"/>");
        ASSERT_NE(analysis, nullptr);
        g::RecordingCanvas canvas;
        analysis->Draw(image, canvas);
        const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
        // The cross accounts for two of the eight lines.
        ASSERT_EQ(lines.size(), 8u) << "six segments and the cross";
        EXPECT_EQ(lines[5].points, (std::vector<g::PointF>{{150, 400}, {190, 405}}));
        const auto labels = LabelCalls(canvas);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.label);
        EXPECT_EQ(labels[0].rect.x, 240) << "50 pixels right of the arc's upper end";
        EXPECT_EQ(labels[0].rect.y, 100);
        const auto arcs = DashedArcs(canvas, true);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_EQ(arcs[0].start, 159.0);
        EXPECT_EQ(arcs[0].sweep, 42.0);
        // The cross joins the last point's x with the first point's height.
        EXPECT_EQ(CrossCentres(canvas).back(), (g::PointF{190, 100}));
    }
}

// A single segment has no points between its ends to show which way the curve bends, so the arc
// falls back to bulging left, starting at 159. The label stands at 160 + 50 = 210.
TEST(CSpineSegmentAnalysis, OneSegmentTakesTheLeftSide)
{
    FakeImage image;
    const AnnotationPtr analysis = FigureFromXml("TA_ANNO_CHIRO_C_SPINE_SEGMENT_ANALYSIS", {{100, 100}, {160, 300}});
    ASSERT_NE(analysis, nullptr);
    g::RecordingCanvas canvas;
    analysis->Draw(image, canvas);
    const auto arcs = DashedArcs(canvas, true);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].start, 159.0);
    const auto labels = LabelCalls(canvas);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].rect.x, 210);
}

TEST(CSpineSegmentAnalysis, WhileCreatedDrawsHandlesAndSegmentsOnly)
{
    FakeImage image;
    CAnnotationChiroCSpineSegmentAnalysis analysis;
    const std::vector<POINT> points = SixSegments();
    // Stops one click short of the twelve points, so creation must still be open after the loop.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        EXPECT_FALSE(analysis.OnLButtonDown(image, points[i]));
    }
    EXPECT_EQ(analysis.GetState(), CTarnAnnotation::kStateCreating);
    g::RecordingCanvas canvas;
    analysis.Draw(image, canvas);
    // Eleven clicks already give twelve handles and six lines, because the open segment is drawn
    // to a provisional end point. The arc and the label wait until the figure is finished.
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 12u);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 6u);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawArc).empty());
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty());
    // The twelfth click settles that provisional point instead of adding another, so the count
    // stays at 12.
    EXPECT_TRUE(analysis.OnLButtonDown(image, {300, 450}));
    EXPECT_EQ(analysis.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(analysis.GetPoints().size(), 12u);
}

// Here the plus and minus keys, 187 and 189, change the ideal angle within the same 35 to 50
// degrees, and the bracket key 219 is not handled.
TEST(CSpineSegmentAnalysis, AngleKeysStayWithinTheirLimits)
{
    FakeImage image;
    CAnnotationChiroCSpineSegmentAnalysis analysis;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(analysis.OnKeyDown(image, 187, 0));
    }
    EXPECT_EQ(analysis.GetIdealAngle(), 50.0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(analysis.OnKeyDown(image, 189, 0));
    }
    EXPECT_EQ(analysis.GetIdealAngle(), 35.0);
    EXPECT_FALSE(analysis.OnKeyDown(image, 219, 0));
}

} // namespace

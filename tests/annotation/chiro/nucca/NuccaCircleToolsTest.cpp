// The NUCCA circle tools on the fake image: the fitted diameters, the A tool's pushed points, and the C
// tool's distance from the FCL line.
#include "annotation/chiro/nucca/NuccaCircleTools.h"

#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// On the circle of radius 100 pixels about (100, 100).
const std::vector<POINT> kCirclePoints{{200, 100}, {100, 200}, {0, 100}, {100, 0}};

// Two names make each tool: the ORTHO names are accepted on creation, but the object then reports
// the NUCCA type, so a figure made as TA_ANNO_CHIRO_ORTHO_C_A carries on as
// TA_ANNO_CHIRO_NUCCA_A_C. The alias is the shorter name without the middle A.
TEST(NuccaCircleTools, NamesAndAliasesAsTheValueHolders)
{
    struct Case {
        const char* name;
        const char* type;
        const char* alias;
    };
    const Case cases[] = {
        {"TA_ANNO_CHIRO_NUCCA_A_C", "TA_ANNO_CHIRO_NUCCA_A_C", "TA_ANNO_CHIRO_NUCCA_C"},
        {"TA_ANNO_CHIRO_ORTHO_C_A", "TA_ANNO_CHIRO_NUCCA_A_C", "TA_ANNO_CHIRO_NUCCA_C"},
        {"TA_ANNO_CHIRO_NUCCA_A_A", "TA_ANNO_CHIRO_NUCCA_A_A", "TA_ANNO_CHIRO_NUCCA_A"},
        {"TA_ANNO_CHIRO_ORTHO_A_A", "TA_ANNO_CHIRO_NUCCA_A_A", "TA_ANNO_CHIRO_NUCCA_A"},
    };
    for (const Case& c : cases) {
        const AnnotationPtr tool = CreateAnnotation(c.name);
        // A fatal assertion, because the lines below dereference the pointer.
        ASSERT_NE(tool, nullptr) << c.name;
        EXPECT_EQ(tool->GetType(), c.type);
        EXPECT_EQ(tool->GetAliasTypeName(), c.alias);
        EXPECT_TRUE(tool->IsAnalysisMember());
    }
}

TEST(NuccaCircleTools, CDiameterInInchesAndItsFigureByState)
{
    FakeImage image;
    // The circle is 200 pixels across, and 200 * 0.127 mm = 25.4 mm, so the expected value is
    // exactly one inch.
    image.SetSquareSpacing(0.127);
    const auto c = RestingTool<CAnnotationChiroNUCCAA_C>(kCirclePoints);
    EXPECT_NEAR(c->GetValue(image), 1.0, 1e-12);
    // Three points would determine a circle, yet the tool gives 0 until its fourth point is there.
    EXPECT_EQ(
        RestingTool<CAnnotationChiroNUCCAA_C>({kCirclePoints.begin(), kCirclePoints.begin() + 3})->GetValue(image),
        0.0);

    g::RecordingCanvas resting;
    c->Draw(image, resting);
    EXPECT_EQ(resting.CallsOf(g::CallKind::FillRectangle).size(), 4u);
    // The cross sits on the fitted centre, (100, 100), which is none of the clicked points.
    EXPECT_EQ(CrossCentres(resting), (std::vector<g::PointF>{{100, 100}}));
    EXPECT_TRUE(resting.CallsOf(g::CallKind::DrawEllipse).empty()) << "no circle at rest";

    c->SetState(CTarnAnnotation::kStateHover);
    g::RecordingCanvas hovered;
    c->Draw(image, hovered);
    EXPECT_EQ(hovered.CallsOf(g::CallKind::DrawEllipse).size(), 1u);
}

TEST(NuccaCircleTools, PointsOnALineFitNoCircleAndMarkNothingButTheirHandles)
{
    FakeImage image;
    image.SetSquareSpacing(0.1);
    // The FCL line is there so that a distance label would be possible; its absence below is then
    // due to the missing centre and not to a missing reference line.
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_FCL>(POINT{300, 0}, POINT{300, 500}));
    const std::vector<POINT> line{{100, 300}, {200, 300}, {300, 300}, {400, 300}};
    // Hover is the state in which a fitted circle is drawn, so both states are needed to show that
    // the failed fit suppresses the cross as well as the ellipse.
    for (const int state : {CTarnAnnotation::kStateIdle, CTarnAnnotation::kStateHover}) {
        const auto c = RestingTool<CAnnotationChiroNUCCAA_C>(line);
        c->SetState(state);
        g::RecordingCanvas canvas;
        c->Draw(image, canvas);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 4u) << state;
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty()) << state << ": no cross";
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawEllipse).empty()) << state;
        EXPECT_TRUE(LabelCalls(canvas).empty()) << state << ": no distance from a centre there is not";
        EXPECT_EQ(c->GetValue(image), 0.0);
    }
}

TEST(NuccaCircleTools, CDiameterIsReadAcrossWithTheHorizontalSpacing)
{
    FakeImage image;
    // With 0.127 across and 0.254 down, the 200 pixel diameter gives 1.0 inch by the horizontal
    // spacing; the vertical one would give 2.0.
    image.SetSpacing(0.127, 0.254);
    EXPECT_NEAR(RestingTool<CAnnotationChiroNUCCAA_C>(kCirclePoints)->GetValue(image), 1.0, 1e-12);
}

TEST(NuccaCircleTools, CPrintsItsCentresDistanceFromTheFclLineReadingUpwards)
{
    struct Case {
        const char* what;
        POINT f0, f1;
        const char* text;
    };
    const Case cases[] = {
        {"a vertical FCL line 200 pixels right of the centre", {300, 0}, {300, 500}, "20.00mm"},
        // Direction (0.6, -0.8): the perpendicular from (100, 100) meets it at (372, 304), 340 pixels away.
        {"a tilted FCL line, measured at right angles", {300, 400}, {600, 0}, "34.00mm"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSquareSpacing(0.1);
        image.annotations.Add(std::make_shared<CAnnotationChiroAO_FCL>(c.f0, c.f1));
        const auto tool = RestingTool<CAnnotationChiroNUCCAA_C>(kCirclePoints);
        g::RecordingCanvas canvas;
        tool->Draw(image, canvas);
        const std::vector<g::DrawCall> labels = LabelCalls(canvas);
        // Fatal, since labels[0] is read next.
        ASSERT_EQ(labels.size(), 1u) << c.what;
        EXPECT_EQ(labels[0].text, c.text) << c.what;
        // The distance is printed at half the size of the tool's normal label font.
        EXPECT_DOUBLE_EQ(labels[0].font->GetSize(), MakeLabelFont(image, *tool).GetSize() / 2.0);
    }

    // An FCL line of two equal points has no direction to measure against: no text.
    FakeImage pointLike;
    pointLike.annotations.Add(std::make_shared<CAnnotationChiroAO_FCL>(POINT{300, 100}, POINT{300, 100}));
    g::RecordingCanvas pointCanvas;
    RestingTool<CAnnotationChiroNUCCAA_C>(kCirclePoints)->Draw(pointLike, pointCanvas);
    EXPECT_TRUE(LabelCalls(pointCanvas).empty());
    EXPECT_EQ(CrossCentres(pointCanvas).size(), 1u);

    // An FCL line without points cannot be measured against: the error is logged, the cross still drawn.
    FakeImage image;
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_AO_FCL", {}));
    // The points are cleared on the object already in the list, so the look-up made while drawing
    // still finds an FCL line, but one with nothing to measure against.
    image.annotations.Find("TA_ANNO_CHIRO_AO_FCL")->second->SetPoints({});
    g::RecordingCanvas canvas;
    RestingTool<CAnnotationChiroNUCCAA_C>(kCirclePoints)->Draw(image, canvas);
    EXPECT_TRUE(LabelCalls(canvas).empty());
    EXPECT_EQ(CrossCentres(canvas).size(), 1u);
}

// The push moves points 1 and 3 for the fit and the drawing, while the handles stay on the clicked
// points. Each step is 24 * 0.707 = 16.97, cut to 16, so (100, 200) becomes (116, 216) and (100,
// 0) becomes (116, 16).
TEST(NuccaCircleTools, APushesItsSecondAndFourthPointsOutwardsBeforeTheFit)
{
    FakeImage image;
    image.SetSquareSpacing(0.1);
    const auto a = RestingTool<CAnnotationChiroNUCCAA_A>(kCirclePoints);
    // 24 pixels along the unit normal (0.707, 0.707) of each pair, truncated.
    g::RecordingCanvas canvas;
    a->Draw(image, canvas);
    const auto squares = canvas.CallsOf(g::CallKind::FillRectangle);
    ASSERT_EQ(squares.size(), 6u) << "four handles and the two pushed points";
    // The handle size is taken from the first square drawn, so the check on the pushed points does
    // not depend on a fixed handle width.
    const double w = squares[0].rect.width / 2.0;
    EXPECT_EQ(squares[4].rect, HandleSquare({116, 216}, w));
    EXPECT_EQ(squares[5].rect, HandleSquare({116, 16}, w));
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawEllipse).empty()) << "no circle at rest";
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty()) << "no cross";
    // Points 0 and 2 and the two pushed points lie on a circle about (100, 116) of radius
    // sqrt(100² + 16²) = 101.27 pixels. Its diameter, 202.54 pixels or 20.25 mm, is 0.797 inch.
    // Without the push it would be 0.787, outside the tolerance.
    EXPECT_NEAR(a->GetValue(image), 0.797, 0.001);

    a->SetState(CTarnAnnotation::kStateDragging);
    g::RecordingCanvas dragged;
    a->Draw(image, dragged);
    EXPECT_EQ(dragged.CallsOf(g::CallKind::DrawEllipse).size(), 1u);

    // Pixels 0.1 wide and 0.2 high: 24 pixels across, 12 down along the same normal.
    FakeImage tall;
    tall.SetSpacing(0.1, 0.2);
    g::RecordingCanvas tallCanvas;
    // The same tool is used again, so the dragging state set above is taken back first.
    a->SetState(CTarnAnnotation::kStateIdle);
    a->Draw(tall, tallCanvas);
    const auto tallSquares = tallCanvas.CallsOf(g::CallKind::FillRectangle);
    ASSERT_EQ(tallSquares.size(), 6u);
    const double tw = tallSquares[0].rect.width / 2.0;
    // Across, 24 * 0.707 is cut to 16 as before; down, 12 * 0.707 = 8.49 is cut to 8, so (100,
    // 200) goes to (116, 208).
    EXPECT_EQ(tallSquares[4].rect, HandleSquare({116, 208}, tw));
    EXPECT_EQ(tallSquares[5].rect, HandleSquare({116, 8}, tw));

    // With two points only the first pushed point; with three, no circle and no value.
    for (const std::size_t n : {2u, 3u}) {
        const auto few = RestingTool<CAnnotationChiroNUCCAA_A>({kCirclePoints.begin(), kCirclePoints.begin() + n});
        // Hover would show the circle if there were one, so the missing ellipse means that no fit
        // was made.
        few->SetState(CTarnAnnotation::kStateHover);
        g::RecordingCanvas fewCanvas;
        few->Draw(image, fewCanvas);
        // Point 1 can be pushed as soon as points 0 and 1 exist, which adds one square to the n
        // handles; the second pushed point needs point 3.
        EXPECT_EQ(fewCanvas.CallsOf(g::CallKind::FillRectangle).size(), n + 1) << n;
        EXPECT_TRUE(fewCanvas.CallsOf(g::CallKind::DrawEllipse).empty()) << n;
        EXPECT_EQ(few->GetValue(image), 0.0) << n;
    }
}

} // namespace

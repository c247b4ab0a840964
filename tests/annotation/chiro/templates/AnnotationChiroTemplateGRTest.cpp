#include "annotation/chiro/templates/AnnotationChiroTemplateGR.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/ToolTestSupport.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;
using GR = CAnnotationChiroTemplateGR;

std::shared_ptr<GR> PlacedGR(POINT anchor, double rotation = 0.0)
{
    auto gr = std::dynamic_pointer_cast<GR>(CreateAnnotation(GR::kTypeName));
    gr->SetPoints({anchor});
    gr->SetState(CTarnAnnotation::kStateIdle);
    gr->SetRotation(rotation);
    return gr;
}

// The painter's calls for a plate anchored at (256, 256) at 0.5 mm per pixel.
void PaintAtHalfAMillimetre(g::RecordingCanvas& canvas)
{
    FakeImage image(512, 512);
    image.SetSquareSpacing(0.5);
    PlacedGR({256, 256})->PaintTemplate(image, canvas);
}

TEST(AnnotationChiroTemplateGR, AnalysisKeyAddsALineAlongTheTopEdge)
{
    struct Case {
        double rotation;
        POINT start, end;
    };
    // At 0.2 mm per pixel: 80 mm is 400 pixels, half the 60 mm height 150 pixels.
    const Case cases[] = {
        {0.0, {600, 650}, {1400, 650}},
        {90.0, {1150, 400}, {1150, 1200}}, // the top edge has turned to the right
        {180.0, {1400, 950}, {600, 950}},
    };
    for (const Case& c : cases) {
        FakeImage image(2000, 2000);
        image.SetSquareSpacing(0.2);
        auto gr = PlacedGR({1000, 800}, c.rotation);
        EXPECT_TRUE(gr->OnKeyDown(image, GR::kLineKey, 1));
        ASSERT_EQ(image.annotations.Size(), 1u) << c.rotation;
        const AnnotationPtr line = image.annotations.begin()->second;
        EXPECT_EQ(image.annotations.begin()->first, "TA_ANNO_LINE");
        EXPECT_EQ(line->GetType(), "TA_ANNO_LINE");
        EXPECT_EQ(line->GetState(), CTarnAnnotation::kStateIdle);
        EXPECT_EQ(line->GetPoints(), (std::vector<POINT>{c.start, c.end})) << c.rotation;
        EXPECT_EQ(gr->GetState(), CTarnAnnotation::kStateIdle);
        EXPECT_FALSE(gr->GetLinkedAnnotation());
    }
}

TEST(AnnotationChiroTemplateGR, EachPressAddsAnotherLineAndOtherKeysReachThePicture)
{
    FakeImage image(2000, 2000);
    image.SetSquareSpacing(0.2);
    auto gr = PlacedGR({1000, 800}, 30.0);
    gr->SetScale(2.0); // the display scale does not move the line
    gr->OnKeyDown(image, GR::kLineKey, 1);
    gr->OnKeyDown(image, GR::kLineKey, 1);
    ASSERT_EQ(image.annotations.Size(), 2u);
    auto it = image.annotations.begin();
    const AnnotationPtr first = (it++)->second;
    EXPECT_NE(first, it->second);
    EXPECT_EQ(first->GetPoints(), it->second->GetPoints());

    EXPECT_TRUE(gr->OnKeyDown(image, PictureKeys::kZero, 1));
    EXPECT_EQ(gr->GetRotation(), 0.0);
}

TEST(AnnotationChiroTemplateGR, TheInchScalesStepInSixteenthsOf1Point57125Millimetres)
{
    g::RecordingCanvas canvas;
    PaintAtHalfAMillimetre(canvas);
    // 20 mm inside the left edge: 40.5 pixels; the box is 121 pixels high. Ticks of 9, 6, 4 and 3 mm.
    std::vector<std::pair<double, double>> ticks, expected;
    for (const g::DrawCall& line : canvas.CallsOf(g::CallKind::DrawLine)) {
        if (line.points[0].x == 40 && line.points[0].y == line.points[1].y) {
            ticks.emplace_back(line.points[0].y, line.points[1].x);
        }
    }
    for (int m = 0; m <= 24; ++m) {
        const double length = m % 16 == 0 ? 9 : m % 4 == 0 ? 6 : m % 2 == 0 ? 4 : 3;
        expected.emplace_back(std::trunc(121 - m * 1.57125 / 0.5 + 0.5), std::trunc(40.5 + length / 0.5 + 0.5));
    }
    EXPECT_EQ(ticks, expected);
    // The sixteenth at m = 16 lies 25.14 mm above the bottom edge: 50.28 pixels, rounded to 50.
    ASSERT_EQ(ticks.size(), 25u);
    EXPECT_EQ(ticks[16].first, 71);
}

TEST(AnnotationChiroTemplateGR, PainterDrawsTheFourScales)
{
    g::RecordingCanvas canvas;
    PaintAtHalfAMillimetre(canvas);

    // 260 x 60 mm at 0.5 mm: 520.5 x 120.5 pixels around the anchor, whose edges truncate toward zero to
    // -4..516 and 195..316.
    const auto box = canvas.CallsOf(g::CallKind::DrawRectangle);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].rect, g::RectF(0, 0, 520, 121));

    // Shadowed texts are drawn twice (shadow, then text); rotated ones once.
    std::vector<std::string> top, centre, sides;
    for (const g::DrawCall& call : canvas.CallsOf(g::CallKind::DrawString)) {
        if (!call.transform.IsIdentity()) {
            sides.push_back(call.text);
        } else if (call.brush->GetColor() != g::Colors::Black) {
            (call.rect.y < 60 ? top : centre).push_back(call.text);
        }
    }
    std::vector<std::string> expectedTop;
    for (int k = 1; k <= 25; ++k) {
        expectedTop.push_back(std::to_string(k));
    }
    EXPECT_EQ(top, expectedTop);
    EXPECT_EQ(centre, (std::vector<std::string>{"8", "7", "6", "5", "4", "3", "2", "1", "1", "2", "3", "4", "5", "6",
                                                "7", "8"}));
    EXPECT_EQ(sides, (std::vector<std::string>{"1", "1", "2", "2", "3", "3", "4", "4", "¼", "¼",
                                               "½", "½", "¾", "¾", "1", "1", "¼", "¼", "½", "½"}));

    // The 130 mm tick is the centre line, from the top to the bottom edge; its neighbours are short.
    bool centreLine = false;
    for (const g::DrawCall& line : canvas.CallsOf(g::CallKind::DrawLine)) {
        if (line.points[0] == g::PointF(260, 0)) {
            EXPECT_EQ(line.points[1], g::PointF(260, 121));
            centreLine = true;
        }
        if (line.points[0] == g::PointF(262, 0)) {
            EXPECT_EQ(line.points[1], g::PointF(262, 8)) << "131 mm: an odd tick of 4 mm";
        }
    }
    EXPECT_TRUE(centreLine);
}

} // namespace

#include "annotation/chiro/templates/AnnotationChiroTemplateCircumscale.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/ToolTestSupport.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;
using Circumscale = CAnnotationChiroTemplateCircumscale;

// The painter's calls for a circumscale anchored at (256, 256) at 0.1 mm per screen pixel: a box of
// 762 x 1524 pixels with the anchor at (381, 762).
void Paint(Circumscale& scale, g::RecordingCanvas& canvas)
{
    FakeImage image(512, 512);
    image.SetSquareSpacing(0.1);
    scale.SetPoints({{256, 256}});
    scale.SetState(CTarnAnnotation::kStateIdle);
    scale.PaintTemplate(image, canvas);
}

TEST(AnnotationChiroTemplateCircumscale, FactoryMakesTheNUCCANumberedScale)
{
    const AnnotationPtr made = CreateAnnotation(Circumscale::kTypeName);
    const auto* scale = dynamic_cast<const Circumscale*>(made.get());
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->Kind(), Circumscale::kNUCCANumbers);
    EXPECT_EQ(scale->GetRotation(), 0.0);
    EXPECT_TRUE(scale->IsTemplate());
    EXPECT_FALSE(scale->IsSavable());
    double w = 0.0, h = 0.0;
    scale->GetTemplateSize(w, h);
    EXPECT_EQ(w, 3 * 25.4);
    EXPECT_EQ(h, 6 * 25.4);
}

TEST(AnnotationChiroTemplateCircumscale, RingsInQuarterInchesWithTheTechniquesNumbers)
{
    struct Case {
        int kind;
        std::vector<std::string> numbers; // each drawn upright, then upside down
        std::vector<int> majorRings;      // quarter inches
    };
    const Case cases[] = {
        {Circumscale::kNUCCANumbers,
         {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
         {4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}},
        {Circumscale::kAONumbers,
         {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"},
         {4, 6, 8, 10, 12, 14, 16, 18, 20, 21, 22, 23, 24}},
    };
    for (const Case& c : cases) {
        Circumscale scale(0.0, c.kind);
        g::RecordingCanvas canvas;
        Paint(scale, canvas);
        const auto rings = canvas.CallsOf(g::CallKind::DrawEllipse);
        ASSERT_EQ(rings.size(), 21u) << c.kind;
        std::vector<int> major;
        for (int i = 4; i <= 24; ++i) {
            const g::DrawCall& ring = rings[std::size_t(i - 4)];
            // Radius i quarter inches: 63.5 i tenths of a millimetre, truncated.
            const double rx = std::trunc(i * 0.25 * 25.4 / 0.1);
            EXPECT_EQ(ring.rect.width, 2 * rx) << i;
            EXPECT_EQ(ring.rect.x, 381 - rx) << i;
            // The centre sits on the box's lower edge.
            EXPECT_NEAR(ring.rect.y + ring.rect.height / 2, 1524, 1.0) << i;
            if (ring.pen->GetWidth() == 2.0) {
                major.push_back(i);
            } else {
                EXPECT_EQ(ring.pen->GetWidth(), 1.0) << i;
            }
        }
        EXPECT_EQ(major, c.majorRings) << c.kind;

        const auto labels = canvas.CallsOf(g::CallKind::DrawString);
        ASSERT_EQ(labels.size(), 2 * c.numbers.size()) << c.kind;
        for (std::size_t n = 0; n < c.numbers.size(); ++n) {
            EXPECT_EQ(labels[2 * n].text, c.numbers[n]);
            EXPECT_EQ(labels[2 * n + 1].text, c.numbers[n]);
            EXPECT_TRUE(labels[2 * n].transform.IsIdentity());
            // Upside down: (x, y) turned half a turn about the label's corner.
            const g::PointF turned =
                labels[2 * n + 1].transform.TransformPoint({labels[2 * n + 1].rect.x + 10, labels[2 * n + 1].rect.y});
            EXPECT_NEAR(turned.x, labels[2 * n + 1].rect.x - 10, 1e-9);
        }
    }
}

TEST(AnnotationChiroTemplateCircumscale, OnPixelsOfTwoSizesTheRingsAreEllipsesCentredOnTheLowerEdge)
{
    // Pixels 0.3 wide and 0.2 high: the box is 255 x 762 pixels, the anchor at (128, 381) in it.
    FakeImage image(512, 512);
    image.SetSpacing(0.3, 0.2);
    Circumscale scale(0.0, Circumscale::kNUCCANumbers);
    scale.SetPoints({{256, 256}});
    scale.SetState(CTarnAnnotation::kStateIdle);
    g::RecordingCanvas canvas;
    scale.PaintTemplate(image, canvas);
    const auto rings = canvas.CallsOf(g::CallKind::DrawEllipse);
    ASSERT_EQ(rings.size(), 21u);
    for (int i = 4; i <= 24; ++i) {
        const g::DrawCall& ring = rings[std::size_t(i - 4)];
        const double r = i * 0.25 * 25.4;
        EXPECT_EQ(ring.rect.width, 2 * std::trunc(r / 0.3)) << i;
        EXPECT_EQ(ring.rect.height, 2 * std::trunc(r / 0.2)) << i;
        EXPECT_EQ(ring.rect.x, 128 - std::trunc(r / 0.3)) << i;
        // The top lies the ring's height in pixels of 0.2 mm above the lower edge, 762.
        EXPECT_NEAR(ring.rect.y + ring.rect.height / 2, 762, 1.0) << i;
    }
}

TEST(AnnotationChiroTemplateCircumscale, LabelsSitAtTheRingEndsOrWhereTheRingLeavesTheBox)
{
    Circumscale scale(0.0, Circumscale::kNUCCANumbers);
    g::RecordingCanvas canvas;
    Paint(scale, canvas);
    const auto labels = canvas.CallsOf(g::CallKind::DrawString);
    // Ring 4 (one inch) fits: its numbers stand at its ends, just above the lower edge. 25.4 / 0.1 comes
    // out a hair below 254 in binary, so the truncated radius is 253.
    EXPECT_EQ(labels[0].rect.x, 381 - 253);
    EXPECT_EQ(labels[1].rect.x, 381 + 253);
    EXPECT_GE(labels[0].rect.y, 1270);
    EXPECT_LT(labels[0].rect.y, 1524);
    EXPECT_GT(labels[1].rect.y, labels[0].rect.y) << "the upside-down number hangs from its baseline";
    // Ring 12 (three inches, 762 pixels) is wider than the box: its numbers sit on the side edges at the
    // height where it crosses them, 762 sin(60 degrees) above its centre on the lower edge.
    ASSERT_GE(labels.size(), 10u);
    EXPECT_EQ(labels[8].text, "6");
    EXPECT_EQ(labels[8].rect.x, 0);
    EXPECT_EQ(labels[8].rect.y, 864);
    EXPECT_EQ(labels[9].rect.x, 762);
}

} // namespace

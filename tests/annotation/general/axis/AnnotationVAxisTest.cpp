/*
 * Covers a vertical line defined by one point, of which just x matters for drawing and hit
 * testing. The drawing test checks pixels on the image's own canvas; the others probe hit codes, a
 * click followed by a drag, and the region left after an update.
 */
#include "annotation/general/axis/AnnotationVAxis.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

TEST(AnnotationVAxis, SetsItsColumnInEveryRowAndNothingElse)
{
    FakeImage image(512, 512);
    auto axis = RestingTool<CAnnotationVAxis>({{120, 300}});
    axis->Draw(image, image.GetCanvas());
    for (int y = 0; y < 512; ++y) {
        ASSERT_TRUE(IsSet(image, 120, y)) << y;
    }
    // Every seventh row is sampled, 74 in all from 0 to 511, and each is checked over its full
    // width.
    for (int y = 0; y < 512; y += 7) {
        for (int x = 0; x < 512; ++x) {
            if (x != 120) {
                ASSERT_FALSE(IsSet(image, x, y)) << x << "," << y;
            }
        }
    }
}

TEST(AnnotationVAxis, HitsWithinFivePixelsAndNeverAHandle)
{
    FakeImage image;
    auto axis = RestingTool<CAnnotationVAxis>({{120, 300}});
    // A distance of 4 hits and 5 misses, at heights far from the point's own y of 300.
    EXPECT_EQ(axis->HitTest(image, {116, 10}), CAnnotationVAxis::kHitLine);
    EXPECT_EQ(axis->HitTest(image, {124, 500}), CAnnotationVAxis::kHitLine);
    EXPECT_EQ(axis->HitTest(image, {115, 10}), 0);
    EXPECT_EQ(axis->HitTest(image, {120, 300}), CAnnotationVAxis::kHitLine) << "the point is no handle";
    // When image coordinates can't be mapped to the screen, the answer is no hit, even exactly on
    // the line.
    image.fail.imageToScreen = true;
    EXPECT_EQ(axis->HitTest(image, {120, 300}), 0);
}

TEST(AnnotationVAxis, OneClickPlacesItAndADragMovesItSideways)
{
    FakeImage image;
    CAnnotationVAxis axis;
    EXPECT_TRUE(axis.OnLButtonDown(image, {120, 40}));
    EXPECT_EQ(axis.GetPoints(), (std::vector<POINT>{{120, 40}}));
    EXPECT_EQ(axis.GetState(), CTarnAnnotation::kStateIdle);

    ASSERT_TRUE(axis.OnLButtonDown(image, {122, 200}));
    EXPECT_EQ(axis.GetDragHitCode(), CAnnotationVAxis::kHitLine);
    // The point moves by the pointer's travel since the press, (28,10), so (120,40) becomes
    // (148,50) and keeps the grab offset of 2.
    axis.OnMouseDrag(image, {150, 210});
    EXPECT_EQ(axis.GetPoints(), (std::vector<POINT>{{148, 50}}));
}

TEST(AnnotationVAxis, UpdateRegionLosesTheLineOnly)
{
    FakeImage image;
    auto axis = RestingTool<CAnnotationVAxis>({{120, 300}});
    g::Region region(g::RectF(0, 0, 512, 512));
    axis->AddUpdateRegion(image, region);
    // The line's own pixel column leaves the region, while columns 5 to either side stay in it.
    EXPECT_FALSE(region.IsVisible(g::PointF{120.5, 256.5}));
    EXPECT_TRUE(region.IsVisible(g::PointF{125.5, 256.5}));
    EXPECT_TRUE(region.IsVisible(g::PointF{115.5, 256.5}));
}

} // namespace

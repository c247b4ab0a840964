/*
 * Exercises the shared frame around tool drawing and the spacing values that tools measure with.
 * DrawInToolFrame converts image points to the screen, hands them to the drawing callback and puts
 * the canvas back afterwards; EmptyRegionWhenShown likewise acts only if the conversion succeeds.
 * ReadToolSpacing and ReadScreenSpacing answer with a known flag and fall back to pixel units when
 * the image gives no usable spacing.
 */
#include "annotation/framework/ToolFrame.h"
#include "annotation/support/FakeImage.h"
#include "common/TarnException.h"
#include "graphics/RecordingCanvas.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

TEST(ToolFrame, DrawsAntiAliasedWithScreenPointsAndRestoresTheCanvasAfterAnException)
{
    FakeImage image;
    image.SetZoom(2.0, 2.0);
    g::RecordingCanvas canvas;
    LogCapture log;
    std::vector<POINT> seen;
    DrawInToolFrame(image, canvas, {{10, 20}}, [&](const std::vector<POINT>& screen) {
        seen = screen;
        EXPECT_EQ(canvas.GetSmoothingMode(), g::SmoothingMode::AntiAlias);
        canvas.TranslateTransform(5, 5);
        // The exception must end inside DrawInToolFrame, which logs it; the changed transform and
        // smoothing mode would otherwise carry over into whatever is drawn next.
        throw std::runtime_error("boom");
    });
    EXPECT_EQ(seen, (std::vector<POINT>{{20, 40}}));
    EXPECT_EQ(canvas.GetSmoothingMode(), g::SmoothingMode::None);
    EXPECT_TRUE(canvas.GetTransform().IsIdentity());
    EXPECT_NE(log.Text().find("ERROR: Exception: [boom]"), std::string::npos) << log.Text();
}

TEST(ToolFrame, AFailedConversionSkipsTheDrawingAndTheRegion)
{
    g::RecordingCanvas canvas;
    // Either conversion failing alone is enough to skip the callback: first image to screen, then
    // image to source.
    for (bool screenFails : {true, false}) {
        FakeImage image;
        image.fail.imageToScreen = screenFails;
        image.fail.imageToSource = !screenFails;
        bool called = false;
        DrawInToolFrame(image, canvas, {{1, 2}}, [&](const std::vector<POINT>&) { called = true; });
        EXPECT_FALSE(called) << screenFails;
    }
    FakeImage image;
    image.fail.imageToScreen = true;
    // A new region is infinite, so still being infinite shows that the failed call left it alone.
    g::Region region;
    EmptyRegionWhenShown(image, {{1, 2}}, region);
    EXPECT_TRUE(region.IsInfinite());
    image.fail.imageToScreen = false;
    EmptyRegionWhenShown(image, {{1, 2}}, region);
    EXPECT_TRUE(region.IsEmpty());
}

TEST(ToolFrame, OnlyASpacingAnImageCanHaveCountsAsKnown)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y;
        bool known;
    };
    // One bad axis makes both fall back: 0.5 with NaN reads as 1.0 by 1.0 in px. Finite positive
    // values are refused as well when absurdly large or small, such as 1e300 and 1e-300.
    for (const Case& c :
         {Case{0.5, 0.25, true}, Case{1.0, 1.0, true}, Case{0.0002, 5000.0, true}, Case{0.0, 0.5, false},
          Case{-0.5, 0.5, false}, Case{0.5, nan, false}, Case{INFINITY, 0.5, false}, Case{1e300, 1e300, false},
          Case{0.5, 1e300, false}, Case{1e-300, 0.5, false}}) {
        FakeImage image;
        image.SetSpacing(c.x, c.y);
        const ToolSpacing s = ReadToolSpacing(image);
        EXPECT_EQ(s.known, c.known) << c.x << " " << c.y;
        EXPECT_EQ(s.x, c.known ? c.x : 1.0);
        EXPECT_EQ(s.y, c.known ? c.y : 1.0);
        EXPECT_STREQ(LengthUnit(s), c.known ? "mm" : "px");
        EXPECT_EQ(ReadScreenSpacing(image).known, c.known) << c.x << " " << c.y;
    }
    FakeImage none;
    none.ClearSpacing();
    EXPECT_FALSE(ReadToolSpacing(none).known);
}

TEST(ToolFrame, ScreenSpacingWithoutASpacingIsImagePixelsPerScreenPixel)
{
    struct Case {
        std::optional<double> spacing;
        double zoom;
        ToolSpacing expected;
    };
    // With a spacing the result is spacing divided by zoom, 0.5 / 2 = 0.25; without one it is 1 /
    // zoom, so zoom 2 gives 0.5. The unusable 1e300 takes the second way, 1 / 4 = 0.25, and zoom
    // 0, which cannot divide, gives 1.0 and unknown even with a good spacing.
    const Case cases[] = {
        {0.5, 2.0, {0.25, 0.25, true}},         {1.0, 1.0, {1.0, 1.0, true}},
        {std::nullopt, 1.0, {1.0, 1.0, false}}, {std::nullopt, 2.0, {0.5, 0.5, false}},
        {1e300, 4.0, {0.25, 0.25, false}},      {0.0, 1.0, {1.0, 1.0, false}},
        {0.5, 0.0, {1.0, 1.0, false}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        c.spacing ? image.SetSpacing(*c.spacing, *c.spacing) : image.ClearSpacing();
        image.SetZoom(c.zoom, c.zoom);
        const ToolSpacing s = ReadScreenSpacing(image);
        EXPECT_EQ(s.known, c.expected.known) << c.spacing.value_or(-1) << " zoom " << c.zoom;
        EXPECT_DOUBLE_EQ(s.x, c.expected.x);
        EXPECT_DOUBLE_EQ(s.y, c.expected.y);
    }
}

} // namespace

/*
 * Checks the circled letter markers, whose ring, pen and letter are sized in millimetres and
 * turned into pixels through the image spacing. Drawing also stores the circle's box, and hit
 * testing and the update region work from that stored box, so the tests draw before they expect a
 * hit. One test reads real bits, and the others compare recorded calls. Creation takes one click,
 * and a drag by the body moves the marker as a whole.
 */
#include "annotation/general/marker/AnnotationMarkerL.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/ToolTestSupport.h"

#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

TEST(AnnotationMarkerL, RingOfTenMillimetresAtSpacingPointTwo)
{
    FakeImage image(400, 400);
    image.SetSpacing(0.2, 0.2);
    auto marker = RestingTool<CAnnotationMarkerL>({{200, 200}});
    marker->Draw(image, image.GetCanvas());

    // Along each axis direction the ring's bits lie at radius 50 +- 4 and nowhere from 40 to 45.
    const int directions[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // Ten millimetres at 0.2 mm per pixel give a radius of 50. The pen is 6 wide, so the stroke
    // covers about 47 to 53, and the window from 46 to 54 leaves one pixel of play on both sides.
    // Radii below 40 are not checked, since the letter may have bits there.
    for (const auto& d : directions) {
        bool ring = false;
        for (int r = 0; r <= 70; ++r) {
            const bool set = IsSet(image, 200 + d[0] * r, 200 + d[1] * r);
            if (set && r >= 46 && r <= 54) {
                ring = true;
            }
            if (r > 54 || (r >= 40 && r < 46)) {
                EXPECT_FALSE(set) << d[0] << "," << d[1] << " r=" << r;
            }
        }
        EXPECT_TRUE(ring) << d[0] << "," << d[1];
    }
    // The letter is drawn inside the circle.
    int letterBits = 0;
    // The corners of this 60 by 60 square are about 42 pixels from the centre, short of the ring,
    // so only bits of the letter are counted.
    for (int y = 170; y < 230; ++y) {
        for (int x = 170; x < 230; ++x) {
            letterBits += IsSet(image, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(letterBits, 200);
}

TEST(AnnotationMarkerL, SizesFollowTheScreenSpacing)
{
    struct Case {
        const char* name;
        double sx, sy;
        bool spacing;
        RECT box;
        double pen;
        double fontSize;
    };
    // The pen follows the x spacing and the font the y spacing. In the last row the pen is 1.2 /
    // 0.5 = 2.4 and the font 13 / 0.25 = 52. There rx = 20 and ry = 40, so the box starts at 200 -
    // 20 = 180 and is 80 wide, which ends it at 260.
    const Case cases[] = {
        {"0.2 mm pixels", 0.2, 0.2, true, {150, 150, 250, 250}, 6.0, 65.0},
        {"no spacing: 1 mm pixels", 1, 1, false, {190, 190, 210, 210}, 1.2, 13.0},
        {"non-square pixels: 2 ry wide, left at x - rx", 0.5, 0.25, true, {180, 160, 260, 240}, 2.4, 52.0},
    };
    for (const Case& c : cases) {
        FakeImage image(400, 400);
        if (c.spacing) {
            image.SetSpacing(c.sx, c.sy);
        } else {
            image.ClearSpacing();
        }
        auto marker = RestingTool<CAnnotationMarkerL>({{200, 200}});
        g::RecordingCanvas canvas;
        marker->Draw(image, canvas);
        // Read after Draw, because drawing is what stores the box.
        EXPECT_EQ(marker->GetCircleBox(), c.box) << c.name;
        const std::vector<g::DrawCall> ellipses = canvas.CallsOf(g::CallKind::DrawEllipse);
        ASSERT_EQ(ellipses.size(), 1u) << c.name;
        EXPECT_NEAR(ellipses[0].pen->GetWidth(), c.pen, 1e-9) << c.name;
        const std::vector<g::DrawCall> texts = canvas.CallsOf(g::CallKind::DrawString);
        ASSERT_EQ(texts.size(), 1u) << c.name << ": the letter has no shadow";
        EXPECT_EQ(texts[0].text, "L");
        EXPECT_NEAR(texts[0].font->GetSize(), c.fontSize, 1e-4) << c.name;
        EXPECT_EQ(texts[0].font->GetFamily(), "Courier");
    }
}

TEST(AnnotationMarkerL, ASizeOfNoPixelDrawsNothing)
{
    // A print scale that is not a number gives the ring no radius: nothing is drawn and the circle keeps no
    // box, rather than a ring at the edge of the int range.
    for (const double scale : {std::nan(""), double(INFINITY)}) {
        // Created before the settings are changed, and anew in each pass, since the assignments
        // below write to settings that outlive the loop body. Converting either scale to an int
        // would be undefined in C++.
        ScopedDisplaySettings restore;
        DisplaySettings().print = true;
        DisplaySettings().fontScale = scale;
        FakeImage image;
        auto marker = RestingTool<CAnnotationMarkerL>({{200, 200}});
        g::RecordingCanvas canvas;
        marker->Draw(image, canvas);
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawEllipse).empty()) << scale;
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty()) << scale;
        EXPECT_EQ(marker->GetCircleBox(), RECT{}) << scale;
    }
}

TEST(AnnotationMarkerL, RightMarkerDiffersOnlyInItsLetter)
{
    FakeImage image;
    auto marker = RestingTool<CAnnotationMarkerR>({{100, 100}});
    g::RecordingCanvas canvas;
    marker->Draw(image, canvas);
    // The full list of texts is compared, so a second letter or a shadow would fail here too.
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"R"}));
    EXPECT_EQ(marker->GetType(), "TA_ANNO_MARKER_R");
}

TEST(AnnotationMarkerL, HitInsideTheDrawnCircleOnlyAndDraggedWhole)
{
    FakeImage image;
    auto marker = RestingTool<CAnnotationMarkerL>({{100, 100}});
    EXPECT_EQ(marker->HitTest(image, {100, 100}), 0) << "nothing before the first draw";
    // An undrawn marker has no box to cut out, so it empties the region altogether instead of
    // leaving it as it was.
    g::Region before(g::RectF(0, 0, 50, 50));
    marker->AddUpdateRegion(image, before);
    EXPECT_TRUE(before.IsEmpty());

    g::RecordingCanvas canvas;
    marker->Draw(image, canvas);
    EXPECT_EQ(marker->HitTest(image, {100, 100}), CAnnotationMarkerL::kHitBody);
    // The radius is 10. (107, 107) is about 9.9 from the centre and hits, while (108, 108) is
    // about 11.3 away and misses although it lies inside the box, so the test is on the circle.
    EXPECT_EQ(marker->HitTest(image, {107, 107}), CAnnotationMarkerL::kHitBody);
    EXPECT_EQ(marker->HitTest(image, {108, 108}), 0);

    ASSERT_TRUE(marker->OnLButtonDown(image, {105, 100}));
    EXPECT_EQ(marker->GetDragHitCode(), CAnnotationMarkerL::kHitBody);
    // The mouse moves by (20, -10) from where it was pressed, and the same shift takes the point
    // from (100, 100) to (120, 90). The grab offset is kept, unlike in a handle drag.
    marker->OnMouseDrag(image, {125, 90});
    EXPECT_EQ(marker->GetPoints(), (std::vector<POINT>{{120, 90}}));

    // The marker has moved but has not been drawn again, so the region still follows the box of
    // the last draw. Its left limit is 90 - 5 = 85, between the two probes at 86 and 84.
    g::Region region(g::RectF(0, 0, 300, 300));
    marker->AddUpdateRegion(image, region);
    // Box 90..110 grown by w + 4 = 5.
    EXPECT_FALSE(region.IsVisible(g::PointF{86, 100}));
    EXPECT_TRUE(region.IsVisible(g::PointF{84, 100}));
}

TEST(AnnotationMarkerL, PenStaysSolidWhileDragged)
{
    FakeImage image;
    auto marker = RestingTool<CAnnotationMarkerL>({{100, 100}});
    // Only the state is set, without a real drag, because the pen is chosen at draw time.
    marker->SetState(CTarnAnnotation::kStateDragging);
    g::RecordingCanvas canvas;
    marker->Draw(image, canvas);
    const std::vector<g::DrawCall> ellipses = canvas.CallsOf(g::CallKind::DrawEllipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].pen->GetDashStyle(), g::DashStyle::Solid);
}

TEST(AnnotationMarkerL, OneClickCreates)
{
    FakeImage image;
    CAnnotationMarkerL marker;
    EXPECT_TRUE(marker.OnLButtonDown(image, {40, 50}));
    EXPECT_EQ(marker.GetPoints(), (std::vector<POINT>{{40, 50}}));
    EXPECT_EQ(marker.GetState(), CTarnAnnotation::kStateIdle);
}

} // namespace

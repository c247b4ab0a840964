/*
 * Tests two one-point tools, a horizontal line across the image and a filled spot. Figures are
 * either loaded from XML or placed by a click, then drawn on a fake image or on a canvas that
 * records calls. Line width and disc size follow the pixel spacing, so the spacing set on the
 * image decides the expected pixels. The update region starts out infinite, and each tool takes
 * its own area out of it.
 */
#include "annotation/general/axis/AnnotationHAxis.h"
#include "annotation/general/spot/AnnotationMarkSpot.h"
#include "annotation/support/FigureTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Both ends are included; from greater than to gives an empty list.
std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i) {
        v.push_back(i);
    }
    return v;
}

TEST(HorizontalAxis, OverlayLightsItsRowsAcrossTheWholeImageAndNothingElse)
{
    struct Case {
        double spacing;
        std::vector<int> rows;
    };
    // At spacing 1.0 the line is one row thick. At 0.2 it is five, centred on row 300: 298 to 302.
    for (const Case& c : {Case{1.0, {300}}, Case{0.2, Range(298, 302)}}) {
        SCOPED_TRACE(c.spacing);
        FakeImage image(512, 512);
        image.SetSpacing(c.spacing, c.spacing);
        const AnnotationPtr axis = FigureFromXml("TA_ANNO_HAXIS", {{120, 300}});
        ASSERT_NE(axis, nullptr);
        axis->Draw(image, image.GetCanvas());
        // The edge columns 0 and 511 show that the line is not limited to the surroundings of its
        // point at column 120.
        for (int x : {0, 1, 120, 255, 510, 511}) {
            EXPECT_EQ(LitRows(image, x), c.rows) << "column " << x;
        }
    }
}

TEST(HorizontalAxis, HitsOnlyNearTheLineAndNeverWithAHandleCode)
{
    FakeImage image;
    CAnnotationHAxis axis;
    EXPECT_EQ(axis.HitTest(image, {120, 300}), 0) << "no point yet";
    EXPECT_TRUE(axis.OnLButtonDown(image, {120, 300}));
    EXPECT_EQ(axis.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(axis.GetPoints(), (std::vector<POINT>{{120, 300}}));

    EXPECT_EQ(axis.HitTest(image, {120, 300}), 1) << "on the point itself: the body, not handle 100";
    // Rows up to 4 away from the line hit, as 296 and 304 do; 5 away misses.
    EXPECT_EQ(axis.HitTest(image, {5000, 296}), 1);
    EXPECT_EQ(axis.HitTest(image, {-3000, 304}), 1);
    EXPECT_EQ(axis.HitTest(image, {10, 295}), 0);
    EXPECT_EQ(axis.HitTest(image, {10, 305}), 0);
    // The line is drawn to x 9999. A position 2 pixels past that misses, so the tolerance does not
    // lengthen the line.
    EXPECT_EQ(axis.HitTest(image, {10001, 300}), 0) << "beyond the ends of the line";
}

TEST(HorizontalAxis, DragMovesThePointByBothDeltasAndDrawsDashedMeanwhile)
{
    FakeImage image;
    CAnnotationHAxis axis;
    axis.OnLButtonDown(image, {120, 300});
    ASSERT_TRUE(axis.OnLButtonDown(image, {40, 302}));
    EXPECT_EQ(axis.GetState(), CTarnAnnotation::kStateDragging);
    // The line was grabbed at (40, 302), away from its point. The move by (10, 28) is added to
    // (120, 300), giving (130, 328), so the point does not jump to the mouse.
    EXPECT_TRUE(axis.OnMouseDrag(image, {50, 330}));
    EXPECT_EQ(axis.GetPoints(), (std::vector<POINT>{{130, 328}}));

    g::RecordingCanvas canvas;
    axis.Draw(image, canvas);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{-9999, 328}, {9999, 328}}));
    EXPECT_EQ(lines[0].pen->GetDashStyle(), g::DashStyle::Dash);
}

TEST(HorizontalAxis, WithoutAPointOrAConversionNothingIsDrawn)
{
    FakeImage image;
    g::RecordingCanvas canvas;
    CAnnotationHAxis empty;
    empty.Draw(image, canvas);
    g::Region region;
    empty.AddUpdateRegion(image, region);
    // With no point there is nothing to take out, and the region stays infinite.
    EXPECT_TRUE(region.IsInfinite());

    const AnnotationPtr axis = FigureFromXml("TA_ANNO_HAXIS", {{120, 300}});
    // Makes the conversion from image to source coordinates fail; the figure must then draw
    // nothing at all, not a line in the wrong place.
    image.fail.imageToSource = true;
    axis->Draw(image, canvas);
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST(HorizontalAxis, UpdateRegionLosesTheWidenedLine)
{
    FakeImage image; // spacing 1.0: pen 1, widened by a pen of 3
    const AnnotationPtr axis = FigureFromXml("TA_ANNO_HAXIS", {{120, 300}});
    g::Region region;
    axis->AddUpdateRegion(image, region);
    EXPECT_FALSE(region.IsVisible({-5000, 300}));
    // The widened line reaches 1.5 to each side of row 300: 301.4 is inside it and so gone from
    // the region, 301.6 is still there.
    EXPECT_FALSE(region.IsVisible({5000, 301.4}));
    EXPECT_TRUE(region.IsVisible({100, 301.6}));
    EXPECT_TRUE(region.IsVisible({100, 298.4}));
}

TEST(SpotMarker, OverlayDiscIsFourPenWidthsAcross)
{
    {
        FakeImage image(128, 128);
        image.SetSpacing(0.2, 0.2); // pen 5: a disc 20 pixels across
        const AnnotationPtr spot = FigureFromXml("TA_ANNO_MARKSPOT", {{50, 60}});
        ASSERT_NE(spot, nullptr);
        spot->Draw(image, image.GetCanvas());
        // The disc has radius 10 around (50, 60). The loop covers columns 41 to 59 and, through x
        // + 10, rows 51 to 69; the outermost pixels are left unchecked.
        for (int x = 41; x <= 59; ++x) {
            EXPECT_TRUE(IsLit(image, x, 60)) << x;
            EXPECT_TRUE(IsLit(image, 50, x + 10)) << x + 10;
        }
        for (int x : {0, 30, 38, 62, 70}) {
            EXPECT_FALSE(IsLit(image, x, 60)) << x;
            EXPECT_FALSE(IsLit(image, 50, x + 10)) << x + 10;
        }
        // This pixel is 9 away in both directions, about 12.7 from the centre and so beyond the
        // radius of 10.
        EXPECT_FALSE(IsLit(image, 41, 51)) << "a disc, not a square: the corner of its box stays dark";
    }
    {
        FakeImage image(128, 128); // spacing 1.0: pen 1, a disc 4 pixels across
        const AnnotationPtr spot = FigureFromXml("TA_ANNO_MARKSPOT", {{50, 60}});
        spot->Draw(image, image.GetCanvas());
        EXPECT_TRUE(IsLit(image, 50, 60));
        EXPECT_FALSE(IsLit(image, 45, 60));
        EXPECT_FALSE(IsLit(image, 55, 60));
    }
}

TEST(SpotMarker, DrawsOneDiscOnPointZeroAndTakesOutItsSquare)
{
    FakeImage image;
    image.ClearSpacing(); // pen 2
    const AnnotationPtr spot = FigureFromXml("TA_ANNO_MARKSPOT", {{50, 60}, {70, 80}});
    g::RecordingCanvas canvas;
    spot->Draw(image, canvas);
    ASSERT_EQ(canvas.Calls().size(), 1u);
    EXPECT_EQ(canvas.Calls()[0].kind, g::CallKind::FillEllipse);
    // Pen 2 gives a disc 8 across, so its box starts 4 before the point: 50 - 4 = 46 and 60 - 4 =
    // 56. The second point has no part in it.
    EXPECT_EQ(canvas.Calls()[0].rect, g::RectF(46, 56, 8, 8));

    g::Region region;
    spot->AddUpdateRegion(image, region);
    // Taking a square out of an infinite region leaves its outer bounds unchanged.
    EXPECT_EQ(region.GetBounds().x, -1e300);
    // These two points lie near opposite corners, which a disc would not cover. The square is also
    // larger than the drawn spot: 41.1 is inside it, while the disc begins at 46.
    EXPECT_FALSE(region.IsVisible({41.1, 51.1}));
    EXPECT_FALSE(region.IsVisible({58.9, 68.9}));
    EXPECT_TRUE(region.IsVisible({40.9, 60}));
    EXPECT_TRUE(region.IsVisible({50, 69.1}));
}

TEST(SpotMarker, OneClickPlacesItAndTheHandleDragsIt)
{
    FakeImage image;
    CAnnotationMarkSpot spot;
    EXPECT_TRUE(spot.OnLButtonDown(image, {50, 60}));
    EXPECT_EQ(spot.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(spot.GetPoints(), (std::vector<POINT>{{50, 60}}));
    // The spot answers with handle code 100, where the axis gives 1 for its body. It hits 4 pixels
    // away and misses at 5.
    EXPECT_EQ(spot.HitTest(image, {54, 60}), 100);
    EXPECT_EQ(spot.HitTest(image, {55, 60}), 0);

    ASSERT_TRUE(spot.OnLButtonDown(image, {54, 60}));
    EXPECT_TRUE(spot.OnMouseDrag(image, {90, 95}));
    // A handle drag puts the point at the mouse. Adding the movement since the grab at (54, 60)
    // would have given x 86, not 90.
    EXPECT_EQ(spot.GetPoints(), (std::vector<POINT>{{90, 95}}));
}

} // namespace

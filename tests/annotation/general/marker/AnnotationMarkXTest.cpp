/*
 * Places markers by points or by clicks, draws them, and compares the result in two ways: set bits
 * read back from the image's own canvas, and exact coordinates taken from a recording canvas. The
 * triangle and the star each come out as one closed polyline, while two other type names give an X
 * of two separate lines. The remaining tests cover the pen during a drag, creation and dragging
 * through mouse calls, and the area a marker takes out of an update region.
 */
#include "annotation/general/marker/AnnotationMarkX.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Looks at the 3 by 3 block around the point, so a corner may land one pixel off and still count.
// Used with EXPECT_FALSE it is stricter, because all nine pixels must be clear.
bool AnySetNear(FakeImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (IsSet(image, x + dx, y + dy)) {
                return true;
            }
        }
    }
    return false;
}

TEST(AnnotationMarkX, TriangleIsThreeMillimetresAtSpacingOne)
{
    FakeImage image(200, 200);
    auto marker = RestingTool<CAnnotationMarkX>({{100, 100}});
    marker->Draw(image, image.GetCanvas());
    // The base lies at y = 101.5, between two pixel rows, so a bit in either row 101 or row 102
    // counts.
    for (int x = 98; x <= 102; ++x) {
        EXPECT_TRUE(IsSet(image, x, 101) || IsSet(image, x, 102)) << x;
    }
    EXPECT_TRUE(AnySetNear(image, 100, 97)) << "apex";
    EXPECT_FALSE(AnySetNear(image, 100, 92));
    EXPECT_FALSE(AnySetNear(image, 108, 101));

    g::RecordingCanvas canvas;
    marker->Draw(image, canvas);
    const std::vector<g::DrawCall> polylines = canvas.CallsOf(g::CallKind::DrawLines);
    ASSERT_EQ(polylines.size(), 1u);
    // With a size of 3 the base corners are at x - 3 and x + 3 and at y + 1.5, and the apex is at
    // y - 3. The first corner is repeated to close the outline.
    EXPECT_EQ(polylines[0].points, (std::vector<g::PointF>{{97, 101.5}, {103, 101.5}, {100, 97}, {97, 101.5}}));
}

TEST(AnnotationMarkX, StarOutlineClosesOnItsFirstPoint)
{
    FakeImage image;
    auto star = RestingTool<CAnnotationMarkX_Star>({{100, 100}});
    g::RecordingCanvas canvas;
    star->Draw(image, canvas);
    const std::vector<g::DrawCall> polylines = canvas.CallsOf(g::CallKind::DrawLines);
    ASSERT_EQ(polylines.size(), 1u);
    const std::vector<g::PointF>& p = polylines[0].points;
    // Ten corners plus the first one again.
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p.front(), (g::PointF{100, 97}));
    EXPECT_EQ(p.back(), p.front());
    EXPECT_EQ(p[4], (g::PointF{100 - 1.75, 102.25})); // (x - 7E/12, y + 3E/4) with E = 3
    EXPECT_NEAR(p[8].x, 102.7, 1e-9);                 // (x + 0.9E, y - E/3)
    EXPECT_EQ(p[8].y, 99.0);
}

TEST(AnnotationMarkX, OtherTypeNamesDrawAnX)
{
    FakeImage image;
    for (const char* type : {"TA_ANNO_CHIRO_NUCCA_CEPHMARK", "TA_ANNO_MARKX2"}) {
        // RestingTool is given only points here, so a marker with its own type name is built and
        // set to idle by hand.
        CAnnotationMarkX marker(type);
        marker.SetPoints({{50, 60}});
        marker.SetState(CTarnAnnotation::kStateIdle);
        g::RecordingCanvas canvas;
        marker.Draw(image, canvas);
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLines).empty()) << type;
        const std::vector<g::DrawCall> lines = canvas.CallsOf(g::CallKind::DrawLine);
        ASSERT_EQ(lines.size(), 2u) << type;
        EXPECT_EQ(lines[0].points.front(), (g::PointF{48, 58})) << type; // 2w with w = 1
        EXPECT_EQ(lines[0].points.back(), (g::PointF{52, 62})) << type;
    }
}

TEST(AnnotationMarkX, GlyphStaysSolidWhileDragged)
{
    FakeImage image;
    auto marker = RestingTool<CAnnotationMarkX>({{100, 100}});
    marker->SetState(CTarnAnnotation::kStateDragging);
    g::RecordingCanvas canvas;
    marker->Draw(image, canvas);
    const std::vector<g::DrawCall> polylines = canvas.CallsOf(g::CallKind::DrawLines);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0].pen->GetDashStyle(), g::DashStyle::Solid);
}

TEST(AnnotationMarkX, OneClickPlacesTheMarkAndAHandleDragMovesIt)
{
    FakeImage image;
    CAnnotationMarkX_Star star;
    EXPECT_TRUE(star.OnLButtonDown(image, {30, 40}));
    EXPECT_EQ(star.GetPoints(), (std::vector<POINT>{{30, 40}}));
    EXPECT_EQ(star.GetState(), CTarnAnnotation::kStateIdle);

    CAnnotationMarkX waiting;
    waiting.SetPoints({{1, 2}});
    EXPECT_TRUE(waiting.OnLButtonDown(image, {30, 40}));
    EXPECT_EQ(waiting.GetPoints(), (std::vector<POINT>{{1, 2}}));

    // The press is 2 right and 1 below the point and still takes the handle. The drag then puts
    // the point exactly under the mouse at (70, 80), so that small offset is not kept.
    ASSERT_TRUE(star.OnLButtonDown(image, {32, 41}));
    EXPECT_EQ(star.GetDragHitCode(), CTarnAnnotation::kHitHandle);
    star.OnMouseDrag(image, {70, 80});
    EXPECT_EQ(star.GetPoints(), (std::vector<POINT>{{70, 80}}));
}

TEST(AnnotationMarkX, UpdateRegionTakesOutBothDiagonals)
{
    FakeImage image;
    auto marker = RestingTool<CAnnotationMarkX>({{100, 100}});
    // The region starts as the whole square and the marker cuts its own area out, so a point that
    // is no longer visible is one the marker covers. (110, 100) lies between the diagonals and
    // (115, 115) beyond their ends, so both stay.
    g::Region region(g::RectF(0, 0, 200, 200));
    marker->AddUpdateRegion(image, region);
    // v = 3: the diagonals reach 12 pixels out.
    EXPECT_FALSE(region.IsVisible(g::PointF{110, 110}));
    EXPECT_FALSE(region.IsVisible(g::PointF{90, 110}));
    EXPECT_TRUE(region.IsVisible(g::PointF{110, 100}));
    EXPECT_TRUE(region.IsVisible(g::PointF{115, 115}));
}

} // namespace

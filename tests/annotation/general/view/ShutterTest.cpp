/*
 * Checks the three shutter annotations, which cover the picture outside a box, an ellipse or a
 * freehand outline and leave the inside open. Covered area is checked by drawing into a FakeImage
 * and asking IsLit about single pixels. Colours, outlines and handles are checked by drawing into
 * a RecordingCanvas, which gathers calls until ForgetCalls, so a test clears it before drawing the
 * next state. The later tests feed pointer positions through hit testing, dragging and creation
 * and compare the stored points.
 */
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/general/shutter/AnnotationShutterBox.h"
#include "annotation/general/shutter/AnnotationShutterEllipse.h"
#include "annotation/general/shutter/AnnotationShutterFreehand.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Handles are drawn as filled rectangles, so their centres show where they sit whatever their
// size. The centres keep the drawing order, and comparing the whole vector therefore checks that
// order too.
std::vector<g::PointF> FillCentres(const g::RecordingCanvas& canvas)
{
    std::vector<g::PointF> centres;
    for (const g::DrawCall& call : canvas.CallsOf(g::CallKind::FillRectangle)) {
        centres.push_back({call.rect.x + call.rect.width / 2.0, call.rect.y + call.rect.height / 2.0});
    }
    return centres;
}

TEST(Shutter, BoxCoversEveryPixelOutsideItsRectangleOnTheOverlay)
{
    FakeImage image(200, 100);
    image.ClearSpacing();
    // The corners are given bottom right first, so the cover must not depend on which corner was
    // stored first.
    const AnnotationPtr shutter = FigureFromXml("TA_ANNO_SHUTTER_BOX", {{100, 50}, {10, 10}});
    ASSERT_NE(shutter, nullptr);
    shutter->Draw(image, image.GetCanvas());
    EXPECT_FALSE(IsLit(image, 50, 30));
    EXPECT_TRUE(IsLit(image, 10, 30));
    EXPECT_TRUE(IsLit(image, 100, 30));
    // Both hatch colours are near black but not black, so every covered pixel is an overlay bit.
    int outside = 0, litOutside = 0, litInside = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The two pixels next to the edge on the inner side, such as x = 10 and 11, fall in
            // neither branch: the outline is drawn there, and its exact width is not what is being
            // counted.
            if (x < 10 || x > 100 || y < 10 || y > 50) {
                ++outside;
                litOutside += IsLit(image, x, y);
            } else if (x >= 12 && x <= 98 && y >= 12 && y <= 48) {
                litInside += IsLit(image, x, y);
            }
        }
    }
    EXPECT_EQ(litOutside, outside);
    EXPECT_EQ(litInside, 0);
}

TEST(Shutter, HatchAndHandlesFollowTheState)
{
    const auto shutter = RestingTool<CAnnotationShutterBox>({{100, 50}, {10, 10}});
    FakeImage image;
    g::RecordingCanvas canvas;
    shutter->Draw(image, canvas);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty()) << "no handles when idle";
    auto fills = canvas.CallsOf(g::CallKind::FillRegion);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].brush->GetKind(), g::Brush::Kind::Hatch);
    EXPECT_EQ(fills[0].brush->GetHatchStyle(), g::HatchStyle::Percent70);
    EXPECT_EQ(fills[0].brush->GetColor(), g::Color(0xFF010101));
    EXPECT_EQ(fills[0].brush->GetBackColor(), g::Color(0xDC010101));
    auto outlines = canvas.CallsOf(g::CallKind::DrawRectangle);
    ASSERT_EQ(outlines.size(), 1u);
    // The stored corners (100, 50) and (10, 10) become an ordered rectangle: origin (10, 10),
    // width 100 - 10 = 90, height 50 - 10 = 40.
    EXPECT_EQ(outlines[0].rect, g::RectF(10, 10, 90, 40));
    EXPECT_EQ(outlines[0].pen->GetDashStyle(), g::DashStyle::Solid);

    shutter->SetState(CTarnAnnotation::kStateHover);
    canvas.ForgetCalls();
    shutter->Draw(image, canvas);
    // Eight handles run round the box from the first stored point, with corners and edge middles
    // alternating; (55, 50) is the middle of x 100 and 10.
    EXPECT_EQ(
        FillCentres(canvas),
        (std::vector<g::PointF>{{100, 50}, {55, 50}, {10, 50}, {10, 30}, {10, 10}, {55, 10}, {100, 10}, {100, 30}}));
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRegion)[0].brush->GetColor(), g::Color(0xFF010101)) << "still opaque";

    shutter->SetState(CTarnAnnotation::kStateDragging);
    canvas.ForgetCalls();
    shutter->Draw(image, canvas);
    // The expected hatch colour is derived from the handle's fill, so the check holds for whatever
    // colour the dragging state uses. Only the alpha differs: 0x64 for the hatch lines and 0x41
    // for the background.
    const g::Color colour = canvas.CallsOf(g::CallKind::FillRectangle)[0].brush->GetColor();
    const g::Brush hatch = *canvas.CallsOf(g::CallKind::FillRegion)[0].brush;
    EXPECT_EQ(hatch.GetColor(), g::Color(0x64000000u | colour.Rgb()));
    EXPECT_EQ(hatch.GetBackColor(), g::Color(0x41000000u | colour.Rgb()));
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawRectangle)[0].pen->GetDashStyle(), g::DashStyle::Dash);

    shutter->SetState(CTarnAnnotation::kStatePassive);
    canvas.ForgetCalls();
    shutter->Draw(image, canvas);
    // Passive keeps the near-black of the idle cover but lowers its alpha from 0xFF to 0x64, so
    // the picture shows through.
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRegion)[0].brush->GetColor(), g::Color(0x64010101));
}

TEST(Shutter, EllipseAndFreehandCoverOutsideTheirShapes)
{
    FakeImage image(120, 80);
    const AnnotationPtr ellipse = FigureFromXml("TA_ANNO_SHUTTER_ELLIPSE", {{10, 10}, {110, 70}});
    ASSERT_NE(ellipse, nullptr);
    ellipse->Draw(image, image.GetCanvas());
    EXPECT_FALSE(IsLit(image, 60, 40)) << "the centre";
    // With centre (60, 40) and half axes 50 and 30, (15, 15) gives 0.81 + 0.69 = 1.5, which is
    // more than 1 and so outside.
    EXPECT_TRUE(IsLit(image, 15, 15)) << "a corner of the rectangle lies outside the ellipse";
    EXPECT_TRUE(IsLit(image, 2, 40));

    // A second image is needed because the ellipse's cover is still lit in the first one.
    FakeImage other(120, 80);
    const AnnotationPtr freehand = FigureFromXml("TA_ANNO_SHUTTER_FREEHAND", {{10, 10}, {110, 10}, {60, 70}});
    ASSERT_NE(freehand, nullptr);
    freehand->Draw(other, other.GetCanvas());
    EXPECT_FALSE(IsLit(other, 60, 30));
    // This point lies within the bounding box of the three points but left of the slanting edge,
    // which is at x = 51.7 for y = 60. It shows that the cover follows the polygon.
    EXPECT_TRUE(IsLit(other, 20, 60));
    EXPECT_TRUE(IsLit(other, 115, 75));

    g::RecordingCanvas canvas;
    freehand->SetState(CTarnAnnotation::kStateHover);
    freehand->Draw(image, canvas);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty()) << "no handles while hovered";
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawPolygon).size(), 1u);
    freehand->SetState(CTarnAnnotation::kStateDragging);
    canvas.ForgetCalls();
    freehand->Draw(image, canvas);
    EXPECT_EQ(FillCentres(canvas), (std::vector<g::PointF>{{10, 10}, {110, 10}, {60, 70}}));

    ellipse->SetState(CTarnAnnotation::kStateHover);
    canvas.ForgetCalls();
    ellipse->Draw(image, canvas);
    // The ellipse has handles only at the ends of its axes, none at the corners of its rectangle.
    EXPECT_EQ(FillCentres(canvas), (std::vector<g::PointF>{{60, 10}, {110, 40}, {60, 70}, {10, 40}}));
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawEllipse)[0].rect, g::RectF(10, 10, 100, 60));
}

TEST(Shutter, TooFewPointsDrawNothing)
{
    struct Case {
        const char* type;
        std::size_t count;
    };
    for (const Case& c : {Case{"TA_ANNO_SHUTTER_BOX", 1}, Case{"TA_ANNO_SHUTTER_ELLIPSE", 1},
                          Case{"TA_ANNO_SHUTTER_BOX", 0}, Case{"TA_ANNO_SHUTTER_FREEHAND", 0}}) {
        SCOPED_TRACE(c.type);
        FakeImage image;
        // The figure is still created with too few points; it is drawing and the update region
        // that must cope with them.
        const AnnotationPtr shutter = FigureFromXml(c.type, std::vector<POINT>(c.count, POINT{5, 5}));
        ASSERT_NE(shutter, nullptr);
        g::RecordingCanvas canvas;
        shutter->Draw(image, canvas);
        EXPECT_TRUE(canvas.Calls().empty());
        g::Region region;
        shutter->AddUpdateRegion(image, region);
        // An infinite region means that nothing was taken out of it.
        EXPECT_TRUE(region.IsInfinite());
    }
}

TEST(Shutter, BoxHitTestAndDrag)
{
    FakeImage image;
    const auto box = RestingTool<CAnnotationShutterBox>({{0, 0}, {100, 50}});
    struct Case {
        POINT pointer;
        int code;
    };
    // Codes from 100 up name handles, 1 is the outline and 0 is no hit. (60, 49) is one pixel from
    // the bottom edge but ten from its middle handle, hence 1; the open inside gives 0.
    for (const Case& c :
         {Case{{3, 2}, 100}, Case{{50, 2}, 102}, Case{{100, 25}, 104}, Case{{60, 49}, 1}, Case{{60, 30}, 0}}) {
        EXPECT_EQ(box->HitTest(image, c.pointer), c.code) << c.pointer.x << "," << c.pointer.y;
    }
    box->BeginDrag(image, {100, 0}, 103);
    EXPECT_TRUE(box->OnMouseDrag(image, {120, 5}));
    // Handle 103 is the corner (100, 0), which is not a stored point: its x belongs to the second
    // point and its y to the first. Dragging it to (120, 5) therefore changes one coordinate of
    // each.
    EXPECT_EQ(box->GetPoints(), (std::vector<POINT>{{0, 5}, {120, 50}}));
}

TEST(Shutter, EllipseHitTestReportsTheBandJustOutsideTheOutline)
{
    FakeImage image;
    const auto ellipse = RestingTool<CAnnotationShutterEllipse>({{0, 0}, {100, 50}});
    struct Case {
        POINT pointer;
        int code;
    };
    // For centre (50, 25) and half axes 50 and 25, (90, 40) gives 0.64 + 0.36 = 1, exactly on the
    // outline, and (99, 45) gives 1.6, still in the band. (100, 50) gives 2 and misses.
    for (const Case& c : {Case{{100, 25}, 103}, Case{{50, 0}, 102}, Case{{90, 40}, 1}, Case{{99, 45}, 1},
                          Case{{50, 25}, 0}, Case{{100, 50}, 0}}) {
        EXPECT_EQ(ellipse->HitTest(image, c.pointer), c.code) << c.pointer.x << "," << c.pointer.y;
    }
}

TEST(Shutter, FreehandFilterAppliesToAddedPointsButNotToXml)
{
    const auto line = RestingTool<CAnnotationShutterFreehand>({{0, 0}, {10, 0}, {20, 0}});
    line->AddPoint({30, 0});
    // The new point continues the last segment straight on, so it takes the place of (20, 0). The
    // earlier (10, 0) stays, as only the end of the line is looked at.
    EXPECT_EQ(line->GetPoints(), (std::vector<POINT>{{0, 0}, {10, 0}, {30, 0}}));
    const auto bend = RestingTool<CAnnotationShutterFreehand>({{0, 0}, {10, 10}, {20, 0}});
    bend->AddPoint({20, 0});
    EXPECT_EQ(bend->GetPoints(), (std::vector<POINT>{{0, 0}, {10, 10}, {20, 0}}));
    const auto two = RestingTool<CAnnotationShutterFreehand>({{0, 0}, {10, 0}});
    two->AddPoint({10, 0});
    // With only two points stored the filter does not act yet, so even a repeated point is added.
    EXPECT_EQ(two->GetPoints().size(), 3u);

    const AnnotationPtr read = FigureFromXml("TA_ANNO_SHUTTER_FREEHAND", {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    EXPECT_EQ(read->GetPoints().size(), 4u);

    FakeImage image;
    CAnnotationShutterFreehand drawn;
    EXPECT_FALSE(drawn.OnLButtonDown(image, {0, 0}));
    EXPECT_TRUE(drawn.OnMouseMove(image, {10, 0}));
    EXPECT_TRUE(drawn.OnMouseMove(image, {20, 0}));
    EXPECT_TRUE(drawn.OnMouseMove(image, {20, 30}));
    EXPECT_TRUE(drawn.OnLButtonUp(image, {20, 30}));
    EXPECT_EQ(drawn.GetState(), CTarnAnnotation::kStateIdle);
    // (10, 0) survives although it lies on a straight line, because only two points were stored
    // when (20, 0) arrived. The release at the last move's position adds no fifth point.
    EXPECT_EQ(drawn.GetPoints(), (std::vector<POINT>{{0, 0}, {10, 0}, {20, 0}, {20, 30}}));
    // The code is 100 plus the index of the point: (21, 29) is next to the fourth point, index 3.
    EXPECT_EQ(drawn.HitTest(image, {21, 29}), 103);
    EXPECT_EQ(drawn.HitTest(image, {20, 15}), 0) << "no body code";
}

TEST(Shutter, BoxAndEllipseAreCreatedByTwoClicks)
{
    FakeImage image;
    CAnnotationShutterBox box;
    CAnnotationShutterEllipse ellipse;
    // The list type is spelled out because the two addresses have different pointer types, from
    // which a braced list cannot be deduced.
    for (CTarnAnnotation* shutter : std::initializer_list<CTarnAnnotation*>{&box, &ellipse}) {
        EXPECT_FALSE(shutter->OnLButtonDown(image, {10, 10}));
        EXPECT_TRUE(shutter->OnMouseMove(image, {40, 30}));
        // The second point is provisional while the pointer moves; the next press replaces it with
        // (100, 50) instead of adding a third.
        EXPECT_EQ(shutter->GetPoints(), (std::vector<POINT>{{10, 10}, {40, 30}}));
        EXPECT_TRUE(shutter->OnLButtonDown(image, {100, 50}));
        EXPECT_EQ(shutter->GetPoints(), (std::vector<POINT>{{10, 10}, {100, 50}}));
        EXPECT_EQ(shutter->GetState(), CTarnAnnotation::kStateIdle);
    }
}

TEST(Shutter, ConstructionAndCopies)
{
    for (const char* type : {"TA_ANNO_SHUTTER_BOX", "TA_ANNO_SHUTTER_ELLIPSE", "TA_ANNO_SHUTTER_FREEHAND"}) {
        SCOPED_TRACE(type);
        const AnnotationPtr fresh = CreateAnnotation(type);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetType(), type);
        EXPECT_EQ(fresh->GetState(), CTarnAnnotation::kStateCreating);
        EXPECT_TRUE(fresh->GetPoints().empty());
        EXPECT_EQ(fresh->GetDrawLayer(), 2);
        const AnnotationPtr source = FigureFromXml(type, {{1, 2}, {30, 40}});
        source->SetColorSet(4);
        const AnnotationPtr copy = CreateAnnotation(type, source);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetPoints(), source->GetPoints());
        EXPECT_EQ(copy->GetColorSet(), 4);
        // A copy carries the id of its source, so the id alone does not tell the two apart.
        EXPECT_EQ(copy->GetId(), source->GetId());
        // Unlike a fresh annotation, a copy already has its points and starts idle, not creating.
        EXPECT_EQ(copy->GetState(), CTarnAnnotation::kStateIdle);
    }
}

} // namespace

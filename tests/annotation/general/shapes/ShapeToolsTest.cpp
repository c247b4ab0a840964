// The freehand line, the ellipses, the box, the print region and the arrow: construction, creation, hit
// codes, drags, XML and what they draw.
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/general/shapes/AnnotationArrow.h"
#include "annotation/general/shapes/AnnotationBox.h"
#include "annotation/general/shapes/AnnotationEllipse.h"
#include "annotation/general/shapes/AnnotationFreeEllipse.h"
#include "annotation/general/shapes/AnnotationFreehand.h"
#include "annotation/general/shapes/AnnotationLine.h"
#include "annotation/general/shapes/AnnotationPrintROI.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

namespace {

AnnotationPtr FromXml(const char* type, const std::vector<POINT>& points)
{
    return CreateAnnotationFromXml(ParseXml(FigureXml(type, points)));
}

// The set pixels of the image's overlay inside [x0, x1] x [y0, y1], and whether any lies outside it.
struct SetPixels {
    int inside = 0;
    int outside = 0;
};
// Scans the whole bitmap, with the box bounds inclusive. A caller that allows for rounding has to
// pass a box that is already widened.
SetPixels CountSet(FakeImage& image, int x0, int y0, int x1, int y1)
{
    SetPixels count;
    const g::Bitmap& bitmap = image.GetBitmap();
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (IsSet(image, x, y)) {
                (x >= x0 && x <= x1 && y >= y0 && y <= y1 ? count.inside : count.outside) += 1;
            }
        }
    }
    return count;
}

// The shapes here draw their handles as filled rectangles, so the size of the result is the number
// of handles and its order is the order of drawing.
std::vector<g::RectF> FilledRects(const g::RecordingCanvas& canvas)
{
    std::vector<g::RectF> rects;
    for (const g::DrawCall& call : canvas.CallsOf(g::CallKind::FillRectangle)) {
        rects.push_back(call.rect);
    }
    return rects;
}

} // namespace

// Goes through each kind twice: made without a source, it must be empty and in creation; made from
// a source, it must repeat the source's points, state, colour set and id. A new kind of shape
// needs its type name added to this list.
TEST(ShapeTools, EveryKindIsMadeByNameInCreationAndCopiedWithItsBasePart)
{
    for (const char* type : {"TA_ANNO_FREEHAND", "TA_ANNO_ELLIPSE", "TA_ANNO_FREEELLIPSE", "TA_ANNO_BOX",
                             "TA_ANNO_ARROW", "TA_ANNO_PRINTROI"}) {
        const AnnotationPtr made = CreateAnnotation(type);
        ASSERT_TRUE(made) << type;
        EXPECT_EQ(made->GetType(), type);
        EXPECT_EQ(made->GetState(), CTarnAnnotation::kStateCreating) << type;
        EXPECT_TRUE(made->GetPoints().empty()) << type;

        // Four points, because the free ellipse needs two ends for each of its two axes; the other
        // kinds are given the same list.
        const AnnotationPtr source = FromXml(type, {{10, 20}, {30, 40}, {50, 5}, {50, 35}});
        ASSERT_TRUE(source) << type;
        // Colour set and state are changed after reading, so the copy has to reflect the source as
        // it is now and not as it was loaded.
        source->SetColorSet(3);
        source->SetState(CTarnAnnotation::kStateHover);
        const AnnotationPtr copy = CreateAnnotation(type, source);
        ASSERT_TRUE(copy) << type;
        EXPECT_EQ(copy->GetType(), type);
        EXPECT_EQ(copy->GetPoints(), source->GetPoints()) << type;
        EXPECT_EQ(copy->GetState(), CTarnAnnotation::kStateHover) << type;
        EXPECT_EQ(copy->GetColorSet(), 3) << type;
        EXPECT_EQ(copy->GetId(), source->GetId()) << type;
        FakeImage image;
        g::RecordingCanvas first, second;
        source->Draw(image, first);
        copy->Draw(image, second);
        // Without this check, two shapes that both draw nothing would pass the comparison of call
        // counts.
        EXPECT_FALSE(first.Calls().empty()) << type;
        EXPECT_EQ(first.Calls().size(), second.Calls().size()) << type;
    }
}

// The merge runs only while the pointer draws. Reading XML stores the points as given, so a loaded
// outline keeps points that the same stroke drawn by hand would lose.
TEST(ShapeTools, FreehandStrokeMergesStraightRunsWhileXmlKeepsEveryPoint)
{
    FakeImage image;
    CAnnotationFreehand stroke;
    EXPECT_FALSE(stroke.OnLButtonDown(image, {0, 0}));
    // (10, 0) and (20, 0) are appended because fewer than three points are stored. (30, 0) then
    // continues the straight run and replaces (20, 0), which leaves three points.
    for (const POINT p : {POINT{10, 0}, POINT{20, 0}, POINT{30, 0}}) {
        EXPECT_TRUE(stroke.OnMouseMove(image, p));
    }
    EXPECT_EQ(stroke.GetPoints(), (std::vector<POINT>{{0, 0}, {10, 0}, {30, 0}}));
    EXPECT_TRUE(stroke.OnLButtonUp(image, {30, 0}));
    EXPECT_EQ(stroke.GetState(), CTarnAnnotation::kStateIdle);

    const std::vector<POINT> straight{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    const AnnotationPtr read = FromXml("TA_ANNO_FREEHAND", straight);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetPoints(), straight);
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(read->ToXML(element), 1);
    // Feeds the points through FigureXml once more; the element that ToXML filled is checked by
    // the text search that follows.
    EXPECT_EQ(FromXml("TA_ANNO_FREEHAND", read->GetPoints())->GetPoints().size(), 4u);
    // (20, 0) is the point a merge would have removed, so finding it shows that writing does not
    // thin out the outline either.
    EXPECT_NE(element->ToString().find(R"(<point x="20" y="0")"), std::string::npos);
}

// Each stored point has a handle, three here, but hovering does not show them, unlike with the
// line, box and arrow. One DrawLines call carries the whole outline.
TEST(ShapeTools, FreehandDrawsAnOpenPolylineWithHandlesOnlyWhileDragged)
{
    FakeImage image;
    const auto stroke = RestingTool<CAnnotationFreehand>({{10, 10}, {60, 10}, {60, 40}});
    for (const int state :
         {CTarnAnnotation::kStateIdle, CTarnAnnotation::kStateHover, CTarnAnnotation::kStateDragging}) {
        stroke->SetState(state);
        g::RecordingCanvas canvas;
        stroke->Draw(image, canvas);
        const auto lines = canvas.CallsOf(g::CallKind::DrawLines);
        ASSERT_EQ(lines.size(), 1u) << state;
        EXPECT_EQ(lines[0].points.size(), 3u);
        EXPECT_EQ(FilledRects(canvas).size(), state == CTarnAnnotation::kStateDragging ? 3u : 0u) << state;
    }
    // On the overlay: the two runs, not the closing side.
    stroke->SetState(CTarnAnnotation::kStateIdle);
    stroke->Draw(image, image.GetCanvas());
    EXPECT_TRUE(IsSet(image, 35, 10));
    EXPECT_TRUE(IsSet(image, 60, 25));
    // (35, 25) is the midpoint between the last point (60, 40) and the first (10, 10), so it would
    // be set if the outline were closed.
    EXPECT_FALSE(IsSet(image, 35, 25));
}

// Handles 102 to 105 run clockwise from the top middle. The centre gives 1, so this tool counts
// its inside as body, while (104, 104) is within the box but outside the curve and misses.
TEST(ShapeTools, EllipseHitsDragsAndDrawsItsFourEdgeHandlesOutsideRest)
{
    FakeImage image;
    const auto ellipse = RestingTool<CAnnotationEllipse>({{100, 100}, {200, 150}});
    EXPECT_EQ(ellipse->HitTest(image, {150, 100}), 102);
    EXPECT_EQ(ellipse->HitTest(image, {200, 125}), 103);
    EXPECT_EQ(ellipse->HitTest(image, {150, 150}), 104);
    EXPECT_EQ(ellipse->HitTest(image, {100, 125}), 105);
    EXPECT_EQ(ellipse->HitTest(image, {150, 125}), 1);
    EXPECT_EQ(ellipse->HitTest(image, {104, 104}), 0);

    ellipse->BeginDrag(image, {150, 125}, 1);
    // The pointer moves by (10, -5), and both stored points move with it.
    EXPECT_TRUE(ellipse->OnMouseDrag(image, {160, 120}));
    EXPECT_EQ(ellipse->GetPoints(), (std::vector<POINT>{{110, 95}, {210, 145}}));

    // No call has ended the drag, so the ellipse is still in the dragged state and shows its
    // handles.
    g::RecordingCanvas dragged;
    ellipse->Draw(image, dragged);
    EXPECT_EQ(FilledRects(dragged).size(), 4u);
    ellipse->SetState(CTarnAnnotation::kStateIdle);
    g::RecordingCanvas idle;
    ellipse->Draw(image, idle);
    EXPECT_TRUE(FilledRects(idle).empty());
    ASSERT_EQ(idle.CallsOf(g::CallKind::DrawEllipse).size(), 1u);
    // The rectangle is given as left, top, width and height: points (110, 95) and (210, 145) make
    // 100 by 50.
    EXPECT_EQ(idle.CallsOf(g::CallKind::DrawEllipse)[0].rect, g::RectF(110, 95, 100, 50));
}

// The first press returns false and the press that finishes the shape returns true, as with the
// line. The second press also sets the corner, so the shape ends at (50, 35) and not at the last
// move's (40, 30).
TEST(ShapeTools, EllipseIsCreatedByTwoClicksWithTheCornerFollowingThePointer)
{
    FakeImage image;
    CAnnotationEllipse ellipse;
    EXPECT_FALSE(ellipse.OnLButtonDown(image, {10, 10}));
    EXPECT_TRUE(ellipse.OnMouseMove(image, {40, 30}));
    EXPECT_EQ(ellipse.GetPoints(), (std::vector<POINT>{{10, 10}, {40, 30}}));
    EXPECT_TRUE(ellipse.OnLButtonDown(image, {50, 35}));
    EXPECT_EQ(ellipse.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(ellipse.GetPoints(), (std::vector<POINT>{{10, 10}, {50, 35}}));
}

TEST(ShapeTools, DegenerateEllipsesDrawNothingHarmfulAndTheNextAnnotationStillDraws)
{
    // In turn: no height, no width, neither, and a single point.
    const std::vector<std::vector<POINT>> degenerate{
        {{20, 30}, {120, 30}}, {{20, 30}, {20, 90}}, {{20, 30}, {20, 30}}, {{20, 30}}};
    for (const auto& points : degenerate) {
        for (const char* type : {"TA_ANNO_ELLIPSE", "TA_ANNO_ROI"}) {
            FakeImage image;
            const AnnotationPtr ellipse = FromXml(type, points);
            ASSERT_TRUE(ellipse);
            ellipse->Draw(image, image.GetCanvas());
            // Drawn on the same canvas after the ellipse: if the empty shape left the canvas in a
            // state that swallows later drawing, this line would be missing. It lies on row 200,
            // far below the shapes, so they cannot set the pixel that is checked.
            FromXml("TA_ANNO_LINE", {{10, 200}, {100, 200}})->Draw(image, image.GetCanvas());
            EXPECT_TRUE(IsSet(image, 50, 200)) << type << " with " << points.size() << " points";
        }
    }
    // A free ellipse whose major axis has no length, and one whose minor axis has none.
    for (const std::vector<POINT>& points : {std::vector<POINT>{{50, 50}, {50, 50}, {40, 40}, {60, 60}},
                                             std::vector<POINT>{{20, 50}, {120, 50}, {70, 50}, {70, 50}}}) {
        // A fresh image per pass, so the checked pixel cannot be left over from the line of the
        // pass before.
        FakeImage image;
        FromXml("TA_ANNO_FREEELLIPSE", points)->Draw(image, image.GetCanvas());
        FromXml("TA_ANNO_LINE", {{10, 200}, {100, 200}})->Draw(image, image.GetCanvas());
        EXPECT_TRUE(IsSet(image, 50, 200));
    }
}

// Points 0 and 1 are the ends of the major axis, points 2 and 3 those of the minor one. Here the
// centre is (150, 100) with half axes 50 and 20, so the curve has to stay within x 100 to 200 and
// y 80 to 120.
TEST(ShapeTools, FreeEllipseRunsThroughItsFourAxisEnds)
{
    FakeImage image;
    const AnnotationPtr ellipse = FromXml("TA_ANNO_FREEELLIPSE", {{100, 100}, {200, 100}, {150, 80}, {150, 120}});
    ASSERT_TRUE(ellipse);
    ellipse->Draw(image, image.GetCanvas());
    for (const POINT p : {POINT{100, 100}, POINT{200, 100}, POINT{150, 80}, POINT{150, 120}}) {
        // Accepts a set pixel in the 3 x 3 block around the axis end, since rounding may shift the
        // curve by one pixel.
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                near = near || IsSet(image, p.x + dx, p.y + dy);
            }
        }
        EXPECT_TRUE(near) << p.x << "," << p.y;
    }
    // The centre stays unset because only the outline is drawn.
    EXPECT_FALSE(IsSet(image, 150, 100));
    // The box is one pixel wider on each side than the curve, for the same rounding.
    EXPECT_EQ(CountSet(image, 99, 79, 201, 121).outside, 0);

    // Turned by 90 degrees: the major axis runs down.
    FakeImage turned;
    FromXml("TA_ANNO_FREEELLIPSE", {{150, 50}, {150, 150}, {130, 100}, {170, 100}})->Draw(turned, turned.GetCanvas());
    EXPECT_EQ(CountSet(turned, 129, 49, 171, 151).outside, 0);
    // The upper tip may land on either of two rows.
    EXPECT_TRUE(IsSet(turned, 150, 50) || IsSet(turned, 150, 51));
}

// Hits and handles come from the box that points 0 and 1 span, here (0, 0) to (100, 50), with the
// same codes as the plain ellipse. The centre misses, whereas the plain ellipse gives 1 there.
TEST(ShapeTools, FreeEllipseHitsTheOutlineBandOfTheBoxOfItsMajorAxis)
{
    FakeImage image;
    const auto ellipse = RestingTool<CAnnotationFreeEllipse>({{0, 0}, {100, 50}, {50, 10}, {50, 40}});
    EXPECT_EQ(ellipse->HitTest(image, {50, 0}), 102);
    EXPECT_EQ(ellipse->HitTest(image, {90, 40}), 1);
    EXPECT_EQ(ellipse->HitTest(image, {50, 25}), 0);
    ellipse->BeginDrag(image, {50, 50}, 104);
    EXPECT_TRUE(ellipse->OnMouseDrag(image, {60, 70}));
    // Handle 104 moves only the y of point 1, from 50 to 70; the pointer's x of 60 is not used.
    EXPECT_EQ(ellipse->GetPoints()[1], (POINT{100, 70}));
}

TEST(ShapeTools, BoxHandlesAreDrawnInOrderOutsideRestAndItsDragMovesEdges)
{
    FakeImage image;
    // Point 0 is the lower right corner on purpose: drawing must put the box in order, while
    // handles and drags keep to the stored points.
    const auto box = RestingTool<CAnnotationBox>({{100, 50}, {10, 10}});
    g::RecordingCanvas idle;
    box->Draw(image, idle);
    EXPECT_TRUE(FilledRects(idle).empty());
    ASSERT_EQ(idle.CallsOf(g::CallKind::DrawRectangle).size(), 1u);
    EXPECT_EQ(idle.CallsOf(g::CallKind::DrawRectangle)[0].rect, g::RectF(10, 10, 90, 40));

    box->SetState(CTarnAnnotation::kStateHover);
    g::RecordingCanvas hovered;
    box->Draw(image, hovered);
    // The squares go round the outline from point 0, which in hit codes is 100, 102, 103, 104,
    // 101, 105, 106, 107. Code 102 is the middle of the side at point 0's y, so with these points
    // it sits at the bottom, at (55, 50).
    const std::vector<POINT> centres{{100, 50}, {55, 50}, {10, 50}, {10, 30}, {10, 10}, {55, 10}, {100, 10}, {100, 30}};
    const std::vector<g::RectF> squares = FilledRects(hovered);
    ASSERT_EQ(squares.size(), centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i) {
        EXPECT_EQ(squares[i], g::RectF(centres[i].x - 1.0, centres[i].y - 1.0, 2.0, 2.0)) << i;
    }
    // Handles 100 and 101 belong to the stored points, whatever their order.
    EXPECT_EQ(box->HitTest(image, {100, 50}), 100);
    EXPECT_EQ(box->HitTest(image, {10, 10}), 101);

    box->BeginDrag(image, {10, 50}, 103);
    EXPECT_TRUE(box->OnMouseDrag(image, {20, 60}));
    // Handle 103 joins the x of point 1 to the y of point 0, so dragging it to (20, 60) gives
    // (100, 60) and (20, 10).
    EXPECT_EQ(box->GetPoints(), (std::vector<POINT>{{100, 60}, {20, 10}}));
}

// Draws both kinds on separate images in three states and compares them pixel by pixel, which also
// covers handles and pen style. The scanned 160 x 128 area encloses the whole box from (30, 20) to
// (120, 90).
TEST(ShapeTools, PrintRegionDrawsExactlyLikeABoxAndIsNeverSaved)
{
    for (const int state :
         {CTarnAnnotation::kStateIdle, CTarnAnnotation::kStateHover, CTarnAnnotation::kStateDragging}) {
        FakeImage boxImage, printImage;
        const AnnotationPtr box = FromXml("TA_ANNO_BOX", {{30, 20}, {120, 90}});
        const AnnotationPtr print = FromXml("TA_ANNO_PRINTROI", {{30, 20}, {120, 90}});
        ASSERT_TRUE(box && print);
        box->SetState(state);
        print->SetState(state);
        box->Draw(boxImage, boxImage.GetCanvas());
        print->Draw(printImage, printImage.GetCanvas());
        int differing = 0;
        int set = 0;
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 160; ++x) {
                // Each comparison is a bool and adds 0 or 1 to the count.
                differing += IsSet(boxImage, x, y) != IsSet(printImage, x, y);
                set += IsSet(boxImage, x, y);
            }
        }
        // Keeps two blank images from passing as equal. An outline one pixel wide around this box
        // has 2 x 91 + 2 x 69 = 320 pixels, just above the limit.
        EXPECT_GT(set, 300) << state;
        EXPECT_EQ(differing, 0) << state;
    }
    const AnnotationPtr print = FromXml("TA_ANNO_PRINTROI", {{30, 20}, {120, 90}});
    EXPECT_EQ(print->GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_FALSE(print->IsSavable());
    EXPECT_TRUE(FromXml("TA_ANNO_BOX", {{30, 20}, {120, 90}})->IsSavable());
    auto element = std::make_shared<xmlcc::Element>("annotation");
    // ToXML still succeeds for a print region, so code that saves annotations has to ask IsSavable
    // and cannot rely on a failure here.
    EXPECT_EQ(print->ToXML(element), 1);
    EXPECT_EQ(FromXml("TA_ANNO_PRINTROI", print->GetPoints())->GetPoints(), print->GetPoints());
}

// Point 0 is the tip. The head may reach 8 pixels along the shaft, x 100 to 108, and 4 to each
// side, y 96 to 104.
TEST(ShapeTools, ArrowHeadSitsAtTheTipWithinItsSize)
{
    FakeImage image;
    const AnnotationPtr arrow = FromXml("TA_ANNO_ARROW", {{100, 100}, {200, 100}});
    ASSERT_TRUE(arrow);
    arrow->Draw(image, image.GetCanvas());
    // The shaft is the row y = 100; every other set pixel belongs to the head.
    const g::Bitmap& bitmap = image.GetBitmap();
    int headPixels = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (y != 100 && IsSet(image, x, y)) {
                ++headPixels;
                EXPECT_TRUE(x >= 100 && x <= 108 && y >= 96 && y <= 104) << x << "," << y;
            }
        }
    }
    // The bounds check alone would also pass for an arrow without a head.
    EXPECT_GT(headPixels, 10);
    EXPECT_TRUE(IsSet(image, 150, 100));
}

// The limit lies between lengths 2 and 3: a tail at x = 102 gives the shaft alone, one at 103 adds
// the filled head. The shaft is drawn in both cases.
TEST(ShapeTools, ArrowWithEndsTwoPixelsApartHasNoHead)
{
    for (const auto& [tail, head] : {std::pair{POINT{102, 100}, false}, std::pair{POINT{103, 100}, true}}) {
        FakeImage image;
        g::RecordingCanvas canvas;
        FromXml("TA_ANNO_ARROW", {{100, 100}, tail})->Draw(image, canvas);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillPolygon).size(), head ? 1u : 0u) << tail.x;
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 1u);
    }
}

TEST(ShapeTools, ArrowHitsAndHandles)
{
    FakeImage image;
    const auto arrow = RestingTool<CAnnotationArrow>({{100, 100}, {200, 100}});
    // One pixel from the shaft but also on the handle, and the handle is reported first.
    EXPECT_EQ(arrow->HitTest(image, {101, 101}), 100);
    EXPECT_EQ(arrow->HitTest(image, {150, 104}), 1);
    EXPECT_EQ(arrow->HitTest(image, {150, 106}), 0);
    for (const auto& [state, squares] :
         {std::pair{CTarnAnnotation::kStateIdle, 0u}, std::pair{CTarnAnnotation::kStateHover, 2u},
          std::pair{CTarnAnnotation::kStatePassive, 0u}}) {
        arrow->SetState(state);
        g::RecordingCanvas canvas;
        arrow->Draw(image, canvas);
        EXPECT_EQ(FilledRects(canvas).size(), squares) << state;
    }
    // The base drag moves the whole arrow.
    arrow->SetState(CTarnAnnotation::kStateIdle);
    arrow->BeginDrag(image, {150, 100}, 1);
    EXPECT_TRUE(arrow->OnMouseDrag(image, {150, 110}));
    // Code 1 is the body, so both points move by the pointer's (0, 10).
    EXPECT_EQ(arrow->GetPoints(), (std::vector<POINT>{{100, 110}, {200, 110}}));
}

// Each kind must remove its outline from the region and keep the rest. For the ellipse the point
// to keep is its centre, which does hit as body, so the update region follows what is drawn and
// not what can be grabbed.
TEST(ShapeTools, UpdateRegionsTakeOutTheOutlineAndLeaveTheRest)
{
    struct Case {
        const char* type;
        std::vector<POINT> points;
        g::PointF onOutline;
        g::PointF away;
    };
    const Case cases[] = {
        {"TA_ANNO_FREEHAND", {{10, 10}, {60, 10}, {60, 40}}, {35, 10}, {35, 30}},
        {"TA_ANNO_ELLIPSE", {{100, 100}, {200, 150}}, {150, 100}, {150, 125}},
        {"TA_ANNO_FREEELLIPSE", {{100, 100}, {200, 100}, {150, 80}, {150, 120}}, {100, 100}, {150, 100}},
        {"TA_ANNO_BOX", {{10, 10}, {100, 50}}, {55, 10}, {55, 30}},
        {"TA_ANNO_PRINTROI", {{10, 10}, {100, 50}}, {55, 50}, {55, 30}},
        {"TA_ANNO_ARROW", {{100, 100}, {200, 100}}, {150, 100}, {150, 120}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        g::Region region;
        // Starting from an infinite region, a point can be absent only because AddUpdateRegion
        // took it out.
        region.MakeInfinite();
        FromXml(c.type, c.points)->AddUpdateRegion(image, region);
        EXPECT_FALSE(region.IsVisible(c.onOutline)) << c.type;
        EXPECT_TRUE(region.IsVisible(c.away)) << c.type;
    }
}

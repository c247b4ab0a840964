/*
 * Checks the line annotation's drawing, hit testing, creation by mouse, update region and factory
 * copy. Tests that judge pixels draw through CairoCanvas into a real bitmap, while tests that
 * judge pens, points or handle squares read back the calls of a RecordingCanvas. FakeImage
 * supplies spacing and coordinate conversion, and its fail flags make a conversion fail on demand.
 * The annotation's state decides whether handles appear and whether the pen is dashed, so it has
 * to be set or reached before drawing.
 */
#include "annotation/general/shapes/AnnotationLine.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/XmlText.h"
#include "graphics/CairoCanvas.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
using mervok::tarn::graphics::Bitmap;
using mervok::tarn::graphics::CairoCanvas;
using mervok::tarn::graphics::CallKind;
using mervok::tarn::graphics::Color;
using mervok::tarn::graphics::PixelFormat;
using mervok::tarn::graphics::RecordingCanvas;
using mervok::tarn::graphics::Region;

namespace {

AnnotationPtr LineFromXml(const std::string& points)
{
    // The points text is pasted into the element as it stands, so it must itself be well-formed
    // XML.
    return CreateAnnotationFromXml(
        ParseXml(R"(<annotation type="TA_ANNO_LINE" colorset="0" id="INVALID">)" + points + "</annotation>"));
}

const char* kRow20 = R"(<points count="2"><point x="10" y="20"/><point x="110" y="20"/></points>)";

// The bitmap's lit (non-black) pixels after the line is drawn on a black 128 x 64 overlay at spacing 1.
Bitmap DrawnOverlay(CTarnAnnotation& line)
{
    FakeImage image(128, 64);
    Bitmap bitmap(128, 64, PixelFormat::Rgb24);
    bitmap.Clear(Color(0xFF000000));
    CairoCanvas canvas(bitmap);
    line.Draw(image, canvas);
    return bitmap;
}

bool Lit(const Bitmap& bitmap, int x, int y)
{
    // The mask drops the alpha byte; the cleared background is 0xFF000000 and would otherwise
    // count as lit.
    return (bitmap.GetPixel(x, y).argb & 0x00FFFFFF) != 0;
}

} // namespace

// Compares the whole overlay, so a stray handle or a thicker pen shows up. Both ends belong to the
// line: x from 10 to 110 makes 101 lit pixels.
TEST(AnnotationLine, ReadFromXmlItDrawsItsRowAndNoHandles)
{
    const AnnotationPtr line = LineFromXml(kRow20);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetState(), CTarnAnnotation::kStateIdle);
    const Bitmap overlay = DrawnOverlay(*line);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool onLine = y == 20 && x >= 10 && x <= 110;
            EXPECT_EQ(Lit(overlay, x, y), onLine) << "pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(overlay.GetPixel(60, 20).argb, 0xFFFFFFFFu) << "opaque white";
}

// The line is one pixel high, so the pixels just above and below its ends can be lit only by the
// squares; (60, 19) shows that the middle is no thicker.
TEST(AnnotationLine, HoveredItAlsoDrawsHandleSquares)
{
    const AnnotationPtr line = LineFromXml(kRow20);
    ASSERT_NE(line, nullptr);
    line->SetState(CTarnAnnotation::kStateHover);
    const Bitmap overlay = DrawnOverlay(*line);
    EXPECT_TRUE(Lit(overlay, 10, 19));
    EXPECT_TRUE(Lit(overlay, 110, 21));
    EXPECT_FALSE(Lit(overlay, 60, 19));
}

// The hover state is chosen because it would bring out handles. A single point draws nothing and
// takes nothing from the region, yet pointing at it still gives handle code 100.
TEST(AnnotationLine, WithFewerThanTwoPointsItDrawsNothing)
{
    for (const char* points : {R"(<points count="1"><point x="10" y="20"/></points>)", ""}) {
        const AnnotationPtr line = LineFromXml(points);
        ASSERT_NE(line, nullptr);
        line->SetState(CTarnAnnotation::kStateHover);
        FakeImage image(128, 64);
        RecordingCanvas canvas;
        line->Draw(image, canvas);
        EXPECT_TRUE(canvas.Calls().empty()) << points;
        EXPECT_EQ(line->HitTest(image, {10, 20}), points[0] ? 100 : 0);
        Region region(mervok::tarn::graphics::RectF(0, 0, 128, 64));
        line->AddUpdateRegion(image, region);
        EXPECT_TRUE(region.IsVisible({10.5, 20.5}));
    }
}

// Handle squares are twice as wide as the pen: spacing 0.5 gives a pen of 2 and squares of 4.
// Creating and hovering show two squares with a solid line; only dragging dashes it.
TEST(AnnotationLine, DrawsHandlesOnlyWhileCreatedDraggedOrHovered)
{
    struct Case {
        int state;
        std::size_t squares;
        bool dashed;
    };
    for (const Case c :
         {Case{CTarnAnnotation::kStateIdle, 0, false}, Case{CTarnAnnotation::kStateCreating, 2, false},
          Case{CTarnAnnotation::kStateDragging, 2, true}, Case{CTarnAnnotation::kStateHover, 2, false}}) {
        CAnnotationLine line;
        line.SetPoints({{10, 20}, {110, 20}});
        line.SetState(c.state);
        FakeImage image;
        image.SetSpacing(0.5, 0.5); // two screen pixels per millimetre: pen width 2
        RecordingCanvas canvas;
        line.Draw(image, canvas);
        const auto squares = canvas.CallsOf(CallKind::FillRectangle);
        ASSERT_EQ(squares.size(), c.squares) << c.state;
        for (const auto& square : squares) {
            EXPECT_DOUBLE_EQ(square.rect.width, 4.0);
            EXPECT_DOUBLE_EQ(square.rect.height, 4.0);
        }
        const auto lines = canvas.CallsOf(CallKind::DrawLine);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].points, (std::vector<mervok::tarn::graphics::PointF>{{10, 20}, {110, 20}}));
        EXPECT_EQ(lines[0].pen->GetDashStyle() != mervok::tarn::graphics::DashStyle::Solid, c.dashed);
    }
}

TEST(AnnotationLine, DrawsNothingWhenThePointsCannotBeConverted)
{
    CAnnotationLine line;
    line.SetPoints({{10, 20}, {110, 20}});
    line.SetState(CTarnAnnotation::kStateIdle);
    // One conversion fails per pass, on a fresh image, so each failure is shown to stop the
    // drawing by itself.
    for (bool screen : {true, false}) {
        FakeImage image;
        (screen ? image.fail.imageToScreen : image.fail.imageToSource) = true;
        RecordingCanvas canvas;
        line.Draw(image, canvas);
        EXPECT_TRUE(canvas.Calls().empty());
    }
}

// Code 0 is a miss, 1 the body, 100 and 101 the handles at points 0 and 1. Four pixels off the
// segment hits and five misses. Handles win over the body: (103, 103) is three pixels from the
// segment but gives 100. Past the end, (204, 100) still reaches handle 101, while (206, 100)
// misses.
TEST(AnnotationLine, HitTestCodes)
{
    CAnnotationLine line;
    line.SetPoints({{100, 100}, {200, 100}});
    line.SetState(CTarnAnnotation::kStateIdle);
    FakeImage image;
    struct Case {
        POINT at;
        int code;
    };
    for (const Case c : {Case{{150, 104}, 1}, Case{{150, 95}, 0}, Case{{150, 105}, 0}, Case{{103, 103}, 100},
                         Case{{198, 97}, 101}, Case{{206, 100}, 0}, Case{{94, 100}, 0}, Case{{204, 100}, 101}}) {
        EXPECT_EQ(line.HitTest(image, c.at), c.code) << c.at.x << "," << c.at.y;
    }
    // Set after the loop because the cases share this image. The pointer lies on the segment, so
    // the 0 comes from the failed conversion.
    image.fail.imageToScreen = true;
    EXPECT_EQ(line.HitTest(image, {150, 100}), 0);
}

// The first press stores its point twice, which gives the line a second end for the mouse to pull.
// Moves and the second press overwrite that end instead of appending, and the second press also
// ends creation.
TEST(AnnotationLine, TwoClicksCreateIt)
{
    FakeImage image;
    CAnnotationLine line;
    EXPECT_FALSE(line.OnLButtonDown(image, {10, 10}));
    EXPECT_EQ(line.GetPoints(), (std::vector<POINT>{{10, 10}, {10, 10}}));
    EXPECT_TRUE(line.OnMouseMove(image, {30, 40}));
    EXPECT_EQ(line.GetPoints(), (std::vector<POINT>{{10, 10}, {30, 40}}));
    EXPECT_EQ(line.GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_TRUE(line.OnLButtonDown(image, {50, 60}));
    EXPECT_EQ(line.GetPoints(), (std::vector<POINT>{{10, 10}, {50, 60}}));
    EXPECT_EQ(line.GetState(), CTarnAnnotation::kStateIdle);

    // With one point already stored, a press neither adds the missing end nor finishes the line.
    CAnnotationLine single;
    single.SetPoints({{1, 1}});
    EXPECT_TRUE(single.OnLButtonDown(image, {5, 5}));
    EXPECT_EQ(single.GetPoints(), (std::vector<POINT>{{1, 1}}));
    EXPECT_EQ(single.GetState(), CTarnAnnotation::kStateCreating);
}

// The widened pen reaches 1.5 to each side, so y = 101 is taken out and 103 stays. A handle square
// reaches 3.75 from its point and takes out (100, 103) too, but only in the state that shows
// handles.
TEST(AnnotationLine, UpdateRegionLeavesOutTheWidenedSegmentAndHandles)
{
    CAnnotationLine line;
    line.SetPoints({{100, 100}, {200, 100}});
    FakeImage image; // spacing 1: pen width 1, widened pen 3, handle squares 7.5 wide
    for (int state : {CTarnAnnotation::kStateIdle, CTarnAnnotation::kStateHover}) {
        line.SetState(state);
        Region region(mervok::tarn::graphics::RectF(0, 0, 512, 512));
        line.AddUpdateRegion(image, region);
        EXPECT_FALSE(region.IsVisible({150, 101}));
        EXPECT_TRUE(region.IsVisible({150, 103}));
        EXPECT_EQ(region.IsVisible({100, 103}), state == CTarnAnnotation::kStateIdle) << state;
    }
}

TEST(AnnotationLine, FactoryCopyIsABaseCopy)
{
    const AnnotationPtr source = LineFromXml(kRow20);
    ASSERT_NE(source, nullptr);
    // Differs from the 0 in the XML, so a match proves that the copy took the source's present
    // value.
    source->SetColorSet(3);
    const AnnotationPtr copy = CreateAnnotation("TA_ANNO_LINE", source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(dynamic_cast<CAnnotationLine*>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetPoints(), source->GetPoints());
    EXPECT_EQ(copy->GetState(), source->GetState());
    EXPECT_EQ(copy->GetColorSet(), 3);
    EXPECT_EQ(copy->GetId(), source->GetId());
    const AnnotationPtr fresh = CreateAnnotation("TA_ANNO_LINE");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_TRUE(fresh->GetPoints().empty());
}

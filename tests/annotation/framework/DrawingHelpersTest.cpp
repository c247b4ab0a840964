/*
 * Checks the shared drawing helpers: pen and font sizes, arrow heads, shadowed and rotated text,
 * line extensions, tool styles and integer rectangles. A FakeImage supplies spacing, zoom and
 * output scale, and a RecordingCanvas keeps the draw calls so that their order, points and
 * rectangles can be compared. The display settings are shared state, so the test that changes them
 * first creates an object that restores them. Where one canvas serves several steps, its calls are
 * forgotten in between or filtered by kind.
 */
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/WinRect.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/TestAnnotations.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;
using g::CallKind;

// The width is zoom divided by spacing, held between 1 and 5: 2 / 0.5 = 4, 1 / 0.1 = 10 is cut to
// 5, and 1 / 4 = 0.25 is raised to 1. Without a spacing it is 2, and with an output scale of all
// ones it is 5.
TEST(DrawingHelpers, PenWidthFollowsScreenPixelsPerMillimetre)
{
    struct Case {
        const char* name;
        std::optional<double> spacing;
        double zoom;
        float width;
    } cases[] = {
        {"1 mm per pixel", 1.0, 1.0, 1.0f},   {"0.5 mm zoomed twice", 0.5, 2.0, 4.0f},
        {"0.1 mm clamped", 0.1, 1.0, 5.0f},   {"no spacing", std::nullopt, 1.0, 2.0f},
        {"4 mm raised to 1", 4.0, 1.0, 1.0f},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSquareSpacing(c.spacing);
        image.SetZoom(c.zoom, c.zoom);
        EXPECT_FLOAT_EQ(GetPenWidth(image, -1), c.width) << c.name;
    }
    FakeImage device;
    device.SetOutputScale(std::array<double, 4>{1, 1, 1, 1});
    EXPECT_FLOAT_EQ(GetPenWidth(device, -1), 5.0f);
}

// The image stays 8 columns wide throughout, so only the rows, the spacing and the text state
// vary. Selection in text mode 0 enlarges the 8 of the first case by 1.69 to 13.52. The font unit
// depends on the text mode: pixels for 1, points for -1.
TEST(DrawingHelpers, FontSizeFollowsRowsAndSpacing)
{
    struct Case {
        const char* name;
        int rows;
        double spacing;
        int textMode;
        bool selected;
        float size;
    } cases[] = {
        {"2000 rows at 0.2", 2000, 0.2, -1, false, 8.0f},
        {"selected in text mode 0", 2000, 0.2, 0, true, 13.52f},
        {"1000 rows raised to 6", 1000, 0.2, -1, false, 6.0f},
        {"500 rows at exactly 1.0", 500, 1.0, -1, false, 6.0f},
        {"2500 rows at exactly 1.0 counts as 0.5", 2500, 1.0, -1, false, 20.0f},
    };
    for (const Case& c : cases) {
        FakeImage image(8, c.rows);
        image.SetSpacing(c.spacing, c.spacing);
        EXPECT_FLOAT_EQ(GetFontSize(image, c.textMode, c.selected), c.size) << c.name;
    }
    EXPECT_EQ(GetFontUnit(1), g::FontUnit::Pixel);
    EXPECT_EQ(GetFontUnit(-1), g::FontUnit::Point);
}

TEST(DrawingHelpers, PrintScalesAndOutputDevicesOverrideTheImageRules)
{
    FakeImage image(8, 2000);
    image.SetSpacing(0.2, 0.2);
    image.SetOutputScale(std::array<double, 4>{0.5, 0.0, 4.0, 0.0});
    EXPECT_FLOAT_EQ(GetFontSize(image, -1, false), 16.0f); // 2 / (0.5 / 4)
    EXPECT_FLOAT_EQ(GetPenWidth(image, -1), 5.0f);

    // Must come before the first change below, or the altered scales would stay in force for tests
    // that run later.
    ScopedDisplaySettings restore;
    DisplaySettings().globalScale = 0.5;
    DisplaySettings().fontScale = 3.0;
    // The font scale 3 takes the place of the 2 in the sum above: 3 / (0.5 / 4) = 24.
    EXPECT_FLOAT_EQ(GetFontSize(image, -1, false), 24.0f);
    // Printing wins over the output scale still set on the image. Sizes are now the setting times
    // the global scale: 4 * 0.5 = 2 for the pen and 3 * 0.5 = 1.5 for the font, with no
    // enlargement for selected text.
    DisplaySettings().print = true;
    DisplaySettings().penScale = 4.0;
    EXPECT_FLOAT_EQ(GetPenWidth(image, -1), 2.0f);
    EXPECT_FLOAT_EQ(GetFontSize(image, 0, true), 1.5f);
}

// The tip is the given point. The base lies 10 further along the direction with its corners 5 to
// either side, and the tip is repeated to close the outline. A zero direction cannot orient a
// triangle, so nothing is drawn.
TEST(DrawingHelpers, ArrowHeadIsATriangleAlongTheDirection)
{
    g::RecordingCanvas canvas;
    const auto brush = g::Brush::Solid(g::Colors::White);
    DrawArrowHead(canvas, brush, 14.0, {100, 100}, {10, 0, 0});
    const auto fills = canvas.CallsOf(CallKind::FillPolygon);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].points, (std::vector<g::PointF>{{100, 100}, {110, 95}, {110, 105}, {100, 100}}));

    canvas.ForgetCalls();
    DrawArrowHead(canvas, brush, 14.0, {100, 100}, {0, 0, 0});
    EXPECT_TRUE(canvas.Calls().empty());
}

// The order matters: the black copy is drawn first so that the coloured text lies on top of it.
// Centred text uses a 1000 x 1000 box around the point, so its corner is at 50 - 500 = -450 and 60
// - 500 = -440, and the shadow's box is one pixel further on both axes.
TEST(DrawingHelpers, ShadowTextDrawsBlackOnePixelDownRightFirst)
{
    g::RecordingCanvas canvas;
    const g::Font font(kLabelFontFamily, 8, g::FontStyle::Bold);
    const auto white = g::Brush::Solid(g::Colors::White);
    DrawShadowText(canvas, font, white, "12.00mm", {10, 20});
    DrawCenteredShadowText(canvas, font, white, "L", {50, 60});
    const auto texts = canvas.CallsOf(CallKind::DrawString);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].brush->GetColor(), g::Colors::Black);
    EXPECT_EQ(texts[0].rect.x, 11.0);
    EXPECT_EQ(texts[0].rect.y, 21.0);
    EXPECT_EQ(texts[1].brush->GetColor(), g::Colors::White);
    EXPECT_EQ(texts[1].rect.x, 10.0);
    EXPECT_EQ(texts[2].brush->GetColor(), g::Colors::Black);
    EXPECT_EQ(texts[2].rect, g::RectF(-449, -439, 1000, 1000));
    EXPECT_EQ(texts[3].rect, g::RectF(-450, -440, 1000, 1000));
    EXPECT_EQ(texts[3].format.alignment, g::StringAlignment::Center);
    EXPECT_EQ(texts[3].format.lineAlignment, g::StringAlignment::Center);
    EXPECT_EQ(texts[3].text, "L");
}

TEST(DrawingHelpers, RotatedTextTurnsAboutItsAnchorAndRestoresTheTransform)
{
    g::RecordingCanvas canvas;
    DrawRotatedText(canvas, g::Font(kLabelFontFamily, 8), g::Brush::Solid(g::Colors::White), "AO", 90.0, 40, 10);
    const auto texts = canvas.CallsOf(CallKind::DrawString);
    ASSERT_EQ(texts.size(), 1u);
    const g::PointF anchor = texts[0].transform.TransformPoint({40, 10});
    EXPECT_NEAR(anchor.x, 40.0, 1e-9);
    EXPECT_NEAR(anchor.y, 10.0, 1e-9);
    // A point 10 to the right of the anchor lands 10 below it, so a positive angle turns clockwise
    // on a canvas whose y axis points down. The tolerance is needed because the cosine of 90
    // degrees is not exactly 0 in floating point.
    const g::PointF right = texts[0].transform.TransformPoint({50, 10});
    EXPECT_NEAR(right.x, 40.0, 1e-9);
    EXPECT_NEAR(right.y, 20.0, 1e-9);
    EXPECT_TRUE(canvas.GetTransform().IsIdentity());
}

TEST(DrawingHelpers, LineExtensions)
{
    g::PointF s, e;
    // The factor counts lengths of the segment: 1.0 adds one full length of 10 at each end.
    ExtendSegment({0, 0}, {10, 0}, 1.0, s, e);
    EXPECT_EQ(s, g::PointF(-10, 0));
    EXPECT_EQ(e, g::PointF(20, 0));
    // Acts like extending the segment from the point to the point plus the vector: the start is
    // (5,5) - 2 * (1,2) and the end is (5,5) + 3 * (1,2).
    ExtendAlongVector({1, 2, 0}, {5, 5}, 2.0, s, e);
    EXPECT_EQ(s, g::PointF(3, 1));
    EXPECT_EQ(e, g::PointF(8, 11));
    // Reaches equally far both ways, and the start lies on the side the vector points to, the
    // opposite of the call before.
    SymmetricSegment({1, 2, 0}, {5, 5}, 2.0, s, e);
    EXPECT_EQ(s, g::PointF(7, 9));
    EXPECT_EQ(e, g::PointF(3, 1));
    // Two equal points give no direction, so both results fall back to that point instead of
    // dividing by a zero length.
    ExtendFromPoint({3, 4}, {3, 4}, 5.0, s, e);
    EXPECT_EQ(s, g::PointF(3, 4));
    EXPECT_EQ(e, g::PointF(3, 4));
    // Here the distance is in pixels, since the direction from the second point to the first is
    // brought to length 1: the results are 10 - 2 and 10 + 3.
    ExtendFromPoint({10, 0}, {0, 0}, 2.0, s, e);
    EXPECT_EQ(s, g::PointF(8, 0));
    EXPECT_EQ(e, g::PointF(13, 0));

    g::RecordingCanvas canvas;
    DrawExtendedLine(canvas, g::Pen(g::Colors::White), {0, 0}, {10, 0}, 1.0);
    const auto lines = canvas.CallsOf(CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{-10, 0}, {20, 0}}));

    const Rect2D r = RectFromCenter({10, 20}, {4, 6});
    EXPECT_EQ(r.left, 8.0);
    EXPECT_EQ(r.bottom, 23.0);
    // The result is the first point minus the second, so swapping the arguments flips both signs.
    const CVector3 v = VectorBetween({5, 7}, {2, 10});
    EXPECT_EQ(v.x, 3.0);
    EXPECT_EQ(v.y, -3.0);
}

TEST(ToolDrawing, StyleIsDashedOnlyWhileDraggedAndHandlesAreSquaresOfTwicePenWidth)
{
    FakeImage image(512, 2000);
    image.SetSpacing(0.5, 0.5);
    auto a = IdleTestAnnotation({{10, 10}, {30, 40}});
    DrawingStyle idle = MakeDrawingStyle(image, *a);
    EXPECT_EQ(idle.pen.GetDashStyle(), g::DashStyle::Solid);
    EXPECT_EQ(idle.penWidth, 2.0);
    EXPECT_EQ(idle.pen.GetColor(), g::Colors::White);
    EXPECT_EQ(idle.brush.GetColor(), g::Colors::White);
    EXPECT_EQ(idle.font.GetFamily(), "Verdana");
    EXPECT_TRUE(idle.font.IsBold());
    EXPECT_FLOAT_EQ(idle.font.GetSize(), GetFontSize(image, -1, false));
    EXPECT_EQ(idle.font.GetUnit(), g::FontUnit::Point);

    // Only the state changes, not the points, and that alone turns the pen dashed. The earlier
    // idle style is a separate value and is used again for the handles below.
    a->BeginDrag(image, {10, 10}, 100);
    EXPECT_EQ(MakeDrawingStyle(image, *a).pen.GetDashStyle(), g::DashStyle::Dash);
    EXPECT_TRUE(ShowsHandles(a->GetState()));
    EXPECT_FALSE(ShowsHandles(CTarnAnnotation::kStateIdle));
    EXPECT_FALSE(ShowsHandles(CTarnAnnotation::kStatePassive));

    g::RecordingCanvas canvas;
    // A pen width of 2 gives squares with a side of 4 centred on each point, so the one for
    // (10,10) starts at (8,8).
    DrawHandles(canvas, idle, a->GetPoints());
    const auto squares = canvas.CallsOf(CallKind::FillRectangle);
    ASSERT_EQ(squares.size(), 2u);
    EXPECT_EQ(squares[0].rect, g::RectF(8, 8, 4, 4));
    EXPECT_EQ(squares[1].rect, g::RectF(28, 38, 4, 4));

    canvas.ForgetCalls();
    DrawCrossMark(canvas, idle.pen, {50, 50}, 4.0);
    const auto lines = canvas.CallsOf(CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{46, 46}, {54, 54}}));
    EXPECT_EQ(lines[1].points, (std::vector<g::PointF>{{54, 46}, {46, 54}}));
}

// A zero or negative extent counts as empty, as with bottom 4 above top 9. The widest rectangle
// spans 4294967295, which needs a 64-bit width, and the lowest int is written as a subtraction
// because 2147483648 does not fit an int.
TEST(WinRect, RightAndBottomEdgesAreOutside)
{
    const RECT r{10, 20, 30, 40};
    struct Case {
        POINT p;
        bool inside;
    } cases[] = {{{10, 20}, true}, {{29, 39}, true}, {{30, 25}, false}, {{15, 40}, false}, {{9, 25}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(PtInRect(r, c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    EXPECT_FALSE(IsRectEmpty(r));
    EXPECT_TRUE(IsRectEmpty(RECT{5, 5, 5, 9}));
    EXPECT_TRUE(IsRectEmpty(RECT{5, 5, 9, 4}));
    const RECT wide{-2147483647 - 1, 0, 2147483647, 1};
    EXPECT_EQ(wide.Width(), 4294967295LL);
    EXPECT_TRUE(PtInRect(wide, {0, 0}));
}

TEST(WinRect, OffsetMovesEveryEdgeWithoutWrappingAndSetEmptyClearsIt)
{
    RECT r{10, 20, 30, 40};
    OffsetRect(r, 7, -3);
    EXPECT_EQ(r, (RECT{17, 17, 37, 37}));
    RECT edge{2147483640, -2147483647 - 1, 2147483647, 0};
    // Each edge is held at the int limits by itself, so the size may change: left and right both
    // end at 2147483647 and the width goes from 7 to 0. The top is already at the lowest value and
    // stays there.
    OffsetRect(edge, 10, -10);
    EXPECT_EQ(edge, (RECT{2147483647, -2147483647 - 1, 2147483647, -10}));
    SetRectEmpty(r);
    EXPECT_EQ(r, RECT{});
    EXPECT_TRUE(IsRectEmpty(r));
}

} // namespace

// The recording canvas keeps what was asked for, in order, with the state in force.
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gfx = mervok::tarn::graphics;

namespace {

// Four accepted calls and a refused one go into a single canvas, and the recorded list is then
// checked by index, so adding or reordering a drawing call shifts the expectations below.
TEST(RecordingCanvas, RecordsPrimitivesTextAndState)
{
    gfx::RecordingCanvas canvas;
    gfx::Pen pen(gfx::Colors::White, 2.5f);
    pen.SetDashStyle(gfx::DashStyle::Dash);
    const gfx::Font font("Verdana", 9, gfx::FontStyle::Bold);
    canvas.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
    canvas.DrawLine(pen, {1, 2}, {3, 4});
    {
        // The translation lasts only for this block: leaving it restores the transform, which the
        // identity check on the arc relies on.
        gfx::Canvas::ScopedState state(canvas);
        canvas.TranslateTransform(10, 20);
        canvas.DrawString("50.00mm", font, gfx::Brush::Solid(gfx::Colors::White), gfx::PointF{5, 6});
    }
    canvas.DrawArc(pen, {0, 0, 10, 10}, 30, -45);
    canvas.FillRectangle(gfx::Brush::Solid(gfx::Colors::Black), {1, 1, 4, 4});
    canvas.DrawLine(pen, {std::nan(""), 0}, {1, 1}); // refused: not recorded

    const auto& calls = canvas.Calls();
    // Stops the test on a wrong count, since the indexing below could otherwise read past the end.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, gfx::CallKind::DrawLine);
    EXPECT_EQ(calls[0].points, (std::vector<gfx::PointF>{{1, 2}, {3, 4}}));
    // Asserted rather than expected because the next lines dereference the optional.
    ASSERT_TRUE(calls[0].pen.has_value());
    EXPECT_EQ(calls[0].pen->GetDashStyle(), gfx::DashStyle::Dash);
    EXPECT_DOUBLE_EQ(calls[0].pen->GetWidth(), 2.5);
    EXPECT_EQ(calls[0].smoothing, gfx::SmoothingMode::AntiAlias);
    EXPECT_EQ(calls[1].kind, gfx::CallKind::DrawString);
    EXPECT_EQ(calls[1].text, "50.00mm");
    EXPECT_EQ(calls[1].points.front(), (gfx::PointF{5, 6}));
    // The point stays at {5, 6} as passed, not {15, 26}: the offset is recorded apart, in the
    // transform.
    EXPECT_EQ(calls[1].transform, gfx::Matrix::Translation(10, 20));
    ASSERT_TRUE(calls[1].font.has_value());
    EXPECT_DOUBLE_EQ(calls[1].font->GetSize(), 9.0);
    EXPECT_EQ(calls[2].kind, gfx::CallKind::DrawArc);
    EXPECT_TRUE(calls[2].transform.IsIdentity());
    EXPECT_DOUBLE_EQ(calls[2].sweep, -45.0);
    EXPECT_EQ(canvas.CallsOf(gfx::CallKind::FillRectangle).size(), 1u);
    EXPECT_EQ(canvas.Texts(), std::vector<std::string>{"50.00mm"});
    // Measuring gives what the pixel canvas lays out.
    EXPECT_GT(canvas.MeasureString("50.00mm", font).width, 30.0);
}

} // namespace

// The loss-of-motion distance: the foot on the reference line, the text that follows the line's start until
// it is moved, creation and dragging, and the points that leave nothing to measure.
#include "annotation/chiro/measure/AnnotationChiroLossOfMotion.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Checks a tool that drops a perpendicular from a measured point onto a reference line and prints
// the distance from the line's start to that foot. Its points are the start, a second point giving
// the direction, the measured point and the text's anchor. Tools are loaded from XML or built by
// clicks, then drawn on a recording canvas that yields the text, its place and the number of
// handles. Drawing also lays out the text box, so it has to come before any hit test on the text.
std::shared_ptr<AnnotationChiroLossOfMotion> FromXml(const std::vector<POINT>& points)
{
    std::string xml = "<annotation type=\"TA_ANNO_CHIRO_LOSS_OF_MOTION\" colorset=\"0\" id=\"m\"><points count=\"" +
                      std::to_string(points.size()) + "\">";
    for (const POINT& p : points) {
        xml += "<point x=\"" + std::to_string(p.x) + "\" y=\"" + std::to_string(p.y) + "\"/>";
    }
    xml += "</points></annotation>";
    const AnnotationPtr created = CreateAnnotationFromXml(ParseXml(xml));
    auto tool = std::dynamic_pointer_cast<AnnotationChiroLossOfMotion>(created);
    EXPECT_TRUE(tool);
    return tool;
}

// What one drawing left on the canvas: the text calls in drawing order, and the filled rectangles,
// which stand for the point handles.
struct Drawn {
    std::vector<g::DrawCall> texts;
    std::size_t handles = 0;
};

Drawn DrawOn(CTarnAnnotation& tool, FakeImage& image)
{
    g::RecordingCanvas canvas;
    tool.Draw(image, canvas);
    return {canvas.CallsOf(g::CallKind::DrawString), canvas.CallsOf(g::CallKind::FillRectangle).size()};
}

TEST(ChiroLossOfMotion, DistanceAlongTheLineInMillimetresAtTheStartPlusOffset)
{
    struct Case {
        const char* name;
        POINT start, direction, measured;
        double sx, sy;
        const char* text;
    };
    // In the first case the foot of (150, 40) is (150, 100), 50 pixels from the start, and 50 *
    // 0.5 = 25 mm. The vertical line with the same 50 pixels uses the y spacing instead: 50 * 0.2
    // = 10 mm. In the half-pixel cases 1.41 * 10 prints as 14 mm, where an unrounded foot would
    // give 7. The negative one tells the rounding directions apart, since rounding -100.5 up would
    // land on the start and print 0 mm.
    const Case cases[] = {
        {"ahead of the start", {100, 100}, {200, 100}, {150, 40}, 0.5, 0.5, "25mm"},
        {"behind it, still a positive distance", {100, 100}, {200, 100}, {50, 40}, 0.5, 0.5, "25mm"},
        {"on the start itself", {100, 100}, {200, 100}, {100, 100}, 0.5, 0.5, "0mm"},
        // 50 pixels across: the x spacing measures them.
        {"non-square pixels", {100, 100}, {200, 100}, {150, 40}, 0.3, 0.2, "15mm"},
        {"down the line, non-square pixels", {100, 100}, {100, 200}, {40, 150}, 0.3, 0.2, "10mm"},
        // The foot (100.5, 100.5) rounds half away from zero to (101, 101): 1.41 pixels from the start.
        {"foot on a half pixel", {100, 100}, {300, 300}, {101, 100}, 10.0, 10.0, "14mm"},
        {"foot on a half pixel left of and above the image", {-100, -100}, {-300, -300}, {-101, -100}, 10.0, 10.0,
         "14mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        image.SetSpacing(c.sx, c.sy);
        // The stored text anchor is not where the text goes: after loading it follows the start again.
        const auto tool = FromXml({c.start, c.direction, c.measured, {0, 0}});
        const Drawn drawn = DrawOn(*tool, image);
        ASSERT_EQ(drawn.texts.size(), 2u); // shadow and text
        EXPECT_EQ(drawn.texts.back().text, c.text);
        // The text's default place is 100 pixels right of and 10 below the start.
        const POINT anchor{c.start.x + 100, c.start.y + 10};
        EXPECT_EQ(drawn.texts.back().rect.x, anchor.x);
        EXPECT_EQ(drawn.texts.back().rect.y, anchor.y);
        // The text anchor is the fourth point but gets no handle.
        EXPECT_EQ(drawn.handles, 3u);
        // Drawing writes the computed anchor back into the points, replacing the stored (0, 0).
        EXPECT_EQ(tool->GetPoints()[3], anchor);
        const g::RectF box = tool->GetTextBox();
        EXPECT_EQ(box.x, anchor.x);
        EXPECT_EQ(box.y, anchor.y);
        EXPECT_GT(box.width, 0);
        // The measured text size must come out in whole pixels.
        EXPECT_EQ(box.width, std::trunc(box.width));
        EXPECT_EQ(box.height, std::trunc(box.height));
    }
}

TEST(ChiroLossOfMotion, TheUnitFollowsWhetherTheImageHasASpacing)
{
    struct Case {
        std::optional<double> spacing;
        const char* text;
    };
    // A known spacing prints millimetres whatever its value; none, or one no image can have, prints pixels.
    for (const Case& c : {Case{0.5, "25mm"}, Case{1.0, "50mm"}, Case{std::nullopt, "50px"}, Case{0.0, "50px"}}) {
        FakeImage image;
        SetSpacingOrNone(image, c.spacing);
        const auto tool = FromXml({{100, 100}, {200, 100}, {150, 40}, {0, 0}});
        const Drawn drawn = DrawOn(*tool, image);
        ASSERT_FALSE(drawn.texts.empty());
        EXPECT_EQ(drawn.texts.back().text, c.text) << (c.spacing ? *c.spacing : -1.0);
    }
}

TEST(ChiroLossOfMotion, WithoutAllPointsOrALineDirectionOnlyTheHandlesAreDrawn)
{
    // The first list lacks the text anchor. The second has all four points, but its start and
    // direction points coincide, so the line has no direction to project onto.
    for (const std::vector<POINT>& points : {std::vector<POINT>{{100, 100}, {200, 100}, {150, 40}},
                                             std::vector<POINT>{{100, 100}, {100, 100}, {150, 40}, {0, 0}}}) {
        FakeImage image;
        const auto tool = FromXml(points);
        const Drawn drawn = DrawOn(*tool, image);
        EXPECT_TRUE(drawn.texts.empty());
        EXPECT_EQ(drawn.handles, 3u);
    }
}

TEST(ChiroLossOfMotion, ThreeClicksCreateTheToolAndADraggedTextStaysWhereItWasPut)
{
    FakeImage image;
    AnnotationChiroLossOfMotion tool;
    EXPECT_FALSE(tool.OnLButtonDown(image, {100, 100}));
    EXPECT_FALSE(tool.OnLButtonDown(image, {200, 100}));
    EXPECT_TRUE(tool.OnLButtonDown(image, {150, 40}));
    // The third click also appends the text anchor as a fourth point. The tool then stays in the
    // dragging state until EndDrag makes it idle.
    EXPECT_EQ(tool.GetPoints().size(), 4u);
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateDragging);
    tool.EndDrag(true);
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);

    // Lays out the text box at (200, 110), which the hit test below relies on.
    DrawOn(tool, image);
    EXPECT_EQ(tool.HitTest(image, {201, 111}), AnnotationChiroLossOfMotion::kHitText);
    // One pixel from the start point, this hits that point's handle, which has a code of its own,
    // and not the text.
    EXPECT_EQ(tool.HitTest(image, {101, 101}), 100);
    tool.BeginDrag(image, {201, 111}, AnnotationChiroLossOfMotion::kHitText);
    EXPECT_TRUE(tool.OnMouseDrag(image, {231, 151}));
    EXPECT_TRUE(tool.IsTextMoved());
    // The anchor moves by the pointer's travel of (30, 40), from (200, 110) to (230, 150). The
    // one-pixel offset at which the text was grabbed is kept, so it does not jump to the pointer.
    EXPECT_EQ(tool.GetPoints()[3], (POINT{230, 150}));
    tool.EndDrag(true);
    // A moved text no longer follows the start, so another drawing must leave it at (230, 150).
    const Drawn drawn = DrawOn(tool, image);
    ASSERT_FALSE(drawn.texts.empty());
    EXPECT_EQ(drawn.texts.back().rect.x, 230);
    EXPECT_EQ(drawn.texts.back().rect.y, 150);
    // The box has moved along with the text, and its old place is free.
    EXPECT_EQ(tool.HitTest(image, {201, 111}), 0);
    // Outside a drag nothing moves.
    EXPECT_FALSE(tool.OnMouseDrag(image, {0, 0}));
}

TEST(ChiroLossOfMotion, ATextNeverDrawnIsNotHit)
{
    FakeImage image;
    AnnotationChiroLossOfMotion tool;
    // Setting the points directly gives the text an anchor at (300, 300) without any drawing, so
    // no box has been laid out. The probe at (0, 0) would fail if an unfilled box at the origin
    // counted as a hit.
    tool.SetPoints({{100, 100}, {200, 100}, {150, 40}, {300, 300}});
    tool.SetState(CTarnAnnotation::kStateIdle);
    EXPECT_EQ(tool.HitTest(image, {0, 0}), 0);
}

} // namespace

/*
 * Checks how an overlay image converts points between image and screen, measures distances and
 * reads back pixel colours. The tests set a rotation, flip, zoom or spacing on a FakeImage and
 * hold its answers against numbers worked out by hand. A view that cannot be inverted must refuse
 * the conversion, and a figure drawn through it must then reach the canvas with no call.
 * PlainOverlay sits directly on COverlayImage and overrides just the two annotation lists, so the
 * answers tested on it come from the base class.
 */
#include "annotation/framework/AnnotationList.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/TestAnnotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Each pair is checked in both directions, so it must convert exactly; a point that needs rounding
// one way would not come back to itself.
struct ConversionCase {
    const char* name;
    int rotation;
    bool flip;
    double zoom;
    POINT image;
    POINT screen;
};

// The flip mirrors about the surface width of 200, not 199: x 30 goes to 170, and -5 to 205.
// Turned by 90 degrees the frame is 100 wide and 200 high, and (x, y) lands at (200 - y, x), so
// (100, 0) goes to (200, 100).
TEST(OverlayImage, ConversionsFollowRotationFlipAndZoom)
{
    // A 200 x 100 surface.
    const ConversionCase cases[] = {
        {"identity", 0, false, 1.0, {37, 81}, {37, 81}},
        {"identity origin", 0, false, 1.0, {0, 0}, {0, 0}},
        {"rotation 90: frame top-right to surface bottom-right", 90, false, 1.0, {100, 0}, {200, 100}},
        {"rotation 90: frame origin to surface top-right", 90, false, 1.0, {0, 0}, {200, 0}},
        {"rotation 90: frame bottom-left", 90, false, 1.0, {0, 200}, {0, 0}},
        {"flip", 0, true, 1.0, {30, 10}, {170, 10}},
        {"flip of the left edge", 0, true, 1.0, {0, 50}, {200, 50}},
        {"zoom 2", 0, false, 2.0, {10, 10}, {20, 20}},
        {"zoom 2 far corner", 0, false, 2.0, {199, 99}, {398, 198}},
        // Integer points never move through the rounding, whatever their sign.
        {"identity negative", 0, false, 1.0, {-5, -3}, {-5, -3}},
        {"identity just below zero", 0, false, 1.0, {-1, -1}, {-1, -1}},
        {"zoom 2 negative", 0, false, 2.0, {-5, -7}, {-10, -14}},
        {"flip of a point left of the image", 0, true, 1.0, {-5, -3}, {205, -3}},
        {"flip of a point right of the image", 0, true, 1.0, {230, -2}, {-30, -2}},
    };
    for (const ConversionCase& c : cases) {
        FakeImage image(200, 100);
        image.SetRotation(c.rotation);
        image.SetFlip(c.flip);
        image.SetZoom(c.zoom, c.zoom);

        POINT p = c.image;
        ASSERT_TRUE(image.ImageToScreen(p)) << c.name;
        EXPECT_EQ(p, c.screen) << c.name;
        POINT q = c.screen;
        ASSERT_TRUE(image.ScreenToImage(q)) << c.name;
        EXPECT_EQ(q, c.image) << c.name;

        std::vector<POINT> points{c.image, c.image};
        ASSERT_TRUE(image.ImageToScreenPoints(points)) << c.name;
        EXPECT_EQ(points, (std::vector<POINT>{c.screen, c.screen})) << c.name;
        // Starts from the screen points the call above left in the same vector, so this closes the
        // round trip.
        ASSERT_TRUE(image.ScreenToImagePoints(points)) << c.name;
        EXPECT_EQ(points, (std::vector<POINT>{c.image, c.image})) << c.name;
    }
}

// The cases tell rounding rules apart: rounding halves away from zero would turn -3.5 into -4, and
// adding a half and cutting the fraction would turn the whole -3 into -2.
TEST(OverlayImage, ScreenPointsBetweenPixelsRoundHalfUpForEverySign)
{
    // At zoom 2 a screen point lands on a half or whole image pixel: halves go up, wholes stay.
    FakeImage image(200, 100);
    image.SetZoom(2.0, 2.0);
    const std::pair<POINT, POINT> cases[] = {
        {{-6, -7}, {-3, -3}}, // -3 stays, -3.5 goes up to -3
        {{-1, 3}, {0, 2}},    // -0.5 goes up to 0, 1.5 to 2
        {{-9, 9}, {-4, 5}},   // -4.5 to -4, 4.5 to 5
    };
    for (const auto& [screen, expected] : cases) {
        POINT p = screen;
        ASSERT_TRUE(image.ScreenToImage(p));
        EXPECT_EQ(p, expected) << screen.x << "," << screen.y;
    }
    // Nothing to convert counts as success; false is left for a view that has no answer.
    std::vector<POINT> none;
    EXPECT_TRUE(image.ImageToScreenPoints(none));
}

TEST(OverlayImage, AViewWithoutAnInverseConvertsNothingAndNothingIsDrawn)
{
    // Turned by 45 degrees a square frame lies on a line: the view cannot be inverted, so no point has a
    // place on the screen (rather than the one an identity would give).
    FakeImage image(100, 100);
    image.SetRotation(45);
    POINT p{10, 20};
    EXPECT_FALSE(image.ImageToScreen(p));
    // A refused conversion leaves the caller's point as it was.
    EXPECT_EQ(p, (POINT{10, 20}));
    std::vector<POINT> points{{10, 20}, {30, 40}};
    EXPECT_FALSE(image.ImageToScreenPoints(points));
    EXPECT_EQ(points, (std::vector<POINT>{{10, 20}, {30, 40}}));

    const AnnotationPtr line = FigureFromXml("TA_ANNO_LINE", {{10, 20}, {30, 40}});
    ASSERT_NE(line, nullptr);
    g::RecordingCanvas canvas;
    // Both end points are valid image points, so it is the refused conversion alone that keeps the
    // line off the canvas.
    line->Draw(image, canvas);
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST(OverlayImage, DistanceUsesTheSpacingWhenThereIsOne)
{
    FakeImage image;
    image.SetSpacing(0.5, 0.25);
    double d = 0.0;
    // Four pixels at 0.5 and four at 0.25 give sides of 2 and 1, hence the root of 5.
    EXPECT_TRUE(image.GetDistance({0, 0}, {4, 4}, d));
    EXPECT_DOUBLE_EQ(d, std::sqrt(5.0));

    image.ClearSpacing();
    double sx = 7.0, sy = 7.0;
    EXPECT_FALSE(image.GetPixelSpacing(sx, sy));
    EXPECT_EQ(sx, 7.0);
    // False here means "not in millimetres" rather than "no result": the distance is still filled
    // in, as 5 pixels for sides of 3 and 4.
    EXPECT_FALSE(image.GetDistance({0, 0}, {3, 4}, d));
    EXPECT_DOUBLE_EQ(d, 5.0);
}

TEST(OverlayImage, ScreenSpacingIsSpacingOverZoom)
{
    FakeImage image;
    image.SetSpacing(0.5, 0.2);
    image.SetZoom(2.0, 4.0);
    double x = 0.0, y = 0.0;
    EXPECT_TRUE(image.GetScreenPixelSpacing(x, y));
    EXPECT_DOUBLE_EQ(x, 0.25);
    EXPECT_DOUBLE_EQ(y, 0.05);
}

TEST(OverlayImage, PixelColourIsBlueGreenRed)
{
    FakeImage image(16, 16);
    int w = 0, h = 0, bits = 0;
    image.GetImageSize(w, h, bits);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(bits, 24);
    // A pixel nobody has painted reads as 0, so the colours below come from the fills.
    EXPECT_EQ(image.GetPixelColor(3, 3), 0u);
    image.GetCanvas().FillRectangle(g::Brush::Solid(g::Color(0xFFFF0000u)), g::RectF(2, 2, 4, 4));
    EXPECT_EQ(image.GetPixelColor(3, 3), 0x000000FFu);
    // Three different channel values show the swapped order: red 0x10 ends in the lowest byte and
    // blue 0x30 in the third.
    image.GetCanvas().FillRectangle(g::Brush::Solid(g::Color(0xFF102030u)), g::RectF(10, 10, 4, 4));
    EXPECT_EQ(image.GetPixelColor(11, 11), 0x00302010u);
}

// An overlay image as the program has it: no patient geometry, no statistics, one shared empty list.
class PlainOverlay : public COverlayImage {
public:
    PlainOverlay() : COverlayImage(32, 32, OverlayGeometry{}) {}
    AnnotationList& GetSeriesAnnotations() override { return m_series; }
    AnnotationList& GetStudyAnnotations() override { return m_series; }

private:
    AnnotationList m_series;
};

TEST(OverlayImage, AnswersWhatItCannotComputeWithFalse)
{
    PlainOverlay image;
    CVector3 v;
    EXPECT_FALSE(image.ScreenToPatient({1, 1}, v));
    std::vector<POINT> out;
    EXPECT_FALSE(image.PatientToScreenPoints({CVector3{1, 2, 3}}, out, nullptr));
    RegionStatistics stats;
    EXPECT_FALSE(image.GetRegionStatistics(kRegionShapeEllipse, {0, 0}, {4, 4}, &stats));
    SphereStatistics sphere;
    EXPECT_FALSE(image.GetSphereStatistics({0, 0, 0}, 5.0, sphere));
    EdgeProfileRequest request;
    EXPECT_FALSE(image.FindEdgeProfile(request));
    double a, b, c, d;
    EXPECT_FALSE(image.GetOutputScale(a, b, c, d));
    EXPECT_TRUE(image.GetAnnotations().Empty());
    EXPECT_TRUE(image.FindAnnotations("TA_ANNO_LINE").empty());
    POINT p{-3, 4};
    // Unlike the questions above this one has an answer: the point is its own source point, even
    // left of the image.
    EXPECT_TRUE(image.ImageToSource(p));
    EXPECT_EQ(p, (POINT{-3, 4}));
}

TEST(FakeImage, KeepsItsListsAndRecordsSpacingCalls)
{
    FakeImage image;
    auto line = IdleTestAnnotation({{1, 1}});
    auto box = std::make_shared<TestAnnotation>("TA_ANNO_BOX");
    image.annotations.Add(box);
    image.annotations.Add(line);
    EXPECT_EQ(image.FindAnnotations("TA_ANNO_LINE"), std::vector<AnnotationPtr>{line});
    EXPECT_EQ(image.GetAnnotations().FindFirstByType("TA_ANNO_BOX"), box);
    // The box was added before the line, and iteration starts with it.
    EXPECT_EQ(image.GetAnnotations().begin()->second, box);

    image.SetPixelSpacing(0.3, 0.3, true);
    ASSERT_EQ(image.spacingCalls.size(), 1u);
    EXPECT_EQ(image.spacingCalls[0].x, 0.3);
    EXPECT_TRUE(image.spacingCalls[0].wholeSeries);
}

} // namespace

/*
 * Tests the geometry behind the Penning film: disc lines, the projection of centres onto them, the
 * translations that result and the landmark drawing. A model is built from 28 points and a spacing
 * for each axis, and is then asked by disc number, from 1 for C1/C2 down the neck to 6 for C6/C7.
 * Disc lines and projections come back in image pixels, while translations are in millimetres.
 * Disc 1 is the exception, as its translation is the distance between two traced points and does
 * not use the projection.
 */
#include "annotation/chiro/penning/PenningFixtures.h"
#include "annotation/chiro/penning/PenningModel.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/ToolTestSupport.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

TEST(PenningModel, RectangleFilmTranslationsFollowTheShiftedVertebra)
{
    const PenningModel model(RectangleFilm(), 0.5, 0.5);
    // C6 sits 10 pixels towards the corner-2 side: above C7 that is forwards (+), below C5 backwards (-).
    EXPECT_DOUBLE_EQ(model.GetTranslation(6), 5.0);
    // The sign follows the upper vertebra relative to the lower one: C5's centre is at x = 150 and
    // C6's at 160, so -10 pixels at 0.5 give -5.
    EXPECT_DOUBLE_EQ(model.GetTranslation(5), -5.0);
    for (int j : {2, 3, 4}) {
        EXPECT_DOUBLE_EQ(model.GetTranslation(j), 0.0) << j;
    }
    EXPECT_DOUBLE_EQ(model.GetTranslation(1), 1.5) << "points 24 and 25 are 3 pixels apart";
}

TEST(PenningModel, SpacingScalesEachAxisSeparately)
{
    struct Case {
        double sx, sy;
        double c1c2, c6c7;
    };
    // The C1/C2 pair and the C6/C7 shift both run along x only.
    const Case cases[] = {{0.2, 0.2, 0.6, 2.0}, {0.2, 1.0, 0.6, 2.0}, {1.0, 0.2, 3.0, 10.0}};
    for (const Case& c : cases) {
        const PenningModel model(RectangleFilm(), c.sx, c.sy);
        EXPECT_DOUBLE_EQ(model.GetTranslation(1), c.c1c2) << c.sx << " " << c.sy;
        EXPECT_DOUBLE_EQ(model.GetTranslation(6), c.c6c7) << c.sx << " " << c.sy;
    }
    // A vertical disc line measures along y.
    std::vector<POINT> turned = RectangleFilm();
    for (POINT& p : turned) {
        // Turns the film by 90 degrees, so C6's shift of 10 pixels now lies along y and measures
        // 10 x 0.2 = 2 mm. Only the size is compared.
        p = {1000 - p.y, p.x};
    }
    EXPECT_NEAR(std::fabs(PenningModel(turned, 1.0, 0.2).GetTranslation(6)), 2.0, 1e-9);
}

TEST(PenningModel, DiscLinesRunFromTheCornerOneSide)
{
    const PenningModel model(RectangleFilm(), 1.0, 1.0);
    const PenningModel::DiscLine c6c7 = model.GetDiscLine(6);
    // Halfway between C7's corner 1 (100, 500) and C6's corner 3 (110, 480). The other end lies
    // between corners 2 and 4 in the same way.
    EXPECT_EQ(c6c7.e1, (Point2D{105, 490}));
    EXPECT_EQ(c6c7.e2, (Point2D{205, 490}));
    const PenningModel::DiscLine c1c2 = model.GetDiscLine(1);
    EXPECT_EQ(c1c2.e1, (Point2D{100, 220}));
    EXPECT_EQ(c1c2.e2, (Point2D{200, 220}));
    // C2/C3 passes through the mean of the C3 top corners and the C2 edge, as long as the wall midpoints'
    // line.
    const PenningModel::DiscLine c2c3 = model.GetDiscLine(2);
    EXPECT_EQ(c2c3.e1, (Point2D{100, 250}));
    EXPECT_EQ(c2c3.e2, (Point2D{200, 250}));
    const std::optional<PenningModel::Projection> pr = model.ProjectCentres(2);
    ASSERT_TRUE(pr);
    // p is the centre of the upper structure, here the middle of the C2 edge, and q is the centre
    // of C3. r and s are the points where their perpendiculars meet the disc line.
    EXPECT_EQ(pr->p, (Point2D{150, 240}));
    EXPECT_EQ(pr->q, (Point2D{150, 280}));
    EXPECT_EQ(pr->r, (Point2D{150, 250}));
    EXPECT_EQ(pr->s, (Point2D{150, 250}));
}

TEST(PenningModel, TheC1C2ConstructionProjectsTheMarrowAndC2EdgeCentres)
{
    // Disc line from the middle of C2 corner 3 and "MarrowP" (97, 217) to that of corner 4 and "MarrowA"
    // (203, 221); the upper centre is the marrow line's middle, the lower one the C2 edge's.
    const PenningModel model(AsymmetricFilm(), 1.0, 1.0);
    const PenningModel::DiscLine line = model.GetDiscLine(1);
    EXPECT_EQ(line.e1, (Point2D{97, 217}));
    EXPECT_EQ(line.e2, (Point2D{203, 221}));
    const std::optional<PenningModel::Projection> pr = model.ProjectCentres(1);
    ASSERT_TRUE(pr);
    EXPECT_EQ(pr->p, (Point2D{150, 198}));
    EXPECT_EQ(pr->q, (Point2D{150, 240}));
    // The disc line falls by 4 pixels over 106, so the feet of two centres that share x = 150 move
    // apart, to 149.21 and 150.79.
    EXPECT_NEAR(pr->r.x, 149.208674, 1e-6);
    EXPECT_NEAR(pr->r.y, 218.970139, 1e-6);
    EXPECT_NEAR(pr->s.x, 150.791326, 1e-6);
    EXPECT_NEAR(pr->s.y, 219.029861, 1e-6);
    // Points 24 (150, 220) and 25 (153, 224) differ by 3 and 4 pixels, which gives 5; the feet of
    // the projection are only about 1.6 apart.
    EXPECT_NEAR(model.GetTranslation(1), 5.0, 1e-9) << "still the distance of points 24 and 25";
}

TEST(PenningModel, DiscLineWithoutLengthIsNotMeasuredAndIsLeftOut)
{
    // C3 and C4 collapsed onto one point: the C3/C4 disc line has no direction.
    std::vector<POINT> film = RectangleFilm();
    // Points 12 to 19 are the corners of C4 and C3. The neighbouring disc lines keep a length
    // because C5 and the C2 edge still have their width.
    for (std::size_t i = 12; i < 20; ++i) {
        film[i] = {150, 300};
    }
    const PenningModel model(film, 0.5, 0.5);
    EXPECT_FALSE(model.ProjectCentres(3));
    EXPECT_TRUE(std::isnan(model.GetTranslation(3))) << "not a translation of 0 as if measured";
    for (int j : {1, 2, 4, 5, 6}) {
        EXPECT_TRUE(std::isfinite(model.GetTranslation(j))) << j;
    }
    FakeImage image;
    g::RecordingCanvas canvas;
    model.DrawLandmarks(image, canvas);
    std::size_t dashed = 0;
    for (const g::DrawCall& line : canvas.CallsOf(g::CallKind::DrawLine)) {
        // The dashed lines are the disc lines, normally six. The finite check below catches a
        // division by the missing length that reaches the canvas as NaN.
        dashed += line.pen->GetDashStyle() == g::DashStyle::Dash;
        for (const g::PointF& p : line.points) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
    }
    EXPECT_EQ(dashed, 5u);
}

TEST(PenningModel, LandmarkDisplayLabelsEveryLandmarkAndConstruction)
{
    const PenningModel model(RectangleFilm(), 0.5, 0.5);
    FakeImage image;
    g::RecordingCanvas canvas;
    model.DrawLandmarks(image, canvas);

    const std::vector<g::DrawCall> dots = canvas.CallsOf(g::CallKind::FillEllipse);
    ASSERT_EQ(dots.size(), 26u) << "22 corners and 4 named points; none for points 24 and 25";
    // A dot is 5 pixels wide and centred, so its rectangle starts 2.5 before the landmark.
    EXPECT_EQ(dots[0].rect.x, 100 - 2.5); // C2 corner 3 at point 20
    EXPECT_EQ(dots[0].rect.y, 240 - 2.5);
    EXPECT_EQ(dots[0].rect.width, 5.0);

    const std::vector<std::string> texts = canvas.Texts();
    // 22 corner labels, 4 named points and 3 named lines. Corners are labelled "vertebra,corner"
    // from C2 down to C7, the reverse of the tracing order.
    ASSERT_EQ(texts.size(), 29u);
    EXPECT_EQ(texts[0], "2,3");
    EXPECT_EQ(texts[1], "2,4");
    EXPECT_EQ(texts[2], "3,1");
    EXPECT_EQ(texts[21], "7,4");
    EXPECT_EQ((std::vector<std::string>(texts.begin() + 22, texts.end())),
              (std::vector<std::string>{"MarrowP", "MarrowA", "Occiput", "PDurum", "McGregor", "Marrow", "C2 edge"}));
    const std::vector<g::DrawCall> strings = canvas.CallsOf(g::CallKind::DrawString);
    // The label sits 2 pixels right of and 4 above the landmark at (100, 240).
    EXPECT_EQ(strings[0].rect.x, 102.0);
    EXPECT_EQ(strings[0].rect.y, 236.0);
    EXPECT_EQ(strings[0].font->GetSize(), 8.0);
    EXPECT_EQ(strings[22 + 4].rect.x, 152.0) << "McGregor's label beside the line's midpoint";
    EXPECT_EQ(strings[22 + 4].font->GetSize(), 10.0);

    std::size_t solid = 0, dashed = 0, dotted = 0;
    for (const g::DrawCall& line : canvas.CallsOf(g::CallKind::DrawLine)) {
        EXPECT_EQ(line.pen->GetColor(), g::Colors::White);
        EXPECT_EQ(line.pen->GetWidth(), 2.0);
        solid += line.pen->GetDashStyle() == g::DashStyle::Solid;
        dashed += line.pen->GetDashStyle() == g::DashStyle::Dash;
        dotted += line.pen->GetDashStyle() == g::DashStyle::Dot;
    }
    EXPECT_EQ(solid, 3u + 6u);
    EXPECT_EQ(dashed, 6u);
    // Two dotted lines for each of the six disc lines.
    EXPECT_EQ(dotted, 12u);
}

TEST(PenningModel, LandmarksWithoutAScreenPositionAreLeftOut)
{
    const PenningModel model(RectangleFilm(), 1.0, 1.0);
    FakeImage image;
    // Makes the conversion from image to screen fail for the whole drawing. Falling back to image
    // coordinates would put marks in the wrong place, so nothing may be drawn.
    image.fail.imageToScreen = true;
    g::RecordingCanvas canvas;
    model.DrawLandmarks(image, canvas);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillEllipse).empty()) << "no dot at the image position";
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty());
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty());
}

TEST(PenningModel, MadeOnlyForAFilmOfExactly28Points)
{
    EXPECT_FALSE(CreatePenningModel(nullptr, 1.0, 1.0));
    for (std::size_t n : {0u, 27u, 29u}) {
        auto film = IdleTestAnnotation(std::vector<POINT>(n, POINT{1, 1}));
        EXPECT_FALSE(CreatePenningModel(film.get(), 1.0, 1.0)) << n;
    }
    // The temporary annotation lives until the end of this statement, so the raw pointer stays
    // valid for the call.
    EXPECT_TRUE(CreatePenningModel(IdleTestAnnotation(RectangleFilm()).get(), 1.0, 1.0));
}

} // namespace

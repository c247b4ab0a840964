#include "annotation/chiro/penning/AnnotationChiroPenningLumbar.h"
#include "annotation/chiro/penning/PenningFixtures.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

std::vector<double> ResultsAfterDraw(CAnnotationChiroPenningLumbar& film, FakeImage& image,
                                     g::RecordingCanvas* into = nullptr)
{
    g::RecordingCanvas canvas;
    film.Draw(image, into ? *into : canvas);
    return film.GetResults();
}

TEST(AnnotationChiroPenningLumbar, TranslationIsMeasuredAtTheLinesEnds)
{
    std::vector<POINT> points = HorizontalLumbarFilm();
    points[3] = {210, 450}; // the L5 line ends 10 pixels further right than the S1 line
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    auto film = RestingTool<CAnnotationChiroPenningLumbar>(points);
    std::vector<double> r = ResultsAfterDraw(*film, image);
    ASSERT_EQ(r.size(), 41u);
    EXPECT_DOUBLE_EQ(r[28], -5.0) << "the upper end lies right of the foot, the S1 line runs rightwards";
    EXPECT_DOUBLE_EQ(r[29], 5.0) << "L4 ends 10 pixels left of L5";
    EXPECT_DOUBLE_EQ(r[34], 50.0);
    EXPECT_DOUBLE_EQ(r[35], 55.0);

    // Moving the lower end across the lower line changes nothing.
    points[1] = {200, 530};
    points[0] = {100, 530};
    EXPECT_DOUBLE_EQ(ResultsAfterDraw(*RestingTool<CAnnotationChiroPenningLumbar>(points), image)[28], -5.0);

    // Every line traced from right to left reverses the rule.
    std::vector<POINT> reversed = points;
    for (std::size_t k = 0; k < 7; ++k) {
        std::swap(reversed[2 * k], reversed[2 * k + 1]);
    }
    reversed[3] = {90, 450};
    reversed[2] = {200, 450};
    r = ResultsAfterDraw(*RestingTool<CAnnotationChiroPenningLumbar>(reversed), image);
    EXPECT_DOUBLE_EQ(r[28], -5.0) << "A = (90, 450) lies left of the foot at (100, 450)";
}

TEST(AnnotationChiroPenningLumbar, TiltedAndVerticalLowerLinesAtNonSquarePixels)
{
    struct Case {
        const char* name;
        std::vector<POINT> lines; // replacing the horizontal film's first lines
        std::size_t segment;
        double translation;
    };
    const Case cases[] = {
        // S1 rising to the right: the foot of the S1 end (200, 450) on the line through the L5 end (200, 400)
        // along S1's image direction (2, -1) is (180, 410); the L5 end lies right of it. 20 x 0.3 and 10 x 0.2
        // mm give 6.32.
        {"tilted S1 line", {{100, 500}, {200, 450}, {100, 400}, {200, 400}}, 0, -std::sqrt(40.0)},
        // A vertical S1 line counts as running rightwards: the L4 end 10 pixels right of the L5 end is negative.
        {"vertical S1 line", {{100, 500}, {100, 400}, {100, 450}, {200, 450}, {100, 400}, {210, 400}}, 1, -3.0},
        // Along the vertical S1 line itself the offset is 50 pixels down: 10 mm.
        {"along a vertical S1 line", {{100, 500}, {100, 400}, {100, 450}, {200, 450}}, 0, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<POINT> points = HorizontalLumbarFilm();
        std::copy(c.lines.begin(), c.lines.end(), points.begin());
        FakeImage image;
        image.SetSpacing(0.3, 0.2);
        const std::vector<double> r = ResultsAfterDraw(*RestingTool<CAnnotationChiroPenningLumbar>(points), image);
        EXPECT_NEAR(r[28 + c.segment], c.translation, 1e-9);
    }
}

TEST(AnnotationChiroPenningLumbar, AnglesAndOrientationsHaveYUpwards)
{
    struct Case {
        POINT start, end;
        double angle, ox, oy;
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {{0, 100}, {100, 0}, 45.0, h, h},    // the end higher on the image
        {{0, 0}, {100, 100}, -45.0, h, -h},  // lower
        {{100, 500}, {200, 500}, 0.0, 1, 0}, // horizontal, left to right
        {{200, 500}, {100, 500}, -180.0, -1, 0},
    };
    FakeImage image;
    for (const Case& c : cases) {
        std::vector<POINT> points = HorizontalLumbarFilm();
        points[0] = c.start;
        points[1] = c.end;
        const std::vector<double> r = ResultsAfterDraw(*RestingTool<CAnnotationChiroPenningLumbar>(points), image);
        EXPECT_NEAR(r[1], c.angle, 1e-9) << c.end.x;
        EXPECT_NEAR(r[8], c.ox, 1e-9);
        EXPECT_NEAR(r[9], c.oy, 1e-9);
    }
    std::vector<POINT> points = HorizontalLumbarFilm();
    points[2] = points[3] = {150, 450}; // L5 without length
    const std::vector<double> r = ResultsAfterDraw(*RestingTool<CAnnotationChiroPenningLumbar>(points), image);
    EXPECT_TRUE(std::isnan(r[2])) << "not measured, not 90 degrees";
    EXPECT_TRUE(std::isnan(r[22]));
    EXPECT_TRUE(std::isnan(r[23]));
    EXPECT_TRUE(std::isnan(r[29])) << "the L5 line gives the L4-L5 translation its direction";
    EXPECT_FALSE(std::isnan(r[28]));
}

TEST(AnnotationChiroPenningLumbar, ConstructionAddsTranslationLinesAndMarkers)
{
    std::vector<POINT> points = HorizontalLumbarFilm();
    points[3] = {210, 450};
    FakeImage image;
    auto film = RestingTool<CAnnotationChiroPenningLumbar>(points);
    g::RecordingCanvas plain;
    const std::vector<double> before = ResultsAfterDraw(*film, image, &plain);
    EXPECT_EQ(plain.CallsOf(g::CallKind::FillRectangle).size(), 14u);
    EXPECT_EQ(plain.CallsOf(g::CallKind::DrawLine).size(), 7u) << "each pair joined";
    EXPECT_EQ(plain.Texts(), (std::vector<std::string>{"F", "F"})) << "the shadow, then the label";

    EXPECT_TRUE(film->OnKeyDown(image, 'D', 0));
    g::RecordingCanvas construction;
    EXPECT_EQ(ResultsAfterDraw(*film, image, &construction), before);
    const std::vector<g::DrawCall> lines = construction.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 7u + 6u + 7u);
    // The S1/L5 translation from the foot (200, 450) to A (210, 450), then the S1 marker at (200, 500)
    // across the line, twice its length.
    EXPECT_EQ(lines[7].points.front(), (g::PointF{200, 450}));
    EXPECT_EQ(lines[7].points.back(), (g::PointF{210, 450}));
    EXPECT_EQ(lines[13].points.front(), (g::PointF{200, 500}));
    EXPECT_EQ(lines[13].points.back(), (g::PointF{200, 300}));

    // Incomplete: squares and pair lines only.
    points.pop_back();
    g::RecordingCanvas partial;
    ResultsAfterDraw(*RestingTool<CAnnotationChiroPenningLumbar>(points), image, &partial);
    EXPECT_EQ(partial.CallsOf(g::CallKind::DrawLine).size(), 6u);
    EXPECT_TRUE(partial.Texts().empty());
}

TEST(AnnotationChiroPenningLumbar, XmlCountsAreTheLumbarOnes)
{
    FakeImage image;
    auto film = RestingTool<CAnnotationChiroPenningLumbar>(HorizontalLumbarFilm());
    ResultsAfterDraw(*film, image);
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(film->ToXML(element), 1);
    const std::string text = element->ToString();
    for (const char* part : {"<angles count=\"7\">", "<orientations count=\"7\">", "<inter_angles count=\"6\">",
                             "<translations count=\"6\">", "<vertebral_depths count=\"7\">"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    CAnnotationChiroPenningLumbar again;
    ASSERT_EQ(again.FromXML(ParseXml(text)), 1);
    EXPECT_EQ(again.GetResults(), film->GetResults());
    EXPECT_EQ(again.GetPoints(), HorizontalLumbarFilm());
}

TEST(AnnotationChiroPenningLumbar, FourteenClicksTraceTheFilm)
{
    FakeImage image;
    CAnnotationChiroPenningLumbar film;
    const std::vector<POINT> points = HorizontalLumbarFilm();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        EXPECT_FALSE(film.OnLButtonDown(image, points[i])) << i;
    }
    EXPECT_TRUE(film.OnLButtonDown(image, points.back()));
    EXPECT_EQ(film.GetPoints(), points);
    EXPECT_EQ(film.GetState(), CTarnAnnotation::kStateDragging);
}

} // namespace

/*
 * Tests the Penning film annotation from tracing to saved XML. The measuring tests give a film its
 * points, draw it and then read one flat vector of 46 results, so the drawing has to come first.
 * That vector holds the film type at 0, eight level angles from 1, eight x/y orientations from 9,
 * seven inter-angles from 25, six translations from 32 and eight depths from 38. Levels run
 * upwards from C7, so the first entry of a group belongs to the lowest level. NaN stands for a
 * value that could not be measured and is kept apart from 0.
 */
#include "annotation/chiro/penning/AnnotationChiroPenning.h"
#include "annotation/chiro/penning/PenningFixtures.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Draws before reading, because Draw takes the image whose spacing turns pixels into millimetres.
// The canvas is only there to be drawn on and is thrown away.
std::vector<double> ResultsAfterDraw(CAnnotationChiroPenning& film, FakeImage& image)
{
    g::RecordingCanvas canvas;
    film.Draw(image, canvas);
    return film.GetResults();
}

// Wraps the child elements in a saved film with the rectangle film's 28 points, so a case spells
// out only the elements it is about.
std::string FilmXml(const std::string& children)
{
    return FigureXml("TA_ANNO_CHIRO_PENNING", RectangleFilm(), children);
}

TEST(AnnotationChiroPenning, RectangleFilmGivesTranslationsAndDepths)
{
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    auto film = RestingTool<CAnnotationChiroPenning>(RectangleFilm());
    const std::vector<double> r = ResultsAfterDraw(*film, image);
    ASSERT_EQ(r.size(), 46u);
    EXPECT_EQ(r[0], 1.0) << "a new film is a flexion film";
    // At 0.5 mm per pixel, C6's shift of 10 pixels gives 5 mm against C7 and -5 mm for C5 against
    // C6. The C1/C2 points are 3 pixels apart, which gives 1.5.
    const double translations[] = {5.0, -5.0, 0.0, 0.0, 0.0, 1.5};
    // Edges of 100 pixels measure 50 mm; McGregor's line runs from x = 80 to 220, so 140 pixels
    // give 70.
    const double depths[] = {50, 50, 50, 50, 50, 50, 50, 70};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(r[32 + i], translations[i], 1e-9) << i;
    }
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(r[38 + i], depths[i], 1e-9) << i;
        EXPECT_NEAR(r[1 + i], 0.0, 1e-9) << "every level is horizontal";
        // Orientations are stored as x, y pairs, so level i has its x at 9 + 2i. A horizontal
        // level traced from left to right has x = 1.
        EXPECT_NEAR(r[9 + 2 * i], 1.0, 1e-9);
    }
}

TEST(AnnotationChiroPenning, AFilmOfMorePointsThanItsLandmarksMeasuresNoTranslation)
{
    // A film saved with a point past its 28 landmarks has no model to measure its segments with: not a
    // translation of 0 as if measured. Its levels are still measured.
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    std::vector<POINT> points = RectangleFilm();
    // This is point 29. A film one point short behaves differently: nothing is computed and its
    // results stay at 0.
    points.push_back({400, 400});
    auto film = RestingTool<CAnnotationChiroPenning>(points);
    const std::vector<double> r = ResultsAfterDraw(*film, image);
    ASSERT_EQ(r.size(), 46u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::isnan(r[32 + i])) << i << ": " << r[32 + i];
    }
    EXPECT_NEAR(r[38], 50.0, 1e-9);
}

TEST(AnnotationChiroPenning, DepthsAverageTheUpperAndLowerEdgesWithEachAxisSpacing)
{
    // C7's upper edge runs from corner 1 (100, 500) to corner 2 (200, 520): 30.27 mm at 0.3 x 0.2 mm; its
    // lower edge from corner 3 (100, 540) to corner 4 (220, 540): 36 mm. The three upper levels are lines.
    FakeImage image;
    image.SetSpacing(0.3, 0.2);
    auto film = RestingTool<CAnnotationChiroPenning>(AsymmetricFilm());
    const std::vector<double> r = ResultsAfterDraw(*film, image);
    // The C2 edge spans 92 by 8 pixels, so 27.6 by 1.6 mm and a length of 27.646338. Swapping the
    // two spacings or using one for both axes would miss these values. C6 to C3 keep their level
    // edges of 100 pixels, 30 mm each.
    const double depths[] = {33.132746, 30.0, 30.0, 30.0, 30.0, 27.646338, 36.141942, 48.166378};
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_NEAR(r[38 + k], depths[k], 1e-6) << k;
    }
}

TEST(AnnotationChiroPenning, TiltedLevelHasItsAngleAndInterAngle)
{
    std::vector<POINT> points = RectangleFilm();
    // Both edges of C6 run 80 pixels to the right and 60 up. The length stays 100 pixels, the unit
    // vector is (0.8, -0.6) and the angle is atan(60 / 80) = 36.87 degrees.
    const POINT c6[] = {{100, 400}, {180, 340}, {124, 432}, {204, 372}};
    // C6 holds points 4 to 7, after the four corners of C7.
    std::copy(std::begin(c6), std::end(c6), points.begin() + 4);
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    auto film = RestingTool<CAnnotationChiroPenning>(points);
    const std::vector<double> r = ResultsAfterDraw(*film, image);
    EXPECT_NEAR(r[2], 36.869898, 1e-6) << "pointing up the image";
    EXPECT_NEAR(r[11], 0.8, 1e-9);
    EXPECT_NEAR(r[12], -0.6, 1e-9) << "image axes, y not turned";
    // An inter-angle is the lower level's angle minus the upper one's: C7 to C6 gives 0 - 36.87,
    // and C6 to C5 gives 36.87 - 0.
    EXPECT_NEAR(r[25], -36.869898, 1e-6);
    EXPECT_NEAR(r[26], 36.869898, 1e-6);
    EXPECT_NEAR(r[39], 50.0, 1e-9);

    // Traced from right to left, the reference turns round and the signs stay with "up the image".
    for (POINT& p : points) {
        // C6 now runs from (300, 400) to (220, 340), so its direction has a negative x while it
        // still climbs the image.
        p.x = 400 - p.x;
    }
    auto mirrored = RestingTool<CAnnotationChiroPenning>(points);
    EXPECT_NEAR(ResultsAfterDraw(*mirrored, image)[2], 36.869898, 1e-6);
}

TEST(AnnotationChiroPenning, LevelWithoutDirectionIsNotMeasured)
{
    std::vector<POINT> points = RectangleFilm();
    points[22] = points[23] = {150, 200}; // the marrow line (level 6) has no length
    FakeImage image;
    auto film = RestingTool<CAnnotationChiroPenning>(points);
    const std::vector<double> r = ResultsAfterDraw(*film, image);
    EXPECT_TRUE(std::isnan(r[1 + 6])) << "not a 90-degree angle as if measured";
    // Level 6 takes part in inter-angles 5 (levels 5 and 6) and 6 (levels 6 and 7), so both are
    // lost. Inter-angle 4 uses levels 4 and 5 and keeps its value.
    EXPECT_TRUE(std::isnan(r[25 + 5]));
    EXPECT_TRUE(std::isnan(r[25 + 6]));
    EXPECT_NEAR(r[25 + 4], 0.0, 1e-9);
    EXPECT_NEAR(r[1 + 7], 0.0, 1e-9);

    // Written without a value, it reads back as not measured.
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(film->ToXML(element), 1);
    // This film is read but not drawn, so the NaN at index 7 comes from the XML and not from a new
    // measurement.
    CAnnotationChiroPenning again;
    ASSERT_EQ(again.FromXML(ParseXml(element->ToString())), 1);
    EXPECT_TRUE(std::isnan(again.GetResults()[7]));
    EXPECT_NEAR(again.GetResults()[8], 0.0, 1e-9);
}

TEST(AnnotationChiroPenning, XmlKeepsEveryValueInItsOrder)
{
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    auto film = RestingTool<CAnnotationChiroPenning>(RectangleFilm());
    // Moves the type away from the flexion default, so a type lost on the way through the XML
    // would show.
    film->OnKeyDown(image, 'E', 0);
    ResultsAfterDraw(*film, image);
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(film->ToXML(element), 1);
    const std::string text = element->ToString();
    // The fragments reach across the borders between elements, so they pin which group directly
    // follows which, not just that each is present.
    const char* order[] = {"</points><film_type value=\"extension\"/><angles count=\"8\"><theta value=\"0.000000\"/>",
                           "</angles><orientations count=\"8\"><orientation x=\"1.000000\" y=\"0.000000\"/>",
                           "</orientations><inter_angles count=\"7\"><theta",
                           "</inter_angles><translations count=\"6\"><dist value=\"5.000000\"/><dist "
                           "value=\"-5.000000\"/>",
                           "<dist value=\"1.500000\"/></translations><vertebral_depths count=\"8\"><depth "
                           "value=\"50.000000\"/>",
                           "<depth value=\"70.000000\"/></vertebral_depths></annotation>"};
    std::size_t at = 0;
    for (const char* part : order) {
        // Searching on from the previous match makes the order count: a group written too early is
        // not found.
        const std::size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << text;
        at = found;
    }
    auto again = std::dynamic_pointer_cast<CAnnotationChiroPenning>(CreateAnnotationFromXml(ParseXml(text)));
    ASSERT_TRUE(again);
    // Exact comparison works here because values such as 1.5 and 50 survive six decimals unchanged
    // and none is NaN, which would not equal itself.
    EXPECT_EQ(again->GetResults(), film->GetResults()) << "read back before any drawing";
    EXPECT_EQ(again->GetState(), CTarnAnnotation::kStateIdle);

    CAnnotationChiroPenning creating;
    auto empty = std::make_shared<xmlcc::Element>("annotation");
    EXPECT_EQ(creating.ToXML(empty), 0) << "a film still being traced writes nothing";
}

TEST(AnnotationChiroPenning, XmlReadsFilmTypeAndArraysByTheirRules)
{
    struct Case {
        std::string children;
        // When this is 0 only the return value is checked; index and value are then unused.
        int result; // FromXML
        std::size_t index;
        double value;
    };
    // Ten children under a count of 99: neither number may carry values past the eight angles into
    // the orientations that follow them.
    std::string tenThetas = "<angles count=\"99\">";
    for (int i = 0; i < 10; ++i) {
        tenThetas += "<theta value=\"" + std::to_string(i + 1) + "\"/>";
    }
    tenThetas += "</angles>";
    // A film type without a value keeps the flexion default of 1, while an unknown word gives 0,
    // the same as neutral. A count must be present and start with an integer, but it does not
    // limit the reading: under a count of 1 the second dist is still read and lands at 32 + 1 =
    // 33.
    const Case cases[] = {
        {"<film_type value=\"extension\"/>", 1, 0, -1.0},
        {"<film_type value=\"neutral\"/>", 1, 0, 0.0},
        {"<film_type value=\"sideways\"/>", 1, 0, 0.0},
        {"<film_type/>", 1, 0, 1.0},
        {tenThetas, 1, 8, 8.0},
        {tenThetas, 1, 9, 0.0}, // the ninth and tenth are ignored: index 9 is the first orientation's x
        {"<angles count=\"8\"><theta value=\"abc\"/></angles>", 0, 0, 0.0},
        {"<angles count=\"8\"><theta value=\"nan\"/></angles>", 0, 0, 0.0},
        {"<angles count=\"eight\"><theta value=\"1\"/></angles>", 0, 0, 0.0},
        {"<angles count=\"-\"><theta value=\"1\"/></angles>", 0, 0, 0.0},
        {"<angles count=\"99999999999\"><theta value=\"1\"/></angles>", 0, 0, 0.0}, // beyond the int range
        // A count only has to begin with an integer.
        {"<angles count=\" 8x\"><theta value=\"1\"/></angles>", 1, 1, 1.0},
        {"<angles count=\"8\"><theta value=\"2.5deg\"/></angles>", 1, 1, 2.5}, // the leading number, as written
        {"<angles><theta value=\"4\"/></angles>", 1, 1, 0.0},                  // without a count nothing is read
        {"<translations count=\"1\"><dist value=\"2.5\"/><dist value=\"3.5\"/></translations>", 1, 33, 3.5},
        // The third orientation lacks y: the fourth child fills orientation 2.
        {"<orientations count=\"8\"><orientation x=\"1\" y=\"0\"/><orientation x=\"0\" y=\"1\"/>"
         "<orientation x=\"9\"/><orientation x=\"0.6\" y=\"0.8\"/></orientations>",
         1, 13, 0.6},
    };
    for (const Case& c : cases) {
        CAnnotationChiroPenning film;
        ASSERT_EQ(film.FromXML(ParseXml(FilmXml(c.children))), c.result) << c.children;
        if (c.result == 1) {
            EXPECT_EQ(film.GetResults()[c.index], c.value) << c.children;
            EXPECT_EQ(film.GetPoints().size(), 28u);
        }
    }
}

TEST(AnnotationChiroPenning, ASavedValueNoFilmCanHaveIsNotMeasuredWithOneWarning)
{
    StartProcessLog();
    struct Case {
        std::string children;
        std::size_t index;
        double value; // NaN: not measured
    };
    const double notMeasured = std::nan("");
    // Unlike text that is no number, which makes FromXML return 0, these values let the film load
    // and only lose themselves. 1e300 still fits a double, 1e999 does not, and -400 degrees is
    // more than a full turn.
    const Case cases[] = {
        {"<angles count=\"8\"><theta value=\"1e300\"/></angles>", 1, notMeasured},
        {"<inter_angles count=\"7\"><theta value=\"-400\"/></inter_angles>", 25, notMeasured},
        {"<translations count=\"6\"><dist value=\"1e999\"/></translations>", 32, notMeasured},
        {"<vertebral_depths count=\"8\"><depth value=\"1e300\"/></vertebral_depths>", 38, notMeasured},
        // An orientation no unit vector can have is a level without direction.
        {"<orientations count=\"8\"><orientation x=\"1e300\" y=\"0\"/></orientations>", 9, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        // A new capture for each case keeps the warnings of earlier cases out of the count.
        const LogCapture log;
        CAnnotationChiroPenning film;
        ASSERT_EQ(film.FromXML(ParseXml(FilmXml(c.children))), 1);
        EXPECT_EQ(log.Count("WARNING: Saved value "), 1) << log.Text();
        const double read = film.GetResults()[c.index];
        // NaN is unequal to everything, itself included, so the not-measured cases need isnan.
        EXPECT_TRUE(std::isnan(c.value) ? std::isnan(read) : read == c.value) << read;
    }
}

TEST(AnnotationChiroPenning, HandlesAndLabelOrTheLandmarkDisplay)
{
    FakeImage image;
    auto film = RestingTool<CAnnotationChiroPenning>(RectangleFilm());
    g::RecordingCanvas canvas;
    film->Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 28u);
    std::vector<g::DrawCall> texts = canvas.CallsOf(g::CallKind::DrawString);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "F");
    EXPECT_EQ(texts.back().rect.x, 220.0) << "20 pixels right of point 1";
    EXPECT_EQ(texts.back().rect.y, 500.0);

    // Point 0 right of point 1: right of and above point 0.
    std::vector<POINT> swapped = RectangleFilm();
    // Point 0 is now (200, 500), so the label is expected at 200 + 20 and 500 - 20.
    std::swap(swapped[0], swapped[1]);
    auto other = RestingTool<CAnnotationChiroPenning>(swapped);
    other->OnKeyDown(image, 'N', 0);
    g::RecordingCanvas otherCanvas;
    other->Draw(image, otherCanvas);
    texts = otherCanvas.CallsOf(g::CallKind::DrawString);
    EXPECT_EQ(texts.back().text, "N");
    EXPECT_EQ(texts.back().rect.x, 220.0);
    EXPECT_EQ(texts.back().rect.y, 480.0);

    EXPECT_TRUE(film->OnKeyDown(image, 'D', 0));
    g::RecordingCanvas landmarks;
    film->Draw(image, landmarks);
    EXPECT_TRUE(landmarks.CallsOf(g::CallKind::FillRectangle).empty());
    EXPECT_EQ(landmarks.CallsOf(g::CallKind::FillEllipse).size(), 26u);
    // The sum of the 9 solid, 6 dashed and 12 dotted lines that the model draws for this film.
    EXPECT_EQ(landmarks.CallsOf(g::CallKind::DrawLine).size(), 27u);

    // With 27 points the display flag has no effect and nothing is computed or labelled.
    std::vector<POINT> short27 = RectangleFilm();
    short27.pop_back();
    auto incomplete = RestingTool<CAnnotationChiroPenning>(short27);
    incomplete->OnKeyDown(image, 'D', 0);
    g::RecordingCanvas partial;
    incomplete->Draw(image, partial);
    EXPECT_EQ(partial.CallsOf(g::CallKind::FillRectangle).size(), 27u);
    EXPECT_TRUE(partial.Texts().empty());
    // The 0 is the untouched initial value; a measured C7 would have a depth above 0.
    EXPECT_EQ(incomplete->GetResults()[38], 0.0);
}

TEST(AnnotationChiroPenning, OnlyTheLetterKeysAreHandled)
{
    struct Case {
        KeyCode key;
        bool handled;
        double type; // GetResults()[0] afterwards, starting from flexion
    };
    // The numbers are the ASCII codes of lower-case d, e, f and n, which must be refused and
    // change nothing. D is handled too, but it switches the construction display on and leaves the
    // film type alone.
    const Case cases[] = {{'E', true, -1.0}, {'N', true, 0.0},  {'F', true, 1.0},  {'D', true, 1.0},
                          {100, false, 1.0}, {101, false, 1.0}, {102, false, 1.0}, {110, false, 1.0}};
    FakeImage image;
    for (const Case& c : cases) {
        CAnnotationChiroPenning film;
        EXPECT_EQ(film.OnKeyDown(image, c.key, 0), c.handled) << c.key;
        EXPECT_EQ(film.GetResults()[0], c.type) << c.key;
        EXPECT_EQ(film.ShowsConstruction(), c.key == 'D') << c.key;
    }
}

TEST(AnnotationChiroPenning, TwentyEightClicksTraceTheFilm)
{
    FakeImage image;
    CAnnotationChiroPenning film;
    EXPECT_TRUE(film.OnMouseMove(image, {5, 5}));
    EXPECT_TRUE(film.GetPoints().empty()) << "no point to follow before the first click";
    const std::vector<POINT> points = RectangleFilm();
    // Stops one short of the end, because the last click has a different return value.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        EXPECT_FALSE(film.OnLButtonDown(image, points[i])) << i;
        // After a click the last point follows the mouse. The next click has to replace this (1,
        // 2) rather than add to it, or the final comparison with the 28 points would fail.
        film.OnMouseMove(image, {1, 2});
        EXPECT_EQ(film.GetPoints().back(), (POINT{1, 2}));
    }
    EXPECT_TRUE(film.OnLButtonDown(image, points.back()));
    EXPECT_EQ(film.GetPoints(), points);
    // The film is complete but not yet idle: the last click leaves it in the dragging state.
    EXPECT_EQ(film.GetState(), CTarnAnnotation::kStateDragging);
}

} // namespace

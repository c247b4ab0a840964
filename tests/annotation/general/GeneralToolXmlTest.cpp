// Every kind of this folder created by its name, written to XML and read back as a new annotation.
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// One kind with a point list that its reader accepts and must hand back unchanged.
struct KindCase {
    const char* type;
    const char* className;
    std::vector<POINT> points;
};

// The lists differ in length because the kinds do: one point for the axis and the markers, three
// for the measures, four for the angle and five for the Cobb angle. The negative x of one marker
// checks that the sign survives.
const KindCase kKinds[] = {
    {"TA_ANNO_MEASURE", "CAnnotationMeasure", {{0, 0}, {100, 0}, {100, 0}}},
    {"TA_ANNO_ANGLE", "CAnnotationAngle", {{50, 50}, {100, 50}, {50, 0}, {70, 30}}},
    {"TA_ANNO_COBBANGLE", "CAnnotationCobbangle", {{10, 100}, {210, 100}, {10, 100}, {183, 0}, {150, 80}}},
    {"TA_ANNO_VAXIS", "CAnnotationVAxis", {{120, 7}}},
    {"TA_ANNO_MARKX", "CAnnotationMarkX", {{100, 100}}},
    {"TA_ANNO_MARKX_STAR", "CAnnotationMarkX_Star", {{100, 100}}},
    {"TA_ANNO_MARKER_L", "CAnnotationMarkerL", {{40, 60}}},
    {"TA_ANNO_MARKER_R", "CAnnotationMarkerR", {{-4, 60}}},
    {"TA_ANNO_MEASURE_COMPARE", "CAnnotationMeasureCompare", {{0, 0}, {10, 0}, {30, 0}}},
};

TEST(GeneralToolXml, EveryKindRoundTripsThroughTheFactory)
{
    for (const KindCase& c : kKinds) {
        AnnotationPtr made = CreateAnnotationFromXml(ParseXml(FigureXml(c.type, c.points)));
        ASSERT_TRUE(made) << c.type;
        EXPECT_EQ(made->GetType(), c.type);
        EXPECT_EQ(made->GetPoints(), c.points) << c.type;

        // The XML read first has colour set 0, so finding 2 after the second reading shows that
        // ToXML wrote the changed value.
        made->SetColorSet(2);
        auto element = std::make_shared<xmlcc::Element>("annotation");
        ASSERT_EQ(made->ToXML(element), 1) << c.type;
        AnnotationPtr again = CreateAnnotationFromXml(ParseXml(element->ToString()));
        ASSERT_TRUE(again) << c.type;
        EXPECT_EQ(again->GetType(), c.type);
        EXPECT_EQ(again->GetColorSet(), 2) << c.type;
        EXPECT_EQ(again->GetPoints(), c.points) << c.type;

        // A copy through the factory keeps the class, so it draws the same.
        AnnotationPtr copy = CreateAnnotation(c.type, again);
        // The copy was taken before either object was drawn, so a draw that alters its own figure
        // cannot influence the comparison. Texts are compared in full, the other calls only by
        // their number.
        ASSERT_TRUE(copy) << c.type;
        FakeImage image;
        g::RecordingCanvas first, second;
        again->Draw(image, first);
        copy->Draw(image, second);
        EXPECT_FALSE(first.Calls().empty()) << c.type;
        EXPECT_EQ(first.Texts(), second.Texts()) << c.type;
        EXPECT_EQ(first.Calls().size(), second.Calls().size()) << c.type;
    }
}

TEST(GeneralToolXml, AnglesRefuseAWrongPointCountAndTheFactoryGivesNothing)
{
    // One point fewer than the angle's four and one more than the Cobb angle's five, so the count
    // is tested from both sides.
    const std::vector<POINT> three{{1, 1}, {2, 2}, {3, 3}};
    const std::vector<POINT> six{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
    EXPECT_FALSE(CreateAnnotationFromXml(ParseXml(FigureXml("TA_ANNO_ANGLE", three))));
    EXPECT_FALSE(CreateAnnotationFromXml(ParseXml(FigureXml("TA_ANNO_COBBANGLE", six))));
}

TEST(GeneralToolXml, TooFewPointsAreRefusedOrDrawNothing)
{
    // With refused set the factory must return null; otherwise the annotation exists but draws
    // nothing.
    struct Case {
        const char* type;
        std::size_t points;
        bool refused;
    };
    // The angle kinds check their count while reading, one point short being enough to refuse
    // them. The others accept a list that is too short, so their Draw has to cope with it.
    const Case cases[] = {
        {"TA_ANNO_MEASURE", 1, false},  {"TA_ANNO_ANGLE", 3, true},     {"TA_ANNO_COBBANGLE", 4, true},
        {"TA_ANNO_VAXIS", 0, false},    {"TA_ANNO_MARKX", 0, false},    {"TA_ANNO_MARKX_STAR", 0, false},
        {"TA_ANNO_MARKER_L", 0, false}, {"TA_ANNO_MARKER_R", 0, false}, {"TA_ANNO_MEASURE_COMPARE", 1, false},
    };
    for (const Case& c : cases) {
        // The parentheses matter: they give c.points copies of (20, 30), where braces would make a
        // list of elements.
        const std::vector<POINT> points(c.points, POINT{20, 30});
        AnnotationPtr made = CreateAnnotationFromXml(ParseXml(FigureXml(c.type, points)));
        if (c.refused) {
            EXPECT_FALSE(made) << c.type;
            continue;
        }
        ASSERT_TRUE(made) << c.type;
        FakeImage image(100, 100);
        g::RecordingCanvas canvas;
        made->Draw(image, canvas);
        EXPECT_TRUE(canvas.Calls().empty()) << c.type;
        // Nothing is left on the overlay's canvas that would stop a later annotation from drawing.
        made->Draw(image, image.GetCanvas());
        // A line one pixel wide centred on y 90.5 covers row 90, from x 10 to 90, so pixel (50,
        // 90) must be set.
        image.GetCanvas().DrawLine(g::Pen(g::Colors::White, 1.0), {10, 90.5}, {90, 90.5});
        EXPECT_TRUE(IsSet(image, 50, 90)) << c.type;
    }
}

} // namespace

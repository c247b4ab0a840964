// The horizontal angle, the orthogonal angle and the level tool on the fake image and the recording canvas.
#include "annotation/chiro/angles/AnnotationChiroLevelTool.h"
#include "annotation/chiro/angles/HorizontalAngles.h"
#include "annotation/support/DrawnFigureTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// One drawing and the labels expected from it, text with position. An empty list means that no
// label may be drawn.
struct AngleCase {
    const char* name;
    std::vector<POINT> points;
    std::vector<PlacedLabel> labels;
};

TEST(HorizontalAngle, AngleToTheHorizontalBelowTheSecondLandmark)
{
    // Each label sits 10 below the second landmark, so (100, 0) gives (100, 10). The angle has no
    // sign: the rising and the falling diagonal both read 45.00°, whichever landmark comes first.
    const AngleCase cases[] = {
        {"horizontal", {{0, 0}, {100, 0}}, {{"0.00°", {100, 10}}}},
        {"vertical", {{50, 0}, {50, 100}}, {{"90.00°", {50, 110}}}},
        {"rising one over one", {{0, 1}, {1, 0}}, {{"45.00°", {1, 10}}}},
        {"falling, either order", {{100, 100}, {0, 0}}, {{"45.00°", {0, 10}}}},
        // Two landmarks in one place have no direction: no angle rather than a false 0.00°.
        {"coincident landmarks", {{30, 30}, {30, 30}}, {}},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        g::RecordingCanvas canvas;
        DrawFromXml(canvas, image, CAnnotationChiroHorizontalAngle::kTypeName, c.points);
        EXPECT_EQ(PlacedLabels(canvas), c.labels);
        // This holds for the coincident landmarks too: the angle disappears, the two handles stay.
        EXPECT_EQ(HandleCentres(canvas).size(), 2u);
    }
}

TEST(HorizontalAngle, LineCrossesTheImageThroughTheSecondLandmark)
{
    FakeImage image;
    g::RecordingCanvas canvas;
    DrawFromXml(canvas, image, CAnnotationChiroHorizontalAngle::kTypeName, {{200, 100}, {100, 100}});
    // One horizontal line is expected, at the height of the second landmark. It reaches 10000 to
    // the left of x = 100 and 10001 to the right, and the first landmark plays no part in it.
    EXPECT_EQ(DrawnLines(canvas), (std::vector<Segment>{{{100 - 10000, 100}, {100 + 10001, 100}}}));

    // The angle is measured on the image points, the line drawn on the screen points.
    image.SetZoom(2.0, 1.0);
    g::RecordingCanvas zoomed;
    // At zoom 2 x 1 the second landmark lands on screen point (200, 100), where the slope would
    // read 26.57°. A label of 45.00° is therefore only possible from the image points.
    DrawFromXml(zoomed, image, CAnnotationChiroHorizontalAngle::kTypeName, {{0, 0}, {100, 100}});
    EXPECT_EQ(LabelTexts(zoomed), std::vector<std::string>{"45.00°"});
}

TEST(HorizontalOrthogonalAngle, PerpendicularThroughTheFirstLandmarkAndItsAngle)
{
    // The angle belongs to the perpendicular, so it is 90° less the segment's own: a level segment
    // reads 90.00°, an upright one 0.00°. The label hangs 10 below the first landmark here, not
    // the second: (100, 50) gives (100, 60).
    const AngleCase cases[] = {
        {"horizontal segment: vertical perpendicular", {{100, 50}, {200, 50}}, {{"90.00°", {100, 60}}}},
        {"vertical segment: horizontal perpendicular", {{100, 50}, {100, 150}}, {{"0.00°", {100, 60}}}},
        {"diagonal", {{0, 0}, {10, 10}}, {{"45.00°", {0, 10}}}},
        {"coincident landmarks", {{30, 30}, {30, 30}}, {}},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        g::RecordingCanvas canvas;
        DrawFromXml(canvas, image, CAnnotationChiroHorizontalOrthogonalAngle::kTypeName, c.points);
        EXPECT_EQ(PlacedLabels(canvas), c.labels);
    }

    FakeImage image;
    g::RecordingCanvas canvas;
    // The type name is spelled out instead of taken from the constant, so the test also fails if
    // the constant and the name found in stored XML drift apart.
    DrawFromXml(canvas, image, "TA_ANNO_CHIRO_HORIZONTALORTHOGONALANGLE", {{100, 50}, {200, 50}});
    // s = (-1, 0), n = (0, 1): the perpendicular, then the segment.
    EXPECT_EQ(DrawnLines(canvas),
              (std::vector<Segment>{{{100, 50 - 10000}, {100, 50 + 10001}}, {{100, 50}, {200, 50}}}));

    // This tool measures on the screen points: at zoom 2 x 1 the segment (0,0)-(100,100) is (0,0)-(200,100).
    image.SetZoom(2.0, 1.0);
    g::RecordingCanvas zoomed;
    DrawFromXml(zoomed, image, CAnnotationChiroHorizontalOrthogonalAngle::kTypeName, {{0, 0}, {100, 100}});
    // The screen segment rises 100 over 200, which is 26.57°, and 90 - 26.57 = 63.43. Image points
    // would have given 45.00°.
    EXPECT_EQ(LabelTexts(zoomed), std::vector<std::string>{"63.43°"});
}

// The spacing is the pixel size in millimetres, x first and then y. Without a value the image has
// no spacing and the offset is expected in pixels.
struct LevelCase {
    const char* name;
    const char* type;
    std::vector<POINT> points;
    std::optional<std::pair<double, double>> spacing;
    PlacedLabel label;
};

TEST(LevelTool, TiltAndOffsetAcrossTheLevelDirection)
{
    // The landmarks lie 100 apart along the level direction and 10 across it: atan(10 / 100) =
    // 5.71°, and 10 pixels * 0.5 mm = 5.00mm. The label starts 5 past the second landmark along
    // the level direction, or 60 before it when the landmarks run backwards, and 10 across: (200,
    // 110) gives (205, 120), while reversed (100, 100) gives (40, 110). The vertical tool swaps
    // the axes.
    const LevelCase cases[] = {
        {"horizontal",
         "TA_ANNO_CHIRO_LEVELTOOL",
         {{100, 100}, {200, 110}},
         {{0.5, 0.5}},
         {"5.71°\n5.00mm", {205, 120}}},
        {"horizontal, reversed: label left of the second landmark",
         "TA_ANNO_CHIRO_HLEVELTOOL",
         {{200, 110}, {100, 100}},
         {{0.5, 0.5}},
         {"5.71°\n5.00mm", {40, 110}}},
        {"vertical", "TA_ANNO_CHIRO_VLEVELTOOL", {{100, 100}, {110, 200}}, {{0.5, 0.5}}, {"5.71°\n5.00mm", {120, 205}}},
        {"vertical, reversed: label above the second landmark",
         "TA_ANNO_CHIRO_VLEVELTOOL",
         {{110, 200}, {100, 100}},
         {{0.5, 0.5}},
         {"5.71°\n5.00mm", {110, 40}}},
        // The offset of the horizontal tool runs along the rows (y spacing), the vertical's along the columns.
        {"horizontal uses the y spacing",
         "TA_ANNO_CHIRO_LEVELTOOL",
         {{100, 100}, {200, 110}},
         {{0.5, 0.25}},
         {"5.71°\n2.50mm", {205, 120}}},
        {"vertical uses the x spacing",
         "TA_ANNO_CHIRO_VLEVELTOOL",
         {{100, 100}, {110, 200}},
         {{0.25, 0.5}},
         {"5.71°\n2.50mm", {120, 205}}},
        {"no spacing: pixels",
         "TA_ANNO_CHIRO_LEVELTOOL",
         {{100, 100}, {200, 110}},
         std::nullopt,
         {"5.71°\n10.00px", {205, 120}}},
        {"level landmarks",
         "TA_ANNO_CHIRO_LEVELTOOL",
         {{100, 100}, {200, 100}},
         {{1.0, 1.0}},
         {"0.00°\n0.00mm", {205, 110}}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        // The spacing is cleared explicitly, so the pixel case does not depend on what the fake
        // image starts with.
        c.spacing ? image.SetSpacing(c.spacing->first, c.spacing->second) : image.ClearSpacing();
        g::RecordingCanvas canvas;
        DrawFromXml(canvas, image, c.type, c.points);
        // Angle and offset form one label with a line break in it, so exactly one entry is
        // expected.
        EXPECT_EQ(PlacedLabels(canvas), std::vector<PlacedLabel>{c.label});
    }
}

TEST(LevelTool, DashedReferenceToTheCornerWithItsHandle)
{
    FakeImage image;
    g::RecordingCanvas horizontal;
    DrawFromXml(horizontal, image, "TA_ANNO_CHIRO_LEVELTOOL", {{100, 100}, {200, 110}});
    const auto lines = horizontal.CallsOf(g::CallKind::DrawLine);
    // The checks below index both lines, so a wrong count has to end the test here.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (Segment{{100, 100}, {200, 110}}));
    EXPECT_EQ(lines[0].pen->GetDashStyle(), g::DashStyle::Solid);
    // The corner takes x from the second landmark and y from the first: (200, 100). The dashed
    // line from the first landmark to it is the level that the tilt is measured against.
    EXPECT_EQ(lines[1].points, (Segment{{100, 100}, {200, 100}}));
    EXPECT_EQ(lines[1].pen->GetDashStyle(), g::DashStyle::Dash);
    // Only two points are given; the third handle belongs to the derived corner.
    EXPECT_EQ(HandleCentres(horizontal), (std::vector<g::PointF>{{100, 100}, {200, 110}, {200, 100}}));

    g::RecordingCanvas vertical;
    DrawFromXml(vertical, image, "TA_ANNO_CHIRO_VLEVELTOOL", {{100, 100}, {110, 200}});
    // For the vertical tool the corner swaps its sources: x from the first landmark, y from the
    // second, giving (100, 200).
    EXPECT_EQ(DrawnLines(vertical)[1], (Segment{{100, 100}, {100, 200}}));
}

TEST(LevelTool, CoincidentLandmarksShowNoMeasurement)
{
    FakeImage image;
    g::RecordingCanvas canvas;
    DrawFromXml(canvas, image, "TA_ANNO_CHIRO_LEVELTOOL", {{100, 100}, {100, 100}});
    EXPECT_TRUE(LabelTexts(canvas).empty());
    // The corner falls on the same spot as both landmarks and still gets its handle, hence three.
    EXPECT_EQ(HandleCentres(canvas).size(), 3u);
}

TEST(LevelTool, DirectionInXml)
{
    struct Case {
        const char* name;
        const char* type;
        const char* child; // appended inside the annotation element
        bool vertical;
    };
    // The type name decides only when there is no vertical child. Once the child is there it
    // overrides the name, and just the value 1 means vertical: a VLEVELTOOL with value 2, with yes
    // or with no value at all comes out horizontal.
    const Case cases[] = {
        {"vertical name without child", "TA_ANNO_CHIRO_VLEVELTOOL", "", true},
        {"horizontal name without child", "TA_ANNO_CHIRO_HLEVELTOOL", "", false},
        {"plain name without child", "TA_ANNO_CHIRO_LEVELTOOL", "", false},
        {"value 1", "TA_ANNO_CHIRO_LEVELTOOL", R"(<vertical value="1"/>)", true},
        {"value 2", "TA_ANNO_CHIRO_VLEVELTOOL", R"(<vertical value="2"/>)", false},
        {"value yes", "TA_ANNO_CHIRO_VLEVELTOOL", R"(<vertical value="yes"/>)", false},
        {"child without value", "TA_ANNO_CHIRO_VLEVELTOOL", R"(<vertical/>)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = FigureXml(c.type, {{1, 2}, {3, 4}}, c.child);
        const auto tool = std::dynamic_pointer_cast<CAnnotationChiroLevelTool>(CreateAnnotationFromXml(ParseXml(xml)));
        // The cast gives null when the factory returns nothing or another class, so the test must
        // stop before using the pointer.
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->IsVertical(), c.vertical);
    }

    // A tool read under the vertical name is written under the plain name. The direction then
    // lives in the child element alone, so losing that child would turn the tool horizontal on the
    // next reading.
    const AnnotationPtr read = FigureFromXml("TA_ANNO_CHIRO_VLEVELTOOL", {{1, 2}, {3, 4}});
    const std::string written = WrittenXml(*read);
    EXPECT_NE(written.find(R"(type="TA_ANNO_CHIRO_LEVELTOOL")"), std::string::npos) << written;
    EXPECT_NE(written.find(R"(<vertical value="1"/>)"), std::string::npos) << written;
    const auto back = std::dynamic_pointer_cast<CAnnotationChiroLevelTool>(CreateAnnotationFromXml(ParseXml(written)));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsVertical());
    EXPECT_EQ(back->GetPoints(), (std::vector<POINT>{{1, 2}, {3, 4}}));

    CAnnotationChiroLevelTool creating(true);
    auto element = std::make_shared<xmlcc::Element>("annotation");
    EXPECT_EQ(creating.ToXML(element), 0) << "nothing is written while the tool is being created";
}

} // namespace

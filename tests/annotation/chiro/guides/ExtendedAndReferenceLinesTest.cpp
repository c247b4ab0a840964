// The extended line and the AP and lateral reference lines on the fake image and the recording canvas, and
// the lateral line through the burn overlay.
#include "annotation/chiro/guides/AnnotationChiroExtendedLine.h"
#include "annotation/chiro/guides/ReferenceLines.h"
#include "annotation/framework/OverlayBuilder.h"
#include "annotation/support/DrawnFigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "dicom/PrivateDictionary.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// The two landmarks only fix a direction. The line runs through the first one, and the 50 pixels
// between them do not affect its length. Here the direction is straight up, so the ends are 2000
// steps above (100, 100) at y = -1900 and 2001 steps below it at y = 2101.
TEST(ExtendedLine, TwoThousandStepsBeyondTheFirstLandmark)
{
    FakeImage image;
    g::RecordingCanvas canvas;
    DrawFromXml(canvas, image, CAnnotationChiroExtendedLine::kTypeName, {{100, 100}, {100, 50}});
    EXPECT_EQ(DrawnLines(canvas), (std::vector<Segment>{{{100, 100 - 2000}, {100, 100 + 2001}}}));

    // A single landmark gives no direction, so only its handle is drawn.
    g::RecordingCanvas one;
    DrawFromXml(one, image, CAnnotationChiroExtendedLine::kTypeName, {{100, 100}});
    EXPECT_TRUE(DrawnLines(one).empty());
    EXPECT_EQ(HandleCentres(one).size(), 1u);
}

// The pointer's position is held as a provisional second point after the first click. The second
// click replaces it, so the result has two points and not three.
TEST(ExtendedLine, TwoClicksWithThePointerBetween)
{
    FakeImage image;
    CAnnotationChiroExtendedLine tool;
    EXPECT_FALSE(tool.OnLButtonDown(image, {10, 10}));
    EXPECT_TRUE(tool.OnMouseMove(image, {30, 40}));
    EXPECT_EQ(tool.GetPoints(), (std::vector<POINT>{{10, 10}, {30, 40}}));
    EXPECT_TRUE(tool.OnLButtonDown(image, {50, 60}));
    EXPECT_EQ(tool.GetPoints(), (std::vector<POINT>{{10, 10}, {50, 60}}));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    // (30, 35) is the middle of the clicked segment. (70, 80) is about 3 pixels from the extension
    // past (50, 60), so it would be close to the line if the extension counted for hits.
    EXPECT_EQ(tool.HitTest(image, {30, 35}), 1);
    EXPECT_EQ(tool.HitTest(image, {70, 80}), 0) << "the drawn extension is not the body";
}

// An empty spacing stands for an uncalibrated image, and an empty list of lines means that nothing
// but handles may be drawn.
struct EndsCase {
    const char* name;
    std::vector<POINT> points;
    std::optional<double> spacing;
    std::vector<Segment> lines;
};

// Handles are expected for every point even when no line can be drawn, so a figure without a
// direction can still be grabbed.
void ExpectLines(const char* type, const EndsCase& c)
{
    SCOPED_TRACE(c.name);
    FakeImage image;
    SetSpacingOrNone(image, c.spacing);
    g::RecordingCanvas canvas;
    DrawFromXml(canvas, image, type, c.points);
    EXPECT_EQ(DrawnLines(canvas), c.lines);
    EXPECT_EQ(HandleCentres(canvas).size(), c.points.size());
    EXPECT_TRUE(LabelTexts(canvas).empty());
}

// Four inches are 101.6 mm. At 0.1 mm per pixel that is 1016 pixels each side of the middle 50,
// giving -966 and 1066. At 1 mm the ends -51.6 and 151.6 round to -52 and 152.
TEST(APLine, FourInchesEachSideOfTheMiddle)
{
    const EndsCase cases[] = {
        {"0.1 mm spacing", {{0, 0}, {100, 0}}, 0.1, {{{-966, 0}, {1066, 0}}}},
        // The middle 50.5 is not a pixel: both halves reach 338.67 pixels from it (101.6 mm at 0.3 mm), to
        // -288.17 and 389.17. Measured to the rounded middle 51 they would be 335.35 and 342.05 long.
        {"odd sum: equal halves from the exact middle", {{0, 0}, {101, 0}}, 0.3, {{{-288, 0}, {389, 0}}}},
        {"1 mm spacing", {{0, 0}, {100, 0}}, 1.0, {{{-52, 0}, {152, 0}}}},
        {"no spacing: from landmark to landmark", {{0, 0}, {100, 0}}, std::nullopt, {{{0, 0}, {100, 0}}}},
        // Coincident landmarks have no direction: no line rather than a division by zero.
        {"coincident landmarks", {{40, 40}, {40, 40}}, 0.1, {}},
        {"one point", {{40, 40}}, 0.1, {}},
    };
    for (const EndsCase& c : cases) {
        ExpectLines(CAnnotationChiroAPLine::kTypeName, c);
    }
}

// Eight inches are 203.2 mm, or 1016 pixels at 0.2 mm. The second landmark sets only the
// direction, so the end is the same whether that landmark is 100 or 2000 pixels away. Without a
// spacing the length is unknown and the landmark itself is the end.
TEST(LatLine, EightInchesFromTheFirstLandmarkTowardsTheSecond)
{
    const EndsCase cases[] = {
        {"beyond the second landmark", {{0, 0}, {0, 100}}, 0.2, {{{0, 0}, {0, 1016}}}},
        {"short of the second landmark", {{0, 0}, {0, 2000}}, 0.2, {{{0, 0}, {0, 1016}}}},
        {"no spacing: to the second landmark", {{5, 5}, {65, 85}}, std::nullopt, {{{5, 5}, {65, 85}}}},
        {"coincident landmarks", {{40, 40}, {40, 40}}, 0.2, {}},
    };
    for (const EndsCase& c : cases) {
        ExpectLines(CAnnotationChiroLatLine::kTypeName, c);
    }
}

TEST(ReferenceLines, TwoClicksAndTheDrawnLineIsTheBody)
{
    FakeImage image;
    image.SetSpacing(0.1, 0.1);
    CAnnotationChiroAPLine tool;
    EXPECT_FALSE(tool.OnLButtonDown(image, {0, 0}));
    EXPECT_EQ(tool.GetPoints().size(), 1u) << "no moving point";
    EXPECT_TRUE(tool.OnLButtonDown(image, {100, 0}));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    // Once the second click has finished the figure, a further click is not taken and adds no
    // point.
    EXPECT_FALSE(tool.OnLButtonDown(image, {500, 500}));
    EXPECT_EQ(tool.GetPoints().size(), 2u);

    // At 0.1 mm the drawn line runs from x = -966 to 1066. So (-900, 3) hits it, and (-1000, 0) is
    // 34 pixels past its end. Near (100, 0) both handle and line are in reach, and the handle of
    // point 1 wins.
    EXPECT_EQ(tool.HitTest(image, {-900, 3}), 1) << "beyond the landmarks, on the drawn line";
    EXPECT_EQ(tool.HitTest(image, {-1000, 0}), 0);
    EXPECT_EQ(tool.HitTest(image, {101, 1}), CTarnAnnotation::kHitHandle + 1);
}

TEST(ReferenceLines, LateralLineInTheBurnOverlay)
{
    RegisterPrivateDictionary();
    CElementList list;
    // The image is narrow but tall enough to hold the end of the line, which starts at y = 10 and
    // stops 1016 pixels further down at y = 1026.
    list.PutInteger(tags::Columns, 40);
    list.PutInteger(tags::Rows, 1100);
    list.PutText(tags::PixelSpacing, "0.2\\0.2");
    const std::string xml = "<annotations><annotation type=\"TA_ANNO_CHIRO_LAT_LINE\" colorset=\"0\" id=\"a1\">"
                            "<points count=\"2\"><point x=\"10\" y=\"10\"/><point x=\"10\" y=\"110\"/></points>"
                            "</annotation></annotations>";
    ASSERT_TRUE(BuildAnnotationOverlay(list, false, xml, BurnSourceImage(), false, 0x6000));
    const std::optional<std::vector<std::uint8_t>> bits = list.GetBytes({0x6000, 0x3000});
    ASSERT_TRUE(bits.has_value());
    // Overlay pixels are packed lowest bit first, and rows follow each other without a gap. For
    // (10, 500), n is 20010, which is bit 2 of byte 2501.
    const auto bit = [&](int x, int y) {
        const std::size_t n = std::size_t(y) * 40 + std::size_t(x);
        return ((*bits)[n / 8] >> (n % 8)) & 1;
    };
    // Row 500 is well beyond the second landmark at y = 110, and row 1020 is just inside the end,
    // so both show that the extension is burned in as well.
    EXPECT_EQ(bit(10, 500), 1);
    EXPECT_EQ(bit(10, 1020), 1);
    EXPECT_EQ(bit(10, 1050), 0) << "the line ends 203.2 mm (1016 pixels) from its start";
    EXPECT_EQ(bit(30, 500), 0);
}

} // namespace

/*
 * Checks the image object that burned-in annotations are drawn on: statistics over a region of
 * pixels, calibration by spacing, the patient plane read from data elements, and the annotation
 * lists it holds. The statistics tests build a small Frame with known samples, hand the image a
 * pointer to its source and compare the filled RegionStatistics with values worked out by hand or
 * by a plain recount. The frame is declared before the image so that it outlives it, and source
 * fields such as spacing or rescale are set before the image is built. Tests that need no pixels
 * pass a null source.
 */
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/support/BurnFrame.h"
#include "annotation/support/TestAnnotations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace {

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;
using mervok::tarn::annotation::testing::Frame;

// Each sample equals its own index, so pixel (x, y) of a frame w wide holds y * w + x. A wrong
// minimum, maximum or mean therefore tells which pixels were counted by mistake.
std::vector<int> Ramp(int count)
{
    std::vector<int> values(count);
    for (int i = 0; i < count; ++i) {
        values[i] = i;
    }
    return values;
}

// Takes the x spacing first. Fields other than the two spacings keep their defaults; a wholly
// default geometry counts as having no spacing, which is why tests that pass one expect
// uncalibrated results.
OverlayGeometry Spacing(double x, double y)
{
    OverlayGeometry geometry;
    geometry.spacingX = x;
    geometry.spacingY = y;
    return geometry;
}

// The deviation divides by the pixel count, not by the count less one: the squares 6.25 + 2.25 +
// 2.25 + 6.25 make 17, and 17 / 4 = 4.25. Length is the perimeter 2 * (2 + 2) and area 2 * 2, both
// in pixels because no spacing is known.
TEST(BurnOverlayImage, RectangleStatisticsOfTheRamp)
{
    Frame frame(4, 4, Ramp(16));
    CBurnAnnoOverlayImage image(CElementList(), 4, 4, OverlayGeometry(), &frame.source);
    // Both corner orders count pixels 0, 1, 4 and 5; the right column and bottom row are outside.
    for (const auto& [a, b] : {std::pair{POINT{0, 0}, POINT{2, 2}}, std::pair{POINT{2, 2}, POINT{0, 0}}}) {
        RegionStatistics s;
        ASSERT_TRUE(image.GetRegionStatistics(0, a, b, &s));
        EXPECT_EQ(s.blocks[0].minimum, 0.0);
        EXPECT_EQ(s.blocks[0].maximum, 5.0);
        EXPECT_DOUBLE_EQ(s.blocks[0].mean, 2.5);
        EXPECT_DOUBLE_EQ(s.blocks[0].standardDeviation, std::sqrt(4.25));
        EXPECT_EQ(s.length, 8.0);
        EXPECT_EQ(s.area, 4.0);
        EXPECT_FALSE(s.calibrated);
        EXPECT_FALSE(s.color);
    }
}

// A corner must itself be a pixel of the image: x = 4 is refused on a frame 4 wide, even though
// the right edge of a region is not counted. The values 77 and 66 are markers that show a refused
// call writes nothing into the caller's record.
TEST(BurnOverlayImage, RegionsOffTheImageOrCoveringNoPixelGiveFalseAndLeaveTheRecord)
{
    Frame frame(4, 4, Ramp(16));
    CBurnAnnoOverlayImage image(CElementList(), 4, 4, OverlayGeometry(), &frame.source);
    const std::pair<POINT, POINT> cases[] = {
        // A corner off the image.
        {{0, 0}, {4, 2}},
        {{0, 0}, {2, 4}},
        {{-1, 0}, {2, 2}},
        {{1, 1}, {1, -1}},
        // Zero width, zero height, two equal corners: no pixel lies inside, so nothing was measured.
        {{1, 0}, {1, 3}},
        {{0, 2}, {3, 2}},
        {{2, 2}, {2, 2}},
    };
    for (const int shape : {0, kRegionShapeEllipse}) {
        for (const auto& [a, b] : cases) {
            RegionStatistics s;
            s.length = 77.0;
            s.blocks[0].mean = 66.0;
            EXPECT_FALSE(image.GetRegionStatistics(shape, a, b, &s))
                << shape << " " << a.x << "," << a.y << " " << b.x << "," << b.y;
            EXPECT_EQ(s.length, 77.0);
            EXPECT_EQ(s.blocks[0].mean, 66.0);
        }
    }
}

// How the foci arise: the extents 4 and 2 give a focal distance of sqrt(16 - 4) / 2 = 1.73, and
// the centre (2,1) minus and plus that is 0.27 and 3.73, cut to 0 and 3. Pixel (0,0) then has the
// sum 1 + 3.16 = 4.16 and stays out, while (1,0) has 1.41 + 2.24 = 3.65 and counts.
TEST(BurnOverlayImage, EllipseCountsPixelsWithinTheFocalSum)
{
    // 5 x 3 ramp; the ellipse (0,0)-(4,2) has foci (0,1) and (3,1) and a focal sum of at most 4 takes
    // (1,0), (2,0) and the whole row 1 of the rectangle x 0..3, y 0..1.
    Frame frame(5, 3, Ramp(15));
    CBurnAnnoOverlayImage image(CElementList(), 5, 3, OverlayGeometry(), &frame.source);
    RegionStatistics s;
    ASSERT_TRUE(image.GetRegionStatistics(kRegionShapeEllipse, {0, 0}, {4, 2}, &s));
    EXPECT_EQ(s.blocks[0].minimum, 1.0);
    EXPECT_EQ(s.blocks[0].maximum, 8.0);
    const double mean = (1 + 2 + 5 + 6 + 7 + 8) / 6.0;
    EXPECT_DOUBLE_EQ(s.blocks[0].mean, mean);
    double squares = 0.0;
    for (const int v : {1, 2, 5, 6, 7, 8}) {
        squares += (v - mean) * (v - mean);
    }
    EXPECT_DOUBLE_EQ(s.blocks[0].standardDeviation, std::sqrt(squares / 6.0));
    // The perimeter is an approximation from the half axes a = 2 and b = 1: pi * sqrt(2 * (a * a +
    // b * b) - (a - b) * (a - b) / 2). The area is pi * a * b and is likewise taken from the axes,
    // not from the six pixels counted.
    EXPECT_DOUBLE_EQ(s.length, std::numbers::pi * std::sqrt(2.0 * (4.0 + 1.0) - 0.5));
    EXPECT_DOUBLE_EQ(s.area, std::numbers::pi * 2.0);
    EXPECT_FALSE(s.calibrated);
}

// With equal extents the focal distance is 0, so the focal sum is twice the distance to the centre
// and the limit of 4 means a radius of 2. The limit itself is included, which the sample 50 at
// (0,2) proves by becoming the maximum.
TEST(BurnOverlayImage, CircleHasBothFociAtTheCentre)
{
    // Equal extents: the pixels of [0,4) x [0,4) within 2 of (2,2).
    std::vector<int> values(25, 1);
    values[0] = 100;        // (0,0) is 2.83 from the centre: outside
    values[2 * 5 + 0] = 50; // (0,2) is 2 from the centre: inside
    Frame frame(5, 5, values);
    CBurnAnnoOverlayImage image(CElementList(), 5, 5, OverlayGeometry(), &frame.source);
    RegionStatistics s;
    ASSERT_TRUE(image.GetRegionStatistics(kRegionShapeEllipse, {0, 0}, {4, 4}, &s));
    EXPECT_EQ(s.blocks[0].maximum, 50.0);
    EXPECT_EQ(s.blocks[0].minimum, 1.0);
    // 11 pixels: (2,0), (1..3,1), (0..3,2), (1..3,3).
    EXPECT_DOUBLE_EQ(s.blocks[0].mean, (10.0 + 50.0) / 11.0);
    EXPECT_DOUBLE_EQ(s.area, std::numbers::pi * 4.0);
}

TEST(BurnOverlayImage, EllipseStatisticsEqualAPixelByPixelCount)
{
    // Ellipses of many sizes and both orientations over distinct 16-bit values, against the plain definition:
    // every pixel of the corner box whose distances to the two foci (on the long axis, at the centre plus and
    // minus the focal distance, cut to whole pixels) add up to at most the long extent. Circles of radius 5
    // and 25 and the 6 x 8 box put pixels exactly on the limit (3-4-5 triangles).
    constexpr int kSide = 64;
    std::vector<int> values(kSide * kSide);
    // A fixed seed makes every run use the same samples and boxes. The state is unsigned because
    // its multiplication must wrap modulo 2^32, which would be undefined for a signed int.
    std::uint32_t state = 12345;
    for (int& v : values) {
        state = state * 1103515245u + 12345u;
        v = static_cast<int>(state >> 16) & 0xFFFF;
    }
    Frame frame(kSide, kSide, values, 16, false);
    CBurnAnnoOverlayImage image(CElementList(), kSide, kSide, OverlayGeometry(), &frame.source);
    // Some boxes have their corners given in reverse, such as (63,63)-(0,30). The smallest,
    // (20,20)-(21,21), holds one pixel: its centre is cut to (20,20), so that pixel is at distance
    // 0 and the deviation is 0.
    std::vector<std::pair<POINT, POINT>> boxes = {
        {{0, 0}, {10, 10}},  {{5, 5}, {55, 55}},   {{2, 3}, {8, 11}}, {{1, 1}, {62, 20}}, {{40, 2}, {50, 61}},
        {{63, 63}, {0, 30}}, {{10, 20}, {13, 21}}, {{7, 9}, {8, 60}}, {{3, 3}, {60, 59}}, {{20, 20}, {21, 21}},
    };
    // And boxes of every shape the frame holds, from a fixed pseudo-random sequence.
    for (int i = 0; i < 400; ++i) {
        state = state * 1103515245u + 12345u;
        // After the shift the value fits a positive int, so the remainder lies in 0..63 and each
        // corner is on the image. Corners may come in either order or share a coordinate; a box
        // without width or height is skipped further down.
        const int x0 = int(state >> 10) % kSide, y0 = int(state >> 20) % kSide;
        state = state * 1103515245u + 12345u;
        boxes.push_back({{x0, y0}, {int(state >> 10) % kSide, int(state >> 20) % kSide}});
    }
    for (const auto& [a, b] : boxes) {
        const int dx = b.x - a.x, dy = b.y - a.y;
        // Traced for (2,3)-(8,11): the extents are 6 and 8, so the long axis is vertical and the
        // focal distance is sqrt(64 - 36) / 2 = 2.65. The centre is (5,7), and 4.35 and 9.65 are
        // cut to 4 and 9, giving the foci (5,4) and (5,9). Equal extents also take the vertical
        // branch, where the distance is 0 and the choice makes no difference.
        const bool vertical = std::abs(dx) <= std::abs(dy);
        const double major = std::max(std::abs(dx), std::abs(dy)), minor = std::min(std::abs(dx), std::abs(dy));
        const double c = std::sqrt(major * major - minor * minor) / 2.0;
        const int cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
        const double f1x = vertical ? cx : std::trunc(cx - c), f1y = vertical ? std::trunc(cy - c) : cy;
        const double f2x = vertical ? cx : std::trunc(cx + c), f2y = vertical ? std::trunc(cy + c) : cy;
        std::vector<double> inside;
        for (int y = std::min(a.y, b.y); y < std::max(a.y, b.y); ++y) {
            for (int x = std::min(a.x, b.x); x < std::max(a.x, b.x); ++x) {
                if (std::hypot(x - f1x, y - f1y) + std::hypot(x - f2x, y - f2y) <= major) {
                    inside.push_back(values[y * kSide + x]);
                }
            }
        }
        if (inside.empty()) {
            continue; // a box that holds no pixel is refused, as another test shows
        }
        const std::string box =
            std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(b.x) + "," + std::to_string(b.y);
        double sum = 0.0;
        for (const double v : inside) {
            sum += v;
        }
        const double mean = sum / double(inside.size());
        double squares = 0.0;
        for (const double v : inside) {
            squares += (v - mean) * (v - mean);
        }
        RegionStatistics s;
        ASSERT_TRUE(image.GetRegionStatistics(kRegionShapeEllipse, a, b, &s)) << box;
        EXPECT_EQ(s.blocks[0].minimum, *std::min_element(inside.begin(), inside.end())) << box;
        EXPECT_EQ(s.blocks[0].maximum, *std::max_element(inside.begin(), inside.end())) << box;
        // Compared exactly, not within a tolerance. The sum of samples is a whole number far below
        // 2^53 and so has no rounding, but the squared differences do round, so adding them in
        // another order or by another formula could change the last bits of the deviation.
        EXPECT_EQ(s.blocks[0].mean, mean) << box;
        EXPECT_EQ(s.blocks[0].standardDeviation, std::sqrt(squares / double(inside.size()))) << box;
    }
}

TEST(BurnOverlayImage, SpacingCalibratesLengthAndArea)
{
    Frame frame(12, 12, std::vector<int>(144, 3));
    CBurnAnnoOverlayImage image(CElementList(), 12, 12, Spacing(0.5, 1.0), &frame.source);
    RegionStatistics s;
    // The box is 10 x 10 pixels, which the spacing turns into 5 by 10: perimeter 2 * (5 + 10) = 30
    // and area 50. Unequal spacings are used so that scaling both sides by the same one would give
    // a different result.
    ASSERT_TRUE(image.GetRegionStatistics(0, {1, 1}, {11, 11}, &s));
    EXPECT_DOUBLE_EQ(s.length, 30.0);
    EXPECT_DOUBLE_EQ(s.area, 50.0);
    EXPECT_TRUE(s.calibrated);
    // A horizontal ellipse takes x spacing on its major axis: A' = 5 * 0.5, B' = 2 * 1.0.
    ASSERT_TRUE(image.GetRegionStatistics(kRegionShapeEllipse, {1, 1}, {11, 5}, &s));
    EXPECT_DOUBLE_EQ(s.area, std::numbers::pi * 2.5 * 2.0);
    EXPECT_TRUE(s.calibrated);
}

// The drawing geometry is left at its defaults here, so the spacing must come from the frame: 10 *
// 0.5 by 10 * 1.0 gives the area 50, and the result counts as calibrated.
TEST(BurnOverlayImage, FrameSpacingCalibratesWhenTheDrawingHasNone)
{
    Frame frame(12, 12, std::vector<int>(144, 3));
    frame.source.columnSpacing = 0.5;
    frame.source.rowSpacing = 1.0;
    CBurnAnnoOverlayImage image(CElementList(), 12, 12, OverlayGeometry(), &frame.source);
    RegionStatistics s;
    ASSERT_TRUE(image.GetRegionStatistics(0, {1, 1}, {11, 11}, &s));
    EXPECT_DOUBLE_EQ(s.area, 50.0);
    EXPECT_TRUE(s.calibrated);
}

// The region takes the samples -1000, 0, 700 and -1000. Each is multiplied by the slope before the
// intercept is added: -1000 * 2 + 10 = -1990 and 700 * 2 + 10 = 1410. Read as unsigned, -1000
// would be 64536 and become the maximum.
TEST(BurnOverlayImage, SignedSamplesAreReadSignedAndRescaled)
{
    // A CT-like frame: air at -1000, water at 0, bone at 700; slope 2, intercept 10.
    Frame frame(3, 3, {-1000, 0, 0, 700, -1000, 0, 0, 0, 0}, 16, true);
    frame.source.rescaleSlope = 2.0;
    frame.source.rescaleIntercept = 10.0;
    CBurnAnnoOverlayImage image(CElementList(), 3, 3, OverlayGeometry(), &frame.source);
    RegionStatistics s;
    ASSERT_TRUE(image.GetRegionStatistics(0, {0, 0}, {2, 2}, &s));
    EXPECT_EQ(s.blocks[0].minimum, -1990.0);
    EXPECT_EQ(s.blocks[0].maximum, 1410.0);
    EXPECT_DOUBLE_EQ(s.blocks[0].mean, (-1990.0 + 10.0 + 1410.0 - 1990.0) / 4.0);
}

// The counterpart of the signed case: read as signed, 40000 would become -25536 and 65535 would
// become -1, so the minimum would no longer be 1.
TEST(BurnOverlayImage, UnsignedSixteenBitSamplesAboveThirtyTwoThousand)
{
    Frame frame(3, 3, {40000, 1, 0, 2, 65535, 0, 0, 0, 0}, 16, false);
    CBurnAnnoOverlayImage image(CElementList(), 3, 3, OverlayGeometry(), &frame.source);
    RegionStatistics s;
    ASSERT_TRUE(image.GetRegionStatistics(0, {0, 0}, {2, 2}, &s));
    EXPECT_EQ(s.blocks[0].minimum, 1.0);
    EXPECT_EQ(s.blocks[0].maximum, 65535.0);
}

// Pixels 0, 1, 3 and 4 are counted, so red takes 0, 10, 30 and 40 and blue takes 255, 254, 252 and
// 251. Constant green gives a deviation of 0, which would fail if a neighbouring channel were
// mixed in.
TEST(BurnOverlayImage, ColourFramesFillOneBlockPerChannel)
{
    // 3 x 3 interleaved RGB; the rectangle (0,0)-(2,2) takes the top-left 2 x 2.
    std::vector<int> values(27, 0);
    for (int i = 0; i < 9; ++i) {
        values[3 * i] = 10 * i;      // red
        values[3 * i + 1] = 100;     // green
        values[3 * i + 2] = 255 - i; // blue
    }
    Frame frame(3, 3, values, 8, false, 3);
    CBurnAnnoOverlayImage image(CElementList(), 3, 3, OverlayGeometry(), &frame.source);
    RegionStatistics s;
    ASSERT_TRUE(image.GetRegionStatistics(0, {0, 0}, {2, 2}, &s));
    EXPECT_TRUE(s.color);
    EXPECT_EQ(s.blocks[0].minimum, 0.0);
    EXPECT_EQ(s.blocks[0].maximum, 40.0);
    EXPECT_DOUBLE_EQ(s.blocks[0].mean, (0 + 10 + 30 + 40) / 4.0);
    EXPECT_EQ(s.blocks[1].standardDeviation, 0.0);
    EXPECT_DOUBLE_EQ(s.blocks[1].mean, 100.0);
    EXPECT_EQ(s.blocks[2].minimum, 251.0);
    EXPECT_EQ(s.blocks[2].maximum, 255.0);
}

// The region is valid in both calls, so the refusal comes from the frame alone. One record serves
// both, and its marker must survive them.
TEST(BurnOverlayImage, NoStatisticsWithoutPixelsOrForSixteenBitColour)
{
    RegionStatistics s;
    s.blocks[0].mean = 66.0;
    CBurnAnnoOverlayImage none(CElementList(), 4, 4, OverlayGeometry(), nullptr);
    EXPECT_FALSE(none.GetRegionStatistics(0, {0, 0}, {2, 2}, &s));
    Frame wide(4, 4, std::vector<int>(48, 1), 16, false, 3);
    CBurnAnnoOverlayImage colour(CElementList(), 4, 4, OverlayGeometry(), &wide.source);
    EXPECT_FALSE(colour.GetRegionStatistics(0, {0, 0}, {2, 2}, &s));
    EXPECT_EQ(s.blocks[0].mean, 66.0);
}

// The plane needs six orientation values and three position values, and is refused if either is
// short. Slice thickness is found independently of the plane, and a missing one leaves the
// caller's variable as it was.
TEST(BurnOverlayImage, ImagePlaneAndSliceThicknessFromTheElements)
{
    CElementList list;
    CBurnAnnoOverlayImage empty(list, 4, 4, OverlayGeometry(), nullptr);
    CVector3 row, column, position;
    double thickness = -1.0;
    EXPECT_FALSE(empty.GetImagePlane(row, column, position));
    EXPECT_FALSE(empty.GetSliceThickness(thickness));
    EXPECT_EQ(thickness, -1.0);

    list.PutText(tags::ImageOrientationPatient, "1\\0\\0\\0\\1");
    list.PutText(tags::ImagePositionPatient, "-125.5\\-130\\42.25");
    list.PutText(tags::SliceThickness, "2.5");
    CBurnAnnoOverlayImage five(list, 4, 4, OverlayGeometry(), nullptr);
    EXPECT_FALSE(five.GetImagePlane(row, column, position));
    ASSERT_TRUE(five.GetSliceThickness(thickness));
    EXPECT_EQ(thickness, 2.5);

    // The doubled backslashes in the literal are single ones in the text, the separator of DICOM
    // values. The first three numbers are the row direction and the last three the column
    // direction. The column (0, 0.5, -0.5) is not of unit length and comes back unscaled.
    list.PutText(tags::ImageOrientationPatient, "1\\0\\0\\0\\0.5\\-0.5");
    CBurnAnnoOverlayImage six(list, 4, 4, OverlayGeometry(), nullptr);
    ASSERT_TRUE(six.GetImagePlane(row, column, position));
    EXPECT_EQ(row.x, 1.0);
    EXPECT_EQ(column.y, 0.5);
    EXPECT_EQ(column.z, -0.5);
    EXPECT_EQ(position.x, -125.5);
    EXPECT_EQ(position.z, 42.25);

    list.PutText(tags::ImagePositionPatient, "1\\2");
    CBurnAnnoOverlayImage shortPosition(list, 4, 4, OverlayGeometry(), nullptr);
    EXPECT_FALSE(shortPosition.GetImagePlane(row, column, position));
}

// Each getter is called twice: what was added through the first call is gone by the second. Code
// that draws on this image cannot store anything in these two lists for later.
TEST(BurnOverlayImage, SeriesAndStudyListsAreAlwaysEmpty)
{
    CBurnAnnoOverlayImage image(CElementList(), 4, 4, OverlayGeometry(), nullptr);
    image.GetSeriesAnnotations().Add(std::make_shared<annotation::testing::TestAnnotation>());
    image.GetStudyAnnotations().Add(std::make_shared<annotation::testing::TestAnnotation>());
    EXPECT_TRUE(image.GetSeriesAnnotations().Empty());
    EXPECT_TRUE(image.GetStudyAnnotations().Empty());
}

// No frame is given, so the geometry of the drawing is enough to report a spacing. The unequal
// values show that x and y are not exchanged.
TEST(BurnOverlayImage, SpacingIsReportedOnlyWhenKnown)
{
    CBurnAnnoOverlayImage none(CElementList(), 4, 4, OverlayGeometry(), nullptr);
    double x = -1.0, y = -1.0;
    EXPECT_FALSE(none.GetPixelSpacing(x, y));
    CBurnAnnoOverlayImage known(CElementList(), 4, 4, Spacing(0.1, 0.2), nullptr);
    ASSERT_TRUE(known.GetPixelSpacing(x, y));
    EXPECT_EQ(x, 0.1);
    EXPECT_EQ(y, 0.2);
}

// Images drawn at the same time on different threads never share a list: each has its own, and the series and study
// lists are empty whenever they are asked for.
TEST(BurnOverlayImage, EachImageHasListsOfItsOwn)
{
    CBurnAnnoOverlayImage first(CElementList(), 4, 4, OverlayGeometry(), nullptr);
    CBurnAnnoOverlayImage second(CElementList(), 4, 4, OverlayGeometry(), nullptr);
    const auto box = std::make_shared<mervok::tarn::annotation::testing::TestAnnotation>("TA_ANNO_BOX");
    // All three getters run before the first Add, because the list of pointers is built before the
    // loop starts. The checks on the first image further down ask for the series and study lists
    // again and must find them empty.
    for (AnnotationList* list : {&first.GetAnnotations(), &first.GetSeriesAnnotations(), &first.GetStudyAnnotations()})
        list->Add(box);
    EXPECT_TRUE(second.GetAnnotations().Empty());
    EXPECT_TRUE(second.GetSeriesAnnotations().Empty());
    EXPECT_TRUE(second.GetStudyAnnotations().Empty());
    // The image's own list does keep what it was given, and the lookup returns the very same
    // object, not an equal one.
    EXPECT_EQ(first.GetAnnotations().FindFirstByType("TA_ANNO_BOX"), box);
    EXPECT_TRUE(first.GetSeriesAnnotations().Empty());
    EXPECT_TRUE(first.GetStudyAnnotations().Empty());
}

} // namespace

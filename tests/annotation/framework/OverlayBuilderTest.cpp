/*
 * Checks how annotations become a one-bit DICOM overlay plane. Size and spacing elements give the
 * geometry, the annotations are drawn into a bitmap, pixels that are not black are packed into
 * bits, and the bits are written as elements of an overlay group. The tests enter that path at
 * different points: DrawList starts from annotations made in code and stops at the bits, while
 * BuildAnnotationOverlay runs from XML text to the written group and needs the annotation types
 * registered with the factory first. The last cases look at parsing alone, with its limit on line
 * length per image.
 */
#include "annotation/framework/OverlayBuilder.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/support/ScopedRegistration.h"

#include "dicom/PrivateDictionary.h"
#include "graphics/Bitmap.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;
namespace g = mervok::tarn::graphics;

// The list holds a size and no spacing until a test adds one. The private dictionary is registered
// on each call, so registering it repeatedly must do no harm; tests later add private elements
// such as TarnCalibration and TarnFlip.
CElementList ImageList(int columns, int rows)
{
    RegisterPrivateDictionary();
    CElementList list;
    list.PutInteger(tags::Columns, columns);
    list.PutInteger(tags::Rows, rows);
    return list;
}

// A two-point anti-aliased line in the tools' style, or a black box over its points' rectangle (a shadow).
class PenLine : public CTarnAnnotation {
public:
    PenLine(std::string type, POINT a, POINT b, bool black = false) : CTarnAnnotation(std::move(type)), m_black(black)
    {
        SetPoints({a, b});
        SetState(kStateIdle);
    }
    void Draw(CTarnImage& image, g::Canvas& canvas) override
    {
        // The conversion to screen coordinates works on a local copy, so the annotation's own
        // points stay in image coordinates.
        std::vector<POINT> points = GetPoints();
        image.ImageToScreenPoints(points);
        if (m_black) {
            // Black pixels count as not drawn when the bits are extracted, so this box erases
            // whatever was painted under it.
            canvas.FillRectangle(g::Brush::Solid(g::Colors::Black),
                                 g::RectF::FromLTRB(points[0].x, points[0].y, points[1].x, points[1].y));
            return;
        }
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        canvas.SetSmoothingMode(g::SmoothingMode::AntiAlias);
        canvas.DrawLine(style.pen, ToPointF(points[0]), ToPointF(points[1]));
    }

private:
    bool m_black;
};

// PenLine as the factory makes it for "TA_ANNO_LINE": points from the XML.
class XmlPenLine : public PenLine {
public:
    // The two points at the origin are placeholders. Reading the XML has to replace them, not add
    // to them: the last test expects just the two points of the document.
    XmlPenLine() : PenLine("TA_ANNO_LINE", {0, 0}, {0, 0}) {}
};

// A kind that fails: its drawing shifts the canvas and then throws, or its reading throws.
class ThrowingDraw : public CTarnAnnotation {
public:
    ThrowingDraw() : CTarnAnnotation("TA_ANNO_BOX") {}
    void Draw(CTarnImage&, g::Canvas& canvas) override
    {
        // The shift is still on the canvas when the exception leaves, so whoever catches it must
        // restore the transform. Otherwise a line on column 3 drawn next would land on column 23.
        canvas.TranslateTransform(20.0, 0.0);
        throw std::runtime_error("box drawing failed");
    }
};

// The base constructor gives this object the type TA_ANNO_BOX, although the test registers it for
// TA_ANNO_TEXT. The warning is expected to name TA_ANNO_TEXT, so that name cannot come from the
// object's constructor.
class ThrowingRead : public ThrowingDraw {
public:
    int FromXML(xmlcc::ElementPtr) override { throw std::runtime_error("text reading failed"); }
};

// For given coordinates the text length depends on their number of digits alone, which the last
// test uses to get two different documents of equal size.
std::string LineXml(int x0, int y0, int x1, int y1)
{
    return FormatText("<annotations><annotation type=\"TA_ANNO_LINE\" colorset=\"0\" id=\"a\"><points count=\"2\">"
                      "<point x=\"%d\" y=\"%d\"/><point x=\"%d\" y=\"%d\"/></points></annotation></annotations>",
                      x0, y0, x1, y1);
}

// The columns holding a set bit, and whether the given column is set in every row.
struct PlaneColumns {
    std::set<int> columns;
    // Starts true and is cleared by the first row whose bit is missing. A fullColumn outside the
    // width is not met by the loop and would leave it true, so callers must pass a real column.
    bool full = true;
};
PlaneColumns ColumnsOf(const std::vector<std::uint8_t>& bits, int columns, int rows, int fullColumn)
{
    PlaneColumns result;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            // Rows follow each other without padding, lowest bit first. With 13 columns, pixel (2,
            // 1) is number 15, which is bit 7 of byte 1.
            const std::size_t n = std::size_t(y) * columns + x;
            const bool set = (bits[n / 8] >> (n % 8)) & 1;
            if (set) {
                result.columns.insert(x);
            } else if (x == fullColumn) {
                result.full = false;
            }
        }
    }
    return result;
}

// Draws annotations made in code, with no XML and no overlay elements involved. The list must hold
// Columns and Rows, because both are dereferenced unchecked; ImageList provides them.
std::vector<std::uint8_t> DrawList(const CElementList& list, AnnotationList& annotations)
{
    const int columns = int(*list.GetInteger(tags::Columns));
    const int rows = int(*list.GetInteger(tags::Rows));
    CBurnAnnoOverlayImage image(list, columns, rows, OverlayGeometryFor(list), nullptr);
    DrawAnnotations(annotations, image, image.GetCanvas());
    return ExtractDrawnPixels(image.GetBitmap(), columns, rows);
}

TEST(OverlayBuilder, VerticalLineWithoutSpacingStaysOnItsColumn)
{
    const CElementList list = ImageList(512, 512);
    AnnotationList annotations;
    annotations.Add(std::make_shared<PenLine>("TA_ANNO_LINE", POINT{120, 0}, POINT{120, 511}));
    // The line runs from row 0 to row 511, so the bit for column 120 must be set in all 512 rows,
    // the two end rows included.
    const PlaneColumns plane = ColumnsOf(DrawList(list, annotations), 512, 512, 120);
    EXPECT_TRUE(plane.full);
    // A 2-pixel pen centred on column 120: its anti-aliased edges reach the neighbours, nothing further.
    EXPECT_TRUE(std::includes(std::set<int>{119, 120, 121}.begin(), std::set<int>{119, 120, 121}.end(),
                              plane.columns.begin(), plane.columns.end()));
}

TEST(OverlayBuilder, PixelSpacingWidensThePen)
{
    // x spacing 0.1 mm asks for a pen of 10 pixels, held at 5.
    CElementList list = ImageList(512, 512);
    // The first value is the distance between rows, so y is 0.2 and x is 0.1. A pen of 5 pixels
    // centred on column 120 covers 118 to 122, and here the set of columns must match exactly.
    list.PutText(tags::PixelSpacing, "0.2\\0.1");
    AnnotationList annotations;
    annotations.Add(std::make_shared<PenLine>("TA_ANNO_LINE", POINT{120, 0}, POINT{120, 511}));
    const PlaneColumns plane = ColumnsOf(DrawList(list, annotations), 512, 512, 120);
    EXPECT_EQ(plane.columns, (std::set<int>{118, 119, 120, 121, 122}));
    EXPECT_TRUE(plane.full);
}

TEST(OverlayBuilder, LaterTypeNamesPaintOverEarlierOnes)
{
    // Added first but named later, the black box covers the line: drawing follows the type names.
    const CElementList list = ImageList(64, 64);
    AnnotationList annotations;
    annotations.Add(std::make_shared<PenLine>("TA_ANNO_ZBOX", POINT{0, 0}, POINT{64, 32}, true));
    annotations.Add(std::make_shared<PenLine>("TA_ANNO_LINE", POINT{30, 0}, POINT{30, 63}));
    const std::vector<std::uint8_t> bits = DrawList(list, annotations);
    // Rows near the box's edges may go either way; inside it nothing is left, below it the line is whole.
    for (int y = 0; y < 64; ++y) {
        // Number of the pixel in column 30 of this row: in row 1 it is 94, bit 6 of byte 11. The
        // box ends at row 32, so rows 0, 1 and 31 to 33 are left unjudged.
        const std::size_t n = std::size_t(y) * 64 + 30;
        if (y >= 2 && y <= 30) {
            EXPECT_EQ((bits[n / 8] >> (n % 8)) & 1, 0) << y;
        } else if (y >= 34) {
            EXPECT_EQ((bits[n / 8] >> (n % 8)) & 1, 1) << y;
        }
    }
}

TEST(OverlayBuilder, DrawnPixelsAreOneBitEachLeastSignificantFirst)
{
    g::Bitmap bitmap(3, 3, g::PixelFormat::Rgb24);
    // Pixel (1, 1) of a bitmap 3 wide is number 4, hence 0x10 in the first byte. Nine pixels need
    // a second byte, whose unused bits stay zero.
    bitmap.SetPixel(1, 1, g::Color(255, 255, 255, 255));
    EXPECT_EQ(ExtractDrawnPixels(bitmap, 3, 3), (std::vector<std::uint8_t>{0x10, 0x00}));

    // Any colour that is not black counts, however dark.
    g::Bitmap dark(4, 4, g::PixelFormat::Rgb24);
    // These four pixels are numbers 0, 7, 14 and 9. The first two make 0x81, the third makes 0x40
    // in the second byte, and the last is black, so its bit stays clear.
    dark.SetPixel(0, 0, g::Color(255, 1, 0, 0));
    dark.SetPixel(3, 1, g::Color(255, 0, 0, 1));
    dark.SetPixel(2, 3, g::Color(255, 0, 1, 0));
    dark.SetPixel(1, 2, g::Color(0, 0, 0, 0));
    EXPECT_EQ(ExtractDrawnPixels(dark, 4, 4), (std::vector<std::uint8_t>{0x81, 0x40}));
}

TEST(OverlayBuilder, DrawnPixelsOfRowsThatStartAndEndInsideAByte)
{
    // Widths that are not a multiple of eight and one that is, with a scattered pattern of the faintest red,
    // green and blue among opaque black, against packing pixel by pixel.
    const g::Color faintest[] = {g::Color(255, 1, 0, 0), g::Color(255, 0, 1, 0), g::Color(255, 0, 0, 1)};
    for (const auto& [columns, rows] :
         {std::pair{13, 5}, std::pair{7, 9}, std::pair{17, 3}, std::pair{1, 11}, std::pair{24, 4}}) {
        g::Bitmap bitmap(columns, rows, g::PixelFormat::Rgb24);
        // The byte count is rounded up over the whole image, not per row: 13 by 5 is 65 pixels and
        // takes 9 bytes.
        std::vector<std::uint8_t> expected((columns * rows + 7) / 8, 0);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                const int n = y * columns + x;
                // The last column is set in each row so that the seam between rows is tested. At
                // 13 columns row 0 ends at bit 12 and row 1 starts at bit 13, both in byte 1; of
                // the widths used, only 24 starts its rows on a byte.
                if ((n * 7 + y) % 3 == 0 || x == columns - 1) {
                    bitmap.SetPixel(x, y, faintest[n % 3]);
                    expected[n / 8] |= std::uint8_t(1u << (n % 8));
                } else {
                    bitmap.SetPixel(x, y, g::Color(255, 0, 0, 0));
                }
            }
        }
        EXPECT_EQ(ExtractDrawnPixels(bitmap, columns, rows), expected) << columns << " x " << rows;
    }
}

TEST(OverlayBuilder, OverlayPlaneElementsAndEvenData)
{
    CElementList list = ImageList(6, 3);
    // Rows come before columns in this call: 3 rows of 6 pixels. The 18 bits fill 3 bytes, and
    // DICOM values have an even length, so a zero byte is expected at the end of the data.
    WriteOverlayPlane(list, 0x6002, 3, 6, {0xA5, 0x5A, 0x03});
    EXPECT_EQ(list.GetInteger({0x6002, 0x0010}), 3);
    EXPECT_EQ(list.GetInteger({0x6002, 0x0011}), 6);
    EXPECT_EQ(list.GetInteger({0x6002, 0x0015}), 1);
    EXPECT_EQ(list.GetText({0x6002, 0x0040}), "G");
    // The origin is counted from 1, so this places the overlay's first pixel on the first pixel of
    // the image.
    EXPECT_EQ(list.GetText({0x6002, 0x0050}), "1\\1");
    EXPECT_EQ(list.GetInteger({0x6002, 0x0051}), 1);
    EXPECT_EQ(list.GetInteger({0x6002, 0x0100}), 1);
    EXPECT_EQ(list.GetInteger({0x6002, 0x0102}), 0);
    EXPECT_EQ(list.GetBytes({0x6002, 0x3000}), (std::vector<std::uint8_t>{0xA5, 0x5A, 0x03, 0x00}));
    // The plane goes into the group that was passed; nothing may appear in the first overlay
    // group.
    EXPECT_FALSE(list.Has({0x6000, 0x3000}));

    // Writing again replaces the plane instead of adding to it.
    WriteOverlayPlane(list, 0x6002, 3, 6, {0x01, 0x02});
    EXPECT_EQ(list.GetBytes({0x6002, 0x3000}), (std::vector<std::uint8_t>{0x01, 0x02}));
}

// "0.5\\0.25" as numbers, for the element stored as binary floats.
std::vector<double> SplitNumbers(const std::string& text)
{
    std::vector<double> values;
    std::size_t start = 0;
    // The comparison includes the end so that the last number is read too. For "0.5\\0.25", 8
    // characters long, the cuts fall at 3 and 8, and start then becomes 9 and ends the loop. An
    // empty piece would make std::stod throw, so there must be a number on both sides of a
    // backslash.
    while (start <= text.size()) {
        const std::size_t cut = std::min(text.find('\\', start), text.size());
        values.push_back(std::stod(text.substr(start, cut - start)));
        start = cut + 1;
    }
    return values;
}

struct SpacingCase {
    const char* name;
    std::vector<std::pair<DicomTag, const char*>> elements; // text values; (2111,1022) as floats
    // Expected spacing, given for both axes or for neither: the loop looks at x alone to decide
    // whether a spacing should be found.
    std::optional<double> x, y;
};

TEST(OverlayBuilder, PixelSpacingPrecedence)
{
    // The order is calibration, imager spacing, pixel spacing. An element counts if it has exactly
    // two values, both positive and of a plausible size; one that fails is passed over as a whole
    // and the next is tried. In "0.2\\0.1" the first number is y and the second x.
    const SpacingCase cases[] = {
        {"none", {}, std::nullopt, std::nullopt},
        {"pixel spacing, second value is x", {{tags::PixelSpacing, "0.2\\0.1"}}, 0.1, 0.2},
        {"imager spacing before pixel spacing",
         {{tags::ImagerPixelSpacing, "0.3\\0.15"}, {tags::PixelSpacing, "1\\1"}},
         0.15,
         0.3},
        {"calibration first",
         {{tags::TarnCalibration, "0.5\\0.25"}, {tags::ImagerPixelSpacing, "0.3\\0.15"}},
         0.25,
         0.5},
        {"calibration of one value is passed over",
         {{tags::TarnCalibration, "0.5"}, {tags::ImagerPixelSpacing, "0.3\\0.15"}, {tags::PixelSpacing, "1\\1"}},
         0.15,
         0.3},
        {"zero values are passed over",
         {{tags::ImagerPixelSpacing, "0\\0"}, {tags::PixelSpacing, "0.4\\0.4"}},
         0.4,
         0.4},
        {"negative values are passed over", {{tags::PixelSpacing, "-1\\1"}}, std::nullopt, std::nullopt},
        {"three values are passed over", {{tags::PixelSpacing, "1\\1\\1"}}, std::nullopt, std::nullopt},
        {"an absurd spacing is passed over",
         {{tags::ImagerPixelSpacing, "1e300\\1e300"}, {tags::PixelSpacing, "0.4\\0.4"}},
         0.4,
         0.4},
        {"one absurd value is as bad as two", {{tags::PixelSpacing, "0.5\\1e300"}}, std::nullopt, std::nullopt},
        {"1.0 is a spacing like any other", {{tags::PixelSpacing, "1\\1"}}, 1.0, 1.0},
    };
    for (const SpacingCase& c : cases) {
        CElementList list = ImageList(8, 8);
        for (const auto& [tag, value] : c.elements) {
            // The calibration is stored as binary doubles, so its text is split into numbers
            // first; the other spacings are stored as text.
            if (tag == tags::TarnCalibration) {
                list.PutDoubles(tag, SplitNumbers(value));
            } else {
                list.PutText(tag, value);
            }
        }
        const std::optional<PixelSpacing> spacing = FindPixelSpacing(list);
        // A mismatch has to stop here, because the lines below dereference the expected x and y.
        // It ends the whole test, so the cases after a failing one are not run.
        ASSERT_EQ(spacing.has_value(), c.x.has_value()) << c.name;
        if (spacing) {
            EXPECT_DOUBLE_EQ(spacing->x, *c.x) << c.name;
            EXPECT_DOUBLE_EQ(spacing->y, *c.y) << c.name;
        }
    }
}

TEST(OverlayBuilder, GeometryMultipliesTheSpacingByTheZoomFactor)
{
    CElementList list = ImageList(8, 8);
    list.PutText(tags::PixelSpacing, "0.2\\0.1");
    list.PutText(tags::ZoomFactor, "2");
    OverlayGeometry geometry = OverlayGeometryFor(list);
    ASSERT_TRUE(geometry.spacingX && geometry.spacingY);
    EXPECT_DOUBLE_EQ(*geometry.spacingX, 0.2);
    EXPECT_DOUBLE_EQ(*geometry.spacingY, 0.4);
    // The zoom factor of 2 has gone into the spacing alone: this geometry keeps zoom 1 with no
    // turn or mirror. Applying them to the drawing is left to ViewGeometryFor.
    EXPECT_EQ(geometry.rotation, 0);
    EXPECT_FALSE(geometry.flip);
    EXPECT_EQ(geometry.zoomX, 1.0);

    // A zoom factor that is not positive counts as 1.
    list.PutText(tags::ZoomFactor, "-3");
    geometry = OverlayGeometryFor(list);
    EXPECT_DOUBLE_EQ(*geometry.spacingX, 0.1);
}

TEST(OverlayBuilder, TheViewGeometryTurnsMirrorsAndZoomsUnlessItIsKept)
{
    // Keeping the geometry drops the turn and the mirror but not the zoom: the third case has the
    // same elements as the second and still expects 2.0. "Y" and "YES" mirror the image, "N" and
    // "y" do not.
    struct Case {
        const char* name;
        const char* zoom;   // (0028,0031), or null for none
        const char* flip;   // (2111,1020), or null for none
        long long rotation; // (2111,1021), or -1 for none
        bool keepGeometry;
        int expectedRotation;
        bool expectedFlip;
        double expectedZoom;
    } cases[] = {
        {"nothing set", nullptr, nullptr, -1, false, 0, false, 1.0},
        {"turned 270, mirrored, zoomed twice", "2", "Y", 270, false, 270, true, 2.0},
        {"the same with the geometry kept", "2", "Y", 270, true, 0, false, 2.0},
        {"turned 90, mirror flag N", nullptr, "N", 90, false, 90, false, 1.0},
        {"a flag in small letters is no mirror", nullptr, "y", -1, false, 0, false, 1.0},
        {"a zoom that is not positive counts as 1", "-3", "YES", -1, false, 0, true, 1.0},
    };
    for (const Case& c : cases) {
        CElementList list = ImageList(8, 8);
        list.PutText(tags::PixelSpacing, "0.3\\0.2"); // rows 0.3 mm apart, columns 0.2 mm
        if (c.zoom)
            list.PutText(tags::ZoomFactor, c.zoom);
        if (c.flip)
            list.PutText(tags::TarnFlip, c.flip);
        if (c.rotation >= 0)
            list.PutInteger(tags::TarnRotation, c.rotation);
        const OverlayGeometry geometry = ViewGeometryFor(list, c.keepGeometry);
        EXPECT_EQ(geometry.rotation, c.expectedRotation) << c.name;
        EXPECT_EQ(geometry.flip, c.expectedFlip) << c.name;
        EXPECT_EQ(geometry.zoomX, c.expectedZoom) << c.name;
        EXPECT_EQ(geometry.zoomY, c.expectedZoom) << c.name;
        // Checked before the dereference below. The spacing follows the zoom whether or not the
        // geometry is kept: at zoom 2, x goes from 0.2 to 0.4 and y from 0.3 to 0.6.
        ASSERT_TRUE(geometry.spacingX && geometry.spacingY) << c.name;
        EXPECT_DOUBLE_EQ(*geometry.spacingX, 0.2 * c.expectedZoom) << c.name;
        EXPECT_DOUBLE_EQ(*geometry.spacingY, 0.3 * c.expectedZoom) << c.name;
    }
}

TEST(OverlayBuilder, AZoomFactorThatCarriesTheSpacingOutOfRangeLeavesNone)
{
    CElementList list = ImageList(8, 8);
    list.PutText(tags::PixelSpacing, "0.2\\0.1");
    // Both spacings are fine by themselves, but the products are about 1e304 and 2e304. These are
    // still finite, so a test for infinity would not catch them; the range has to be checked again
    // after the multiplication. The outcome is the same as for an image without spacing.
    list.PutText(tags::ZoomFactor, "1e305");
    LogCapture log;
    const OverlayGeometry geometry = OverlayGeometryFor(list);
    EXPECT_FALSE(geometry.spacingX.has_value());
    EXPECT_FALSE(geometry.spacingY.has_value());
    EXPECT_EQ(log.Count("WARNING: No pixel spacing element"), 1) << log.Text();
}

TEST(OverlayBuilder, TheOverlayImageReportsTheChosenSpacing)
{
    // Calibration of one value, imager spacing 0.3\\0.15, pixel spacing 1\\1: the imager spacing, x second.
    CElementList list = ImageList(8, 8);
    list.PutDoubles(tags::TarnCalibration, std::vector<double>{0.5});
    list.PutText(tags::ImagerPixelSpacing, "0.3\\0.15");
    list.PutText(tags::PixelSpacing, "1\\1");
    CBurnAnnoOverlayImage image(list, 8, 8, OverlayGeometryFor(list), nullptr);
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(image.GetPixelSpacing(x, y));
    EXPECT_DOUBLE_EQ(x, 0.15);
    EXPECT_DOUBLE_EQ(y, 0.3);
    double distance = 0.0;
    // The points differ in x alone, so 100 pixels at 0.15 give 15. Taking the row value by mistake
    // would give 30. The second point lies outside the 8 by 8 image, which must not shorten the
    // distance.
    ASSERT_TRUE(image.GetDistance({0, 0}, {100, 0}, distance));
    EXPECT_DOUBLE_EQ(distance, 15.0);
}

TEST(OverlayBuilder, NoSpacingMeansNoneAndAWarning)
{
    LogCapture log;
    const OverlayGeometry geometry = OverlayGeometryFor(ImageList(8, 8));
    EXPECT_FALSE(geometry.spacingX.has_value());
    EXPECT_FALSE(geometry.spacingY.has_value());
    EXPECT_EQ(log.Count("WARNING: No pixel spacing element; lengths are shown in pixels"), 1);
}

TEST(OverlayBuilder, NothingHappensWithoutAnnotationText)
{
    LogCapture log;
    CElementList list = ImageList(8, 8);
    // The text argument is empty and the list has no annotation element either. That is an
    // ordinary image, so the result is false and the log stays empty, without even the spacing
    // warning.
    EXPECT_FALSE(BuildAnnotationOverlay(list, false, "", BurnSourceImage(), false, 0x6000));
    EXPECT_FALSE(list.Has({0x6000, 0x3000}));
    EXPECT_EQ(log.Text(), "");
}

TEST(OverlayBuilder, TextThatIsNotXmlIsReportedAndDrawsNothing)
{
    LogCapture log;
    CElementList list = ImageList(8, 8);
    list.PutText(tags::TarnAnnotation, "this is not <xml");
    EXPECT_FALSE(BuildAnnotationOverlay(list, false, "", BurnSourceImage(), false, 0x6000));
    EXPECT_FALSE(list.Has({0x6000, 0x0010}));
    EXPECT_EQ(log.Count("ERROR: Failed to parse annotations"), 1);
    // The creation message must not appear for text that could not be parsed, so the parse error
    // stands alone in the log.
    EXPECT_EQ(log.Count("INFO: Creating Annotation Overlay"), 0);
}

TEST(OverlayBuilder, UnknownAnnotationKindsDrawNothingAndLogNothing)
{
    LogCapture log;
    CElementList list = ImageList(8, 8);
    const std::string xml = "<annotations><annotation type=\"TA_ANNO_NO_SUCH_KIND\" id=\"1\"/></annotations>";
    // The XML is well formed, but no constructor is registered for this type. Nothing is left to
    // draw, so the builder returns false without the creation message and without writing an
    // overlay element.
    EXPECT_FALSE(BuildAnnotationOverlay(list, false, xml, BurnSourceImage(), false, 0x6000));
    EXPECT_FALSE(list.Has({0x6000, 0x0010}));
    EXPECT_EQ(log.Text(), "");
}

TEST(OverlayBuilder, AnnotationsOfTheElementBecomeAnOverlayPlane)
{
    // Parsing finds the constructor by type name, so the registration object has to stay in scope
    // until the overlay is built.
    annotation::testing::ScopedRegistration line("TA_ANNO_LINE", ConstructorsOf<XmlPenLine>());
    LogCapture log;
    CElementList list = ImageList(512, 512);
    list.PutText(tags::TarnAnnotation, LineXml(120, 0, 120, 511));
    ASSERT_TRUE(BuildAnnotationOverlay(list, false, "", BurnSourceImage(), false, 0x6000));
    EXPECT_EQ(log.Count("INFO: Creating Annotation Overlay"), 1);
    EXPECT_EQ(list.GetInteger({0x6000, 0x0010}), 512);
    EXPECT_EQ(list.GetInteger({0x6000, 0x0011}), 512);
    const std::optional<std::vector<std::uint8_t>> bits = list.GetBytes({0x6000, 0x3000});
    ASSERT_TRUE(bits.has_value());
    // 512 by 512 pixels at one bit each are 262144 bits, or 32768 bytes.
    ASSERT_EQ(bits->size(), 32768u);
    const PlaneColumns plane = ColumnsOf(*bits, 512, 512, 120);
    EXPECT_TRUE(plane.full);
    // Columns 119 and 121 are left open, since the pen's anti-aliased edges may reach them; 118
    // and 122 lie beyond its reach.
    EXPECT_TRUE(plane.columns.count(120) && !plane.columns.count(118) && !plane.columns.count(122));
    // The builder leaves the element; the export removes it.
    EXPECT_TRUE(list.Has(tags::TarnAnnotation));
}

TEST(OverlayBuilder, GivenTextIsUsedBeforeTheElementAndTheGroupIsTheCallers)
{
    annotation::testing::ScopedRegistration line("TA_ANNO_LINE", ConstructorsOf<XmlPenLine>());
    CElementList list = ImageList(16, 8);
    // The element holds text that does not parse, so the build can succeed only if the text passed
    // in the call is used instead.
    list.PutText(tags::TarnAnnotation, "not xml <");
    ASSERT_TRUE(BuildAnnotationOverlay(list, false, LineXml(3, 0, 3, 7), BurnSourceImage(), false, 0x6004));
    EXPECT_FALSE(list.Has({0x6000, 0x3000}));
    const std::optional<std::vector<std::uint8_t>> bits = list.GetBytes({0x6004, 0x3000});
    ASSERT_TRUE(bits.has_value());
    EXPECT_EQ(bits->size(), 16u);
    EXPECT_TRUE(ColumnsOf(*bits, 16, 8, 3).full);
}

TEST(OverlayBuilder, AnAnnotationThatThrowsLosesOnlyItself)
{
    // The box is drawn before the line (type-name order) and leaves the canvas shifted when it throws; the
    // text cannot even be read. The line is still drawn, on its own column.
    annotation::testing::ScopedRegistration line("TA_ANNO_LINE", ConstructorsOf<XmlPenLine>());
    annotation::testing::ScopedRegistration box("TA_ANNO_BOX", ConstructorsOf<ThrowingDraw>());
    annotation::testing::ScopedRegistration text("TA_ANNO_TEXT", ConstructorsOf<ThrowingRead>());
    LogCapture log;
    CElementList list = ImageList(64, 8);
    const std::string xml = "<annotations>"
                            "<annotation type=\"TA_ANNO_BOX\" colorset=\"0\" id=\"b\"><points count=\"2\">"
                            "<point x=\"0\" y=\"0\"/><point x=\"5\" y=\"5\"/></points></annotation>"
                            "<annotation type=\"TA_ANNO_TEXT\" id=\"t\"/>"
                            "<annotation type=\"TA_ANNO_LINE\" colorset=\"0\" id=\"a\"><points count=\"2\">"
                            "<point x=\"3\" y=\"0\"/><point x=\"3\" y=\"7\"/></points></annotation>"
                            "</annotations>";
    // Two of the three annotations fail, yet the build still returns true, because one drawable
    // annotation is enough for a plane.
    ASSERT_TRUE(BuildAnnotationOverlay(list, false, xml, BurnSourceImage(), false, 0x6000));
    const std::optional<std::vector<std::uint8_t>> bits = list.GetBytes({0x6000, 0x3000});
    ASSERT_TRUE(bits.has_value());
    const PlaneColumns plane = ColumnsOf(*bits, 64, 8, 3);
    EXPECT_TRUE(plane.full);
    EXPECT_TRUE(std::all_of(plane.columns.begin(), plane.columns.end(), [](int x) { return x >= 2 && x <= 4; }))
        << "the line is drawn where it lies, not shifted by the failed drawing";
    EXPECT_EQ(log.Count("WARNING: Annotation TA_ANNO_BOX (b) left out of the overlay"), 1) << log.Text();
    // No id is expected in this message although the XML gives one: reading failed, so the type is
    // all that is named, while the box, which was read before its drawing failed, is reported with
    // its id.
    EXPECT_EQ(log.Count("WARNING: Annotation TA_ANNO_TEXT left out of the overlay"), 1) << log.Text();
    EXPECT_EQ(log.Count("box drawing failed"), 1);
    EXPECT_EQ(log.Count("text reading failed"), 1);
}

TEST(OverlayBuilder, ImagesWithoutUsableSizeGetNoOverlay)
{
    annotation::testing::ScopedRegistration line("TA_ANNO_LINE", ConstructorsOf<XmlPenLine>());
    // A missing width, a missing height and a width that is too large end the same way: one error
    // and no overlay element. In the last pair the height is an ordinary 8, so the width alone is
    // enough for the refusal.
    for (const auto& [columns, rows] : {std::pair{0, 8}, std::pair{8, 0}, std::pair{40000, 8}}) {
        LogCapture log;
        CElementList list = ImageList(columns, rows);
        EXPECT_FALSE(BuildAnnotationOverlay(list, false, LineXml(1, 0, 1, 7), BurnSourceImage(), false, 0x6000));
        EXPECT_EQ(log.Count("ERROR: Could not create overlay bitmap"), 1) << columns << "x" << rows;
        EXPECT_FALSE(list.Has({0x6000, 0x0010}));
    }
}

TEST(OverlayBuilder, DrawingIntoThePixelsAddsNoOverlayPlane)
{
    annotation::testing::ScopedRegistration line("TA_ANNO_LINE", ConstructorsOf<XmlPenLine>());
    LogCapture log;
    CElementList list = ImageList(8, 8);
    // The second argument asks for drawing into the pixels, and this list has no pixel data. The
    // attempt ends with an error and must not fall back to writing an overlay plane.
    EXPECT_FALSE(BuildAnnotationOverlay(list, true, LineXml(1, 0, 1, 7), BurnSourceImage(), false, 0x6000));
    EXPECT_FALSE(list.Has({0x6000, 0x0010}));
    // Counting the bare prefix first shows that the missing pixel data is the one error logged.
    EXPECT_EQ(log.Count("ERROR: "), 1);
    EXPECT_EQ(log.Count("ERROR: Could not find pixeldata"), 1);
}

} // namespace

TEST(OverlayBuilder, AnImageDrawsItsAnnotationsWithinOneDrawingBudget)
{
    annotation::testing::ScopedRegistration line("TA_ANNO_LINE", ConstructorsOf<XmlPenLine>());
    // Both points share the same y, so the length of the line is simply the difference of the two
    // x values.
    auto lineXml = [](int x0, int x1) {
        return FormatText("<annotation type=\"TA_ANNO_LINE\" colorset=\"0\" id=\"a\"><points count=\"2\">"
                          "<point x=\"%d\" y=\"5\"/><point x=\"%d\" y=\"5\"/></points></annotation>",
                          x0, x1);
    };
    // 600,000 pixels of line, then 500,000 more (beyond the budget), then 100 more (within it).
    const std::string xml =
        "<annotations>" + lineXml(0, 600'000) + lineXml(0, 500'000) + lineXml(0, 100) + "</annotations>";
    LogCapture log;
    AnnotationList annotations;
    // The limit is applied while parsing, before anything is drawn, and a refused annotation does
    // not make the parse fail.
    ASSERT_TRUE(ParseAnnotationList(xml, annotations));
    std::vector<double> lengths;
    for (const auto& [name, annotation] : annotations)
        lengths.push_back(annotation->LineLength());
    // The running total decides: 600,000 plus 500,000 is 1,100,000 and over the limit, so the
    // second line is refused and not added. The third then makes 600,100 and fits. The message
    // gives the total that was reached, not the refused line's own length.
    EXPECT_EQ(lengths, (std::vector<double>{600'000, 100}));
    EXPECT_EQ(log.Count("ERROR: Annotation TA_ANNO_LINE of 1100000 pixels of lines refused: more than 1000000 pixels "
                        "for this image, together with the annotations before it; it is left out"),
              1);
}

TEST(OverlayBuilder, EachReadingOfADocumentMakesAnnotationsOfItsOwn)
{
    annotation::testing::ScopedRegistration line("TA_ANNO_LINE", ConstructorsOf<XmlPenLine>());
    const auto pointsOf = [](const AnnotationList& list) {
        std::vector<POINT> points;
        for (const auto& [name, annotation] : list)
            for (const POINT& p : annotation->GetPoints())
                points.push_back(p);
        return points;
    };
    // Two documents of the same length, each read twice, as the images of two series are.
    const std::string first = LineXml(1, 0, 1, 7), second = LineXml(2, 0, 2, 7);
    // Equal sizes matter here: if earlier readings were reused by text length, the second document
    // would come back with the points of the first.
    ASSERT_EQ(first.size(), second.size());
    AnnotationList firstImage, secondImage, otherSeries;
    ASSERT_TRUE(ParseAnnotationList(first, firstImage));
    ASSERT_TRUE(ParseAnnotationList(second, otherSeries));
    EXPECT_EQ(pointsOf(firstImage), (std::vector<POINT>{{1, 0}, {1, 7}}));
    EXPECT_EQ(pointsOf(otherSeries), (std::vector<POINT>{{2, 0}, {2, 7}}));
    // What one image's drawing does to its annotations stays with that image.
    firstImage.begin()->second->AddPoint({5, 5});
    // Read after the first image's annotation has gained a third point. A shared or cached
    // annotation would show {5, 5} here; a fresh one has the document's two points.
    ASSERT_TRUE(ParseAnnotationList(first, secondImage));
    EXPECT_EQ(pointsOf(secondImage), (std::vector<POINT>{{1, 0}, {1, 7}}));
    // Compares the pointers, not the contents: the two readings must have made separate objects.
    EXPECT_NE(secondImage.begin()->second, firstImage.begin()->second);
}

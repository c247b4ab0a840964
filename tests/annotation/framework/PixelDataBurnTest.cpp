// Annotations drawn into the pixel data: small images whose every pixel is known before and after.
#include "annotation/framework/PixelDataBurn.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/OverlayBuilder.h"
#include "annotation/support/ScopedRegistration.h"

#include "dicom/PrivateDictionary.h"
#include "dicom/toolkit/TransferSyntax.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;

// The test image: 16 columns by 12 rows (a swapped axis shows), the left 8 columns dark, the others bright.
constexpr int kColumns = 16;
constexpr int kRows = 12;
constexpr int kFirstBrightColumn = 8;

// The cases fill this by position, so the order of the members matters. The high bit is not a
// member: GreyImage takes it as bitsStored - 1, which puts the sample in the low bits of its word.
struct SampleFormat {
    int bitsAllocated = 8;
    int bitsStored = 8;
    bool isSigned = false;
    const char* photometric = "MONOCHROME2";
};

using Frame = std::vector<std::uint32_t>; // stored words in row order

// The edge stays at kFirstBrightColumn whatever the width, so a frame of eight columns or fewer is
// dark throughout.
Frame TwoTone(int columns, int rows, std::uint32_t dark, std::uint32_t bright)
{
    Frame frame(std::size_t(columns) * rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            frame[std::size_t(y) * columns + x] = x < kFirstBrightColumn ? dark : bright;
        }
    }
    return frame;
}

// A grey image of the frames given (one after another), 1 mm per pixel so that pens are one pixel wide.
CElementList GreyImage(int columns, int rows, const SampleFormat& format, const Frame& words)
{
    // Called for each image, so that a test run on its own also has the dictionary before the
    // first element is put.
    RegisterPrivateDictionary();
    CElementList list;
    list.PutInteger(tags::Columns, columns);
    list.PutInteger(tags::Rows, rows);
    list.PutInteger(tags::SamplesPerPixel, 1);
    list.PutText(tags::PhotometricInterpretation, format.photometric);
    list.PutInteger(tags::BitsAllocated, format.bitsAllocated);
    list.PutInteger(tags::BitsStored, format.bitsStored);
    list.PutInteger(tags::HighBit, format.bitsStored - 1);
    list.PutInteger(tags::PixelRepresentation, format.isSigned ? 1 : 0);
    list.PutText(tags::PixelSpacing, "1\\1");
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t word : words) {
        // The low byte goes first: 0x8FFF is stored as FF 8F. With 8 bits allocated the upper bits
        // of the word are dropped.
        bytes.push_back(std::uint8_t(word));
        if (format.bitsAllocated == 16) {
            bytes.push_back(std::uint8_t(word >> 8));
        }
    }
    // A DICOM value has an even length, so an odd number of 8-bit samples needs a padding byte.
    if (bytes.size() % 2 != 0) {
        bytes.push_back(0);
    }
    list.PutNativePixelData(bytes, format.bitsAllocated);
    return list;
}

// The first Rows x Columns stored words of the list's pixel data.
Frame Words(const CElementList& list)
{
    // Rows, Columns and BitsAllocated must be in the list, since they are dereferenced unchecked.
    // Missing pixel data, in contrast, gives an empty frame.
    const std::size_t count = std::size_t(*list.GetInteger(tags::Rows)) * std::size_t(*list.GetInteger(tags::Columns));
    const int bytes = int(*list.GetInteger(tags::BitsAllocated)) / 8;
    const std::vector<std::uint8_t> data = list.GetBytes(tags::PixelData).value_or(std::vector<std::uint8_t>());
    Frame words;
    // Stops at the end of the data if that comes first. Too short a value then yields a shorter
    // frame, which fails the comparison instead of reading past the buffer.
    for (std::size_t i = 0; i < count && (i + 1) * bytes <= data.size(); ++i) {
        words.push_back(bytes == 2 ? std::uint32_t(data[2 * i]) | std::uint32_t(data[2 * i + 1]) << 8 : data[i]);
    }
    return words;
}

std::string AnnotationXml(const std::string& type, const std::vector<POINT>& points)
{
    // Counts on through the whole process, so no two annotations built here share an id.
    static int next = 0;
    std::string xml = FormatText("<annotation type=\"%s\" colorset=\"0\" id=\"pb%d\"><points count=\"%zu\">",
                                 type.c_str(), ++next, points.size());
    for (const POINT& p : points) {
        xml += FormatText("<point x=\"%d\" y=\"%d\"/>", p.x, p.y);
    }
    return xml + "</points></annotation>";
}

// Keeps the order given, which lets a test put a shutter before the figure that is drawn ahead of
// it.
std::string Document(const std::vector<std::string>& annotations)
{
    std::string xml = "<annotations>";
    for (const std::string& annotation : annotations) {
        xml += annotation;
    }
    return xml + "</annotations>";
}

// The tests reach the burn through this one call, so a case varies only the list, the XML and
// whether the geometry is kept.
bool Burn(CElementList& list, const std::string& xml, bool keepGeometry = false)
{
    return BuildAnnotationOverlay(list, true, xml, BurnSourceImage(), keepGeometry, 0x6000);
}

// The frame with fn(x, y, word) applied to every word.
Frame Mapped(const Frame& frame, int columns, const std::function<std::uint32_t(int, int, std::uint32_t)>& fn)
{
    Frame out = frame;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Turns the index back into a position: at 16 columns, index 83 is x 3, y 5. The function
        // gets the word as it was, because each word is replaced once.
        out[i] = fn(int(i % columns), int(i / columns), out[i]);
    }
    return out;
}

// The line takes the colour that contrasts with the sample under it, so its result is given apart
// for each half. The shutter gives black on both.
struct RuleCase {
    const char* name;
    SampleFormat format;
    std::uint32_t dark, bright;                 // stored words of the two halves
    std::uint32_t lineOverDark, lineOverBright; // what the line leaves
    std::uint32_t shutteredDark, shutteredBright;
};

// In the 12-bit case 3500 lies above 70 % of 4095, so the line turns black there, and the foreign
// top bit stays: 0x8000. In the signed case the range runs from -2048 to 2047: 1000 lies 3048
// steps above the bottom, about 74 %, and becomes black, which is -2048 or 0xF800. In MONOCHROME1
// the stored 55 shows as 200, is bright too, and becomes 255.
TEST(PixelDataBurn, EachRuleShowsInKnownPixels)
{
    // A shutter open from (3,2) to (12,9): its outline and everything outside it is blacked out. A line in the
    // opening along row 5 from column 4 to 11 crosses from the dark half into the bright one.
    const RuleCase cases[] = {
        {"8 bits", {8, 8}, 10, 200, 255, 0, 0, 0},
        {"16 bits", {16, 16}, 1000, 60000, 65535, 0, 0, 0},
        {"12 of 16 bits, the high bit an overlay of the image's own",
         {16, 12},
         0x8000 | 100,
         0x8000 | 3500,
         0x8FFF,
         0x8000,
         0x8000,
         0x8000},
        {"12 of 16 bits, signed: black is the most negative value, sign-extended",
         {16, 12, true},
         0xFC18, // -1000
         0x03E8, // 1000
         0x07FF,
         0xF800,
         0xF800,
         0xF800},
        {"8 bits, MONOCHROME1: the lowest value is white", {8, 8, false, "MONOCHROME1"}, 245, 55, 0, 255, 255, 255},
    };
    // The line fills its row of the opening from edge to edge without touching the outline, so no
    // pixel depends on which of the two wins.
    const std::string xml = Document(
        {AnnotationXml("TA_ANNO_SHUTTER_BOX", {{3, 2}, {12, 9}}), AnnotationXml("TA_ANNO_LINE", {{4, 5}, {11, 5}})});
    for (const RuleCase& c : cases) {
        const Frame before = TwoTone(kColumns, kRows, c.dark, c.bright);
        CElementList list = GreyImage(kColumns, kRows, c.format, before);
        // Made anew for each case, so the counts below hold the messages of this burn alone.
        LogCapture log;
        ASSERT_TRUE(Burn(list, xml)) << c.name << "\n" << log.Text();
        const Frame expected = Mapped(before, kColumns, [&](int x, int y, std::uint32_t word) {
            const bool bright = x >= kFirstBrightColumn;
            // The bounds include the outline, which leaves columns 4 to 11 and rows 3 to 8 open.
            if (x <= 3 || x >= 12 || y <= 2 || y >= 9) {
                return bright ? c.shutteredBright : c.shutteredDark;
            }
            if (y == 5 && x >= 4 && x <= 11) {
                return bright ? c.lineOverBright : c.lineOverDark;
            }
            return word;
        });
        EXPECT_EQ(Words(list), expected) << c.name;
        EXPECT_EQ(list.GetInteger(tags::Rows), kRows) << c.name;
        EXPECT_EQ(list.GetInteger(tags::Columns), kColumns) << c.name;
        EXPECT_EQ(list.GetText(tags::BurnedInAnnotation), "YES") << c.name;
        // With no print region the value keeps its full length: 192 bytes at 8 bits allocated, 384
        // at 16.
        EXPECT_EQ(list.GetBytes(tags::PixelData)->size(), before.size() * (c.format.bitsAllocated / 8)) << c.name;
        EXPECT_EQ(log.Count("INFO: Creating Annotation Overlay"), 1) << c.name;
        EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    }
}

TEST(PixelDataBurn, SeventyPercentOfTheStoredRangeIsBright)
{
    struct Threshold {
        SampleFormat format;
        std::uint32_t below, at; // the brightest sample under 70 % of the range, the darkest at or above it
        std::uint32_t white;
    };
    const Threshold cases[] = {{{8, 8}, 178, 179, 255}, {{16, 12}, 2866, 2867, 4095}, {{16, 16}, 45874, 45875, 65535}};
    for (const Threshold& c : cases) {
        // One row: 0, below, at, white; the line runs across all four.
        CElementList list = GreyImage(4, 1, c.format, {0, c.below, c.at, c.white});
        ASSERT_TRUE(Burn(list, Document({AnnotationXml("TA_ANNO_LINE", {{0, 0}, {3, 0}})})));
        EXPECT_EQ(Words(list), (Frame{c.white, c.white, 0, 0})) << c.format.bitsStored << " bits";
    }
}

struct GeometryCase {
    const char* name;
    // Puts the view's tags into the list before the burn; the stored pixels stay as they are.
    std::function<void(CElementList&)> view;
    bool keepGeometry;
    std::vector<POINT> burned; // first and last pixel of the burned run, which is one row or one column
};

// The view's coordinates are taken back to the stored frame. Turned by 90 degrees, (x, y) comes
// from (16 - y, x), so (2, 2) to (9, 2) is column 14, rows 2 to 9. Flipped, x comes from 16 - x,
// giving 14 down to 7. With the geometry kept, rotation and flip no longer move the line but the
// zoom does: it would reach x 18 and is cut at column 15.
TEST(PixelDataBurn, TheLineIsBurnedWhereTheTurnedFlippedOrZoomedViewShowedIt)
{
    // The line along row 2 from column 2 to 9 of the view, burned into the stored frame of 16 x 12 pixels.
    const GeometryCase cases[] = {
        {"upright", [](CElementList&) {}, false, {{2, 2}, {9, 2}}},
        {"turned 90 degrees", [](CElementList& l) { l.PutInteger(tags::TarnRotation, 90); }, false, {{14, 2}, {14, 9}}},
        {"turned 90 degrees, geometry kept",
         [](CElementList& l) { l.PutInteger(tags::TarnRotation, 90); },
         true,
         {{2, 2}, {9, 2}}},
        {"turned 180 degrees",
         [](CElementList& l) { l.PutInteger(tags::TarnRotation, 180); },
         false,
         {{7, 10}, {14, 10}}},
        {"flipped", [](CElementList& l) { l.PutText(tags::TarnFlip, "Y"); }, false, {{7, 2}, {14, 2}}},
        {"flipped, geometry kept", [](CElementList& l) { l.PutText(tags::TarnFlip, "Y"); }, true, {{2, 2}, {9, 2}}},
        {"not flipped", [](CElementList& l) { l.PutText(tags::TarnFlip, "N"); }, false, {{2, 2}, {9, 2}}},
        {"zoomed twice, geometry kept",
         [](CElementList& l) { l.PutText(tags::ZoomFactor, "2"); },
         true,
         {{4, 4}, {15, 4}}},
    };
    for (const GeometryCase& c : cases) {
        // Black everywhere, so the line comes out white along its whole length and only its place
        // is tested.
        const Frame before(std::size_t(kColumns) * kRows, 0);
        CElementList list = GreyImage(kColumns, kRows, {8, 8}, before);
        c.view(list);
        ASSERT_TRUE(Burn(list, Document({AnnotationXml("TA_ANNO_LINE", {{2, 2}, {9, 2}})}), c.keepGeometry)) << c.name;
        // The range test below needs the smaller coordinates first. That is why the case turned by
        // 180 degrees lists column 7 before 14, although the line starts at 14.
        const POINT first = c.burned.front(), last = c.burned.back();
        const Frame expected = Mapped(before, kColumns, [&](int x, int y, std::uint32_t word) {
            return x >= first.x && x <= last.x && y >= first.y && y <= last.y ? 255u : word;
        });
        EXPECT_EQ(Words(list), expected) << c.name;
    }
}

struct CropCase {
    const char* name;
    std::vector<POINT> region;
    std::function<void(CElementList&)> view;
    // Left and top belong to the crop, right and bottom do not: 4, 3, 10, 8 keeps 6 columns and 5
    // rows.
    int left, top, right, bottom; // the expected crop of the burned frame
    const char* warning;          // expected once in the log, or null for no warning
    // Last and with a default, so that only the cases of another depth have to name it.
    SampleFormat format = {8, 8};
};

TEST(PixelDataBurn, ThePrintRegionCropsTheBurnedFrame)
{
    const auto upright = [](CElementList&) {};
    const CropCase cases[] = {
        {"inside", {{4, 3}, {10, 8}}, upright, 4, 3, 10, 8, nullptr},
        {"corners given the other way round", {{10, 8}, {4, 3}}, upright, 4, 3, 10, 8, nullptr},
        {"reaching outside, cut to the image",
         {{-3, 8}, {5, 20}},
         upright,
         0,
         8,
         5,
         12,
         "WARNING: The print region (-3,8)-(5,20) reaches outside the 16x12 image; it is cut to (0,8)-(5,12)"},
        {"wholly outside, not cropped",
         {{20, 20}, {30, 30}},
         upright,
         0,
         0,
         16,
         12,
         "WARNING: The print region (20,20)-(30,30) covers no pixel of the 16x12 image; it is not cropped"},
        {"on a view turned 90 degrees",
         {{2, 2}, {9, 5}},
         [](CElementList& l) { l.PutInteger(tags::TarnRotation, 90); },
         11,
         2,
         14,
         9,
         nullptr},
        {"16 bits, a row cut of two-byte samples", {{4, 3}, {10, 8}}, upright, 4, 3, 10, 8, nullptr, {16, 16}},
        {"12 of 16 bits, turned",
         {{2, 2}, {9, 5}},
         [](CElementList& l) { l.PutInteger(tags::TarnRotation, 90); },
         11,
         2,
         14,
         9,
         nullptr,
         {16, 12}},
    };
    for (const CropCase& c : cases) {
        // The dark and bright halves and white at the stored depth.
        const int shift = c.format.bitsStored - 8;
        const std::uint32_t white = (1u << c.format.bitsStored) - 1;
        // Scaling by the stored depth keeps each half on its side of the 70 % limit: 200 becomes
        // 3200 of 4095 or 51200 of 65535, about 78 % each time.
        const Frame before = TwoTone(kColumns, kRows, 10u << shift, 200u << shift);
        CElementList list = GreyImage(kColumns, kRows, c.format, before);
        c.view(list);
        LogCapture log;
        // The line is burned; the print region itself is not drawn.
        ASSERT_TRUE(Burn(list, Document({AnnotationXml("TA_ANNO_PRINTROI", c.region),
                                         AnnotationXml("TA_ANNO_LINE", {{0, 5}, {15, 5}})})))
            << c.name;
        // Asked after the burn, so the turned cases also rely on the rotation still being in the
        // list.
        const bool turned = list.Has(tags::TarnRotation);
        Frame whole = Mapped(before, kColumns, [turned, white](int x, int y, std::uint32_t word) {
            const bool onLine = turned ? x == 11 : y == 5; // the view's row 5 is column 11 when turned
            // Column 11 lies in the bright half, so in the turned cases the whole line is black.
            return onLine ? (x >= kFirstBrightColumn ? 0u : white) : word;
        });
        Frame expected;
        // Cut from the frame that already has the line: the crop must come after the burn and must
        // not shift what was drawn.
        for (int y = c.top; y < c.bottom; ++y) {
            for (int x = c.left; x < c.right; ++x) {
                expected.push_back(whole[std::size_t(y) * kColumns + x]);
            }
        }
        EXPECT_EQ(list.GetInteger(tags::Columns), c.right - c.left) << c.name;
        EXPECT_EQ(list.GetInteger(tags::Rows), c.bottom - c.top) << c.name;
        EXPECT_EQ(Words(list), expected) << c.name;
        // The value has an even length: an odd number of 8-bit samples gets one byte of padding.
        const std::size_t bytes = expected.size() * std::size_t(c.format.bitsAllocated / 8);
        // The 8-bit turned case needs the padding: 3 columns by 7 rows are 21 bytes, stored as 22.
        // Words reads just rows times columns, so the padding byte is not compared above.
        EXPECT_EQ(list.GetBytes(tags::PixelData)->size(), (bytes + 1) / 2 * 2) << c.name;
        // Counting the common start of both warnings also catches one that a case does not expect.
        EXPECT_EQ(log.Count("WARNING: The print region"), c.warning ? 1 : 0) << c.name << "\n" << log.Text();
        if (c.warning) {
            EXPECT_EQ(log.Count(c.warning), 1) << log.Text();
        }
    }
}

TEST(PixelDataBurn, OnlyTheFirstFrameIsBurnedAndKept)
{
    Frame frames = TwoTone(kColumns, kRows, 10, 200);
    // Copied before the second frame is appended, as the expected result is built from the first
    // one alone.
    const Frame first = frames;
    // 77 occurs nowhere in the first frame, so a word taken from the second would show.
    frames.insert(frames.end(), first.size(), 77);
    CElementList list = GreyImage(kColumns, kRows, {8, 8}, frames);
    // GreyImage does not set the number of frames; without this the list would not say that a
    // second one follows.
    list.PutInteger(tags::NumberOfFrames, 2);
    ASSERT_TRUE(Burn(list, Document({AnnotationXml("TA_ANNO_LINE", {{0, 5}, {15, 5}})})));
    EXPECT_EQ(list.GetInteger(tags::NumberOfFrames), 1);
    // The second frame's 192 bytes are gone from the value, in step with the frame count of 1.
    EXPECT_EQ(list.GetBytes(tags::PixelData)->size(), first.size());
    EXPECT_EQ(Words(list), Mapped(first, kColumns, [](int x, int y, std::uint32_t word) {
                  return y == 5 ? (x >= kFirstBrightColumn ? 0u : 255u) : word;
              }));
}

// Each case spoils one thing in an otherwise drawable image. The error may be just a part of the
// logged message.
struct RefusalCase {
    const char* name;
    std::function<void(CElementList&)> change;
    const char* error;
};

// Some changes would also make the data too short, such as 32 bits allocated or 3 samples per
// pixel on 192 bytes. The expected messages fix that format is refused before length. In the last
// case one more row asks for 16 x 13 = 208 bytes.
TEST(PixelDataBurn, PixelDataItCannotDrawIntoIsLeftAlone)
{
    const RefusalCase cases[] = {
        {"no pixel data", [](CElementList& l) { l.Remove(tags::PixelData); }, "ERROR: Could not find pixeldata"},
        {"compressed",
         [](CElementList& l) {
             // An empty offset table and one fragment.
             const std::vector<std::uint8_t> items = {0xFE, 0xFF, 0x00, 0xE0, 0, 0, 0, 0,    0xFE,
                                                      0xFF, 0x00, 0xE0, 2,    0, 0, 0, 0xFF, 0xD8};
             l.PutEncapsulatedPixelData(items, ts::JpegBaseline);
         },
         "ERROR: Annotations not drawn into the pixel data: it is compressed"},
        {"colour",
         [](CElementList& l) {
             l.PutInteger(tags::SamplesPerPixel, 3);
             l.PutText(tags::PhotometricInterpretation, "RGB");
         },
         "ERROR: Annotations not drawn into the pixel data: photometric interpretation RGB with 3 samples per "
         "pixel is not grey"},
        {"palette", [](CElementList& l) { l.PutText(tags::PhotometricInterpretation, "PALETTE COLOR"); },
         "photometric interpretation PALETTE COLOR with 1 samples per pixel is not grey"},
        {"32 bits allocated", [](CElementList& l) { l.PutInteger(tags::BitsAllocated, 32); },
         "ERROR: Annotations not drawn into the pixel data: it has 32 bits allocated, not 8 or 16"},
        {"no bits allocated", [](CElementList& l) { l.Remove(tags::BitsAllocated); },
         "it has 0 bits allocated, not 8 or 16"},
        {"more bits stored than allocated", [](CElementList& l) { l.PutInteger(tags::BitsStored, 9); },
         "ERROR: Annotations not drawn into the pixel data: it has 9 bits stored of 8 allocated"},
        {"no bits stored", [](CElementList& l) { l.PutInteger(tags::BitsStored, 0); }, "it has 0 bits stored"},
        {"shorter than a frame", [](CElementList& l) { l.PutInteger(tags::Rows, kRows + 1); },
         "ERROR: Annotations not drawn into the pixel data: it holds 192 bytes, less than one frame of 16x13 "
         "samples of 1 bytes"},
    };
    const std::string xml = Document({AnnotationXml("TA_ANNO_LINE", {{0, 5}, {15, 5}})});
    for (const RefusalCase& c : cases) {
        CElementList list = GreyImage(kColumns, kRows, {8, 8}, TwoTone(kColumns, kRows, 10, 200));
        c.change(list);
        // Taken after the change, so it is the spoiled value that must survive. Where the pixel
        // data was removed, both sides are empty optionals and compare equal.
        const std::optional<std::vector<std::uint8_t>> before = list.GetBytes(tags::PixelData);
        LogCapture log;
        EXPECT_FALSE(Burn(list, xml)) << c.name;
        EXPECT_EQ(log.Count(c.error), 1) << c.name << "\n" << log.Text();
        // One error in total: the burn stops at the first reason and reports no others after it.
        EXPECT_EQ(log.Count("ERROR"), 1) << c.name << "\n" << log.Text();
        EXPECT_EQ(list.GetBytes(tags::PixelData), before) << c.name;
        // Nothing was drawn, so the image must not claim burned-in annotations.
        EXPECT_FALSE(list.Has(tags::BurnedInAnnotation)) << c.name;
    }
}

// Kinds that note how they were drawn: their text mode, and whether the pixel under the plain one was lit when
// the shutter drew (it must draw over black alone).
std::vector<std::string> g_draws;

class DrawProbe : public CTarnAnnotation {
public:
    using CTarnAnnotation::CTarnAnnotation;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override
    {
        // Noted before the fill below, so the pixel shows what was on the surface when this
        // probe's turn came.
        g_draws.push_back(GetType() + " text mode " + std::to_string(GetTextMode()) + ", pixel (1,1) " +
                          (image.GetPixelColor(1, 1) != 0 ? "lit" : "black"));
        // Covers pixel (1,1), so a later probe drawing on the same surface would find it lit.
        canvas.FillRectangle(graphics::Brush::Solid(graphics::Colors::White), graphics::RectF{0, 0, 3, 3});
    }
};
class TextProbe : public DrawProbe {
public:
    TextProbe() : DrawProbe("TA_ANNO_TEXT") {}
};
class ShutterProbe : public DrawProbe {
public:
    ShutterProbe() : DrawProbe("TA_ANNO_SHUTTER_BOX") {}
};
// Registered to show that it is not drawn: a call to Draw would leave a third entry in g_draws.
class PrintRegionProbe : public DrawProbe {
public:
    PrintRegionProbe() : DrawProbe("TA_ANNO_PRINTROI") {}
};

// The shutter stands first in the document, yet the text must draw first. The shutter then finds
// pixel (1,1) black although the text has just filled it, which shows that it draws on a surface
// of its own.
TEST(PixelDataBurn, LabelsAreSizedInPixelsAndShuttersDrawApartOverBlack)
{
    annotation::testing::ScopedRegistration text("TA_ANNO_TEXT", ConstructorsOf<TextProbe>());
    annotation::testing::ScopedRegistration shutter("TA_ANNO_SHUTTER_BOX", ConstructorsOf<ShutterProbe>());
    annotation::testing::ScopedRegistration region("TA_ANNO_PRINTROI", ConstructorsOf<PrintRegionProbe>());
    // The list is global, so entries from an earlier run in the same process would otherwise
    // remain.
    g_draws.clear();
    CElementList list = GreyImage(kColumns, kRows, {8, 8}, TwoTone(kColumns, kRows, 10, 200));
    ASSERT_TRUE(Burn(
        list, Document({AnnotationXml("TA_ANNO_SHUTTER_BOX", {{0, 0}, {5, 5}}), AnnotationXml("TA_ANNO_TEXT", {{1, 1}}),
                        AnnotationXml("TA_ANNO_PRINTROI", {{0, 0}, {4, 4}})})));
    EXPECT_EQ(g_draws, (std::vector<std::string>{"TA_ANNO_TEXT text mode 1, pixel (1,1) black",
                                                 "TA_ANNO_SHUTTER_BOX text mode 1, pixel (1,1) black"}));
    // Both drew the top-left 3 x 3 pixels: the shutter's black wins over the text's white.
    EXPECT_EQ(list.GetInteger(tags::Columns), 4);
    // The print region cuts the result to 4 x 4, all from the dark half. The 3 x 3 corner is the
    // shutter's 0 where the text alone would leave 255, and the other seven pixels keep their 10.
    EXPECT_EQ(Words(list), (Frame{0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 10, 10, 10, 10, 10}));
}

// The process's address space in use, in bytes, from /proc/self/status.
std::size_t AddressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    std::size_t kilobytes = 0;
    // Reads word by word until the key turns up; the number follows it. If the file cannot be read
    // or lacks the key, the result is 0.
    while (status >> key) {
        if (key == "VmSize:") {
            status >> kilobytes;
            break;
        }
    }
    // The status file counts in units of 1024 bytes.
    return kilobytes * 1024;
}

// Burns an image with 16 MB of pixel data (4,096 frames of 64 x 64 8-bit samples), which the burn copies once,
// with half of that left to the process once the drawing has run once; exits 0 when the burn failed as it
// should.
[[noreturn]] void BurnWithLittleMemoryLeft()
{
    const Frame frame(64 * 64, 10);
    CElementList list = GreyImage(64, 64, {8, 8}, frame);
    list.PutInteger(tags::NumberOfFrames, 4096);
    // Replaces the single frame GreyImage stored. Building all 4,096 frames through it would take
    // four bytes per sample for the words alone.
    list.PutNativePixelData(std::vector<std::uint8_t>(frame.size() * 4096, 10), 8);
    const std::string xml = Document({AnnotationXml("TA_ANNO_LINE", {{0, 5}, {15, 5}})});
    CElementList warmUp = GreyImage(64, 64, {8, 8}, frame);
    // Lets the drawing allocate what it needs on first use while memory is still free. Otherwise
    // that allocation could be the one to fail, instead of the copy of the pixel data.
    Burn(warmUp, xml);
    // Started after the warm-up, so only the messages of the limited burn are counted.
    LogCapture log;
    // The first value is the soft limit, the one allocations run into: 8 MB above present use,
    // where the copy needs 16 MB.
    const rlimit limit{AddressSpaceInUse() + 8 * 1024 * 1024, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    const bool burned = Burn(list, xml);
    const bool reported = log.Count("ERROR: Out of memory; could not allocate pixeldata buffer") == 1;
    // The exit code is all the parent test sees: 0 needs the refusal, the message and the missing
    // burned-in mark together. Ending the process here also means that the limit never has to be
    // lifted.
    std::exit(!burned && reported && !list.Has(tags::BurnedInAnnotation) ? 0 : 1);
}

TEST(PixelDataBurn, PixelDataTooLargeToCopyIsReported)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit this test sets";
#else
    // In this style the child starts the test binary afresh and runs just this test, so its
    // address space does not depend on the tests that ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in a child process, which keeps the memory limit away from the other tests. The empty
    // pattern accepts whatever the child prints.
    EXPECT_EXIT(BurnWithLittleMemoryLeft(), ::testing::ExitedWithCode(0), "");
#endif
}

} // namespace

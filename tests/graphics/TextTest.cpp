// Text: pinned fonts, measuring, line breaks, tab stops, alignment and rotation.
#include "PixelProbe.h"

#include "graphics/CairoCanvas.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/TextLayout.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gfx = mervok::tarn::graphics;
using tarn_test::IsLit;
using tarn_test::LitBox;

namespace {

// Follows text from the choice of a font file to the drawn pixels. Measuring goes through a text
// layout that is kept for the same text and font until ClearTextLayouts, so tests about this reuse
// clear the layouts first. Lines, tab stops and glyph positions are read straight from a layout,
// while DrawString is judged by the lit pixels and the box around them. Text that is not UTF-8 is
// read as Windows-1252, and laying it out is logged.
const gfx::Brush kWhite = gfx::Brush::Solid(gfx::Colors::White);

TEST(Fonts, FamiliesMapToThePinnedDejaVuFiles)
{
    // Family names, Courier among them, lead to the proportional files. Only GenericMonospace
    // leads to the mono ones.
    struct {
        gfx::Font font;
        const char* file;
    } table[] = {
        {gfx::Font("Verdana", 8, gfx::FontStyle::Bold), "DejaVuSans-Bold.ttf"},
        {gfx::Font("Courier", 8, gfx::FontStyle::Bold, gfx::FontUnit::Pixel), "DejaVuSans-Bold.ttf"},
        {gfx::Font("Arial", 8), "DejaVuSans.ttf"},
        {gfx::Font("Verdana", 8, gfx::FontStyle::Italic), "DejaVuSans-Oblique.ttf"},
        {gfx::Font::GenericMonospace(8, gfx::FontStyle::Bold), "DejaVuSansMono-Bold.ttf"},
        {gfx::Font::GenericMonospace(8), "DejaVuSansMono.ttf"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(c.font.FontFile(), gfx::FontFolder() + c.file) << c.font.GetFamily();
    }
}

TEST(Fonts, PointsConvertAt96Dpi)
{
    // 12 points are 12 * 96 / 72 = 16 pixels. A size given in pixels is taken as it is.
    EXPECT_DOUBLE_EQ(gfx::Font("Verdana", 12).SizeInPixels(), 16.0);
    EXPECT_DOUBLE_EQ(gfx::Font("Verdana", 12, gfx::FontStyle::Bold, gfx::FontUnit::Pixel).SizeInPixels(), 12.0);
    // The same text at 12 pt and at 16 px measures the same.
    const gfx::Font pt("Verdana", 12, gfx::FontStyle::Bold);
    const gfx::Font px("Verdana", 16, gfx::FontStyle::Bold, gfx::FontUnit::Pixel);
    EXPECT_DOUBLE_EQ(gfx::MeasureText("100.00mm", pt).width, gfx::MeasureText("100.00mm", px).width);
}

TEST(Measure, TwelvePointWidthIsPinnedAndRepeatable)
{
    const gfx::Font font("Verdana", 12, gfx::FontStyle::Bold);
    // The text has five digits, one point and two letters m, so its width is 16 * (3.48 + 0.38 +
    // 2.084), about 95.1 pixels. Repeated measurements must equal this first one exactly.
    const gfx::SizeF first = gfx::MeasureText("100.00mm", font);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(gfx::MeasureText("100.00mm", font), first);
    }
    // DejaVu Sans Bold advances at 16 px: digits 0.696 em, "." 0.380 em, "m" 1.042 em (unhinted metrics).
    EXPECT_NEAR(first.width, 16.0 * (5 * 0.696 + 0.380 + 2 * 1.042), 0.1);
    EXPECT_NEAR(first.height, font.GetHeight(), 1e-9);
    EXPECT_GT(first.height, 16.0);
    EXPECT_LT(first.height, 20.0);
    // Monospace: every character advances the same.
    const gfx::Font mono = gfx::Font::GenericMonospace(10, gfx::FontStyle::Bold, gfx::FontUnit::Pixel);
    // In a proportional font, four letters i would be much narrower than four letters M.
    EXPECT_NEAR(gfx::MeasureText("iiii", mono).width, gfx::MeasureText("MMMM", mono).width, 1e-9);
}

TEST(Measure, LinesAndTabsFollowTheDocumentedRules)
{
    const gfx::Font font("Verdana", 10, gfx::FontStyle::Bold, gfx::FontUnit::Pixel);
    const double line = font.GetHeight();
    const double tab = gfx::TabStopInterval(font);
    EXPECT_DOUBLE_EQ(tab, 38.75);
    EXPECT_DOUBLE_EQ(gfx::MeasureText("A\nB", font).height, 2 * line);
    // A trailing line feed opens an empty last line, and that line counts in the height.
    EXPECT_DOUBLE_EQ(gfx::MeasureText("A\n", font).height, 2 * line);
    // The carriage return before a line feed adds no width.
    EXPECT_DOUBLE_EQ(gfx::MeasureText("A\r\nB", font).width, gfx::MeasureText("A\nB", font).width);
    EXPECT_DOUBLE_EQ(gfx::MeasureText("\tX", font).width, tab + gfx::MeasureText("X", font).width);
    // A tab moves on to the next stop and does not add a fixed width: AB is narrower than 38.75,
    // so the text ends at 38.75 and not at AB plus 38.75.
    EXPECT_DOUBLE_EQ(gfx::MeasureText("AB\t", font).width, tab);
    EXPECT_DOUBLE_EQ(gfx::MeasureText("\t\t", font).width, 2 * tab);
    // Empty text has no size at all, not the height of one line.
    EXPECT_EQ(gfx::MeasureText("", font), (gfx::SizeF{0, 0}));
    // Report columns: labels of different lengths before a tab put the value at the same x.
    const gfx::TextLayout layout = gfx::LayoutText("ACD\t: 1\nHF\t: 2\nHallux\t: 3", font);
    ASSERT_EQ(layout.lines.size(), 3u);
    auto colonX = [&](size_t lineIndex) {
        // The first glyph after the tab is the colon.
        const gfx::TextLine& l = layout.lines[lineIndex];
        // Tabs make no glyph, so the colon's index is the line's first glyph plus the letters of
        // the label: 3 for ACD, 2 for HF, 6 for Hallux.
        const size_t labelLength = lineIndex == 0 ? 3 : lineIndex == 1 ? 2 : 6;
        return layout.glyphs[l.firstGlyph + labelLength].x;
    };
    EXPECT_DOUBLE_EQ(colonX(0), tab);
    EXPECT_DOUBLE_EQ(colonX(1), tab);
    EXPECT_DOUBLE_EQ(colonX(2), tab);
}

TEST(Measure, AKeptLayoutServesOnlyTheSameTextInTheSameFontFileAndSize)
{
    // Each pair differs in one thing a layout follows from; the second font must measure as it does on its own
    // after the first was laid out.
    const struct {
        const char* name;
        gfx::Font first;
        gfx::Font second;
    } pairs[] = {
        {"size", gfx::Font("Verdana", 10, gfx::FontStyle::Regular, gfx::FontUnit::Pixel),
         gfx::Font("Verdana", 11, gfx::FontStyle::Regular, gfx::FontUnit::Pixel)},
        {"unit", gfx::Font("Verdana", 12), gfx::Font("Verdana", 12, gfx::FontStyle::Regular, gfx::FontUnit::Pixel)},
        {"weight", gfx::Font("Verdana", 12), gfx::Font("Verdana", 12, gfx::FontStyle::Bold)},
        {"family", gfx::Font("Verdana", 12), gfx::Font::GenericMonospace(12)},
    };
    const char* const text = "Atlas\t: 12.5mm";
    for (const auto& p : pairs) {
        // The second font is measured twice: here with nothing kept, and further down with only
        // the first font's layout kept. Both results must agree.
        gfx::ClearTextLayouts();
        const gfx::SizeF alone = gfx::MeasureText(text, p.second);
        gfx::ClearTextLayouts();
        const gfx::SizeF first = gfx::MeasureText(text, p.first);
        // If the pair measured alike, a layout wrongly reused for the second font would go
        // unnoticed.
        EXPECT_NE(first.width, alone.width) << p.name << ": the pair measures alike";
        EXPECT_EQ(gfx::MeasureText(text, p.second), alone) << p.name;
    }
    // Texts that share a beginning or a length are laid out on their own.
    const gfx::Font font("Verdana", 12);
    gfx::ClearTextLayouts();
    // iii has the length of WWW and WW is its beginning, so a lookup by length or by prefix alone
    // would return the wide layout.
    const double wide = gfx::MeasureText("WWW", font).width;
    EXPECT_LT(gfx::MeasureText("iii", font).width, wide);
    EXPECT_LT(gfx::MeasureText("WW", font).width, wide);
}

TEST(Measure, ATextIsLaidOutOnceAndKeptUntilTheLayoutsAreCleared)
{
    const gfx::Font font("Verdana", 12);
    const char* const text = "C2-3: 12.5mm";
    gfx::ClearTextLayouts();
    const std::shared_ptr<const gfx::TextLayout> first = gfx::SharedTextLayout(text, font);
    // Comparing pointers shows that the very same layout object comes back, not merely an equal
    // one.
    EXPECT_EQ(gfx::SharedTextLayout(text, font), first);
    EXPECT_NE(gfx::SharedTextLayout(text, gfx::Font("Verdana", 13)), first);
    gfx::ClearTextLayouts();
    const std::shared_ptr<const gfx::TextLayout> again = gfx::SharedTextLayout(text, font);
    // The variable first still holds the old layout, so its memory cannot be taken again and a
    // different pointer proves a new layout.
    EXPECT_NE(again, first);
    EXPECT_EQ(again->width, first->width);
}

TEST(Measure, TextThatIsNotUtf8IsReportedEachTimeItIsLaidOut)
{
    StartProcessLog();
    const gfx::Font font("Verdana", 12);
    const std::string latin1 = "90\xB0";
    // The capture has to exist before the first measurement. Three measurements give two messages:
    // the two of the text with the lone byte 0xB0 log one each, although the text repeats, and the
    // valid UTF-8 text logs none.
    const LogCapture log;
    const gfx::SizeF first = gfx::MeasureText(latin1, font);
    EXPECT_EQ(gfx::MeasureText(latin1, font), first);
    EXPECT_EQ(gfx::MeasureText("90\u00B0", font), first) << "read as Windows-1252";
    EXPECT_EQ(log.Count("text that is not UTF-8"), 2);
}

TEST(DrawString, TopLeftAnchoredAndMeasuredBoxHoldsTheInk)
{
    gfx::Bitmap bmp(200, 60, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    const gfx::Font font("Verdana", 12, gfx::FontStyle::Bold);
    ASSERT_EQ(canvas.DrawString("90.0°", font, kWhite, gfx::PointF{20, 10}), gfx::Status::Ok);
    const gfx::SizeF size = canvas.MeasureString("90.0°", font);
    const tarn_test::Box ink = LitBox(bmp);
    EXPECT_GE(ink.left, 20);
    EXPECT_GE(ink.top, 10);
    // The conversion to int cuts the fraction off, so one pixel is added to take in a partly
    // covered last column or row.
    EXPECT_LE(ink.right, 20 + int(size.width) + 1);
    EXPECT_LE(ink.bottom, 10 + int(size.height) + 1);
    EXPECT_GT(ink.Width(), int(size.width) - 8); // the degree sign is drawn, not a missing glyph box
}

TEST(DrawString, CentredInARectangleBothWays)
{
    gfx::Bitmap bmp(40, 40, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    const gfx::Font font("Verdana", 10, gfx::FontStyle::Bold, gfx::FontUnit::Pixel);
    canvas.DrawString("L", font, kWhite, gfx::RectF{10, 10, 20, 20},
                      {gfx::StringAlignment::Center, gfx::StringAlignment::Center});
    // The rectangle runs from 10 to 30 both ways with its middle at 20. The window of 13 to 26
    // keeps the ink off all four edges, so a letter set against the right or left side fails.
    const tarn_test::Box ink = LitBox(bmp);
    EXPECT_GE(ink.left, 13);
    EXPECT_LE(ink.right, 26);
    EXPECT_GE(ink.top, 13);
    EXPECT_LE(ink.bottom, 26);
}

TEST(DrawString, RotatedLabelHasARotatedBoundingBox)
{
    gfx::Bitmap flat(200, 200, gfx::PixelFormat::Rgb24);
    gfx::Bitmap turned(200, 200, gfx::PixelFormat::Rgb24);
    const gfx::Font font("Verdana", 12, gfx::FontStyle::Bold);
    {
        gfx::CairoCanvas canvas(flat);
        canvas.DrawString("LABEL 123", font, kWhite, gfx::PointF{100, 100});
    }
    {
        gfx::CairoCanvas canvas(turned);
        gfx::Canvas::ScopedState state(canvas);
        // Rotate about the anchor, as the rotated-text helper does.
        canvas.TranslateTransform(100, 100);
        // A later call applies to a point before the earlier ones: it moves by -100, turns, then
        // moves back by 100. The anchor (100, 100) goes to (0, 0) and returns to (100, 100), so it
        // stays in place.
        canvas.RotateTransform(90);
        canvas.TranslateTransform(-100, -100);
        canvas.DrawString("LABEL 123", font, kWhite, gfx::PointF{100, 100});
    }
    const tarn_test::Box a = LitBox(flat), b = LitBox(turned);
    // The label has to be much wider than tall, or finding width and height swapped below would
    // prove little.
    EXPECT_GT(a.Width(), 3 * a.Height());
    EXPECT_NEAR(b.Height(), a.Width(), 2);
    EXPECT_NEAR(b.Width(), a.Height(), 2);
    // A quarter turn clockwise: the text runs downward and lies left of the anchor.
    EXPECT_GE(b.top, 99);
    EXPECT_LE(b.right, 101);
}

TEST(DrawString, AliasedTextHasOnlyFullPixels)
{
    gfx::Bitmap bmp(100, 30, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    canvas.SetTextRenderingHint(gfx::TextRenderingHint::SingleBitPerPixel);
    canvas.DrawString("AVW 42", gfx::Font("Verdana", 10, gfx::FontStyle::Bold), kWhite, gfx::PointF{2, 2});
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) {
            // White text on black without smoothing leaves only the two extremes. A grey value
            // would mean that an edge was blended.
            const auto rgb = bmp.GetPixel(x, y).Rgb();
            EXPECT_TRUE(rgb == 0 || rgb == 0xFFFFFF);
            lit += rgb != 0;
        }
    // An empty bitmap would pass the loop as well, so some ink is required.
    EXPECT_GT(lit, 40);
}

} // namespace

namespace {

// Text that is not UTF-8 (a degree sign written as the single byte 0xB0) is read as Windows-1252 and drawn,
// not dropped.
TEST(Text, BytesThatAreNotUtf8AreReadAsWindows1252)
{
    const gfx::Font font("Verdana", 12, gfx::FontStyle::Bold);
    // C2 B0 is the UTF-8 form of the degree sign. The byte B0 alone is a continuation byte without
    // a lead byte, so the next string is not valid UTF-8.
    const gfx::SizeF utf8 = gfx::MeasureText("90.0\xC2\xB0", font);
    const gfx::SizeF cp1252 = gfx::MeasureText("90.0\xB0", font);
    // The sign must add width, otherwise the equality below would also hold if both forms were
    // dropped.
    EXPECT_GT(utf8.width, gfx::MeasureText("90.0", font).width);
    EXPECT_DOUBLE_EQ(cp1252.width, utf8.width);
    // 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this pair tells
    // the two encodings apart.
    EXPECT_DOUBLE_EQ(gfx::MeasureText("\x80 \xBD", font).width, gfx::MeasureText("\xE2\x82\xAC \xC2\xBD", font).width);

    gfx::Bitmap bmp(80, 30, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    canvas.DrawString("\xB0\xB0\xB0", font, gfx::Brush::Solid(gfx::Colors::White), gfx::PointF{2, 2});
    EXPECT_GT(tarn_test::LitPixels(bmp).size(), 10u);
}

} // namespace

namespace {

// The podiatry report lays its rows out with one, two or three tabs after labels of different widths; in
// the bold label font every colon lands on the same tab stop, at every size.
TEST(Measure, PodiatryReportColonsLineUp)
{
    // The rows are format strings laid out as they stand, with %.2f as plain text. This does no
    // harm, since only the position of the colon is compared. A short label such as P.A.S.A.
    // carries three tabs to reach the stop that Hallux Interphalangeus reaches with one.
    const char* rows[] = {
        "Hallux Interphalangeus\t: %.2f\xC2\xB0\n", "Hallux Abductus\t\t: %.2f\xC2\xB0\n",
        "First Intermetatarsal\t: %.2f\xC2\xB0\n",  "P.A.S.A.\t\t\t: %.2f\xC2\xB0\n",
        "D.A.S.A.\t\t\t: %.2f\xC2\xB0\n",           "Metatarsus Adductus\t: %.2f\xC2\xB0\n",
        "Total Adductory Angle\t: %.2f\xC2\xB0\n",  "Metatarsal Parabola\t\t: %.2f\xC2\xB0\n",
        "Metatarsal Protrusion\t: %.2fmm\n",        "Talo-Calcaneal\t\t: %.2f\xC2\xB0\n",
        "Calcaneal/LAT\t\t: %.2f\xC2\xB0\n",        "Talar/LAT\t\t\t: %.2f\xC2\xB0\n",
    };
    for (double points : {6.0, 7.8, 8.0, 10.14, 13.52, 20.0}) {
        const gfx::Font font("Verdana", points, gfx::FontStyle::Bold);
        std::string report;
        for (const char* row : rows)
            report += row;
        const gfx::TextLayout layout = gfx::LayoutText(report, font);
        // Each of the twelve rows ends in a line feed, so an empty thirteenth line follows. The
        // loop below stops before it.
        ASSERT_EQ(layout.lines.size(), 13u);
        std::vector<double> colons;
        for (size_t i = 0; i < 12; ++i) {
            // The colon is the first glyph after the label (tabs make no glyph).
            const std::string label(rows[i], std::string(rows[i]).find('\t'));
            const gfx::TextLine& line = layout.lines[i];
            // The label is laid out alone to count its glyphs, not its bytes. The same count from
            // the line's first glyph leads to the colon.
            const std::vector<gfx::PositionedGlyph> labelGlyphs = gfx::LayoutText(label, font).glyphs;
            colons.push_back(layout.glyphs[line.firstGlyph + labelGlyphs.size()].x);
        }
        // No fixed position is expected at a given size: the rows only have to agree with the
        // first one.
        for (size_t i = 1; i < colons.size(); ++i) {
            EXPECT_DOUBLE_EQ(colons[i], colons[0]) << points << " pt, row " << i;
        }
    }
}

} // namespace

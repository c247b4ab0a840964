// Two-colour pictures read from palette PNG and BMP files and bytes: every pixel's index and the palette
// survive at each bit depth, and every other kind of picture is refused with the source named.
#include "graphics/Bitmap.h"

#include "support/ErrorText.h"
#include "support/PictureFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace gfx = mervok::tarn::graphics;
namespace pf = picture_files;

namespace {

// 11 x 3: rows not a whole number of bytes at any depth, and a pattern that differs in every row and
// column direction, so a flipped or shifted read shows.
pf::IndexedPixels Asymmetric()
{
    // The rule gives the rows 10010010010, 00000000000 and 01101101101: x * x leaves 0 or 1 on
    // division by 3, so row 1 never reaches a multiple of 3. Mirroring the columns or swapping the
    // outer rows therefore changes indices.
    return pf::MakePixels(11, 3, {0x102030, 0xF0E0D0}, [](int x, int y) { return (x * x + y) % 3 == 0 ? 1 : 0; });
}

// The ASSERT lines leave only this helper: after a wrong format or size no index is read out of
// range, and the calling test still goes on to its next picture.
void ExpectSamePixels(const gfx::Bitmap& b, const pf::IndexedPixels& p, const std::string& name)
{
    ASSERT_EQ(b.Format(), gfx::PixelFormat::TwoColor) << name;
    ASSERT_EQ(b.Width(), p.width) << name;
    ASSERT_EQ(b.Height(), p.height) << name;
    EXPECT_EQ(b.GetPalette()[0], gfx::Color::FromRgb(p.palette[0])) << name;
    EXPECT_EQ(b.GetPalette()[1], gfx::Color::FromRgb(p.palette[1])) << name;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Expected indices lie row after row without padding: pixel (2, 1) of an 11-wide
            // picture is entry 1 * 11 + 2 = 13.
            EXPECT_EQ(b.GetIndex(x, y), p.indices[std::size_t(y) * p.width + x]) << name << " at " << x << "," << y;
        }
    }
}

TEST(TwoColorPicture, IndicesAndPaletteSurviveEveryDepth)
{
    const pf::IndexedPixels p = Asymmetric();
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    // A BMP may store its rows from either end, so the 1-bit one is read in both orders and must
    // give the same indices.
    const Case cases[] = {
        {"PNG 1 bit", pf::Png(p, 1)},  {"PNG 2 bits", pf::Png(p, 2)},
        {"PNG 4 bits", pf::Png(p, 4)}, {"PNG 8 bits", pf::Png(p, 8)},
        {"BMP 1 bit", pf::Bmp(p, 1)},  {"BMP 4 bits", pf::Bmp(p, 4)},
        {"BMP 8 bits", pf::Bmp(p, 8)}, {"BMP 1 bit, top-down", pf::Bmp(p, 1, true)},
    };
    for (const Case& c : cases) {
        ExpectSamePixels(gfx::Bitmap::FromTwoColorBytes(c.bytes, c.name), p, c.name);
    }
}

TEST(TwoColorPicture, OtherPicturesAreRefusedNamingTheSource)
{
    const pf::IndexedPixels twoColours = Asymmetric();
    // Each index from 0 to 255 occurs once but all entries are the same grey, so the refusal must
    // rest on the palette's length, not on distinct colours.
    const pf::IndexedPixels manyColours =
        pf::MakePixels(16, 16, std::vector<std::uint32_t>(256, 0x808080), [](int x, int y) { return y * 16 + x; });
    std::vector<std::uint8_t> trueColourBmp = pf::Bmp(twoColours, 8);
    // A BMP keeps its bit count at offset 28, behind the 14-byte file header and 14 bytes of the
    // info header. The pixels stay as they were, so only this field can cause the refusal.
    trueColourBmp[28] = 24;
    std::vector<std::uint8_t> compressedBmp = pf::Bmp(twoColours, 8);
    compressedBmp[30] = 1;
    std::vector<std::uint8_t> cutBmp = pf::Bmp(twoColours, 8);
    // Rows are padded to a multiple of 4 bytes, so 11 one-byte pixels take 12. Dropping 5 bytes
    // removes real pixels, not just padding.
    cutBmp.resize(cutBmp.size() - 5);
    std::vector<std::uint8_t> cutPng = pf::Png(twoColours, 1);
    cutPng.resize(cutPng.size() / 2);
    std::vector<std::uint8_t> strayIndexBmp =
        pf::Bmp(pf::MakePixels(4, 1, {0, 0xFFFFFF}, [](int, int) { return 0; }), 8);
    // Four one-byte pixels fill a row without padding, which is why the row starts 4 bytes before
    // the end.
    strayIndexBmp[strayIndexBmp.size() - 4] = 7; // the first pixel of the only row

    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string why;
    };
    const Case cases[] = {
        {"many.png", pf::Png(manyColours, 8), "the palette has 256 entries, not 2"},
        {"many.bmp", pf::Bmp(manyColours, 8), "the palette has 256 entries, not 2"},
        {"grey.png", pf::Png(twoColours, 1, true), "the PNG has no palette"},
        {"rgb.bmp", trueColourBmp, "the BMP has 24 bits per pixel and no palette"},
        {"rle.bmp", compressedBmp, "BMP compression 1 is not supported"},
        {"cut.bmp", cutBmp, "the BMP pixels are cut short"},
        {"cut.png", cutPng, ""},
        {"stray.bmp", strayIndexBmp, "pixel (0, 0) names palette entry 7 of 2"},
        {"text.txt", {'h', 'e', 'l', 'l', 'o'}, "neither a PNG nor a BMP"},
        {"empty", {}, "neither a PNG nor a BMP"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf([&] { gfx::Bitmap::FromTwoColorBytes(c.bytes, c.name); });
        EXPECT_NE(error.find("cannot read the picture " + c.name + ": " + c.why), std::string::npos)
            << c.name << ": " << error;
    }
}

TEST(TwoColorPicture, ReadFromAFileAndAMissingFileNamed)
{
    TempDir dir;
    const pf::IndexedPixels p = pf::Checkerboard(0x00FF00, 0x0000FF);
    const std::string path = dir.Str() + "board.png";
    {
        const std::vector<std::uint8_t> bytes = pf::Png(p, 1);
        // The stream is a temporary, so it is flushed and closed when this statement ends, before
        // the file is read back.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ExpectSamePixels(gfx::Bitmap::FromTwoColorFile(path), p, path);

    const std::string missing = dir.Str() + "missing.bmp";
    EXPECT_EQ(ErrorOf([&] { gfx::Bitmap::FromTwoColorFile(missing); }),
              "cannot read the picture " + missing + ": the file cannot be opened");
}

} // namespace

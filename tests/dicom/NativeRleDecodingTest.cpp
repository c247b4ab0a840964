/*
 * Checks how uncompressed and RLE-compressed DICOM pixel data become samples in a CPixelImage. For
 * native data, Info describes the frame, Words or a byte list supplies it, and readImageRAW fills
 * the image and may also update the description and the overlays passed in. For RLE data, RleFrame
 * builds a frame from plain segments through PackBits, and decodeRLE writes into an image whose
 * size and depth the test has allocated beforehand. The two report trouble differently:
 * readImageRAW through an error text, decodeRLE through a nonzero result.
 */
#include "dicom/pixel/NativeRleDecoding.h"

#include "common/TarnException.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace mervok::tarn;

namespace {

// Sets just the geometry and the colour model. Tests that need planar or signed data set those
// fields on the result afterwards.
dcm_image_info_t Info(int columns, int rows, int bitsAllocated, int bitsStored, unsigned samples,
                      std::string photometric)
{
    dcm_image_info_t info;
    info.columns = columns;
    info.rows = rows;
    info.bitsAllocated = bitsAllocated;
    info.bitsStored = bitsStored;
    info.samplesPerPixel = samples;
    info.photometric = std::move(photometric);
    return info;
}

// Splits each value by shifts, so the bytes do not depend on the host: 0x0203 becomes 03 02, or 02
// 03 when big-endian is asked for.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint16_t> values, bool bigEndian = false)
{
    std::vector<std::uint8_t> out;
    for (auto v : values) {
        std::uint8_t lo = static_cast<std::uint8_t>(v & 0xFF), hi = static_cast<std::uint8_t>(v >> 8);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

// Needs an image of two-byte samples with no padding between its rows, since it copies them as one
// block. The values come out in the host's byte order.
std::vector<std::uint16_t> Samples16(const CPixelImage& image)
{
    std::vector<std::uint16_t> out(static_cast<std::size_t>(image.Width()) * image.Height() * image.Channels());
    std::memcpy(out.data(), image.Data(), out.size() * 2);
    return out;
}

// PackBits as DICOM RLE writes it: runs of three or more equal bytes become repeat runs, the rest literal runs.
std::vector<std::uint8_t> PackBits(const std::vector<std::uint8_t>& in)
{
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t run = 1;
        // A header byte can express at most 128 copies, so a longer run is split into several.
        while (i + run < in.size() && in[i + run] == in[i] && run < 128)
            ++run;
        if (run >= 3) {
            // A repeat header is 1 minus the length, as a signed byte: 4 copies give -3, stored as
            // 0xFD, and 128 copies give -127. The value -128, which the format reserves as a
            // no-op, is never produced.
            out.push_back(static_cast<std::uint8_t>(1 - static_cast<int>(run)));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        std::size_t literal = 0;
        // Collects bytes until three equal ones begin or 128 are taken. At least one is taken each
        // time, because three equal bytes at the start would have gone the repeat way; so the
        // header below cannot wrap and the outer loop moves on.
        while (i + literal < in.size() && literal < 128 &&
               !(i + literal + 2 < in.size() && in[i + literal] == in[i + literal + 1] &&
                 in[i + literal] == in[i + literal + 2]))
            ++literal;
        // A literal header is the length minus 1, so 5 5 5 5 1 2 3 becomes FD 05 02 01 02 03.
        out.push_back(static_cast<std::uint8_t>(literal - 1));
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i),
                   in.begin() + static_cast<std::ptrdiff_t>(i + literal));
        i += literal;
    }
    if (out.size() % 2 != 0)
        out.push_back(0); // segments are padded to even length, as encoders do
    return out;
}

// An RLE frame from its segments: the 64-byte header, then the segments one after another.
std::vector<std::uint8_t> RleFrame(const std::vector<std::vector<std::uint8_t>>& segments)
{
    std::vector<std::uint8_t> frame(64, 0);
    // Writes the low byte first, the order the RLE header uses whatever the host.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int b = 0; b < 4; ++b)
            frame[at + b] = static_cast<std::uint8_t>(v >> (8 * b));
    };
    put32(0, static_cast<std::uint32_t>(segments.size()));
    for (std::size_t s = 0; s < segments.size(); ++s) {
        // Must come before the insert, while the frame's size is still the place where this
        // segment starts; the first offset is thus 64. The header has room for 15 offsets, the
        // last at byte 60, so no more segments than that may be passed.
        put32(4 + 4 * s, static_cast<std::uint32_t>(frame.size()));
        auto packed = PackBits(segments[s]);
        frame.insert(frame.end(), packed.begin(), packed.end());
    }
    return frame;
}

} // namespace

TEST(ReadImageRaw, Ybr422PairsBecomeRgbWithTheFullEquations)
{
    // Each pair of pixels shares one Cb and one Cr in the order Y1 Y2 Cb Cr, so this frame takes 8
    // bytes instead of 12.
    auto info = Info(2, 2, 8, 8, 3, "YBR_FULL_422");
    // Row 1: Y1=100, Y2=200, Cb=Cr=128 (grey). Row 2: Y=200, Cr=255 saturates red.
    std::vector<std::uint8_t> frame = {100, 200, 128, 128, 200, 200, 128, 255};
    CPixelImage image;
    dcm_pixdata_overlay_list overlays;
    readImageRAW(frame, info, image, overlays, false, {});
    const std::uint8_t* p = image.Data();
    EXPECT_EQ(std::vector<std::uint8_t>(p, p + 6), (std::vector<std::uint8_t>{100, 100, 100, 200, 200, 200}));
    // Red is 200 + 1.402 * (255 - 128), about 378, and has to be held at 255; a plain cut to 8
    // bits would give 122.
    EXPECT_EQ(p[6], 255);
    EXPECT_EQ(p[8], 200); // Cb neutral: blue stays at Y
    EXPECT_EQ(image.Color(), ColorModel::RGB);
}

TEST(ReadImageRaw, YbrFullPlanesAreInterleavedAndConverted)
{
    auto info = Info(2, 1, 8, 8, 3, "YBR_FULL");
    info.planar = info.planarConfiguration = true;
    std::vector<std::uint8_t> frame = {100, 50, 128, 128, 128, 128}; // Y plane, Cb plane, Cr plane
    CPixelImage image;
    dcm_pixdata_overlay_list overlays;
    readImageRAW(frame, info, image, overlays, false, {});
    EXPECT_EQ(std::vector<std::uint8_t>(image.Data(), image.Data() + 6),
              (std::vector<std::uint8_t>{100, 100, 100, 50, 50, 50}));
    // The description is updated along with the samples, so code that reads it later does not
    // convert or interleave a second time.
    EXPECT_EQ(info.photometric, "RGB");
    EXPECT_FALSE(info.planar);
}

TEST(ReadImageRaw, RgbPlanesAreInterleaved)
{
    auto info = Info(2, 1, 8, 8, 3, "RGB");
    info.planar = info.planarConfiguration = true;
    // Three planes of two samples, 1 2, 3 4 and 5 6; pixel 0 takes the first of each and pixel 1
    // the second.
    std::vector<std::uint8_t> frame = {1, 2, 3, 4, 5, 6};
    CPixelImage image;
    dcm_pixdata_overlay_list overlays;
    readImageRAW(frame, info, image, overlays, false, {});
    EXPECT_EQ(std::vector<std::uint8_t>(image.Data(), image.Data() + 6), (std::vector<std::uint8_t>{1, 3, 5, 2, 4, 6}));
}

TEST(ReadImageRaw, RefusedGeometriesNameTheirProblem)
{
    struct Case {
        dcm_image_info_t info;
        bool planar;
        // Most cases get the size their geometry calls for, so that the geometry alone is at
        // fault: 2 x 2 x 3 samples of 16 bits are 24 bytes. The 70000-column case is also far too
        // short, so its text shows that the image size is checked before the frame length. In the
        // short cases, 31 bytes stand against 32, and 8 against the 12 of three planes.
        std::size_t frameBytes;
        std::string error;
    } cases[] = {
        {Info(2, 2, 16, 16, 3, "RGB"), true, 24,
         "Planar Configuration 1 images with 8bit per sample and 3 Samples per pixel supported only"},
        {Info(3, 2, 8, 8, 3, "YBR_FULL_422"), false, 12, "YBR_FULL_422 pixel data needs an even number of columns [3]"},
        {Info(4, 4, 12, 12, 1, "MONOCHROME2"), false, 32, "unsupported Bits Allocated [12]: only 8 and 16 are decoded"},
        {Info(4, 4, 32, 32, 1, "MONOCHROME2"), false, 64, "unsupported Bits Allocated [32]: only 8 and 16 are decoded"},
        {Info(4, 4, 1, 1, 1, "MONOCHROME2"), false, 2, "unsupported Bits Allocated [1]: only 8 and 16 are decoded"},
        {Info(0, 4, 8, 8, 1, "MONOCHROME2"), false, 2, "invalid image size [0 x 4]"},
        {Info(70000, 4, 8, 8, 1, "MONOCHROME2"), false, 2, "invalid image size [70000 x 4]"},
        {Info(4, 4, 16, 12, 1, "MONOCHROME2"), false, 31, "pixdata file short"},
        // found by fuzzing: 4:2:2 marked planar is read as three whole planes, more than its frame size
        {Info(2, 2, 8, 8, 3, "YBR_FULL_422"), true, 8, "pixdata file short"},
    };
    // Taken by non-const reference because the planar setting is filled in here and readImageRAW
    // may change the description.
    for (auto& c : cases) {
        c.info.planarConfiguration = c.planar;
        std::vector<std::uint8_t> frame(c.frameBytes, 0);
        CPixelImage image;
        dcm_pixdata_overlay_list overlays;
        EXPECT_EQ(ErrorOf([&] { readImageRAW(frame, c.info, image, overlays, false, {}); }), c.error);
    }
}

TEST(ReadImageRaw, PlanarFlagIsIgnoredForOneSampleAndClearedForPalette)
{
    auto mono = Info(2, 1, 8, 8, 1, "MONOCHROME2");
    mono.planarConfiguration = true;
    CPixelImage image;
    dcm_pixdata_overlay_list overlays;
    // One sample per pixel has no planes to interleave, so the second pixel must still be the
    // second byte.
    readImageRAW(std::vector<std::uint8_t>{7, 9}, mono, image, overlays, false, {});
    EXPECT_EQ(image.Data()[1], 9);

    auto palette = Info(2, 1, 16, 16, 1, "PALETTE COLOR");
    palette.planarConfiguration = true;
    // The image still holds 8-bit samples from the call before, so it has to be reshaped for 16
    // bits. Palette samples are indexes and come through unchanged, with no colours looked up.
    readImageRAW(Words({300, 400}), palette, image, overlays, false, {});
    EXPECT_FALSE(palette.planarConfiguration);
    EXPECT_EQ(Samples16(image), (std::vector<std::uint16_t>{300, 400}));
    EXPECT_EQ(image.GetSampling(), Sampling::Other);
}

TEST(ReadImageRaw, HighBitsAreMaskedAndOverlaysTakenBeforehand)
{
    auto info = Info(3, 3, 16, 12, 1, "MONOCHROME2");
    auto frame = Words({0x1FFF, 0x0FFF, 0x1000, 0x0001, 0x9001, 0x1234, 0x0000, 0x1000, 0x1001});
    auto overlay = std::make_shared<dcm_pixdata_overlay_t>();
    // Bit 12 is the first above the 12 stored bits, so masking wipes it out. The overlay has to be
    // collected before that, or its bitmap would be all zero.
    overlay->bitPosition = 12;
    dcm_pixdata_overlay_list overlays{overlay};
    CPixelImage image;
    readImageRAW(frame, info, image, overlays, false, {});
    // For example 0x9001 & 0x0FFF leaves 0x0001, and 0x1234 leaves 0x0234.
    EXPECT_EQ(Samples16(image), (std::vector<std::uint16_t>{0x0FFF, 0x0FFF, 0x0000, 0x0001, 0x0001, 0x0234, 0, 0, 1}));
    ASSERT_TRUE(overlay->bitmap.has_value());
    // pixels 0, 2, 4, 5, 7, 8 carry bit 12; the first pixel is the lowest bit of the first byte
    EXPECT_EQ(*overlay->bitmap, (std::vector<std::uint8_t>{0b10110101, 0b1}));

    pixel_filter_t clamp{true};
    readImageRAW(frame, info, image, overlays, false, clamp);
    // Sample 4 is 0x9001, above the limit, so clamping gives 0x0FFF where masking gave 0x0001.
    // This also needs the frame to have come through the first call unmasked.
    EXPECT_EQ(Samples16(image)[4], 0x0FFF);
}

// Lengths on both sides of every multiple of the run the work is split into, so the runs and the tail after them
// are each checked, for masking and for clamping.
TEST(KeepStoredBits, EverySampleHeldToItsStoredBitsWhateverTheCount)
{
    for (const int bitsStored : {10, 12, 15}) {
        const std::uint16_t limit = static_cast<std::uint16_t>((1u << bitsStored) - 1);
        // A count of 0 is included: nothing may be touched then, as an empty vector may have no
        // storage at all.
        for (std::size_t count = 0; count <= 49; ++count) {
            std::vector<std::uint16_t> source(count);
            // Scatters the values over 16 bits so that some exceed the limit and some do not. The
            // first is 0x9E37, which at 12 bits masks to 0x0E37 and clamps to 0x0FFF; the second
            // is 0x346E, which 15 bits hold unchanged.
            for (std::size_t i = 0; i < count; ++i)
                source[i] = static_cast<std::uint16_t>(0x9E37u * (i + 1) ^ (i << 11));
            std::vector<std::uint16_t> masked = source, clamped = source;
            KeepStoredBits(masked.data(), count, bitsStored, false);
            KeepStoredBits(clamped.data(), count, bitsStored, true);
            for (std::size_t i = 0; i < count; ++i) {
                // Placed inside the loop so that a failure names the depth, the count and the
                // sample it belongs to.
                SCOPED_TRACE(testing::Message() << bitsStored << " bits, " << count << " samples, sample " << i);
                EXPECT_EQ(masked[i], source[i] & limit);
                EXPECT_EQ(clamped[i], source[i] > limit ? limit : source[i]);
            }
        }
    }
}

TEST(ReadImageRaw, SignedSamplesAreNeitherMaskedNorSearched)
{
    auto info = Info(2, 1, 16, 12, 1, "MONOCHROME2");
    info.isSigned = true;
    auto overlay = std::make_shared<dcm_pixdata_overlay_t>();
    // Both samples below have bit 12 set, so any search for the overlay would have filled its
    // bitmap.
    overlay->bitPosition = 12;
    dcm_pixdata_overlay_list overlays{overlay};
    CPixelImage image;
    readImageRAW(Words({0xF000, 0x1001}), info, image, overlays, false, {});
    // 0xF000 is -4096 as a signed sample; masking it to 12 bits would turn it into 0, because the
    // upper bits carry the sign.
    EXPECT_EQ(Samples16(image), (std::vector<std::uint16_t>{0xF000, 0x1001}));
    EXPECT_FALSE(overlay->bitmap.has_value());
    EXPECT_EQ(image.Format(), SampleFormat::Signed);
}

TEST(ReadImageRaw, BigEndianTwinGivesTheSameSamples)
{
    auto info = Info(3, 1, 16, 16, 1, "MONOCHROME2");
    CPixelImage little, big;
    dcm_pixdata_overlay_list overlays;
    // The values read differently when their bytes are swapped, 1 becoming 256, so a wrong byte
    // order cannot go unnoticed.
    readImageRAW(Words({1, 0x0203, 0xFFFE}), info, little, overlays, false, {});
    readImageRAW(Words({1, 0x0203, 0xFFFE}, true), info, big, overlays, true, {});
    EXPECT_EQ(Samples16(little), Samples16(big));
}

TEST(DecodeRle, EightBitSingleSegmentUsesTheRestOfTheFrame)
{
    std::vector<std::uint8_t> pixels = {5, 5, 5, 5, 1, 2, 3, 9, 9, 9, 9, 9};
    // Packs to FD 05 02 01 02 03 FC 09, which mixes repeat and literal runs. No second offset
    // marks where the segment stops, so its end is the end of the frame.
    auto frame = RleFrame({pixels});
    CPixelImage image;
    // The decoder takes the expected number of samples from the image, so it must have its shape
    // before the call.
    ASSERT_TRUE(image.Alloc(4, 3, 1, 8));
    ASSERT_EQ(decodeRLE(frame, image), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(image.Data(), image.Data() + 12), pixels);
}

TEST(DecodeRle, SixteenBitSegmentsAreHighByteFirst)
{
    std::vector<std::uint16_t> samples = {0x0102, 0x0102, 0x0102, 0xFF00, 0x1234, 0x0001};
    std::vector<std::uint8_t> high, low;
    // Splits the samples into one segment of high bytes and one of low bytes. Taken in the wrong
    // order, 0x0102 would come back as 0x0201.
    for (auto s : samples) {
        high.push_back(static_cast<std::uint8_t>(s >> 8));
        low.push_back(static_cast<std::uint8_t>(s & 0xFF));
    }
    CPixelImage image;
    ASSERT_TRUE(image.Alloc(3, 2, 1, 16));
    ASSERT_EQ(decodeRLE(RleFrame({high, low}), image), 0);
    EXPECT_EQ(Samples16(image), samples);
}

TEST(DecodeRle, RgbSegmentsAreColourComponents)
{
    std::vector<std::uint8_t> r = {10, 20}, g = {30, 40}, b = {50, 60};
    CPixelImage image;
    ASSERT_TRUE(image.Alloc(2, 1, 3, 8));
    // Each two-byte component packs to a header, two values and a padding byte. That last zero
    // would read as another literal header, so decoding must stop once the component is full.
    ASSERT_EQ(decodeRLE(RleFrame({r, g, b}), image), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(image.Data(), image.Data() + 6),
              (std::vector<std::uint8_t>{10, 30, 50, 20, 40, 60}));
}

TEST(DecodeRle, HostileHeadersAreRefusedWithoutReading)
{
    std::vector<std::uint8_t> pixels(16, 7);
    // Sixteen equal bytes pack to F1 07, so this valid frame is 66 bytes long; the broken ones are
    // derived from it.
    auto good = RleFrame({pixels});
    auto withCount = [&](std::uint8_t count) {
        auto f = good;
        // The count is stored low byte first and its upper bytes are zero, so one byte is enough
        // to change it.
        f[0] = count;
        return f;
    };
    auto withOffset = [&](std::uint32_t offset) {
        auto f = good;
        for (int b = 0; b < 4; ++b)
            f[4 + b] = static_cast<std::uint8_t>(offset >> (8 * b));
        return f;
    };
    auto shortSegment = good;
    // Cuts the frame back to its header. The offset of 64 stays right, so only the run length is
    // wrong.
    shortSegment.resize(64);
    shortSegment.insert(shortSegment.end(), {15, 1, 2}); // a literal run of 16 with only 2 bytes present
    // Counts of 0 and 16 fall outside the 1 to 15 the header can describe, and a count of 2 leaves
    // the second offset at 0. Offsets 0 and 63 point into the header, and 67 lies past the end.
    // The offset near the 32-bit maximum would wrap round if a length were added to it in 32 bits.
    std::vector<std::vector<std::uint8_t>> hostile = {
        withCount(0),
        withCount(16),
        withCount(2),
        withOffset(0),
        withOffset(63),
        withOffset(static_cast<std::uint32_t>(good.size() + 1)),
        withOffset(0xFFFFFFF0u),
        std::vector<std::uint8_t>(good.begin(), good.begin() + 63),
        shortSegment,
    };
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        CPixelImage image;
        // A new image for each case, so that no result depends on the frame tried before.
        ASSERT_TRUE(image.Alloc(4, 4, 1, 8));
        EXPECT_NE(decodeRLE(hostile[i], image), 0) << "case " << i;
    }
    CPixelImage sixteen;
    ASSERT_TRUE(sixteen.Alloc(4, 4, 1, 16));
    // The same frame is valid for 8 bits; 16-bit samples need a second segment for their low
    // bytes.
    EXPECT_NE(decodeRLE(good, sixteen), 0) << "one segment cannot fill 16-bit samples";
}

TEST(DecodeRle, OverlongRunIsCutAtTheEndOfTheImage)
{
    // Written by hand because PackBits never makes a run longer than its input. The header gives
    // one segment, starting at byte 64.
    std::vector<std::uint8_t> frame(64, 0);
    frame[0] = 1;
    frame[4] = 64;
    frame.insert(frame.end(), {static_cast<std::uint8_t>(-127 & 0xFF), 3}); // 128 copies into 4 pixels
    CPixelImage image;
    ASSERT_TRUE(image.Alloc(2, 2, 1, 8));
    // The spare 124 copies are dropped and the frame is still accepted, unlike a segment that ends
    // too early.
    ASSERT_EQ(decodeRLE(frame, image), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(image.Data(), image.Data() + 4), (std::vector<std::uint8_t>{3, 3, 3, 3}));
}

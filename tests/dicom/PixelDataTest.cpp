#include "dicom/pixel/PixelData.h"

#include "common/TarnException.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/TransferSyntax.h"
#include "support/ErrorText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace mervok::tarn;

namespace {

CElementList ImageList(int columns, int rows, int bits, int samples, const std::string& photometric, int frames = 0)
{
    CElementList list;
    list.PutInteger(tags::Columns, columns);
    list.PutInteger(tags::Rows, rows);
    list.PutInteger(tags::BitsAllocated, bits);
    list.PutInteger(tags::BitsStored, bits);
    list.PutInteger(tags::SamplesPerPixel, samples);
    list.PutText(tags::PhotometricInterpretation, photometric);
    if (frames > 0)
        list.PutInteger(tags::NumberOfFrames, frames);
    return list;
}

FileMetaInfo Meta(const std::string& transferSyntax)
{
    FileMetaInfo meta;
    meta.transferSyntax = transferSyntax;
    return meta;
}

std::string WriteFile(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::string path = dir.Str() + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void Item(std::vector<std::uint8_t>& out, std::uint16_t element, const std::vector<std::uint8_t>& value)
{
    std::uint32_t length = static_cast<std::uint32_t>(value.size());
    out.insert(out.end(),
               {0xFE, 0xFF, static_cast<std::uint8_t>(element & 0xFF), static_cast<std::uint8_t>(element >> 8),
                static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)});
    out.insert(out.end(), value.begin(), value.end());
}

// An RLE frame of one 8-bit segment holding `pixels` as literal runs.
std::vector<std::uint8_t> RleLiteralFrame(const std::vector<std::uint8_t>& pixels)
{
    std::vector<std::uint8_t> frame(64, 0);
    frame[0] = 1;
    frame[4] = 64;
    for (std::size_t i = 0; i < pixels.size(); i += 128) {
        std::size_t run = std::min<std::size_t>(128, pixels.size() - i);
        frame.push_back(static_cast<std::uint8_t>(run - 1));
        frame.insert(frame.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i),
                     pixels.begin() + static_cast<std::ptrdiff_t>(i + run));
    }
    if (frame.size() % 2)
        frame.push_back(0);
    return frame;
}

} // namespace

TEST(PixelData, NativeValueShortByOneByteIsRefusedButItsFirstFrameIsThere)
{
    TempDir dir;
    auto list = ImageList(4, 2, 8, 1, "MONOCHROME2", 3);
    auto path = WriteFile(dir, "native.raw", std::vector<std::uint8_t>(3 * 8 - 1, 1));
    dcm_pixdata_t all(Meta(ts::ExplicitLittle), list, path, dcm_pixdata_t::kWholeFile, 0);
    all._throw();
    EXPECT_EQ(ErrorOf([&] { all.parse(false); }), "pixdata file short");
    dcm_pixdata_t first(Meta(ts::ExplicitLittle), list, path, dcm_pixdata_t::kWholeFile, 0);
    ASSERT_TRUE(first.parse(true));
    EXPECT_EQ(first.frames.size(), 1u);
}

TEST(PixelData, AbsurdHeadersFailCleanly)
{
    TempDir dir;
    auto path = WriteFile(dir, "small.raw", std::vector<std::uint8_t>(64, 0));
    struct Case {
        int columns, rows, bits, frames;
        std::string error;
    } cases[] = {
        {65535, 65535, 16, 2147483647, "pixdata file short"},
        {65535, 65535, 8, 1, "pixdata file short"},
        {0, 4, 8, 1, "invalid image size [0 x 4]"},
        {4, 4, 24, 1, "unsupported Bits Allocated [24]: only 8 and 16 are decoded"},
    };
    for (const auto& c : cases) {
        auto list = ImageList(c.columns, c.rows, c.bits, 1, "MONOCHROME2", c.frames);
        dcm_pixdata_t pixels(Meta(ts::ImplicitLittle), list, path, dcm_pixdata_t::kWholeFile, 0);
        EXPECT_EQ(ErrorOf([&] { pixels.parse(false); }), c.error);
    }
}

TEST(PixelData, Ybr422UsesTwoBytesPerPixel)
{
    TempDir dir;
    auto list = ImageList(4, 2, 8, 3, "YBR_FULL_422", 2);
    auto path = WriteFile(dir, "ybr.raw", std::vector<std::uint8_t>(2 * 4 * 2 * 2, 128));
    dcm_pixdata_t pixels(Meta(ts::ExplicitLittle), list, path, dcm_pixdata_t::kWholeFile, 0);
    ASSERT_TRUE(pixels.parse(false));
    ASSERT_EQ(pixels.frames.size(), 2u);
    EXPECT_EQ(pixels.frames[1].offset, 16u);
    CPixelImage image;
    pixels.getFrame(1, image, {}, dcm_pixdata_t::J2K_IPP_OPENJPEG);
    EXPECT_EQ(image.Channels(), 3);
    EXPECT_EQ(image.Data()[0], 128);
}

TEST(PixelData, SingleFrameSplitOverFragmentsIsDecodedWhole)
{
    TempDir dir;
    std::vector<std::uint8_t> pixels(24);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 9);
    auto frame = RleLiteralFrame(pixels);
    std::vector<std::uint8_t> value;
    Item(value, 0xE000, {});
    Item(value, 0xE000, std::vector<std::uint8_t>(frame.begin(), frame.begin() + 40));
    Item(value, 0xE000, std::vector<std::uint8_t>(frame.begin() + 40, frame.end()));
    Item(value, 0xE0DD, {});
    auto path = WriteFile(dir, "split.rle", value);
    auto list = ImageList(6, 4, 8, 1, "MONOCHROME2");
    dcm_pixdata_t data(Meta(ts::Rle), list, path, dcm_pixdata_t::kWholeFile, 0);
    ASSERT_TRUE(data.parse(false));
    ASSERT_EQ(data.frames.size(), 1u);
    EXPECT_EQ(*data.getFrame(0), frame);
    CPixelImage image;
    data.getFrame(0, image, {}, dcm_pixdata_t::J2K_IPP_OPENJPEG);
    EXPECT_EQ(std::vector<std::uint8_t>(image.Data(), image.Data() + 24), pixels);
}

TEST(PixelData, MultiFrameWithFewerItemsThanFramesReportsTheMissingFrame)
{
    TempDir dir;
    auto frame = RleLiteralFrame(std::vector<std::uint8_t>(4, 1));
    std::vector<std::uint8_t> value;
    Item(value, 0xE000, {});
    Item(value, 0xE000, frame);
    Item(value, 0xE000, frame);
    Item(value, 0xE0DD, {});
    auto list = ImageList(2, 2, 8, 1, "MONOCHROME2", 3);
    dcm_pixdata_t data(Meta(ts::Rle), list, WriteFile(dir, "two.rle", value), dcm_pixdata_t::kWholeFile, 0);
    ASSERT_TRUE(data.parse(false));
    EXPECT_EQ(data.frames.size(), 2u);
    EXPECT_EQ(ErrorOf([&] { data.getFrame(2); }), "asking for frame 2 of 2 [no frame] ");
    EXPECT_EQ(ErrorOf([&] { data.getFrame(5); }), "asking for frame 5 of 2");
    EXPECT_EQ(ErrorOf([&] { data.getFrame(-1); }), "asking for frame -1 of 2");
    CPixelImage image;
    EXPECT_EQ(ErrorOf([&] { data.getFrame(2, image, {}, dcm_pixdata_t::J2K_IPP_OPENJPEG); }),
              "unable to find frame 2 of 2");
}

TEST(PixelData, OffsetTableGroupsFragmentsOfEachFrame)
{
    TempDir dir;
    auto a = RleLiteralFrame({1, 2, 3, 4});
    auto b = RleLiteralFrame({5, 6, 7, 8});
    std::vector<std::uint8_t> table(8, 0);
    std::uint32_t second = static_cast<std::uint32_t>(8 + 32 + 8 + (a.size() - 32));
    for (int i = 0; i < 4; ++i)
        table[4 + i] = static_cast<std::uint8_t>(second >> (8 * i));
    std::vector<std::uint8_t> value;
    Item(value, 0xE000, table);
    Item(value, 0xE000, std::vector<std::uint8_t>(a.begin(), a.begin() + 32));
    Item(value, 0xE000, std::vector<std::uint8_t>(a.begin() + 32, a.end()));
    Item(value, 0xE000, b);
    Item(value, 0xE0DD, {});
    auto list = ImageList(2, 2, 8, 1, "MONOCHROME2", 2);
    dcm_pixdata_t data(Meta(ts::Rle), list, WriteFile(dir, "bot.rle", value), dcm_pixdata_t::kWholeFile, 0);
    ASSERT_TRUE(data.parse(false));
    ASSERT_EQ(data.frames.size(), 2u);
    EXPECT_EQ(*data.getFrame(0), a);
    EXPECT_EQ(*data.getFrame(1), b);
}

TEST(PixelData, ValueThatIsNoItemIsOneFrameOnlyForSingleFrameImages)
{
    TempDir dir;
    auto frame = RleLiteralFrame({9, 8, 7, 6});
    std::vector<std::uint8_t> file = {static_cast<std::uint8_t>(frame.size()), 0, 0, 0}; // the value length before it
    file.insert(file.end(), frame.begin(), frame.end());
    auto path = WriteFile(dir, "bare.rle", file);
    auto single = ImageList(2, 2, 8, 1, "MONOCHROME2");
    dcm_pixdata_t one(Meta(ts::Rle), single, path, 4, frame.size());
    ASSERT_TRUE(one.parse(false));
    EXPECT_EQ(*one.getFrame(0), frame);
    auto multi = ImageList(2, 2, 8, 1, "MONOCHROME2", 2);
    dcm_pixdata_t two(Meta(ts::Rle), multi, path, 4, frame.size());
    EXPECT_EQ(ErrorOf([&] { two.parse(false); }), "bad encapsulated pixeldata file");
}

TEST(PixelData, ItemRunningPastTheValueIsNotEntered)
{
    TempDir dir;
    std::vector<std::uint8_t> value;
    Item(value, 0xE000, {});
    Item(value, 0xE000, std::vector<std::uint8_t>(16, 1));
    value[8 + 4] = 0xFF; // the frame item claims far more than the value holds
    value[8 + 7] = 0x7F;
    auto list = ImageList(2, 2, 8, 1, "MONOCHROME2");
    dcm_pixdata_t data(Meta(ts::Rle), list, WriteFile(dir, "long.rle", value), dcm_pixdata_t::kWholeFile, 0);
    ASSERT_TRUE(data.parse(false));
    EXPECT_TRUE(data.frames.empty());
}

TEST(PixelData, UnopenableFileSetsTheErrorForThrow)
{
    auto list = ImageList(2, 2, 8, 1, "MONOCHROME2");
    dcm_pixdata_t data(Meta(ts::ExplicitLittle), list, "/nonexistent/x.dcm", 0, 0);
    EXPECT_EQ(ErrorOf([&] { data._throw(); }), "dcm_pixdata unable to open file [/nonexistent/x.dcm]");
}

TEST(PixelData, BareJpegMarkerTakesTheTransferSyntaxFromTheFrameHeader)
{
    TempDir dir;
    struct Case {
        std::vector<std::uint8_t> stream;
        std::string transferSyntax;
    } cases[] = {
        {{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9}, ts::JpegBaseline},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0, 0, 0xFF, 0xC1, 0x00, 0x02}, ts::JpegExtended},
        {{0xFF, 0xD8, 0xFF, 0xC3, 0x00, 0x02, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x00, 0x00},
         ts::JpegLosslessSv1},
        {{0xFF, 0xD8, 0xFF, 0xC3, 0x00, 0x02, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x04, 0x00, 0x00},
         ts::JpegLossless},
    };
    for (const auto& c : cases) {
        auto list = ImageList(2, 2, 8, 1, "MONOCHROME2");
        list.PutText(tags::BareJpegMarker, "true");
        dcm_pixdata_t data(Meta(ts::ExplicitLittle), list, WriteFile(dir, "bare.jpg", c.stream),
                           dcm_pixdata_t::kWholeFile, 0);
        EXPECT_TRUE(data.bareJpeg);
        EXPECT_EQ(data.transferSyntax, c.transferSyntax);
        ASSERT_TRUE(data.parse(false));
        EXPECT_EQ(data.frames.size(), 1u);
    }
}

TEST(PixelData, JpegLsFrameTheCodecCannotDecodeIsUnsupported)
{
    TempDir dir;
    std::vector<std::uint8_t> value;
    Item(value, 0xE000, {});
    Item(value, 0xE000, {1, 2, 3, 4});
    auto list = ImageList(2, 2, 8, 1, "MONOCHROME2");
    dcm_pixdata_t data(Meta("1.2.840.10008.1.2.4.80"), list, WriteFile(dir, "ls", value), dcm_pixdata_t::kWholeFile, 0);
    ASSERT_TRUE(data.parse(false));
    CPixelImage image;
    EXPECT_EQ(ErrorOf([&] { data.getFrame(0, image, {}, dcm_pixdata_t::J2K_IPP_OPENJPEG); }),
              "unsupported type [JPEG-LS Lossless]");
}

TEST(PixelData, RleYbrFullComesOutAsRgb)
{
    TempDir dir;
    // One pixel Y=100, Cb=128, Cr=255: three segments, one per component.
    std::vector<std::uint8_t> frame(64, 0);
    frame[0] = 3;
    frame[4] = 64;
    frame[8] = 66;
    frame[12] = 68;
    frame.insert(frame.end(), {0, 100, 0, 128, 0, 255});
    std::vector<std::uint8_t> value;
    Item(value, 0xE000, {});
    Item(value, 0xE000, frame);
    auto list = ImageList(1, 1, 8, 3, "YBR_FULL");
    dcm_pixdata_t data(Meta(ts::Rle), list, WriteFile(dir, "ybr.rle", value), dcm_pixdata_t::kWholeFile, 0);
    ASSERT_TRUE(data.parse(false));
    CPixelImage image;
    data.getFrame(0, image, {}, dcm_pixdata_t::J2K_IPP_OPENJPEG);
    EXPECT_EQ(image.Color(), ColorModel::RGB);
    EXPECT_EQ(image.Data()[0], 255); // 100 + 1.402 * 127 saturates
    EXPECT_EQ(image.Data()[2], 100);
}

TEST(PixelData, RleSixteenBitStoredTwelveKeepsTwoSegmentsAndReportsTwelveBits)
{
    TempDir dir;
    std::vector<std::uint8_t> frame(64, 0);
    frame[0] = 2;
    frame[4] = 64;
    frame[8] = 66;
    frame.insert(frame.end(), {0, 0x0A, 0, 0xBC});
    std::vector<std::uint8_t> value;
    Item(value, 0xE000, {});
    Item(value, 0xE000, frame);
    auto list = ImageList(1, 1, 16, 1, "MONOCHROME2");
    list.PutInteger(tags::BitsStored, 12);
    dcm_pixdata_t data(Meta(ts::Rle), list, WriteFile(dir, "ct.rle", value), dcm_pixdata_t::kWholeFile, 0);
    ASSERT_TRUE(data.parse(false));
    CPixelImage image;
    data.getFrame(0, image, {}, dcm_pixdata_t::J2K_IPP_OPENJPEG);
    EXPECT_EQ(image.Data()[0], 0xBC);
    EXPECT_EQ(image.Data()[1], 0x0A);
    EXPECT_EQ(data.info.bitsAllocated, 16);
    EXPECT_EQ(data.info.bitsStored, 12);
}

TEST(PixelData, AddFrameWritesAnEmptyOffsetTableAndPadsOddFrames)
{
    std::vector<std::uint8_t> bytes;
    dcm_pixdata_t writer(bytes, ts::Rle);
    writer.addFrame({1, 2, 3});
    writer.addFrame({4, 5});
    std::vector<std::uint8_t> expected;
    Item(expected, 0xE000, {});
    Item(expected, 0xE000, {1, 2, 3, 0});
    Item(expected, 0xE000, {4, 5});
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(*writer.getFrame(0), (std::vector<std::uint8_t>{1, 2, 3}));
}

// Native frames are one value: they follow each other without a gap, and only the value's end is padded to an
// even length, in memory and in a spool file alike.
TEST(PixelData, NativeFramesAreWrittenBackToBackAndOnlyTheValueIsPadded)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> frames;
        std::vector<std::uint8_t> value;
    } cases[] = {
        {"three odd frames", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
        {"two odd frames", {{1, 2, 3}, {4, 5, 6}}, {1, 2, 3, 4, 5, 6}},
        {"one odd frame", {{1, 2, 3}}, {1, 2, 3, 0}},
        {"even frames", {{1, 2}, {3, 4}}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        for (const bool spooled : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (spooled ? " spooled" : " in memory"));
            TempDir dir;
            std::vector<std::uint8_t> memory;
            auto writer = spooled ? std::make_unique<dcm_pixdata_t>(dir.Str() + "frames.spool", ts::ExplicitLittle)
                                  : std::make_unique<dcm_pixdata_t>(memory, ts::ExplicitLittle);
            for (const auto& frame : c.frames)
                writer->addFrame(frame);
            for (std::size_t n = 0; n < c.frames.size(); ++n)
                EXPECT_EQ(*writer->getFrame(static_cast<int>(n)), c.frames[n]) << n;
            writer->info.columns = 3;
            writer->info.rows = 1;
            writer->info.bitsAllocated = writer->info.bitsStored = 8;
            auto list = ImageList(3, 1, 8, 1, "MONOCHROME2");
            list.PutText(tags::SopClassUid, "1.2.840.10008.5.1.4.1.1.7");
            list.PutText(tags::SopInstanceUid, "1.2.826.0.1.3680043.9.7433.65");
            writer->add(list, nullptr);
            CDicomFile::Save(list, dir.Path() / "out.dcm", ts::ExplicitLittle);
            EXPECT_EQ(*CDicomFile::Load(dir.Path() / "out.dcm").Dataset().GetBytes(tags::PixelData), c.value);
        }
    }
}

TEST(PixelData, AddWritesOnlyTheElementsTheImageNeeds)
{
    auto list = ImageList(2, 1, 8, 3, "YBR_FULL_422");
    std::vector<std::uint8_t> bytes;
    dcm_pixdata_t writer(bytes, ts::ExplicitLittle);
    writer.addFrame({1, 2, 3, 4, 5, 6});
    writer.info.columns = 2;
    writer.info.rows = 1;
    writer.info.bitsAllocated = writer.info.bitsStored = 8;
    writer.info.samplesPerPixel = 3;
    writer.info.photometric = "YBR_FULL_422";
    FileMetaInfo meta = Meta(ts::JpegBaseline);
    writer.add(list, &meta);
    EXPECT_EQ(meta.transferSyntax, ts::ExplicitLittle);
    EXPECT_EQ(list.GetText(tags::PhotometricInterpretation), "RGB");
    EXPECT_EQ(list.GetInteger(tags::PlanarConfiguration), 0); // needed: three samples
    EXPECT_FALSE(list.Has(tags::NumberOfFrames));
    EXPECT_FALSE(list.Has(tags::RescaleSlope));
    EXPECT_EQ(list.GetBytes(tags::PixelData)->size(), 6u);

    auto mono = ImageList(2, 1, 16, 1, "MONOCHROME2");
    std::vector<std::uint8_t> monoBytes;
    dcm_pixdata_t monoWriter(monoBytes, ts::ExplicitLittle);
    monoWriter.addFrame({1, 0, 2, 0});
    monoWriter.addFrame({3, 0, 4, 0});
    monoWriter.info.bitsAllocated = monoWriter.info.bitsStored = 16;
    monoWriter.info.hadRescale = true;
    monoWriter.info.rescaleSlope = 0.5;
    monoWriter.info.rescaleIntercept = -1024;
    monoWriter.add(mono, nullptr);
    EXPECT_FALSE(mono.Has(tags::PlanarConfiguration));
    EXPECT_EQ(mono.GetInteger(tags::NumberOfFrames), 2);
    EXPECT_EQ(mono.GetText(tags::RescaleSlope), "0.5");
    EXPECT_EQ(mono.GetText(tags::RescaleIntercept), "-1024");
    EXPECT_EQ(mono.VR(tags::PixelData), "OW");
}

TEST(PixelData, ReadingObjectCannotBeSavedWithoutConversion)
{
    TempDir dir;
    auto list = ImageList(2, 1, 8, 1, "MONOCHROME2");
    dcm_pixdata_t data(Meta(ts::ExplicitLittle), list, WriteFile(dir, "n.raw", {1, 2}), dcm_pixdata_t::kWholeFile, 0);
    ASSERT_TRUE(data.parse(false));
    EXPECT_EQ(ErrorOf([&] { data.add(list, nullptr); }), "saving without conversion not supported");
}

TEST(PixelData, SpoolFileIsWrittenIntoTheFileAndRemovedAfterwards)
{
    TempDir dir;
    std::string spool = dir.Str() + "frames.spool";
    auto list = ImageList(2, 2, 16, 1, "MONOCHROME2");
    list.PutText(tags::SopClassUid, "1.2.840.10008.5.1.4.1.1.7");
    list.PutText(tags::SopInstanceUid, "1.2.826.0.1.3680043.9.7433.5");
    {
        dcm_pixdata_t writer(spool, ts::ExplicitLittle);
        writer._throw();
        writer.addFrame({1, 0, 2, 0, 3, 0, 4, 0});
        writer.info.bitsAllocated = writer.info.bitsStored = 16;
        writer.add(list, nullptr);
        CDicomFile::Save(list, dir.Path() / "out.dcm", ts::ExplicitLittle);
    }
    EXPECT_FALSE(std::filesystem::exists(spool));
    CDicomFile back = CDicomFile::Load(dir.Path() / "out.dcm");
    EXPECT_EQ(*back.Dataset().GetBytes(tags::PixelData), (std::vector<std::uint8_t>{1, 0, 2, 0, 3, 0, 4, 0}));
}

TEST(PixelData, ValueOfALoadedFileIsReadFromTheFile)
{
    TempDir dir;
    auto list = ImageList(64, 64, 16, 1, "MONOCHROME2", 2);
    list.PutText(tags::SopClassUid, "1.2.840.10008.5.1.4.1.1.7");
    list.PutText(tags::SopInstanceUid, "1.2.826.0.1.3680043.9.7433.6");
    std::vector<std::uint8_t> pixels(64 * 64 * 2 * 2);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i % 251);
    list.PutNativePixelData(pixels, 16);
    CDicomFile::Save(list, dir.Path() / "big.dcm", ts::ExplicitBig);
    CDicomFile file = CDicomFile::Load(dir.Path() / "big.dcm");
    ASSERT_EQ(file.Dataset().PixelValue(file.TransferSyntax()).kind, PixelValueSource::Kind::File);
    dcm_pixdata_t data(file.Meta(), file.Dataset());
    data._throw();
    ASSERT_TRUE(data.parse(false));
    ASSERT_EQ(data.frames.size(), 2u);
    EXPECT_TRUE(data.info.bigEndian);
    CPixelImage image;
    data.getFrame(1, image, {}, dcm_pixdata_t::J2K_IPP_OPENJPEG);
    EXPECT_EQ(image.PackedBytes(), std::vector<std::uint8_t>(pixels.begin() + 64 * 64 * 2, pixels.end()));
}

TEST(TransferSyntaxGroups, DeflatedIsNativeAndUnknownIsOther)
{
    EXPECT_EQ(GroupOfTransferSyntax(ts::DeflatedExplicitLittle), TransferSyntaxGroup::Native);
    EXPECT_EQ(GroupOfTransferSyntax("1.2.840.10008.1.2.4.57"), TransferSyntaxGroup::Jpeg);
    EXPECT_EQ(GroupOfTransferSyntax("1.2.840.10008.1.2.4.67"), TransferSyntaxGroup::Other);
    EXPECT_EQ(GroupOfTransferSyntax("1.2.840.10008.1.2.4.80"), TransferSyntaxGroup::JpegLs);
    EXPECT_EQ(GroupOfTransferSyntax(ts::Mpeg2), TransferSyntaxGroup::Video);
    EXPECT_EQ(GroupOfTransferSyntax(ts::Jpeg2000), TransferSyntaxGroup::Jpeg2000);
}

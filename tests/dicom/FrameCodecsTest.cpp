/*
 * Checks the encoding and decoding of single image frames as JPEG, JPEG 2000 and JPEG-LS. The
 * first two are driven both ways: a TestImage supplies noise, an encoder turns it into a stream,
 * and the decoded samples must match the packed bytes kept beside it. JPEG-LS is only decoded
 * here, from hex text turned into bytes by FromHex or from stored files. Broken input is judged by
 * the error text that ErrorOf returns for the call it runs. The tests share no changing state, so
 * they can run in any order.
 */
#include "dicom/codec/FrameEncoders.h"
#include "dicom/codec/Jpeg2000Codec.h"
#include "dicom/codec/JpegCodec.h"
#include "dicom/codec/JpegLsCodec.h"

#include "common/TarnException.h"
#include "support/ChildProcess.h"
#include "support/ErrorText.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

using namespace mervok::tarn;

namespace {

// An image of noise over the full sample range, in a container whose rows carry `padding` extra bytes.
struct TestImage {
    // Declared before the image that is attached to it, so it is destroyed after it.
    std::vector<std::uint8_t> storage;
    CPixelImage image;
    // The expected samples: no row padding, low byte first, two bytes a sample above 8 bits of
    // precision.
    std::vector<std::uint8_t> packed;

    TestImage(int width, int height, int channels, int precision, std::size_t padding = 0)
    {
        const std::size_t bytes = precision > 8 ? 2 : 1;
        const std::size_t row = static_cast<std::size_t>(width) * channels * bytes;
        // The padding keeps the value 0xEE, so a codec that takes padding for samples gives bytes
        // that differ from the packed copy. A 3-pixel row of 16-bit grey with padding 3 has a step
        // of 9 bytes, 6 of them samples.
        storage.assign((row + padding) * height, 0xEE);
        std::uint32_t x = 99;
        for (int y = 0; y < height; ++y)
            for (std::size_t i = 0; i < row; i += bytes) {
                // A fixed seed and unsigned arithmetic that wraps give the same noise on every
                // run, so a failure can be repeated.
                x = x * 1664525u + 1013904223u;
                // The low bits of such a generator repeat after short periods, so the sample is
                // taken from bit 11 upwards. A precision of 12 gives the mask 0xFFF.
                const std::uint32_t v = (x >> 11) & ((1u << precision) - 1);
                // Copies the first one or two bytes of a 32-bit value, which are its low bytes on
                // a little-endian host. The packed copy is built by shifts, so the two agree only
                // on such a host.
                std::memcpy(&storage[(row + padding) * y + i], &v, bytes);
                packed.push_back(static_cast<std::uint8_t>(v));
                if (bytes == 2)
                    packed.push_back(static_cast<std::uint8_t>(v >> 8));
            }
        image.Attach(storage.data(), width, height, channels, precision, row + padding);
        image.SetColor(channels == 3 ? ColorModel::RGB : ColorModel::Grey);
    }
};

std::vector<std::uint8_t> FromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    // Takes two digits at a time, so "ffd8" gives 255 and 216; a last digit without a partner is
    // dropped, and empty text gives no bytes.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A whole JPEG-LS stream of a 16 x 16 8-bit grey frame, ending with its end-of-image marker.
const std::string kGrey16x16JpegLs =
    "ffd8fff7000b080010001001011100ffda00080101000000007cb0f7d3d8717a24ba6292de4acba2921b5c9a6a94b6692cb4af257edd2"
    "7535c720d471aa43d27553dbb2bcf6a97925392c5c9972bd2d376a6bf3deafb5fea9d9af4738ceca9e47c8de254d8b371dd5a61be17"
    "cae6ff4cffd9";

// Streams that declare a 16 x 16 frame and end inside a scan without their end marker, kept from fuzzing. The
// decoding library once read on past their last byte for 6 to 28 seconds of CPU each before it refused them.
std::vector<std::filesystem::path> CutJpegLsScans()
{
    // The iterator throws if the folder is missing, and it promises no order, so nothing may
    // depend on which stream comes first.
    std::vector<std::filesystem::path> streams;
    for (const auto& entry : std::filesystem::directory_iterator(SourceTreePath("fuzz/regressions/fuzz_jpegls")))
        streams.push_back(entry.path());
    return streams;
}

struct Shape {
    int width, height, channels, precision;
};

class LosslessRoundTrip : public ::testing::TestWithParam<Shape> {};

// Lossless frames come back to the very samples, rows packed, whatever the size of the image (no output
// capacity is fixed in advance) and whatever the row step of the container handed in.
TEST_P(LosslessRoundTrip, JpegAndJpeg2000GiveBackEverySampleInPackedRows)
{
    const Shape s = GetParam();
    // Padding of 3 makes the step differ from the packed row in every shape, and leaves it odd for
    // 16-bit samples.
    TestImage source(s.width, s.height, s.channels, s.precision, 3);
    std::vector<std::uint8_t> raw;
    imageToRaw(raw, source.image, true, 0);
    EXPECT_EQ(raw, source.packed);

    std::vector<std::uint8_t> jpeg;
    imageToJPEGBuffer(jpeg, source.image, true, 75);
    // DICOM needs encoded fragments of even length, so the encoders have to pad an odd stream.
    EXPECT_EQ(jpeg.size() % 2, 0u);
    auto header = ReadJpegFrameHeader(jpeg);
    // Stops the test here if no header was found, because the next line dereferences it.
    ASSERT_TRUE(header);
    // 0xC3 marks a frame of the lossless Huffman process. A lossy frame would carry another marker
    // even if its samples happened to survive.
    EXPECT_EQ(header->marker, 0xC3);
    CPixelImage fromJpeg;
    DecodeJpegFrame(jpeg, fromJpeg, false, false);
    // The packed size over the height is one row without padding: 63 / 3 = 21 bytes for the 7 x 3
    // colour shape.
    EXPECT_EQ(fromJpeg.Step(), source.packed.size() / s.height);
    EXPECT_EQ(fromJpeg.PackedBytes(), source.packed);

    std::vector<std::uint8_t> j2k;
    imageToJpeg2000Buffer(j2k, source.image, true, 22);
    EXPECT_EQ(j2k.size() % 2, 0u);
    CPixelImage fromJ2k;
    OPJDecodeJPEG2000(j2k, fromJ2k);
    EXPECT_EQ(fromJ2k.Width(), s.width);
    EXPECT_EQ(fromJ2k.Step(), source.packed.size() / s.height);
    // Compares the raw buffer over its full ByteSize, so padding left between the rows would show
    // up here.
    EXPECT_EQ(std::vector<std::uint8_t>(fromJ2k.Data(), fromJ2k.Data() + fromJ2k.ByteSize()), source.packed);
}

// Covers a single pixel, odd widths, colour, and 8, 12 and 16 bits. The 12-bit shape matters
// because its samples sit in two-byte containers: 33 pixels take 66 bytes a row.
INSTANTIATE_TEST_SUITE_P(Shapes, LosslessRoundTrip,
                         ::testing::Values(Shape{1, 1, 1, 8}, Shape{3, 5, 1, 16}, Shape{8, 8, 1, 16}, Shape{7, 3, 3, 8},
                                           Shape{33, 17, 1, 12}, Shape{130, 2, 1, 8}));

TEST(FrameCodecs, EndOfImageFeederCompletesWhatIsMissing)
{
    struct Case {
        // The tail is just what must follow the stream to end it. A last 0xFF counts as the first
        // half of the marker, so only 0xD9 is due, while a zero byte after a complete marker calls
        // for nothing more.
        std::vector<std::uint8_t> stream, tail;
    } cases[] = {
        {{0xFF, 0xD8, 0x12, 0x34}, {0xFF, 0xD9}},
        {{0xFF, 0xD8, 0x12, 0xFF}, {0xD9}},
        {{0xFF, 0xD8, 0xFF, 0xD9}, {}},
        {{0xFF, 0xD8, 0xFF, 0xD9, 0x00}, {}},
        {{}, {0xFF, 0xD9}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jpegEoiFeeder(c.stream), c.tail);
}

TEST(FrameCodecs, LossyJpegPicksItsProcessByPrecisionAndRefusesWhatItCannotHold)
{
    TestImage grey(64, 32, 1, 8);
    std::vector<std::uint8_t> jpeg;
    imageToJPEGBuffer(jpeg, grey.image, false, 90);
    // 0xC0 is the baseline process, which holds 8-bit samples only.
    EXPECT_EQ(ReadJpegFrameHeader(jpeg)->marker, 0xC0);
    TestImage twelve(16, 16, 1, 12);
    imageToJPEGBuffer(jpeg, twelve.image, false, 90);
    // 0xC1 is the extended sequential process, needed for 12 bits. The buffer still held the 8-bit
    // stream before this call, so the encoder must replace its contents rather than add to them.
    EXPECT_EQ(ReadJpegFrameHeader(jpeg)->marker, 0xC1);
    TestImage sixteen(16, 16, 1, 16);
    // Lossy JPEG stops at 12 bits, so 16-bit samples are refused instead of being cut down.
    EXPECT_EQ(ErrorOf([&] { imageToJPEGBuffer(jpeg, sixteen.image, false, 90); }), "failed to save JPEG image");
    // An image that was never given samples is refused in lossless mode too, by each encoder with
    // its own text.
    CPixelImage empty;
    EXPECT_EQ(ErrorOf([&] { imageToJPEGBuffer(jpeg, empty, true, 90); }), "failed to save JPEG image");
    EXPECT_EQ(ErrorOf([&] { imageToJpeg2000Buffer(jpeg, empty, true, 90); }), "failed to save J2K image");
}

TEST(FrameCodecs, SignedSamplesKeepTheirSignThroughJpeg2000)
{
    TestImage source(9, 4, 1, 16);
    // Changes only how the stored bits are read: 0x8000 now means -32768 instead of 32768. The
    // packed bytes therefore remain the right expectation.
    source.image.SetFormat(SampleFormat::Signed);
    std::vector<std::uint8_t> j2k;
    imageToJpeg2000Buffer(j2k, source.image, true, 0);
    CPixelImage decoded;
    OPJDecodeJPEG2000(j2k, decoded);
    EXPECT_EQ(decoded.Format(), SampleFormat::Signed);
    EXPECT_EQ(decoded.PackedBytes(), source.packed);
}

TEST(FrameCodecs, DamagedStreamsFailWithTheirTexts)
{
    TestImage source(40, 30, 1, 16);
    std::vector<std::uint8_t> jpeg;
    imageToJPEGBuffer(jpeg, source.image, true, 0);
    std::vector<std::uint8_t> j2k;
    imageToJpeg2000Buffer(j2k, source.image, true, 0);
    // One image serves all the cases, so each decoder must fail whatever an earlier attempt left
    // in it.
    CPixelImage image;
    struct Case {
        const char* name;
        // The lambdas hold references to the streams and the image above, and run only in the loop
        // below while those are alive.
        std::function<void()> run;
        const char* text;
    } cases[] = {
        {"jpeg cut in its scan", [&] { DecodeJpegFrame(std::span(jpeg).first(jpeg.size() / 2), image, false, false); },
         "failed to uncompress jpeg image"},
        {"jpeg header only", [&] { DecodeJpegFrame(std::span(jpeg).first(20), image, false, false); },
         "failed to uncompress jpeg image"},
        {"not jpeg", [&] { DecodeJpegFrame(std::span(j2k), image, false, false); }, "failed to uncompress jpeg image"},
        {"j2k junk", [&] { OPJDecodeJPEG2000(std::span(jpeg), image); }, "unable to recognize jpeg2000 codec (opj)"},
        {"j2k cut", [&] { OPJDecodeJPEG2000(std::span(j2k).first(j2k.size() / 2), image); }, "opj_decode"},
        {"j2k header cut", [&] { OPJDecodeJPEG2000(std::span(j2k).first(12), image); }, "opj_read_header"},
        {"jpeg-ls junk", [&] { DecodeJpegLsFrame(std::span(jpeg), image); }, "failed to uncompress jpeg-ls image"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.run), c.text) << c.name;
}

TEST(FrameCodecs, JpegMissingOnlyItsEndMarkerDecodes)
{
    TestImage source(24, 24, 1, 8);
    std::vector<std::uint8_t> jpeg;
    imageToJPEGBuffer(jpeg, source.image, true, 0);
    // Drops the padding the encoder may have added after the marker, so that the cuts below remove
    // bytes of the marker itself.
    while (!(jpeg[jpeg.size() - 2] == 0xFF && jpeg.back() == 0xD9))
        jpeg.pop_back();
    // Cutting 2 bytes removes the marker whole; cutting 1 leaves a lone 0xFF at the end, which
    // must be completed and not doubled.
    for (std::size_t cut : {2u, 1u}) {
        CPixelImage image;
        DecodeJpegFrame(std::span(jpeg).first(jpeg.size() - cut), image, false, false);
        EXPECT_EQ(image.PackedBytes(), source.packed) << cut;
    }
}

// A damaged JPEG-LS stream (found by fuzzing) of the kind that once stopped the whole process: only the frame
// fails, and decoding goes on.
TEST(FrameCodecs, DamagedJpegLsStreamOnlyFailsItsFrame)
{
    const std::string hex =
        "ffd8fff7000b080010000c01011100ffda0008010100da0008010100000000fa00000d081cf800a9084368339e2f3c0a0003"
        "000000d4000000ef40000017b0000ac3000000d93f8980047111000000d28c44344169d0000007a80000075c00000768130c"
        "50b4212094aa7115047d8349a163c800000d33c013000000f8cb10a080000ff1078e105000001cd2d0001dc148beaaeea680"
        "61562ca70003c680000006512db6604607b7574000007285c9794000006f8b6338900964b7af8aa000003bed30256f940000"
        "07e46c0000391da968f46801400002060c933d2148d86f0ac4000002d879000001cb6237000000e70ec8e72000001f600000"
        "1cc0543144698980000007387fc00000060c0e452076db9c88397211f062000001c3000b23c4824000000f58ec0000030000"
        "00fa00000d081cf800a9084368339e2f3c0a0003000000d4000000ef40000017b0000ac3000000d93f8980047111000000d2"
        "8c44344169d0000007a80000075c00000768130c50b4212094aa7115047d8349a163c800000d33c013000000f8cb10a08000"
        "0ff1078e105000001cd2d0001dc148beaaeea68061562ca70003c680000006512db6604607b7574000007285c9794000006f"
        "8b6338900964b7af8aa000003bed30256f94000007e46c0000391da968f46801400002060c933d2148d86f0ac4000002d879"
        "000001cb6237000000e70ec8e72000001f6000001cc0543144698980000007387fc00000060c0e452076db9c88397211f062"
        "000001c3000b23c4824000000f58ec0000039e003081048ffcb38b22dc2209fcac0000037300ffd9";
    const std::vector<std::uint8_t> stream = FromHex(hex);
    CPixelImage image;
    EXPECT_EQ(ErrorOf([&] { DecodeJpegLsFrame(stream, image); }), "failed to uncompress jpeg-ls image");
    // The same image object takes this good frame, which shows that the failure before left
    // nothing behind that spoils later decoding.
    TestImage after(8, 8, 1, 8);
    std::vector<std::uint8_t> jpeg;
    imageToJPEGBuffer(jpeg, after.image, true, 0);
    DecodeJpegFrame(jpeg, image, false, false);
    EXPECT_EQ(image.PackedBytes(), after.packed);
}

// A stream missing its end marker, or padded after it to an even length as a DICOM frame is, decodes exactly as
// the whole stream does.
TEST(FrameCodecs, JpegLsStreamDecodesAlikeWithoutItsEndMarkerAndWithItsPadding)
{
    const std::vector<std::uint8_t> whole = FromHex(kGrey16x16JpegLs);
    CPixelImage reference;
    DecodeJpegLsFrame(whole, reference);
    // Checks the size first, since two empty results would also compare equal below.
    ASSERT_EQ(reference.Width(), 16);
    ASSERT_EQ(reference.Height(), 16);
    std::vector<std::uint8_t> padded = whole;
    padded.push_back(0);
    // The text ends in ffd9, so two bytes less is the stream without its marker.
    const std::vector<std::uint8_t> withoutEnd(whole.begin(), whole.end() - 2);
    for (const auto& stream : {padded, withoutEnd}) {
        CPixelImage image;
        DecodeJpegLsFrame(stream, image);
        // The printed size tells the streams apart: the padded one is three bytes longer than the
        // cut one.
        EXPECT_EQ(image.PackedBytes(), reference.PackedBytes()) << stream.size();
    }
}

// Each cut scan fails at once with the frame's error. They are decoded in a child given a few seconds of CPU, so
// that a decoder reading on past the end is ended there and the test fails instead of hanging.
TEST(FrameCodecs, JpegLsScansCutWithoutTheirEndMarkerFailAtOnce)
{
    const std::vector<std::filesystem::path> streams = CutJpegLsScans();
    // Without this an empty folder would let the test pass with nothing decoded.
    ASSERT_GE(streams.size(), 9u);
    const auto fewSecondsOfCpu = [] {
        // At 5 seconds the soft limit sends SIGXCPU, at 6 the hard limit kills. The budget covers
        // all the streams together, and it counts CPU time, so a busy machine does not use it up.
        const rlimit cpu{5, 6};
        ::setrlimit(RLIMIT_CPU, &cpu);
    };
    const int verdict = RunInChild(fewSecondsOfCpu, [&] {
        int failures = 0;
        for (const auto& path : streams) {
            const std::string bytes = ReadWholeFile(path);
            // Converts each char to an unsigned byte, so 0xFF arrives as 255 even where char is
            // signed.
            const std::vector<std::uint8_t> stream(bytes.begin(), bytes.end());
            CPixelImage image;
            if (ErrorOf([&] { DecodeJpegLsFrame(stream, image); }) != "failed to uncompress jpeg-ls image") {
                // Failures are printed and counted because an expectation that fails in the child
                // process would not be recorded in the parent.
                std::fprintf(stderr, "not refused: %s\n", path.c_str());
                ++failures;
            }
        }
        return failures;
    });
    // The child's verdict is its count of streams not refused, or 100 plus the signal number if it
    // was ended by one; on Linux SIGKILL is 9, which gives 109.
    EXPECT_EQ(verdict, 0) << (verdict == 100 + SIGXCPU || verdict == 100 + SIGKILL
                                  ? "the decoding ran out of its CPU time"
                                  : "some streams were not refused");
}

} // namespace

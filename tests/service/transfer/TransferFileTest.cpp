/*
 * Checks the header type and the reader of transfer files against bytes made by
 * TransferFileBuilder. Apart from the header round trip, which stays in memory, the tests write a
 * sound or damaged file into a temporary folder, open it with CTransferFileReader and call
 * ReadHeader before NextImage. Header faults come back as exceptions, while a file that ends
 * inside an image makes NextImage return false.
 */
#include "service/transfer/TransferFile.h"

#include "service/transfer/TransferFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Reads up to the first NUL, so it relies on the reader having terminated the field.
std::string Text(const auto& field)
{
    return std::string(field.data());
}

std::string ErrorOf(const std::string& path)
{
    try {
        // Opening and header reading share the try block, so an error from either is returned. An
        // empty result means that nothing was thrown.
        CTransferFileReader reader(path);
        reader.ReadHeader();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(TransferFileTest, HeaderInitSetsOnlyTheCheckValueAndRoundTrips)
{
    TransferFileHeader header;
    // A stale count set before Init shows that Init clears it.
    header.imagesExpected = 9;
    header.Init();
    EXPECT_EQ(header.imagesExpected, 0);
    const auto raw = header.ToBytes();
    EXPECT_EQ(raw[264], 0x08);
    EXPECT_EQ(raw[265], 0x06);
    EXPECT_EQ(raw[266], 0x04);
    EXPECT_EQ(raw[267], 0x02);
    // A negative count must survive the round trip, so the field has to stay signed.
    header.imagesExpected = -3;
    header.firstExtraText = 1;
    const TransferFileHeader back = TransferFileHeader::FromBytes(header.ToBytes().data());
    EXPECT_EQ(back.imagesExpected, -3);
    EXPECT_EQ(back.firstExtraText, 1);
    EXPECT_EQ(back.checkValue, TransferFileHeader::kCheckValue);
}

TEST(TransferFileTest, RecordTextsAreCutAtTheirLimitsByVersion)
{
    const std::string longText(80, 'u');
    for (int version : {1, 2}) {
        TempDir dir;
        const std::string path = dir.Str() + "f";
        TransferImageSpec spec{longText, longText, longText, longText, "DICM"};
        TransferFileBuilder(version, 1).Image(spec).Write(path);
        CTransferFileReader reader(path);
        reader.ReadHeader();
        TransferImageRecord record;
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(reader.NextImage(record, bytes));
        EXPECT_EQ(record.number, 7);
        // The builder fills all 65 bytes of the slot, and the reader keeps 64 of them. The image
        // UID is the exception below: 65 characters in version 1 and 69 in version 2.
        EXPECT_EQ(Text(record.patientId), std::string(64, 'u'));
        EXPECT_EQ(Text(record.studyUid), std::string(64, 'u'));
        EXPECT_EQ(Text(record.seriesUid), std::string(64, 'u'));
        EXPECT_EQ(Text(record.sopUid), std::string(version == 1 ? 65 : 69, 'u'));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "DICM");
        EXPECT_FALSE(reader.NextImage(record, bytes));
    }
}

TEST(TransferFileTest, BrokenHeadersThrowTheirTexts)
{
    const std::string good = TransferFileBuilder(2, 1).Bytes();
    std::string badCheck = good;
    // Four magic bytes and one version byte come before the header, so its offset 264 is byte 269
    // of the file.
    badCheck[5 + 264] = 0;
    // The zero version needs an explicit length of 5, because a plain literal would end at its
    // NUL. The 100-byte case keeps only 95 bytes of the header.
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"TARX" + good.substr(4), "BAD MAGIC IN FILE !!!"},
        {"TA", "BAD MAGIC IN FILE !!!"},
        {"TARN\x03" + good.substr(5), "BAD TARNFILE VERSION !!!"},
        {std::string("TARN\0", 5) + good.substr(5), "BAD TARNFILE VERSION !!!"},
        {"TARN", "BAD TARNFILE VERSION !!!"},
        {good.substr(0, 100), "BAD FILE HEADER"},
        {badCheck, "BAD FILE HEADER"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.Str() + "f";
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(ErrorOf(path), c.error);
    }
    EXPECT_EQ(ErrorOf("/nonexistent/file"), "TarnFile not Open");
}

TEST(TransferFileTest, ExtraTextsAreSkippedAndImagesFollow)
{
    TempDir dir;
    const std::string path = dir.Str() + "f";
    TransferFileBuilder(2, 2)
        .ExtraText("first text")
        .ExtraText(std::string(3000, 'x'))
        .Image({"P", "1.2", "1.2.3", "1.2.3.4", "one"})
        .Image({"P", "1.2", "1.2.3", "1.2.3.5", "two"})
        .Write(path);
    CTransferFileReader reader(path);
    reader.ReadHeader();
    EXPECT_EQ(reader.Header().imagesExpected, 2);
    TransferImageRecord record;
    std::vector<unsigned char> bytes;
    std::vector<std::string> read;
    // The first record is found only if both extra texts were skipped by their exact lengths.
    while (reader.NextImage(record, bytes))
        read.push_back(Text(record.sopUid) + "=" + std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(read, (std::vector<std::string>{"1.2.3.4=one", "1.2.3.5=two"}));
}

TEST(TransferFileTest, CutShortAndOverlongImagesEndTheReading)
{
    const std::string file = TransferFileBuilder(2, 2).Image({"P", "1", "2", "3", "first"}).Bytes();
    const std::string withSecond =
        TransferFileBuilder(2, 2).Image({"P", "1", "2", "3", "first"}).Image({"P", "1", "2", "4", "second"}).Bytes();
    // In the second case the length says 6 but only "sec" is left. The last case claims 4294967280
    // bytes and has none.
    const std::string cases[] = {
        file + std::string(100, '\0'),               // record cut short
        withSecond.substr(0, withSecond.size() - 3), // image cut short
        file + std::string(TransferImageRecord::kSizeVersion2, '\0') +
            TransferFileBuilder::Word(0xFFFFFFF0u), // length past the end
    };
    for (const std::string& bytes : cases) {
        TempDir dir;
        const std::string path = dir.Str() + "f";
        std::ofstream(path, std::ios::binary) << bytes;
        CTransferFileReader reader(path);
        reader.ReadHeader();
        TransferImageRecord record;
        std::vector<unsigned char> image;
        ASSERT_TRUE(reader.NextImage(record, image));
        EXPECT_FALSE(reader.NextImage(record, image));
        // The first image has 5 bytes, so a large capacity would mean that the buffer was sized
        // from the claimed length before it was checked against the file.
        EXPECT_LE(image.capacity(), 64u);
    }
}

} // namespace

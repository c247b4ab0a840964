/*
 * Exercises the DICOM toolkit layer from the outside: element lists, decimal text, UIDs, file
 * saving and loading, the in-memory meta reader and the private dictionary. Most file tests follow
 * one path: SmallImage builds a list, CDicomFile::Save writes it into a temporary folder, and Load
 * or ReadFileMetaInfo brings it back for comparison. Dictionary registration is state of the whole
 * process, so tests that need it use a fixture, and the one that must start without it runs in a
 * child process. The file size limit is process-wide too and is set only in child processes.
 */
#include "common/LittleEndian.h"
#include "dicom/FileMetaReader.h"
#include "dicom/PrivateDictionary.h"
#include "dicom/toolkit/DecimalText.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/TransferSyntax.h"
#include "dicom/toolkit/Uid.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <fstream>
#include <iterator>
#include <locale>
#include <set>
#include <sys/resource.h>
#include <thread>

using namespace mervok::tarn;

namespace {

// Copies raw bytes through stream buffer iterators, which skip no whitespace. A file that can't be
// opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds the smallest data set these tests save. Several of them compare against its literal
// values, among them the instance UID, the patient name, Rows and the four pixel bytes, so a
// change here has to be repeated there.
CElementList SmallImage()
{
    CElementList list;
    list.PutText(tags::SopClassUid, "1.2.840.10008.5.1.4.1.1.7");
    list.PutText(tags::SopInstanceUid, "1.2.826.0.1.3680043.9.7433.7");
    list.PutText(DicomTag{0x0010, 0x0010}, "Doe^Jane");
    list.PutInteger(tags::Rows, 2);
    list.PutInteger(tags::Columns, 2);
    // 2 rows by 2 columns at 8 bits make exactly these 4 bytes.
    list.PutNativePixelData(std::vector<std::uint8_t>{1, 2, 3, 4}, 8);
    return list;
}

// Number punctuation that writes one half as 0,5. Installed in the global locale, it reaches the
// streams created afterwards.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// Registers the program's dictionary entries once, before the first test of the suite. GoogleTest
// doesn't allow TEST and TEST_F in one suite, so the tests without this fixture use the suite name
// PrivateDictionary.
class PrivateDictionaryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterPrivateDictionary(); }
};

} // namespace

TEST(ElementList, TypedValuesRoundTrip)
{
    CElementList list;
    list.PutText(DicomTag{0x0008, 0x1030}, "CT Chest");
    // The two empty trailing components leave no carets behind: the stored text is Doe^Jane^Q, not
    // Doe^Jane^Q^^.
    list.PutPersonName(DicomTag{0x0010, 0x0010}, PersonName{"Doe", "Jane", "Q", "", ""});
    list.PutDate(DicomTag{0x0008, 0x0020}, DicomDate{2024, 1, 31});
    list.PutInteger(DicomTag{0x0020, 0x0013}, 17); // IS
    list.PutInteger(tags::Rows, 512);              // US
    std::vector<double> spacing = {0.488281, 0.5};
    list.PutDoubles(DicomTag{0x0028, 0x0030}, spacing); // DS, 2 values
    list.PutDouble(DicomTag{0x0018, 0x1030}, 1.0);      // LO takes the text
    EXPECT_EQ(list.GetText(DicomTag{0x0008, 0x1030}), "CT Chest");
    EXPECT_EQ(list.GetPersonName(DicomTag{0x0010, 0x0010})->given, "Jane");
    EXPECT_EQ(list.GetText(DicomTag{0x0010, 0x0010}), "Doe^Jane^Q");
    EXPECT_EQ(list.GetDate(DicomTag{0x0008, 0x0020})->day, 31);
    EXPECT_EQ(list.VR(DicomTag{0x0020, 0x0013}), "IS");
    EXPECT_EQ(list.GetInteger(DicomTag{0x0020, 0x0013}), 17);
    EXPECT_EQ(list.GetInteger(tags::Rows), 512);
    EXPECT_EQ(list.ValueCount(DicomTag{0x0028, 0x0030}), 2u);
    EXPECT_DOUBLE_EQ(*list.GetDouble(DicomTag{0x0028, 0x0030}, 1), 0.5);
    // Backslash separates the values of one element, so the two spacings come back as a single
    // text and ValueCount gives 2.
    EXPECT_EQ(list.GetText(DicomTag{0x0028, 0x0030}), "0.488281\\0.5");
    // Value indexes start at 0. With two values, index 2 is the first one past the end and gives
    // an empty result rather than an exception.
    EXPECT_FALSE(list.GetDouble(DicomTag{0x0028, 0x0030}, 2));
    EXPECT_TRUE(list.Remove(tags::Rows));
    EXPECT_FALSE(list.Has(tags::Rows));
    EXPECT_FALSE(list.GetText(tags::Rows));
}

TEST(ElementList, SequencesHoldItemsThatOutliveTheirHandle)
{
    // Declared outside the block so that it is still alive when the list it was taken from has
    // been destroyed.
    CElementList item;
    {
        CElementList list;
        DicomTag sequence{0x0008, 0x1115};
        list.AppendItem(sequence).PutText(DicomTag{0x0020, 0x000E}, "1.2.3");
        list.AppendItem(sequence).PutText(DicomTag{0x0020, 0x000E}, "1.2.4");
        EXPECT_EQ(list.ItemCount(sequence), 2u);
        // Index 1 is the second item appended, the one holding 1.2.4. Unlike a missing value, a
        // missing item is an exception, as index 2 shows.
        item = list.Item(sequence, 1);
        EXPECT_THROW(list.Item(sequence, 2), std::exception);
    }
    EXPECT_EQ(item.GetText(DicomTag{0x0020, 0x000E}), "1.2.4");
}

TEST(DecimalText, IndependentOfTheProcessLocale)
{
    // The locale takes ownership of the facet, so the new needs no delete. The previous global
    // locale is kept because the change affects the whole process and later tests run in it.
    std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    EXPECT_EQ(FormatDecimalString(0.5), "0.5");
    EXPECT_EQ(FormatDecimalString(-1024), "-1024");
    // The sum is 0.30000000000000004 in full, 19 characters, while a DS value may hold 16. The
    // formatter has to give up digits to fit.
    EXPECT_EQ(FormatDecimalString(0.1 + 0.2).size() <= 16, true);
    EXPECT_DOUBLE_EQ(*ParseDecimal(" 0.25 "), 0.25);
    EXPECT_DOUBLE_EQ(*ParseDecimal("+1e3"), 1000.0);
    // Refused even though the global locale now uses a comma: the parser accepts the point alone.
    EXPECT_FALSE(ParseDecimal("0,5"));
    EXPECT_FALSE(ParseDecimal(""));
    EXPECT_FALSE(ParseDecimal("nan"));
    CElementList list;
    list.PutDouble(tags::RescaleSlope, 0.5);
    EXPECT_EQ(list.GetText(tags::RescaleSlope), "0.5");
    // The checks above are EXPECT, which carry on after a failed comparison, so the old locale is
    // put back in that case too.
    std::locale::global(old);
}

TEST(Uid, GeneratedUnderOurRootAndUnique)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string uid = GenerateUid();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The added dot keeps a longer number that merely begins with the root's
        // digits from passing.
        EXPECT_EQ(uid.rfind(std::string(kTarnUidRoot) + ".", 0), 0u) << uid;
        // 64 characters is the DICOM limit for a UID.
        EXPECT_LE(uid.size(), 64u);
        EXPECT_TRUE(seen.insert(uid).second);
    }
}

TEST(DicomFile, WrittenFilesCarryOurImplementationIdentity)
{
    TempDir dir;
    for (const char* syntax : {ts::ImplicitLittle, ts::ExplicitLittle, ts::ExplicitBig}) {
        // The name is the same in each round, so the second and third saves replace an existing
        // file, and the folder must still hold one entry afterwards.
        auto path = dir.Path() / "out.dcm";
        CDicomFile::Save(SmallImage(), path, syntax, "TARNAE");
        CDicomFile back = CDicomFile::Load(path);
        FileMetaInfo meta = back.Meta();
        EXPECT_EQ(back.TransferSyntax(), syntax);
        EXPECT_EQ(meta.implementationClassUid, kTarnImplementationClassUid);
        EXPECT_EQ(meta.implementationVersionName, kTarnImplementationVersionName);
        EXPECT_EQ(meta.mediaStorageSopInstance, "1.2.826.0.1.3680043.9.7433.7");
        EXPECT_EQ(meta.sourceAeTitle, "TARNAE");
        EXPECT_EQ(back.Dataset().GetText(DicomTag{0x0010, 0x0010}), "Doe^Jane");
        EXPECT_EQ(*back.Dataset().GetBytes(tags::PixelData), (std::vector<std::uint8_t>{1, 2, 3, 4}));
        // Nothing but the file itself: its temporary name is gone.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()),
                  1);
    }
    EXPECT_THROW(CDicomFile::Load(dir.Path() / "missing.dcm"), std::exception);
}

namespace {

// In a process of its own (which it ends): true when saving the image to `path` under a file size limit of `limit`
// bytes threw and left nothing in the folder but what was there before.
bool SaveUnderSizeLimit(const CElementList& image, const std::filesystem::path& path, std::uintmax_t limit,
                        CDicomFile::Durability durability)
{
    // Counts folder entries instead of looking for a name, so a leftover temporary file is noticed
    // whatever it is called.
    const auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(path.parent_path()),
                             std::filesystem::directory_iterator());
    };
    // Not assumed to be zero: the calling test has already saved whole.dcm in the same folder.
    const auto before = files();
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that Save can turn into an exception.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both lowered, and an unprivileged process can't raise the hard one
    // again. This is one reason the function needs a process it can give up.
    const rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    bool thrown = false;
    try {
        CDicomFile::Save(image, path, ts::ExplicitLittle, {}, durability);
    } catch (const std::exception&) {
        thrown = true;
    }
    const bool ok = thrown && files() == before;
    // Deletes the whole parent folder, so path must lie in a folder that holds nothing else of
    // value.
    std::filesystem::remove_all(path.parent_path()); // the process ends without cleaning up its folder
    return ok;
}

} // namespace

// A file the system takes only in part is reported and never named, whether the refusal comes while the image
// is written or only when its last buffered bytes go out, as the file is closed or, for a file synced later with
// others, as its writing to disk is started. Each case runs in a process of its own, under a file size limit.
TEST(DicomFileDeathTest, FileCutShortIsReportedAndNeverNamed)
{
    // In this style the child starts the program afresh and runs the test body again up to its own
    // EXPECT_EXIT, instead of continuing from a bare fork. The folder, the images and the sizes
    // below are therefore built again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    CElementList large = SmallImage();
    large.PutInteger(tags::Rows, 256);
    large.PutInteger(tags::Columns, 256);
    large.PutNativePixelData(std::vector<std::uint8_t>(256 * 256, 7), 8);
    // Measures by saving for real, so the limits follow whatever header Save writes. Both calls
    // use the same file name, so the sizes are taken one after the other.
    const auto sizeOf = [&](const CElementList& image) {
        CDicomFile::Save(image, dir.Path() / "whole.dcm", ts::ExplicitLittle);
        return std::filesystem::file_size(dir.Path() / "whole.dcm");
    };
    const std::uintmax_t smallSize = sizeOf(SmallImage()), largeSize = sizeOf(large);
    ASSERT_LT(smallSize, 4096u); // the whole small file waits in the file's buffer until it is closed
    using Durability = CDicomFile::Durability;
    // The limit decides where the failure falls. Two bytes short of the small file, the refusal
    // comes only when the buffer is flushed at the end. Half of the large file is over 32768
    // bytes, more than the buffer holds, so the refusal comes while pixels are still being
    // written.
    const struct {
        const char* name;
        CElementList image;
        std::uintmax_t limit;
        Durability durability;
    } cases[] = {{"refused as the file is closed", SmallImage(), smallSize - 2, Durability::Synced},
                 {"refused while written", large, largeSize / 2, Durability::Synced},
                 {"refused as its writing to disk starts", SmallImage(), smallSize - 2, Durability::Deferred},
                 {"refused while written, synced later", large, largeSize / 2, Durability::Deferred}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir.Path() / "cut.dcm";
        // The exit code is the child's only answer to the parent: 0 when SaveUnderSizeLimit
        // returned true, 1 otherwise. _Exit runs no destructors, so the child's TempDir isn't
        // cleaned up by its own destructor.
        EXPECT_EXIT(std::_Exit(SaveUnderSizeLimit(c.image, path, c.limit, c.durability) ? 0 : 1),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(DicomFile, AValueLeftInAFileThatWentOrWasCutIsRefused)
{
    // The toolkit would write the pixel data empty: the file is refused instead, and nothing is named.
    TempDir dir;
    CElementList image = SmallImage();
    // Large enough that Load leaves the value in the file and the later Save has to fetch it from
    // there.
    image.PutNativePixelData(std::vector<std::uint8_t>(64 * 1024, 9), 8);
    const std::filesystem::path source = dir.Path() / "a.dcm", copy = dir.Path() / "b.dcm";
    for (const bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "removed" : "cut to half");
        // Saved anew in each round, since the round before removed the source.
        CDicomFile::Save(image, source, ts::ExplicitLittle);
        const std::uintmax_t size = std::filesystem::file_size(source);
        CDicomFile file = CDicomFile::Load(source);
        // The source changes only after Load has succeeded, so the failure must come from Save.
        // Cutting to half lands inside the pixel data: the 65536 value bytes make up nearly all of
        // the file.
        if (removed)
            std::filesystem::remove(source);
        else
            std::filesystem::resize_file(source, size / 2);
        EXPECT_THROW(CDicomFile::Save(file.Dataset(), copy, ts::ExplicitLittle), std::exception);
        EXPECT_FALSE(std::filesystem::exists(copy));
    }
}

TEST(DicomFile, ValuesAreReadIntoMemoryOnlyFromFilesWithinTheBound)
{
    // Read into memory, the pixels are written after their file went; a file one byte over the bound keeps them.
    TempDir dir;
    CElementList image = SmallImage();
    const std::vector<std::uint8_t> pixels(64 * 1024, 9);
    image.PutNativePixelData(pixels, 8);
    const std::filesystem::path source = dir.Path() / "a.dcm", copy = dir.Path() / "b.dcm";
    for (const bool within : {true, false}) {
        CDicomFile::Save(image, source, ts::ExplicitLittle);
        const std::uintmax_t size = std::filesystem::file_size(source);
        CDicomFile file = CDicomFile::Load(source);
        // The bound is inclusive and compared with the size of the file: a limit equal to size
        // reads the values in, while size - 1 leaves them in the file.
        file.LoadValuesIntoMemory(within ? size : size - 1);
        std::filesystem::remove(source);
        if (!within) {
            // Only the exception is checked here, because b.dcm already exists from the first
            // round.
            EXPECT_THROW(CDicomFile::Save(file.Dataset(), copy, ts::ExplicitLittle), std::exception);
            continue;
        }
        CDicomFile::Save(file.Dataset(), copy, ts::ExplicitLittle);
        EXPECT_EQ(*CDicomFile::Load(copy).Dataset().GetBytes(tags::PixelData), pixels);
    }
}

TEST(FileMetaReader, ReadsMetaAndDataSetFromMemory)
{
    TempDir dir;
    // Big endian is chosen because the meta group stays little endian in such a file, so the
    // reader has to change byte order between the two parts.
    CDicomFile::Save(SmallImage(), dir.Path() / "a.dcm", ts::ExplicitBig);
    auto bytes = ReadAll(dir.Path() / "a.dcm");
    CElementList list;
    FileMetaInfo meta;
    ASSERT_TRUE(ReadFileMetaInfo(bytes.data(), bytes.size(), list, meta));
    EXPECT_EQ(meta.version, 1);
    EXPECT_EQ(meta.transferSyntax, ts::ExplicitBig);
    EXPECT_EQ(meta.mediaStorageSopClass, "1.2.840.10008.5.1.4.1.1.7");
    EXPECT_EQ(meta.implementationClassUid, kTarnImplementationClassUid);
    EXPECT_EQ(std::vector<std::uint8_t>(meta.preamble.begin(), meta.preamble.end()),
              std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 128));
    EXPECT_EQ(list.GetText(DicomTag{0x0010, 0x0010}), "Doe^Jane");
    // Shows that the order was switched: Rows is stored as the bytes 00 02, which would read as
    // 512 in little endian.
    EXPECT_EQ(list.GetInteger(tags::Rows), 2);

    // Every cut of the file gives an answer, never a crash or a read past the buffer.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        // A copy of exactly the cut length, so that reading beyond it leaves the vector instead of
        // finding the rest of the file. The result isn't compared, since it may differ with the
        // place of the cut.
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        CElementList partial;
        FileMetaInfo partialMeta;
        ReadFileMetaInfo(part.data(), part.size(), partial, partialMeta);
    }
    // Pixel data has the highest tag in the image and so comes last. Dropping 2 bytes leaves half
    // of its 4-byte value, which must make the read fail.
    std::vector<std::uint8_t> truncated(bytes.begin(), bytes.end() - 2);
    EXPECT_FALSE(ReadFileMetaInfo(truncated.data(), truncated.size(), list, meta));
}

TEST(FileMetaReader, DataSetWithoutPreambleIsImplicitLittleEndian)
{
    TempDir dir;
    CDicomFile::Save(SmallImage(), dir.Path() / "a.dcm", ts::ImplicitLittle);
    auto bytes = ReadAll(dir.Path() / "a.dcm");
    // The group length value sits at 140: 128 bytes of preamble, 4 of DICM, 4 of tag, 2 of VR and
    // 2 of length. It counts the bytes after itself, from 144 to the end of the meta group, so a
    // length of 200 puts the data set at 344.
    std::uint32_t groupLength = ReadLittleEndian32(bytes.data() + 140);
    std::vector<std::uint8_t> dataset(bytes.begin() + 144 + groupLength, bytes.end());
    CElementList list;
    FileMetaInfo meta;
    ASSERT_TRUE(ReadFileMetaInfo(dataset.data(), dataset.size(), list, meta));
    EXPECT_EQ(list.GetText(DicomTag{0x0010, 0x0010}), "Doe^Jane");
    // The reader assumes implicit little endian for the data set but doesn't report the assumption
    // as if the file had stated it.
    EXPECT_TRUE(meta.transferSyntax.empty());
}

TEST_F(PrivateDictionaryTest, OwnPrivateTagsHaveTheirVRInAnyBlockWithOrWithoutCreator)
{
    // Still empty during the DictionaryVR checks, so those answers can't depend on a creator
    // element being present.
    CElementList list;
    EXPECT_EQ(list.DictionaryVR(DicomTag{0x2111, 0x1010}), "UT");
    EXPECT_EQ(list.DictionaryVR(DicomTag{0x2111, 0x3022}), "FL");
    EXPECT_EQ(list.DictionaryVR(DicomTag{0x2111, 0xF200}), "AE");
    EXPECT_EQ(list.DictionaryVR(DicomTag{0x6270, 0x0008}), "US");
    EXPECT_EQ(list.DictionaryVR(DicomTag{0x0249, 0x2011}), "DA");
    EXPECT_EQ(list.DictionaryVR(DicomTag{0x0028, 0x7FE0}), "UT");
    // The high byte of the element number names the block: 0x2010 lies in block 0x20, whose
    // creator belongs at element 0x0020. Putting the value adds that creator by itself.
    list.PutText(DicomTag{0x2111, 0x2010}, "<annotations/>");
    EXPECT_EQ(list.GetText(DicomTag{0x2111, 0x0020}), kTarnPrivateCreator);
    EXPECT_EQ(list.VR(DicomTag{0x2111, 0x2010}), "UT");
    EXPECT_EQ(UidName("1.2.826.0.1.3680043.2.93.1.0.2"), "Pavo Migration 2 SOP");
    EXPECT_EQ(TransferSyntaxName("1.2.840.113845.1.2.1"), "Fuji Private TS");
    // A standard syntax must keep its name beside the registered ones.
    EXPECT_EQ(TransferSyntaxName(ts::Rle), "RLE Lossless");
}

TEST_F(PrivateDictionaryTest, ImplicitFileIsReadWithDictionaryVRsAndWrittenWithThem)
{
    TempDir dir;
    CElementList list = SmallImage();
    // Implicit files store no VRs, so each VR checked after loading has to come from the
    // dictionary.
    list.PutText(DicomTag{0x2111, 0x1010}, "<annotations><annotation type=\"TA_ANNO_LINE\"/></annotations>");
    std::vector<double> calibration = {0.25, 0.5};
    list.PutDoubles(DicomTag{0x2111, 0x1022}, calibration);
    list.PutInteger(DicomTag{0x6270, 0x0008}, 1);
    // One text with two backslashes, counted as three values after loading.
    list.PutText(DicomTag{0x04B3, 0x1015}, "40\\50\\60");
    CDicomFile::Save(list, dir.Path() / "implicit.dcm", ts::ImplicitLittle);
    CDicomFile implicit = CDicomFile::Load(dir.Path() / "implicit.dcm");
    const CElementList& read = implicit.Dataset();
    EXPECT_EQ(read.VR(DicomTag{0x2111, 0x1010}), "UT");
    EXPECT_EQ(read.ValueCount(DicomTag{0x2111, 0x1022}), 2u);
    EXPECT_FLOAT_EQ(static_cast<float>(*read.GetDouble(DicomTag{0x2111, 0x1022}, 1)), 0.5f);
    EXPECT_EQ(read.ValueCount(DicomTag{0x04B3, 0x1015}), 3u);
    EXPECT_EQ(read.VR(DicomTag{0x6270, 0x0008}), "US");
    // Saves the list that was read, not the one built above. The explicit file therefore records
    // the VRs found through the dictionary, and (6270,0008) must come back as US with its value
    // intact.
    CDicomFile::Save(read, dir.Path() / "explicit.dcm", ts::ExplicitLittle);
    CDicomFile explicitFile = CDicomFile::Load(dir.Path() / "explicit.dcm");
    EXPECT_EQ(explicitFile.Dataset().VR(DicomTag{0x6270, 0x0008}), "US");
    EXPECT_EQ(explicitFile.Dataset().GetInteger(DicomTag{0x6270, 0x0008}), 1);
}

TEST_F(PrivateDictionaryTest, ElementsUnderAnotherCreatorAreStillReadByTag)
{
    TempDir dir;
    CElementList list = SmallImage();
    // Put first, so block 0x10 of the group already belongs to another creator when the two
    // elements are added.
    list.PutText(DicomTag{0x2111, 0x0010}, "OTHER VENDOR");
    list.PutText(DicomTag{0x2111, 0x1010}, "<annotations/>");
    // Both numbers are exact in single precision, so the comparison below holds even if they are
    // stored as 32-bit floats.
    std::vector<double> calibration = {1.5, 2.5};
    list.PutDoubles(DicomTag{0x2111, 0x1022}, calibration);
    CDicomFile::Save(list, dir.Path() / "other.dcm", ts::ImplicitLittle);
    CDicomFile file = CDicomFile::Load(dir.Path() / "other.dcm");
    EXPECT_EQ(file.Dataset().GetText(DicomTag{0x2111, 0x1010}), "<annotations/>");
    EXPECT_DOUBLE_EQ(*file.Dataset().GetDouble(DicomTag{0x2111, 0x1022}, 1), 2.5);
}

TEST_F(PrivateDictionaryTest, RemovingTheLastElementOfABlockRemovesItsCreator)
{
    // Sets up two blocks in group 2111: 0x10 with two elements and 0x20 with one. The creator in
    // group 0029 reserves a block with no elements in it and must survive removals elsewhere.
    CElementList list = SmallImage();
    list.PutText(DicomTag{0x2111, 0x1010}, "<annotations/>");
    list.PutDoubles(DicomTag{0x2111, 0x1022}, std::vector<double>{0.25, 0.5});
    list.PutText(DicomTag{0x2111, 0x2010}, "<annotations/>");
    list.PutText(DicomTag{0x0029, 0x0010}, "OTHER VENDOR");
    ASSERT_EQ(list.GetText(DicomTag{0x2111, 0x0010}), kTarnPrivateCreator);

    // Another element of the block is left: the block is still reserved.
    EXPECT_TRUE(list.Remove(DicomTag{0x2111, 0x1010}));
    EXPECT_EQ(list.GetText(DicomTag{0x2111, 0x0010}), kTarnPrivateCreator);
    // The last one gone: its creator goes with it, and only its own.
    EXPECT_TRUE(list.Remove(DicomTag{0x2111, 0x1022}));
    EXPECT_FALSE(list.Has(DicomTag{0x2111, 0x0010}));
    // Block 0x20 is in the same group but still has its element, so its creator stays.
    EXPECT_EQ(list.GetText(DicomTag{0x2111, 0x0020}), kTarnPrivateCreator);
    EXPECT_EQ(list.GetText(DicomTag{0x0029, 0x0010}), "OTHER VENDOR");
    // Nothing removed, nothing touched.
    EXPECT_FALSE(list.Remove(DicomTag{0x2111, 0x2011}));
    // Element 0x2011 was never put. A removal that finds nothing must not drop the creator of its
    // block.
    EXPECT_EQ(list.GetText(DicomTag{0x2111, 0x0020}), kTarnPrivateCreator);
}

TEST(PrivateDictionary, AReaderEnteringTheToolkitFindsTheProgramsEntriesWithoutRegisteringThem)
{
    // A process of its own, in which nobody registered the dictionary: the service registers it beside its
    // start, and a thread that reads DICOM data first must still see the program's entries.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Started afresh in threadsafe style, the child runs this test alone. A plain fork could
    // inherit a dictionary that PrivateDictionaryTest had already registered in the parent, and
    // the lookups would then prove nothing.
    EXPECT_EXIT(
        {
            const bool found = DictionaryVR(DicomTag{0x6270, 0x0001}) == "UL" &&
                               DictionaryVR(DicomTag{0x2111, 0x1021}) == "US" &&
                               UidName("1.2.840.113845.1.2.1") == "Fuji Private TS";
            std::_Exit(found ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PrivateDictionary, RegistrationFromManyThreadsHappensOnce)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { RegisterPrivateDictionary(); });
    // All threads are joined before the lookup, so no registration is still running then.
    // Destroying a thread that was not joined would end the process.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(DictionaryVR(DicomTag{0x2111, 0x1021}), "US");
}

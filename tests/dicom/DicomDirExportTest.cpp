/*
 * Tests the export of images into a DICOM file set, and the parts around it: conversion plans,
 * anonymizing, annotation overlays, study reports and element lists filled from XML. Most export
 * tests pass small images and one state per temporary folder to ElemListToDicomDir, then check the
 * directory in memory, the files, or the DICOMDIR read again from disk. The state carries
 * numbering and records from one image to the next, so the order of the calls decides the file
 * names. An image file can also be left pending, to be written and then finished later.
 */
#include "dicom/XmlToElemList.h"
#include "dicom/dicomdir/AnnotationOverlay.h"
#include "dicom/dicomdir/Anonymizer.h"
#include "dicom/dicomdir/DicomDirExport.h"
#include "dicom/dicomdir/ExportConversion.h"
#include "dicom/dicomdir/ReportToDicomDir.h"

#include "common/Md5.h"
#include "common/xml/XMLTree.h"
#include "dicom/PrivateDictionary.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/TransferSyntax.h"
#include "support/LogCapture.h"
#include "support/SmallDicomImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace mervok::tarn;

namespace {

constexpr DicomTag kPatientName{0x0010, 0x0010};
constexpr DicomTag kPatientId{0x0010, 0x0020};
constexpr DicomTag kStudyUid{0x0020, 0x000D};
constexpr DicomTag kSeriesUid{0x0020, 0x000E};

// The image has 2 rows and 2 columns, which the overlay test and the refused value test rely on.
CElementList Image(const std::string& patient, const std::string& study, const std::string& series,
                   const std::string& sop)
{
    return SmallDicomImage(patient, study, series, sop);
}

// The class is Secondary Capture Image Storage. The default syntax is the one format 1 keeps, so
// with State's default format the images go through without conversion.
FileMetaInfo Meta(const std::string& transferSyntax = ts::ExplicitLittle)
{
    FileMetaInfo meta;
    meta.mediaStorageSopClass = "1.2.840.10008.5.1.4.1.1.7";
    meta.transferSyntax = transferSyntax;
    return meta;
}

// Hands over no slot for a pending file, so the image is written within the call;
// ExportLeavingFile is the variant that postpones it.
bool Export(TElemListDicomDir& state, CElementList list, FileMetaInfo meta = Meta())
{
    return ElemListToDicomDir(list, meta, state, "OT", "", "OT");
}

// The private dictionary is registered here so that tests which put or read private elements need
// not do it themselves. Format 1 keeps explicit little endian, and a test that needs a conversion
// passes another format.
TElemListDicomDir State(const TempDir& dir, int format = 1)
{
    RegisterPrivateDictionary();
    TElemListDicomDir state;
    state.rootFolder = dir.Str(); // with a trailing '/', which is ignored
    state.format = format;
    return state;
}

// Counts in the directory held by the state, not in the DICOMDIR on disk. Only image records below
// a series count, so a report attached to a study does not change the number.
std::size_t ImageRecords(TElemListDicomDir& state)
{
    std::size_t count = 0;
    for (const auto& patient : state.Directory().Root().Children(DirRecordType::Patient))
        for (const auto& study : patient.Children(DirRecordType::Study))
            for (const auto& series : study.Children(DirRecordType::Series))
                count += series.Children(DirRecordType::Image).size();
    return count;
}

TEST(ExportConversionTest, FormatTable)
{
    struct Case {
        int format;
        const char* source;
        const char* target; // "" = kept
        bool lossy;
    };
    // Formats 0 to 3 aim at implicit little endian, explicit little endian, JPEG lossless and JPEG
    // 2000 lossless; format 7 keeps both little endian syntaxes and turns big endian into explicit
    // little. An empty target has two meanings, told apart by the last column: the source already
    // suits the format, or it is lossy and is kept with lossySourceKept set. JPEG baseline under
    // formats 2 and 3 is of the first kind, and format 0 decodes it.
    const Case cases[] = {
        {0, ts::ImplicitLittle, "", false},
        {0, ts::ExplicitLittle, ts::ImplicitLittle, false},
        {0, ts::JpegBaseline, ts::ImplicitLittle, false},
        {1, ts::ExplicitLittle, "", false},
        {1, ts::ImplicitLittle, ts::ExplicitLittle, false},
        {1, ts::Rle, ts::ExplicitLittle, false},
        {2, ts::JpegLosslessSv1, "", false},
        {2, ts::JpegBaseline, "", false},
        {2, ts::JpegExtended, "", false},
        {2, ts::ExplicitLittle, ts::JpegLosslessSv1, false},
        {2, ts::Jpeg2000Lossless, ts::JpegLosslessSv1, false},
        {3, ts::Jpeg2000Lossless, "", false},
        {3, ts::JpegBaseline, "", false},
        {3, ts::JpegLosslessSv1, ts::Jpeg2000Lossless, false},
        {3, ts::ImplicitLittle, ts::Jpeg2000Lossless, false},
        {7, ts::ImplicitLittle, "", false},
        {7, ts::ExplicitLittle, "", false},
        {7, ts::ExplicitBig, ts::ExplicitLittle, false},
        {3, ts::Jpeg2000, "", true},
        {0, ts::Jpeg2000, "", true},
        {1, "1.2.840.10008.1.2.4.81", "", true},
        {2, "1.2.840.10008.1.2.4.81", "", true},
    };
    for (const auto& c : cases) {
        auto plan = PlanExportConversion(c.format, c.source);
        EXPECT_EQ(plan.targetTransferSyntax, c.target) << c.format << " " << c.source;
        // A plan carries an encoder exactly when it names a target, so either one tells the caller
        // whether to convert.
        EXPECT_EQ(static_cast<bool>(plan.encoder), std::string(c.target) != "") << c.format << " " << c.source;
        EXPECT_EQ(plan.lossySourceKept, c.lossy) << c.format << " " << c.source;
    }
}

TEST(AnonymizerTest, ReplacesTheTableAndTheKey)
{
    TElemListDicomDir state;
    CElementList list = Image("PID123", "1.2", "1.2.1", "1.2.1.1");
    list.PutText({0x0008, 0x0090}, "Ref^Doctor");
    // The key is passed by reference and rewritten along with the elements, so the caller goes on
    // with the anonymized value.
    std::string key = "PID123";
    AnonymizeElemList(state, list, key);
    EXPECT_EQ(key, "PID123"); // option off: nothing changes
    EXPECT_FALSE(list.Has({0x0008, 0x0080}));

    state.anonymize = true;
    AnonymizeElemList(state, list, key);
    // The digest depends on the key alone, so images of one patient get the same new id and stay
    // together after anonymizing.
    const std::string digest = Md5Hex("PID123");
    EXPECT_EQ(key, digest);
    EXPECT_EQ(list.GetText(kPatientName), digest);
    EXPECT_EQ(list.GetText(kPatientId), digest);
    // This element was absent after the first call, so the anonymizer adds elements as well as
    // replacing those it finds.
    EXPECT_EQ(list.GetText({0x0008, 0x0080}), "MERVOK");
    for (DicomTag tag : {DicomTag{0x0008, 0x0081}, DicomTag{0x0008, 0x0090}, DicomTag{0x0008, 0x0092},
                         DicomTag{0x0008, 0x0094}, DicomTag{0x0008, 0x1050}, DicomTag{0x0008, 0x1060},
                         DicomTag{0x0008, 0x1070}, DicomTag{0x0010, 0x2154}, DicomTag{0x0010, 0x21B0}}) {
        // Six spaces: in these VRs trailing spaces are padding, so the value reads (and is stored) as empty.
        ASSERT_TRUE(list.Has(tag)) << tag.ToString();
        EXPECT_EQ(list.GetText(tag), "") << tag.ToString();
    }
    EXPECT_EQ(list.GetText(kStudyUid), "1.2"); // UIDs stay
}

TEST(DicomDirExportTest, FileNamesLongerThanEightCharactersAreRefused)
{
    TempDir dir;
    LogCapture log;
    auto state = State(dir);
    ASSERT_TRUE(Export(state, Image("A", "1.2", "1.2.1", "1.2.1.1")));
    state.imageNumber = 9999; // the series' next image would be I0010000 + 10000 = "I00110000"
    EXPECT_FALSE(Export(state, Image("A", "1.2", "1.2.1", "1.2.1.2")));
    EXPECT_EQ(log.Count("is longer than 8 characters"), 1);
    // The refused image adds no record, and the first one stays.
    EXPECT_EQ(ImageRecords(state), 1u);
    // The walk also meets folders and the directory file, whose name DICOMDIR has exactly 8
    // characters.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        EXPECT_LE(entry.path().filename().string().size(), 8u) << entry.path();
}

TEST(DicomDirExportTest, FirstStudyAndFallbackPatientBelongToOneExport)
{
    TempDir first, second;
    auto one = State(first);
    ASSERT_TRUE(Export(one, Image("A", "1.2.3", "1.2.3.1", "1.2.3.1.1")));
    // The missing study UID is filled from the first study of this export, so the current study
    // stays 1.2.3.
    ASSERT_TRUE(Export(one, Image("A", "", "1.2.3.1", "1.2.3.1.2")));
    EXPECT_EQ(one.currentStudyUid, "1.2.3");

    // A second state in the same process must make a first study UID of its own; the value 1.2.3
    // here would mean it had leaked from the export above.
    auto two = State(second);
    ASSERT_TRUE(Export(two, Image("", "", "9.1", "9.1.1")));
    ASSERT_TRUE(Export(two, Image("", "", "9.1", "9.1.2")));
    EXPECT_FALSE(two.firstStudyUid.empty());
    EXPECT_NE(two.firstStudyUid, "1.2.3");
    // Images without patient keys share one patient and one study.
    EXPECT_EQ(two.Directory().Root().Children(DirRecordType::Patient).size(), 1u);
    EXPECT_EQ(ImageRecords(two), 2u);
    // The name puts together the series as three digits and the image as four: I, 001, 0002. Above
    // it stand the patient folder 0001 and the study folder 01, so this is the second image of the
    // one shared series.
    CDicomFile written = CDicomFile::Load(second.Path() / "0001" / "01" / "I0010002");
    EXPECT_EQ(written.Dataset().GetText(kStudyUid), two.firstStudyUid);
    EXPECT_EQ(written.Dataset().GetText(kPatientId), two.fallbackPatientId);
}

TEST(DicomDirExportTest, FailedImageLeavesNoEmptyRecords)
{
    TempDir dir;
    auto state = State(dir, 0); // a converting format: the short pixel data below fails to decode
    // A good image first, so the test also shows that a failure leaves the records already there
    // alone.
    ASSERT_TRUE(Export(state, Image("A", "1.2", "1.2.1", "1.2.1.1")));
    CElementList broken = Image("C", "3.2", "3.2.1", "3.2.1.1");
    // The header now claims 400 rows while the pixel data still holds 2.
    broken.PutInteger(tags::Rows, 400);
    EXPECT_FALSE(Export(state, broken));
    ASSERT_TRUE(Export(state, Image("D", "4.2", "4.2.1", "4.2.1.1")));
    const auto patients = state.Directory().Root().Children(DirRecordType::Patient);
    // Patients A and D remain. The records made for C were taken back and its number was freed, so
    // D gets folder 0002.
    ASSERT_EQ(patients.size(), 2u);
    EXPECT_EQ(patients[1].Elements().GetText(kPatientId), "D");
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "0002" / "01" / "I0010001"));
    // Read again from disk, since the directory in memory could be right while the written file
    // still held C.
    CDicomDirectory reread(dir.Path());
    EXPECT_EQ(reread.Root().Children(DirRecordType::Patient).size(), 2u);
}

// On success pending holds a file whose name is already assigned but which is not yet on disk. The
// caller writes it with WritePendingImageFile and then passes it to FinishImageFile, as
// WriteAndFinish does. A duplicate image succeeds too, but leaves pending null.
bool ExportLeavingFile(TElemListDicomDir& state, CElementList list, std::unique_ptr<PendingImageFile>& pending)
{
    FileMetaInfo meta = Meta();
    return ElemListToDicomDir(list, meta, state, "OT", "", "OT", &pending);
}

// Finishing has to come second, because it enters the image in the set according to how the write
// went. A failed write therefore shows in the result of FinishImageFile.
bool WriteAndFinish(TElemListDicomDir& state, PendingImageFile& file)
{
    WritePendingImageFile(file);
    return FinishImageFile(state, file);
}

// What a reader of the set finds: each record of the DICOMDIR on disk, in tree order, with the key that names it
// (an IMAGE record with its file and instance), and each file with the instance it holds.
std::vector<std::string> FileSetAsRead(const TempDir& dir)
{
    std::vector<std::string> found;
    // A std::function, because the lambda has to call itself by name.
    const std::function<void(const CDirectoryRecord&, int)> walk = [&](const CDirectoryRecord& record, int depth) {
        for (std::size_t i = 0; i < record.ChildCount(); ++i) {
            const CDirectoryRecord child = record.Child(i);
            const CElementList keys = child.Elements();
            // Two spaces per level, so a patient starts at the margin, a study at 2, a series at 4
            // and an image at 6.
            std::string entry(static_cast<std::size_t>(depth) * 2, ' ');
            switch (child.Type()) {
            case DirRecordType::Patient: entry += "PATIENT " + keys.GetText(kPatientId).value_or(""); break;
            case DirRecordType::Study: entry += "STUDY " + keys.GetText(kStudyUid).value_or(""); break;
            case DirRecordType::Series: entry += "SERIES " + keys.GetText(kSeriesUid).value_or(""); break;
            default: {
                // The parts of the file id are joined with a slash before each, so 0001, 01 and
                // I0010001 give /0001/01/I0010001.
                std::string id;
                for (const std::string& part : child.ReferencedFileId())
                    id += "/" + part;
                entry += "IMAGE " + id + " " + keys.GetText(tags::ReferencedSopInstanceUidInFile).value_or("");
            }
            }
            found.push_back(entry);
            walk(child, depth + 1);
        }
    };
    walk(CDicomDirectory(dir.Path()).Root(), 0);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "DICOMDIR" && name != CDicomDirectory::kSpareName)
            files.push_back(std::filesystem::relative(entry.path(), dir.Path()).string() + " " +
                            CDicomFile::Load(entry.path()).Dataset().GetText(tags::SopInstanceUid).value_or(""));
    }
    // The order of directory iteration is unspecified, so the files are sorted to be comparable.
    // The records keep their tree order, which is part of what the callers compare.
    std::sort(files.begin(), files.end());
    found.insert(found.end(), files.begin(), files.end());
    return found;
}

TEST(DicomDirExportTest, FilesWrittenAfterTheNextImagesWereAddedMakeTheSetOfFilesWrittenInTheirTurn)
{
    // Back to patient A after patient B, and A's series found again while its first images are still unwritten:
    // the names those will take are not given twice.
    const std::vector<CElementList> images{
        Image("A", "1.2", "1.2.1", "1.2.1.1"), Image("A", "1.2", "1.2.1", "1.2.1.2"),
        Image("B", "2.2", "2.2.1", "2.2.1.1"), Image("A", "1.2", "1.2.1", "1.2.1.3"),
        Image("A", "1.2", "1.2.2", "1.2.2.1"), Image("A", "1.2", "1.2.1", "1.2.1.1"), // a duplicate
    };
    TempDir inTurn, later;
    auto state = State(inTurn);
    // Clone gives this export a list of its own, so the same images can go into the second set
    // unchanged.
    for (const CElementList& image : images)
        ASSERT_TRUE(Export(state, image.Clone()));

    auto deferred = State(later);
    // One slot per image, kept until the last image has been added, so that all the files are
    // outstanding at the same time.
    std::vector<std::unique_ptr<PendingImageFile>> pending(images.size());
    for (std::size_t i = 0; i < images.size(); ++i)
        ASSERT_TRUE(ExportLeavingFile(deferred, images[i].Clone(), pending[i]));
    EXPECT_EQ(pending.back(), nullptr) << "a duplicate leaves no file";
    // Nothing is in the set before its file is there.
    EXPECT_EQ(ImageRecords(deferred), 0u);
    // The loop stops one short because the last image is the duplicate, whose slot is null.
    for (std::size_t i = 0; i + 1 < images.size(); ++i) {
        ASSERT_NE(pending[i], nullptr) << i;
        EXPECT_FALSE(std::filesystem::exists(pending[i]->path)) << i;
    }
    // Finished in the order the images were added, which gives the records the same order as in
    // the other set.
    for (std::size_t i = 0; i + 1 < images.size(); ++i)
        ASSERT_TRUE(WriteAndFinish(deferred, *pending[i])) << i;

    EXPECT_EQ(FileSetAsRead(later), FileSetAsRead(inTurn));
    // Six images went in and one was a duplicate, which leaves 5.
    EXPECT_EQ(ImageRecords(deferred), 5u);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(inTurn.Path())) {
        if (entry.is_regular_file() && entry.path().filename() != "DICOMDIR") {
            // Apart from DICOMDIR, whose records were compared above, a file must hold the same
            // bytes under the same relative path in both sets.
            EXPECT_EQ(ReadWholeFile(later.Path() / std::filesystem::relative(entry.path(), inTurn.Path())),
                      ReadWholeFile(entry.path()))
                << entry.path();
        }
    }
}

TEST(DicomDirExportTest, AFileThatCannotBeWrittenLeavesNeitherItsRecordsNorAFile)
{
    TempDir dir;
    LogCapture log;
    auto state = State(dir);
    std::unique_ptr<PendingImageFile> first, second;
    ASSERT_TRUE(ExportLeavingFile(state, Image("A", "1.2", "1.2.1", "1.2.1.1"), first));
    ASSERT_TRUE(ExportLeavingFile(state, Image("C", "3.2", "3.2.1", "3.2.1.1"), second));
    // The DICOMDIR written after the first file holds the records made for the second image already.
    ASSERT_TRUE(WriteAndFinish(state, *first));
    // Folder 0002 belongs to patient C; with it gone, the second file has nowhere to be written.
    std::filesystem::remove_all(dir.Path() / "0002");
    EXPECT_FALSE(WriteAndFinish(state, *second));
    EXPECT_EQ(log.Count("Failed to Save image"), 1);

    // Patient C must be missing from the disk as well, although an earlier write of the DICOMDIR
    // had already included its records.
    const std::vector<std::string> expected{"PATIENT A", "  STUDY 1.2", "    SERIES 1.2.1",
                                            "      IMAGE /0001/01/I0010001 1.2.1.1", "0001/01/I0010001 1.2.1.1"};
    EXPECT_EQ(FileSetAsRead(dir), expected);
    // Its instance is not in the set, nor its file's name taken: added again, it is, under that name.
    std::unique_ptr<PendingImageFile> again;
    ASSERT_TRUE(ExportLeavingFile(state, Image("C", "3.2", "3.2.1", "3.2.1.1"), again));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(WriteAndFinish(state, *again));
    EXPECT_EQ(ImageRecords(state), 2u);
    // The failed file object is still owned by second, so its path can be compared: both are the
    // first image of the first series in folder 0002.
    EXPECT_EQ(std::filesystem::path(again->path), std::filesystem::path(second->path));
}

TEST(DicomDirExportTest, ASeriesStaysForItsImagesStillBeingWrittenWhenAnImageOfItFails)
{
    // The image that fails is the next one, refused in its turn (its name would be too long), or an earlier one
    // whose file could not be written: either way the series keeps the image still being written.
    for (const bool earlierFails : {false, true}) {
        // A fresh folder and state for each case, so the numbering starts again at 1.
        TempDir dir;
        auto state = State(dir);
        std::unique_ptr<PendingImageFile> written, failing;
        if (earlierFails) {
            ASSERT_TRUE(ExportLeavingFile(state, Image("A", "1.2", "1.2.1", "1.2.1.9"), failing));
            // Changed after the export accepted the image, so the failure comes at the write and
            // not when the image is added.
            failing->transferSyntax = "1.2.3.4"; // a syntax no file can be written in
        }
        ASSERT_TRUE(ExportLeavingFile(state, Image("A", "1.2", "1.2.1", "1.2.1.1"), written));
        if (earlierFails) {
            EXPECT_FALSE(WriteAndFinish(state, *failing));
        } else {
            // The next image would get number 10000, five digits where the name has room for four,
            // so it is refused at once and leaves nothing to finish.
            state.imageNumber = 9999;
            std::unique_ptr<PendingImageFile> refused;
            EXPECT_FALSE(ExportLeavingFile(state, Image("A", "1.2", "1.2.1", "1.2.1.2"), refused));
        }
        ASSERT_TRUE(WriteAndFinish(state, *written)) << "earlier fails " << earlierFails;
        // Names are given when an image is added. If the failing image came first it took
        // I0010001, and the other keeps I0010002 even after that failure. In the other case the
        // surviving image was the first.
        const std::string name = earlierFails ? "I0010002" : "I0010001";
        const std::vector<std::string> expected{"PATIENT A", "  STUDY 1.2", "    SERIES 1.2.1",
                                                "      IMAGE /0001/01/" + name + " 1.2.1.1",
                                                "0001/01/" + name + " 1.2.1.1"};
        EXPECT_EQ(FileSetAsRead(dir), expected) << "earlier fails " << earlierFails;
    }
}

TEST(DicomDirExportTest, AnnotationOverlayUsesAFreeGroupAndNeverDropsTheImage)
{
    TempDir dir;
    auto state = State(dir);
    state.annotationOverlay = true;
    std::uint16_t usedGroup = 0;
    // The builder is one setting shared by all exports and this one captures a local by reference,
    // so it must not stay installed beyond the test; the empty builder set near the end removes
    // it.
    SetAnnotationOverlayBuilder(
        [&](CElementList& list, bool, const std::string&, const BurnSourceImage& source, bool, std::uint16_t group) {
            usedGroup = group;
            EXPECT_EQ(source.rows, 2);
            // Writing to the group it was given makes the builder behave like a real one, with the
            // plane in the group the export chose.
            list.PutInteger({group, 0x0010}, source.rows);
            return true;
        });
    CElementList withModalityOverlay = Image("A", "1.2", "1.2.1", "1.2.1.1");
    // An element in group 6000 marks that overlay group as taken. Overlay planes use even groups,
    // so the next free one is 6002.
    withModalityOverlay.PutText({0x6000, 0x0040}, "G");
    withModalityOverlay.PutText(tags::TarnAnnotation, "<annotations/>");
    ASSERT_TRUE(Export(state, withModalityOverlay));
    EXPECT_EQ(usedGroup, 0x6002);
    CDicomFile first = CDicomFile::Load(dir.Path() / "0001" / "01" / "I0010001");
    EXPECT_EQ(first.Dataset().GetText({0x6000, 0x0040}), "G");
    // Once drawn, the annotation element is taken out of the exported file, and its private
    // creator goes with it when nothing else uses the block.
    EXPECT_FALSE(first.Dataset().Has(tags::TarnAnnotation));
    EXPECT_FALSE(first.Dataset().Has({0x2111, 0x0010})) << "the creator of the emptied private block";

    LogCapture log;
    // A builder that throws must cost the image its overlay and nothing more: the export succeeds,
    // logs the failure once, and still leaves the annotation element out of the file.
    SetAnnotationOverlayBuilder([](CElementList&, bool, const std::string&, const BurnSourceImage&, bool,
                                   std::uint16_t) -> bool { throw std::runtime_error("cannot draw"); });
    CElementList annotated = Image("A", "1.2", "1.2.1", "1.2.1.2");
    annotated.PutText(tags::TarnAnnotation, "<annotations/>");
    EXPECT_TRUE(Export(state, annotated));
    SetAnnotationOverlayBuilder({});
    EXPECT_EQ(log.Count("exported without its annotation overlay"), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "0001" / "01" / "I0010002"));
    EXPECT_FALSE(CDicomFile::Load(dir.Path() / "0001" / "01" / "I0010002").Dataset().Has(tags::TarnAnnotation));
}

TEST(DicomDirExportTest, ModalityCodes)
{
    // The lookup goes from SOP class UID to modality code, and a class it does not know gives an
    // empty string instead of an error.
    EXPECT_EQ(modalityCode("1.2.840.10008.5.1.4.1.1.2"), "CT");
    EXPECT_EQ(modalityCode("1.2.840.10008.5.1.4.1.1.1.2.1"), "MG");
    EXPECT_EQ(modalityCode("1.2.840.10008.5.1.4.1.1.481.1"), "RT");
    EXPECT_EQ(modalityCode("1.2.840.10008.5.1.4.1.1.13.1.3"), "");
}

TEST(DicomDirExportTest, CopyPatientAndUpdateStudyModality)
{
    TempDir dir;
    auto state = State(dir);
    ASSERT_TRUE(Export(state, Image("A", "1.2", "1.2.1", "1.2.1.1")));
    // The list starts empty, so the patient id found in it afterwards can only have come from the
    // directory.
    CElementList other;
    EXPECT_TRUE(CopyPatientFromDicomDir("1.2", other, state));
    EXPECT_EQ(other.GetText(kPatientId), "A");
    EXPECT_EQ(other.GetText({0x0010, 0x1000}), "1");
    EXPECT_FALSE(CopyPatientFromDicomDir("9.9", other, state));
    EXPECT_TRUE(UpdateStudyModality("1.2", "CT", state));
    // The study UID has to match in full: "1.2." with its closing dot does not find study 1.2.
    EXPECT_FALSE(UpdateStudyModality("1.2.", "CT", state));
    // No export follows the update, so finding CT on disk shows that the update writes the
    // DICOMDIR itself.
    CDicomDirectory reread(dir.Path());
    auto study = reread.Root().Children(DirRecordType::Patient)[0].Children(DirRecordType::Study)[0];
    EXPECT_EQ(study.Elements().GetText({0x0008, 0x0060}), "CT");
}

TEST(DicomDirExportTest, FileSetTopLevelNamesAreTheDirectoryAndEachPatientFolder)
{
    TempDir dir;
    auto state = State(dir);
    // Nothing has been exported yet, but the directory file and its spare copy are listed all the
    // same, as names the set may use.
    EXPECT_EQ(FileSetTopLevelNames(state), (std::set<std::string>{"DICOMDIR", "DIRSPARE"}));
    ASSERT_TRUE(Export(state, Image("A", "1.2", "1.2.1", "1.2.1.1")));
    ASSERT_TRUE(Export(state, Image("B", "1.3", "1.3.1", "1.3.1.1")));
    ASSERT_TRUE(Export(state, Image("B", "1.3", "1.3.2", "1.3.2.1")));
    // Patient B's two series share one patient folder, so three images in two patients add just
    // 0001 and 0002.
    EXPECT_EQ(FileSetTopLevelNames(state), (std::set<std::string>{"0001", "0002", "DICOMDIR", "DIRSPARE"}));
}

TEST(ReportToDicomDirTest, SecondReportReplacesTheFirst)
{
    TempDir dir;
    auto state = State(dir);
    ASSERT_TRUE(Export(state, Image("A", "1.2", "1.2.1", "1.2.1.1")));
    const std::string first = "%PDF-1.4 first", second = "%PDF-1.4 second";
    // The report is passed as a pointer with a length and is filed under the study with this UID,
    // which has to be in the directory already.
    EXPECT_TRUE(ReportToDicomDir("1.2", first.data(), first.size(), state));
    EXPECT_TRUE(ReportToDicomDir("1.2", second.data(), second.size(), state));
    EXPECT_EQ(ReadWholeFile(dir.Path() / "0001" / "01" / "report.pdf"), second);
    CDicomDirectory reread(dir.Path());
    auto study = reread.Root().Children(DirRecordType::Patient)[0].Children(DirRecordType::Study)[0];
    // The study record points to the report by its path from the root of the set, with forward
    // slashes. The second report uses the same name, so the reference holds for both.
    EXPECT_EQ(study.Elements().GetText(tags::TarnReportReference), "0001/01/report.pdf");
    EXPECT_EQ(study.Elements().GetText({0x2111, 0x0020}), "TARN PRIVATE");
}

// The records of a DICOMDIR as a reader finds them by following its offsets: one line per record (its depth
// and every element but the two link offsets), in tree order. The file is read from a copy, so that the
// directory that wrote it keeps its spare copy.
std::vector<std::string> RecordsAsRead(const std::filesystem::path& dicomdir)
{
    TempDir copy;
    std::filesystem::copy_file(dicomdir, copy.Path() / "DICOMDIR");
    CDicomDirectory reread(copy.Path());
    std::vector<std::string> lines;
    std::function<void(const CDirectoryRecord&, int)> walk = [&](const CDirectoryRecord& parent, int depth) {
        for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
            const CDirectoryRecord record = parent.Child(i);
            const CElementList keys = record.Elements();
            std::string line = std::to_string(depth);
            keys.ForEach([&](const ElementInfo& info) {
                // ForEach also visits elements inside sequence items; those are skipped, because
                // just the record's own elements belong on its line. The two link offsets are left
                // out because they depend on where the writer placed the records.
                if (info.depth != 0 || info.tag == DicomTag{0x0004, 0x1400} || info.tag == DicomTag{0x0004, 0x1420})
                    return;
                // Numbers are printed in decimal and other values as text. An element without a
                // readable value prints -1 or ?, so it still shows up as a difference.
                const bool binary = info.vr == "US" || info.vr == "UL" || info.vr == "up";
                line += " " + info.tag.ToString() + info.vr + "=" +
                        (binary ? std::to_string(keys.GetInteger(info.tag).value_or(-1))
                                : keys.GetText(info.tag).value_or("?"));
            });
            lines.push_back(line);
            walk(record, depth + 1);
        }
    };
    walk(reread.Root(), 0);
    return lines;
}

// The same images go into two sets: one written as the export writes it after each image (new records appended,
// changed records patched), one rewritten whole by the toolkit's own writer after each step. A reader must find the
// same records, in the same tree, after every step.
TEST(DicomDirExportTest, EachUpdateLeavesTheRecordsTheToolkitsWriterWrites)
{
    // Two folders and two states, so neither export can affect the other's numbering or files.
    TempDir ours, theirs;
    auto state = State(ours);
    auto reference = State(theirs);
    int step = 0;
    // Applies the same change to both sets, has the toolkit rewrite the reference, and compares
    // the two as read from disk. The set under test gets no extra write, so what is read there is
    // what the change itself left behind.
    auto check = [&](const std::function<void(TElemListDicomDir&)>& change) {
        // A failure inside the lambda reports the same line whatever the step, so the trace adds
        // the step number.
        SCOPED_TRACE("step " + std::to_string(++step));
        change(state);
        change(reference);
        ASSERT_TRUE(reference.Directory().WriteWithToolkit().ok);
        const auto expected = RecordsAsRead(theirs.Path() / "DICOMDIR");
        // Two empty lists would compare equal, so an unreadable reference must fail here.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(RecordsAsRead(ours.Path() / "DICOMDIR"), expected);
    };
    auto image = [&](const std::string& patient, const std::string& study, const std::string& series, int n) {
        // Captured by value, because the arguments of image are gone by the time check calls the
        // function. The instance UID is the series UID with n added: series 1.2.1 and n = 3 give
        // 1.2.1.3.
        return [=](TElemListDicomDir& s) {
            EXPECT_TRUE(Export(s, Image(patient, study, series, series + "." + std::to_string(n))));
        };
    };
    for (int n = 1; n <= 3; ++n)
        check(image("A", "1.2", "1.2.1", n)); // first records, then images appended to one series
    check(image("A", "1.2", "1.2.2", 1));     // a second series of the study
    check(image("A", "1.3", "1.3.1", 1));     // a second study of the patient
    check(image("B", "2.2", "2.2.1", 1));     // a second patient: the root's last record moves
    check(image("A", "1.2", "1.2.1", 4));     // back to the first series of the first patient
    check(image("A", "1.2", "1.2.1", 4));     // a duplicate: nothing changes
    check([](TElemListDicomDir& s) {          // a record changed in place (same length) ...
        EXPECT_TRUE(UpdateStudyModality("1.3", "CT", s));
    });
    check([](TElemListDicomDir& s) { // ... and one that grows, with new records in the same write
        // Index 1 is patient B. The longer name goes into the directory in memory, and the export
        // on the next line is what brings it to disk.
        s.Directory().Root().Children(DirRecordType::Patient)[1].Elements().PutText(kPatientName, "Much^Longer^Name");
        EXPECT_TRUE(Export(s, Image("C", "3.2", "3.2.1", "3.2.1.1")));
    });
    check([](TElemListDicomDir& s) { // a failed image: its new records are taken back
        CElementList broken = Image("D", "4.2", "4.2.1", "4.2.1.1");
        // An image without an instance UID cannot be exported. Patient E follows within the same
        // step, so the comparison covers a write made after the records for D were withdrawn.
        broken.Remove(tags::SopInstanceUid);
        EXPECT_FALSE(Export(s, broken));
        EXPECT_TRUE(Export(s, Image("E", "5.2", "5.2.1", "5.2.1.1")));
    });
    // Image 1 of this series came with the step above, so 39 more make 40. With its patient, study
    // and series records, E then counts 43, and A counts 1 + 2 + 3 + 6 = 12.
    for (int n = 2; n <= 40; ++n)
        check(image("E", "5.2", "5.2.1", n));
    // Patient A with 2 studies, 3 series and 6 images; B and C with one of each; E with 40 images.
    EXPECT_EQ(RecordsAsRead(ours.Path() / "DICOMDIR").size(), 12u + 4 + 4 + 43);

    // A whole rewrite and the toolkit's writer give the same bytes.
    ASSERT_TRUE(state.Directory().WriteWhole().ok);
    // Read into memory first, because the toolkit's writer replaces this same file on the next
    // line.
    const std::string whole = ReadWholeFile(ours.Path() / "DICOMDIR");
    ASSERT_TRUE(state.Directory().WriteWithToolkit().ok);
    EXPECT_EQ(ReadWholeFile(ours.Path() / "DICOMDIR"), whole);

    // After the toolkit's write the next update rewrites the whole file; the spare copy is back, and gone once
    // the export is synced.
    check(image("E", "5.2", "5.2.1", 41));
    EXPECT_TRUE(std::filesystem::exists(ours.Path() / CDicomDirectory::kSpareName));
    // Syncing closes the export: it returns success and removes the spare copy that was there a
    // moment before.
    EXPECT_TRUE(SyncDicomDirExport(state));
    EXPECT_FALSE(std::filesystem::exists(ours.Path() / CDicomDirectory::kSpareName));
}

// EXPECT and not ASSERT, because an ASSERT needs a function that returns void. The tree is local,
// so the returned pointer is used after the tree is gone.
xmlcc::ElementPtr Xml(const std::string& text)
{
    xmlcc::XMLTree tree;
    EXPECT_TRUE(tree.Parse(text));
    return tree.GetRoot();
}

TEST(XmlToElemListTest, ElementsValuesAndSequences)
{
    RegisterPrivateDictionary();
    CElementList list;
    // The elements cover both ways of naming a tag, by attribute and by element name. The missing
    // value1 is passed over, which leaves two values joined by a backslash. Tags "0" and "zz" name
    // no usable element and are skipped without turning the result false. The empty item still
    // counts, hence two items in the sequence.
    EXPECT_TRUE(XmlToElemList(list, Xml(R"(<dicom>
        <tag element="00100010" value="DOE^JANE"/>
        <tag element="00080008" count="3" value0="ORIGINAL" value2="AXIAL"/>
        <tag00081030>Desc</tag00081030>
        <tag element="0" value="skipped"/>
        <tag element="zz" value="not hex"/>
        <seq element="00081111"><item><tag element="00081150" value="1.2.3"/></item><item/></seq>
        <tag element="00201041" value="-12.5"/>
    </dicom>)")));
    EXPECT_EQ(list.GetText(kPatientName), "DOE^JANE");
    EXPECT_EQ(list.GetText({0x0008, 0x0008}), "ORIGINAL\\AXIAL");
    EXPECT_EQ(list.GetText({0x0008, 0x1030}), "Desc");
    EXPECT_EQ(list.ItemCount({0x0008, 0x1111}), 2u);
    EXPECT_EQ(list.Item({0x0008, 0x1111}, 0).GetText({0x0008, 0x1150}), "1.2.3");
    EXPECT_EQ(list.GetDouble({0x0020, 0x1041}), -12.5);
}

TEST(XmlToElemListTest, RefusedTagsUnknownChildrenAndMissingAttributes)
{
    RegisterPrivateDictionary();
    LogCapture log;
    CElementList list;
    // Set beforehand to show that an ordinary element is replaced, in contrast to the refused
    // ones.
    list.PutText(kPatientId, "KEEP");
    EXPECT_TRUE(
        XmlToElemList(list, Xml(R"(<dicom><tag element="00020010" value="1.2"/><tag element="7FE00010" value="x"/>
        <tag element="21110010" value="EVIL"/><tag element="00100020" value="NEW"/>
        <tag element="00291010" value="orphan"/><tag element="21111010" value="ours"/></dicom>)")));
    EXPECT_FALSE(list.Has({0x0029, 0x1010}));
    EXPECT_EQ(log.Count("has no creator"), 1);
    EXPECT_FALSE(list.Has(tags::TransferSyntaxUid));
    EXPECT_FALSE(list.Has(tags::PixelData));
    EXPECT_EQ(list.GetText({0x2111, 0x0010}), "TARN PRIVATE"); // ours, written with (2111,1010); never "EVIL"
    EXPECT_EQ(list.GetText(kPatientId), "NEW");
    // The three are the file meta element (0002,0010), the pixel data and the private creator
    // (2111,0010). The orphan (0029,1010) is logged under its own message, and none of these makes
    // the call fail.
    EXPECT_EQ(log.Count("may not set"), 3);

    // An unknown child stops the reading where it stands: the tag before it has been applied and
    // remains, and the tag after it is not reached.
    EXPECT_FALSE(XmlToElemList(
        list,
        Xml(R"(<dicom><tag element="00081030" value="before"/><foo/><tag element="00080080" value="after"/></dicom>)")));
    EXPECT_EQ(list.GetText({0x0008, 0x1030}), "before");
    EXPECT_FALSE(list.Has({0x0008, 0x0080}));
    // Missing element attributes on a tag or a sequence are errors, unlike the unusable values
    // skipped in the test above, and so is a null root.
    EXPECT_FALSE(XmlToElemList(list, Xml(R"(<dicom><tag value="no element attribute"/></dicom>)")));
    EXPECT_FALSE(XmlToElemList(list, Xml(R"(<dicom><seq/></dicom>)")));
    EXPECT_FALSE(XmlToElemList(list, nullptr));
}

TEST(XmlToElemListTest, CountBeyondTheValuesPresentTakesThoseThere)
{
    // A count of two billion must not walk two billion names: the values are the ones the child has.
    CElementList list;
    EXPECT_TRUE(XmlToElemList(list, Xml(R"(<dicom>
        <tag element="00080008" count="2147483647" value1="PRIMARY" value0="ORIGINAL" value7="AXIAL" value01="no"/>
        <tag element="00081030" count="-5" value0="none"/>
        <tag element="0008103E" count="1" value0="first" value1="beyond the count"/>
    </dicom>)")));
    // Values are taken by index and not in document order, so value0 comes before value1, and
    // value7 follows although 2 to 6 are missing. The name value01 is not accepted as an index.
    EXPECT_EQ(list.GetText({0x0008, 0x0008}), "ORIGINAL\\PRIMARY\\AXIAL");
    // A negative count takes no values even though value0 is there: the element is created, but
    // empty.
    EXPECT_EQ(list.GetText({0x0008, 0x1030}), "");
    // The count is also an upper limit, so with a count of 1 the second value is left out.
    EXPECT_EQ(list.GetText({0x0008, 0x103E}), "first");
}

TEST(XmlToElemListTest, AValueTheElementRefusesKeepsTheElement)
{
    LogCapture log;
    CElementList list = Image("A", "1.2", "1.2.1", "1.2.1.1");
    EXPECT_TRUE(XmlToElemList(list, Xml(R"(<dicom>
        <tag element="00280010" value="abc"/>
        <tag element="00280011" count="2" value0="7" value1="x"/>
        <tag element="00100010" value="NEW^NAME"/>
    </dicom>)")));
    // Both dimensions keep the 2 they had. For the columns the first value, 7, was a valid number,
    // but the second was not, and the element is refused as a whole instead of being half written.
    EXPECT_EQ(list.GetInteger(tags::Rows), 2);
    EXPECT_EQ(list.GetInteger(tags::Columns), 2);
    EXPECT_EQ(log.Count("refused for (0028,0010), element kept"), 1);
    EXPECT_EQ(log.Count("refused for (0028,0011), element kept"), 1);
    // The overrides after a refused one still apply.
    EXPECT_EQ(list.GetText(kPatientName), "NEW^NAME");
}

} // namespace

// An export draws the annotation overlays of the next images ahead of their turn, on threads of their own. These
// tests hold the files it writes against those of an export that draws each overlay in the image's turn.
#include "annotation/framework/OverlayBuilder.h"

#include "annotation/chiro/templates/TemplatePictureCache.h"

#include "dicom/PrivateDictionary.h"
#include "dicom/dicomdir/AnnotationOverlay.h"
#include "dicom/dicomdir/DicomDirExport.h"
#include "dicom/dicomdir/ExportInOrder.h"
#include "dicom/toolkit/DicomFile.h"
#include "graphics/ImageLayerCache.h"
#include "graphics/TextLayout.h"
#include "support/SmallDicomImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

using namespace mervok::tarn;
namespace fs = std::filesystem;

// Lines, a measure, an angle, a Cobb angle, an ellipse, an elliptical ROI whose statistics read the pixels, and
// what the drawing threads share: a painted scale and a picture template (their pictures and drawn layers) and a
// table of texts (their layouts).
const char* const kAnnotations =
    "<annotations>"
    "<annotation type=\"TA_ANNO_LINE\" colorset=\"0\" id=\"a\"><points count=\"2\">"
    "<point x=\"4\" y=\"5\"/><point x=\"60\" y=\"40\"/></points></annotation>"
    "<annotation type=\"TA_ANNO_MEASURE\" colorset=\"0\" id=\"b\"><points count=\"2\">"
    "<point x=\"10\" y=\"50\"/><point x=\"50\" y=\"58\"/></points></annotation>"
    "<annotation type=\"TA_ANNO_ANGLE\" colorset=\"0\" id=\"c\"><points count=\"3\">"
    "<point x=\"30\" y=\"10\"/><point x=\"12\" y=\"30\"/><point x=\"40\" y=\"34\"/></points></annotation>"
    "<annotation type=\"TA_ANNO_COBBANGLE\" colorset=\"0\" id=\"d\"><points count=\"5\">"
    "<point x=\"8\" y=\"8\"/><point x=\"40\" y=\"12\"/><point x=\"10\" y=\"50\"/><point x=\"44\" y=\"44\"/>"
    "<point x=\"56\" y=\"30\"/></points></annotation>"
    "<annotation type=\"TA_ANNO_ELLIPSE\" colorset=\"0\" id=\"e\"><points count=\"2\">"
    "<point x=\"20\" y=\"20\"/><point x=\"44\" y=\"36\"/></points></annotation>"
    "<annotation type=\"TA_ANNO_ROI\" colorset=\"0\" id=\"f\"><points count=\"2\">"
    "<point x=\"16\" y=\"14\"/><point x=\"52\" y=\"48\"/></points></annotation>"
    "<annotation type=\"TA_ANNO_CHIRO_T_CIRCUMSCALE\" colorset=\"0\" id=\"g\"><points count=\"1\">"
    "<point x=\"27\" y=\"16\"/></points></annotation>"
    "<annotation type=\"TA_ANNO_CHIRO_AO_T_CA\" colorset=\"1\" id=\"h\"><points count=\"1\">"
    "<point x=\"59\" y=\"16\"/></points></annotation>"
    "<annotation type=\"TA_ANNO_CHIRO_RELATIVE_ANGLE\" colorset=\"2\" id=\"i\"><points count=\"3\">"
    "<point x=\"27\" y=\"48\"/><point x=\"25\" y=\"55\"/><point x=\"18\" y=\"59\"/></points>"
    "<flipped value=\"false\"/><first_measured_vert_index value=\"0\"/>"
    "<last_measured_vert_index value=\"24\"/></annotation>"
    "</annotations>";

// A 64 x 64 slice of 16-bit noise with a pixel spacing and the annotations above. Image 2 repeats image 1 (the
// export skips it); image 3 has a patient name but no patient ID, which the export fills in.
CElementList AnnotatedSlice(int n)
{
    const int sop = n == 2 ? 1 : n;
    CElementList list =
        SmallDicomImage("P" + std::to_string(n % 2), "1.2.9", "1.2.9.1", "1.2.9.1." + std::to_string(sop));
    if (n == 3)
        list.Remove(tags::PatientId);
    list.PutInteger(tags::Rows, 64);
    list.PutInteger(tags::Columns, 64);
    list.PutInteger(tags::BitsAllocated, 16);
    list.PutInteger(tags::BitsStored, 12);
    list.PutInteger(tags::HighBit, 11);
    list.PutText(tags::PixelSpacing, n % 2 == 0 ? "0.5\\0.5" : "0.7\\0.6");
    std::vector<std::uint8_t> pixels(64 * 64 * 2);
    for (std::size_t i = 0; i < pixels.size(); i += 2) {
        const unsigned value = (i * 2654435761u + unsigned(n) * 97u) % 4096u;
        pixels[i] = std::uint8_t(value & 0xFF);
        pixels[i + 1] = std::uint8_t(value >> 8);
    }
    list.PutNativePixelData(pixels, 16);
    list.PutText(tags::TarnAnnotation, kAnnotations);
    return list;
}

std::map<std::string, std::string> FilesUnder(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The DICOMDIR differs in the instance UID made for it.
        if (!entry.is_regular_file() || entry.path().filename() == "DICOMDIR")
            continue;
        files[fs::relative(entry.path(), folder).string()] = ReadWholeFile(entry.path());
    }
    return files;
}

TEST(OverlayDrawnAhead, TheExportWritesTheFilesItWritesWhenEachImageIsDrawnInItsTurn)
{
    RegisterPrivateDictionary();
    annotation::InstallAnnotationOverlayBuilder();
    // Enough images that four threads draw at the same time, on two spacings.
    constexpr std::size_t kImages = 12;
    const std::pair<bool, std::size_t> cases[] = {{false, 1}, {true, 1}, {false, 4}, {true, 4}};
    for (const auto& [anonymize, threads] : cases) {
        SCOPED_TRACE("anonymize " + std::to_string(anonymize) + ", drawing threads " + std::to_string(threads));
        TempDir ahead, inTurn;
        const auto state = [&](const TempDir& dir) {
            TElemListDicomDir options;
            options.rootFolder = dir.Str();
            options.format = 1;
            options.annotationOverlay = true;
            options.anonymize = anonymize;
            return options;
        };
        TElemListDicomDir aheadState = state(ahead);
        ExportImageSteps steps;
        steps.drawingThreads = threads;
        steps.load = [](std::size_t index) {
            auto image = std::make_unique<ExportImage>();
            image->file.Dataset() = AnnotatedSlice(static_cast<int>(index));
            image->meta.transferSyntax = "1.2.840.10008.1.2.1";
            image->meta.mediaStorageSopClass = "1.2.840.10008.5.1.4.1.1.7";
            return image;
        };
        steps.add = [&aheadState](std::size_t, ExportImage* image) {
            EXPECT_TRUE(ElemListToDicomDir(image->file.Dataset(), image->meta, aheadState, "OT", "", "OT"));
        };

        // Drawn in turn first, from nothing kept: the pictures, layers and text layouts the threads share then
        // must give what a drawing of its own gives.
        graphics::ClearImageLayers();
        graphics::ClearTextLayouts();
        annotation::TemplatePictureCache::Shared().Clear();
        TElemListDicomDir inTurnState = state(inTurn);
        for (std::size_t index = 0; index < kImages; ++index) {
            std::unique_ptr<ExportImage> image = steps.load(index);
            EXPECT_TRUE(ElemListToDicomDir(image->file.Dataset(), image->meta, inTurnState, "OT", "", "OT"));
        }
        ASSERT_TRUE(SyncDicomDirExport(inTurnState));

        graphics::ClearImageLayers();
        ExportImagesInOrder(aheadState, kImages, steps);
        ASSERT_TRUE(SyncDicomDirExport(aheadState));

        const std::map<std::string, std::string> written = FilesUnder(ahead.Path());
        EXPECT_EQ(written.size(), kImages - 1);
        EXPECT_TRUE(written == FilesUnder(inTurn.Path()));
        for (const auto& [name, bytes] : written) {
            const CElementList list = CDicomFile::Load(ahead.Path() / name).Dataset();
            EXPECT_TRUE(list.Has({0x6000, 0x3000})) << name;
            EXPECT_FALSE(list.Has(tags::TarnAnnotation)) << name;
        }
    }
    SetAnnotationOverlayBuilder({});
}

} // namespace

/*
 * Downloads study reports and stores them in the file set in the form the mode selects.
 * AddStudyReports fetches each PDF and hands it on; the two DICOM forms build an element list and
 * file meta information, take the patient and study identity from the set's own record, add fresh
 * UIDs and export the result. For page images the PDF is rendered first, its frames spooled to a
 * temporary file. A failed download does not stop the reports after it.
 */
#include "burn/report/StudyReports.h"

#include "burn/BurnImageCache.h"
#include "burn/report/PdfPages.h"
#include "common/Log.h"
#include "common/TarnException.h"
#include "common/TempFileBeside.h"
#include "dicom/XmlToElemList.h"
#include "dicom/dicomdir/DicomDirExport.h"
#include "dicom/dicomdir/ReportToDicomDir.h"
#include "dicom/pixel/PixelData.h"
#include "dicom/toolkit/DicomTag.h"
#include "dicom/toolkit/TransferSyntax.h"
#include "dicom/toolkit/Uid.h"

#include <boost/format.hpp>
#include <boost/thread/exceptions.hpp>

namespace mervok::tarn {

namespace {

constexpr const char* kEncapsulatedPdfStorage = "1.2.840.10008.5.1.4.1.1.104.1";
constexpr const char* kSecondaryCaptureImageStorage = "1.2.840.10008.5.1.4.1.1.7";
constexpr const char* kReportTitle = "ExamReport";
constexpr double kReportDpi = 100.0;

// The new object's identity: the job's overrides for the study, then the patient and study identity of the
// study's record in the set, so the report lands in that study whatever the overrides say. False when the set
// has no such study.
bool PutReportIdentity(const std::string& studyUid, const burn_report_t& report, CElementList& list,
                       TElemListDicomDir& options)
{
    if (report.dicom)
        XmlToElemList(list, report.dicom);
    return CopyPatientFromDicomDir(studyUid, list, options);
}

// The elements both report objects share; the series UID is generated before the instance UID.
void PutReportObject(CElementList& list, FileMetaInfo& meta, const char* sopClass)
{
    const std::string seriesUid = GenerateUid();
    const std::string instanceUid = GenerateUid();
    // The file meta information and the data set must name the same class and instance, so both
    // are filled from the same values.
    meta.mediaStorageSopClass = sopClass;
    meta.mediaStorageSopInstance = instanceUid;
    list.PutText(tags::SopClassUid, sopClass);
    list.PutText(tags::SopInstanceUid, instanceUid);
    list.PutText(tags::SeriesInstanceUid, seriesUid);
    list.PutText(tags::SeriesDescription, kReportTitle);
}

bool NoStudyRecord(const std::string& studyUid)
{
    LogMessage("WARNING: No study [%s] in the file set for its report", LogPrintable(studyUid).c_str());
    return false;
}

} // namespace

bool StoreReportAsEncapsulatedPdf(const std::string& studyUid, const burn_report_t& report,
                                  std::span<const std::uint8_t> pdf, TElemListDicomDir& options)
{
    CElementList list;
    FileMetaInfo meta;
    meta.transferSyntax = ts::ExplicitLittle;
    if (!PutReportIdentity(studyUid, report, list, options))
        return NoStudyRecord(studyUid);
    PutReportObject(list, meta, kEncapsulatedPdfStorage);
    list.PutText(tags::DocumentTitle, kReportTitle);
    list.PutBytes(tags::EncapsulatedDocument, pdf);
    list.PutText(tags::MimeTypeOfEncapsulatedDocument, "application/pdf");
    return ElemListToDicomDir(list, meta, options, "", "", "");
}

bool StoreReportAsPageImages(const std::string& studyUid, const burn_report_t& report,
                             std::span<const std::uint8_t> pdf, TElemListDicomDir& options)
{
    CElementList list;
    FileMetaInfo meta;
    meta.transferSyntax = ts::ImplicitLittle;
    // The pages go one by one into a file in the output folder, and from there into the stored object, so only
    // one page is ever in memory. The file goes with the pixel data, after the object is written.
    TempFileBeside spoolName(options.Root() + "/REPORT");
    if (!spoolName.IsOpen() || !spoolName.Close())
        TARN_THROW(boost::format("unable to create a file beside [%s/REPORT]") % options.Root());
    // Declared after spoolName and so destroyed before it, which lets go of the pixel data before
    // the file's owner cleans up. It takes the same transfer syntax as the object's meta
    // information.
    dcm_pixdata_t pixels(spoolName.TempPath(), ts::ImplicitLittle);
    pixels._throw();
    int width = -1;
    int height = -1;
    ForEachRenderedPdfPage(pdf, kReportDpi, [&](const RenderedPage& page) {
        // -1 marks that no page has come yet. The first page sets the size for the whole object,
        // because Rows and Columns hold once for all frames.
        if (width < 0) {
            width = page.width;
            height = page.height;
        } else if (page.width != width || page.height != height) {
            TARN_THROW("multipage PDF with different size pages not supported");
        }
        // A page of 827 by 1170 pixels brings 827 * 1170 * 3 = 2,902,770 bytes.
        pixels.addFrame(page.rgb);
    });
    // A PDF that opens but has no pages does not call the visitor, so width and height would still
    // be -1 below.
    if (pixels.frames.empty())
        TARN_THROW("PDF report without pages");
    pixels.info.columns = width;
    pixels.info.rows = height;
    pixels.info.bitsAllocated = 8;
    pixels.info.bitsStored = 8;
    pixels.info.samplesPerPixel = 3;
    pixels.info.photometric = "RGB";
    pixels.info.hadNumberOfFrames = true;

    if (!PutReportIdentity(studyUid, report, list, options))
        return NoStudyRecord(studyUid);
    PutReportObject(list, meta, kSecondaryCaptureImageStorage);
    list.PutInteger(tags::SamplesPerPixel, 3);
    list.PutInteger(tags::NumberOfFrames, static_cast<long long>(pixels.frames.size()));
    list.PutInteger(tags::Rows, height);
    list.PutInteger(tags::Columns, width);
    list.PutInteger(tags::BitsAllocated, 8);
    list.PutInteger(tags::BitsStored, 8);
    // The top bit of an 8-bit sample, counted from 0: BitsStored - 1.
    list.PutInteger(tags::HighBit, 7);
    list.PutInteger(tags::PixelRepresentation, 0);
    pixels.add(list, &meta);
    return ElemListToDicomDir(list, meta, options, "", "", "");
}

void AddStudyReports(const BurnReportMap& reports, int mode, TElemListDicomDir& options,
                     const std::function<void(const std::string&)>& status)
{
    int number = 0;
    for (const auto& [studyUid, report] : reports) {
        // Counts skipped reports as well, so the number follows the map and ends at its size.
        status(str(boost::format("Adding Report %d of %d") % ++number % reports.size()));
        std::vector<unsigned char> pdf;
        // Evaluated left to right: an empty URL is passed over without a log line, and a URL that
        // is not allowed is refused before any download is tried.
        if (report.url.empty() || !JobEntryUrlAllowed(report.url) || !LoadJobResource(report.url, pdf)) {
            if (!report.url.empty())
                LogMessage("WARNING: Failed to download report [%s]", LogPrintable(report.url).c_str());
            continue;
        }
        // The enum's underlying type is int, so any mode can be cast; one without a case reaches
        // the default.
        switch (static_cast<ReportStoreMode>(mode)) {
        case ReportStoreMode::AsPdf:
            ReportToDicomDir(studyUid, pdf.data(), pdf.size(), options);
            break;
        case ReportStoreMode::AsDicomPdf:
            StoreReportAsEncapsulatedPdf(studyUid, report, pdf, options);
            break;
        case ReportStoreMode::AsDicomImage:
            // A PDF that breaks a limit or mixes page sizes throws; catching it here costs only
            // this report, and the loop goes on with the next study.
            try {
                StoreReportAsPageImages(studyUid, report, pdf, options);
            } catch (const boost::thread_interrupted&) {
                // An interruption must leave the loop, or the catch-all would log it and go on to
                // the next report.
                throw;
            } catch (...) {
                LogCurrentException();
            }
            break;
        default:
            LogMessage("WARNING: Bad Report Store Mode [%d]", mode);
            break;
        }
    }
}

} // namespace mervok::tarn

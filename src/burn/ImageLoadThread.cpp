#include "burn/ImageLoadThread.h"

#include "burn/BurnImageCache.h"
#include "burn/BurnImageFixups.h"
#include "burn/job/BurnJob.h"
#include "burn/job/BurnOptions.h"
#include "burn/report/StudyReports.h"
#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/TempFileBeside.h"
#include "common/Threads.h"
#include "dicom/dicomdir/DicomDirExport.h"
#include "dicom/dicomdir/ExportInOrder.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/DicomTag.h"
#include "service/ProcessState.h"
#include "service/cache/UncompressedCache.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/format.hpp>
#include <locale>

namespace mervok::tarn {

namespace {

constexpr const char* kBadDownloadMessage =
    "One of the images needed for CD Burn failed to download Process will be canceled\nMore Info in Log";

// A stopped run sends nothing: its job is being destroyed.
void Post(ccd_burn_dlg_interface& job, int messageId, int code, std::string text = {})
{
    if (!boost::this_thread::interruption_requested())
        job.Notify(messageId, code, std::move(text));
}

// The file the burn reads for one image, under a private name beside the cache file. A cached file is shared
// into it (so a rewrite or download that renames onto the cache file meanwhile cannot change what is burned);
// an image that is not cached is downloaded into it, and given to the cache when the job keeps it there or the
// prefetch service knows the image. The private name goes at the end of the image's turn, whatever happens, so a
// failed or refused download leaves nothing behind.
class BurnImageFile {
public:
    BurnImageFile(ccd_burn_dlg_interface& job, const DImage& image)
        : m_job(job),
          m_image(image),
          m_leaveCached(job.options.leaveCached)
    {
        m_cacheFile = image.GetCacheFile();
        if (m_cacheFile.empty())
            TARN_THROW(boost::format("No cache file for image [%s]") % image.sopUid);
    }
    BurnImageFile(const BurnImageFile&) = delete;
    BurnImageFile& operator=(const BurnImageFile&) = delete;
    // The study's cache folder was made for this image's private file: an image the cache does not keep must
    // not leave it behind empty.
    ~BurnImageFile()
    {
        m_file.reset();
        RemoveFolderOfFileWhenEmpty(m_cacheFile);
    }

    void Prepare()
    {
        const CacheRowState row = LookUpCacheRow(m_image.sopUid);
        if (row.complete && FileExists(m_cacheFile) && ShareFileInto(m_cacheFile, NewFile()))
            return;
        const std::string url = m_image.GetURL();
        if (!DownloadBurnImage(url, NewFile())) {
            m_file.reset();
            if (!boost::this_thread::interruption_requested())
                m_job.ShowFailureMessage(kBadDownloadMessage);
            TARN_THROW(boost::format("Failed to download image [%s]") % url);
        }
        if (m_leaveCached || row.rowFound)
            PutIntoCache();
        if (m_leaveCached) {
            if (OptionCacheUncompressed)
                UncompressedCachePool().Submit(m_cacheFile);
            RecordCachedImage(m_image, row.rowFound, url);
        }
    }

    const std::string& Path() const { return m_file->TempPath(); }

private:
    TempFileBeside& NewFile()
    {
        m_file = std::make_unique<TempFileBeside>(m_cacheFile, kOwnerOnlyFileMode);
        if (!m_file->IsOpen())
            TARN_THROW(boost::format("unable to create a file beside [%s]") % m_cacheFile);
        return *m_file;
    }

    void PutIntoCache()
    {
        TempFileBeside cacheCopy(m_cacheFile, kOwnerOnlyFileMode);
        if (!cacheCopy.IsOpen() || !ShareFileInto(m_file->TempPath(), cacheCopy) || !cacheCopy.Commit())
            LogMessage("WARNING: Unable to keep image in the viewer cache [%s]", m_cacheFile.c_str());
    }

    ccd_burn_dlg_interface& m_job;
    const DImage& m_image;
    bool m_leaveCached;
    std::string m_cacheFile;
    std::unique_ptr<TempFileBeside> m_file;
};

// One image of the job as read for the file set, with the private copy of its file that it was read from.
struct BurnExportImage : ExportImage {
    BurnExportImage(ccd_burn_dlg_interface& job, const DImage& image) : source(job, image) {}
    BurnImageFile source;
};

// The image's private copy, made from the cache or downloaded; its file is read by ReadBurnImage.
std::unique_ptr<ExportImage> LoadBurnImage(ccd_burn_dlg_interface& job, std::size_t index)
{
    Post(job, kBurnMessageImageProgress, static_cast<int>(index));
    auto loaded = std::make_unique<BurnExportImage>(job, *job.images[index]);
    loaded->source.Prepare();
    return loaded;
}

// The image read from its private copy, with what the job changes in it applied. Reads nothing the adding of the
// image before it changes: it may run while that image is added.
void ReadBurnImage(const DImage& image, ExportImage& read)
{
    auto& loaded = static_cast<BurnExportImage&>(read);
    try {
        loaded.file = CDicomFile::Load(loaded.source.Path());
    } catch (const boost::thread_interrupted&) {
        throw;
    } catch (...) {
        LogCurrentException();
        TARN_THROW(boost::format("Failed to Read File from Prefetch Cache %04x") % 1);
    }
    loaded.meta = loaded.file.Meta();
    if (loaded.meta.transferSyntax.empty())
        loaded.meta.transferSyntax = loaded.file.TransferSyntax();
    ApplyJobToImage(image, loaded.file.Dataset());
}

// An image the file set refused, when it was added or when its file was written: ends the run.
[[noreturn]] void FailInsert(const ccd_burn_dlg_interface& job, const DImage& image, const FileMetaInfo& meta)
{
    const Series& series = *image.parent;
    const Study& study = *series.parent;
    LogMessage("ERROR: Failed to Insert image info DicomDir. study_modal: [%s], all_study_modals: [%s], "
               "series_modal: [%s] ",
               LogPrintable(study.modality).c_str(), LogPrintable(study.studyModalities).c_str(),
               LogPrintable(series.modality).c_str());
    LogMessage("ERROR: Failed to Insert image info DicomDir. elem_list: [%s], meta_info: [%s], m_options: [%s] ",
               LogPrintable(image.sopUid).c_str(), LogPrintable(meta.transferSyntax).c_str(),
               job.options.Root().c_str());
    TARN_THROW("Failed to Insert image info DicomDir");
}

// The image into the file set, its file left to write (FinishBurnImage); gives the Study Instance UID it was filed
// under.
std::string AddBurnImage(ccd_burn_dlg_interface& job, const DImage& image, ExportImage& loaded)
{
    const Series& series = *image.parent;
    const Study& study = *series.parent;
    FileMetaInfo& meta = loaded.meta;
    CElementList& list = loaded.file.Dataset();
    job.options.defaultModality = study.modality;
    ForceModalityFromSopClass(job.options, list, meta);
    const std::string studyUid = list.GetText(tags::StudyInstanceUid, 64).value_or(study.studyUid);
    if (!ElemListToDicomDir(list, meta, job.options, study.modality, study.studyModalities, series.modality,
                            &loaded.pendingFile))
        FailInsert(job, image, meta);
    return studyUid;
}

// The image's file, written, into the file set under its record. A file that could not be written fails the image
// as it did when the file was written at its add.
void FinishBurnImage(ccd_burn_dlg_interface& job, const DImage& image, ExportImage& loaded)
{
    if (!FinishImageFile(job.options, *loaded.pendingFile))
        FailInsert(job, image, loaded.meta);
}

void RunImageLoad(ccd_burn_dlg_interface& job)
{
    BurnReportMap reports;
    job.options.Directory(); // an existing DICOMDIR in the output folder is read and extended
    ExportImageSteps steps;
    steps.stop = [] { return boost::this_thread::interruption_requested(); };
    steps.load = [&job](std::size_t index) { return LoadBurnImage(job, index); };
    steps.read = [&job](std::size_t index, ExportImage& image) { ReadBurnImage(*job.images[index], image); };
    steps.add = [&job, &reports](std::size_t index, ExportImage* loaded) {
        const DImage& image = *job.images[index];
        const std::string studyUid = AddBurnImage(job, image, *loaded);
        const Study& study = *image.parent->parent;
        if (!reports.contains(studyUid))
            reports.emplace(studyUid, burn_report_t{study.report, study.dicomElement});
    };
    steps.finish = [&job](std::size_t index, ExportImage& loaded) {
        FinishBurnImage(job, *job.images[index], loaded);
    };
    ExportImagesInOrder(job.options, job.images.size(), steps);
    // A stopped job is being destroyed: nothing more is added to its set, only what was written is kept.
    if (!boost::this_thread::interruption_requested()) {
        for (const std::shared_ptr<Study>& study : job.studies)
            UpdateStudyModality(study->studyUid,
                                boost::algorithm::to_upper_copy(study->modality, std::locale::classic()), job.options);
        if (const int mode = EffectiveReportMode(job.options); mode != 0)
            AddStudyReports(reports, mode, job.options,
                            [&](const std::string& text) { Post(job, kBurnMessageStatusText, 0, text); });
    }
    if (!SyncDicomDirExport(job.options))
        TARN_THROW(boost::format("Failed to write the file set to disk [%s]") % job.options.Root());
    Post(job, kBurnMessageImagesDone, 0);
}

} // namespace

CCDBurnImageLoadThread::~CCDBurnImageLoadThread()
{
    Stop();
}

void CCDBurnImageLoadThread::Start()
{
    if (m_worker.joinable())
        m_worker.join();
    m_worker = boost::thread([this] { thread_f(this); });
}

void CCDBurnImageLoadThread::Stop()
{
    if (!m_worker.joinable())
        return;
    m_worker.interrupt();
    m_worker.join();
}

void CCDBurnImageLoadThread::thread_f(CCDBurnImageLoadThread* self)
{
    LogMessage("DEBUG: starting method [%s]", "CCDBurnImageLoadThread::thread_f");
    SetThreadName("TarnPrefetch CDBurnImageLoadThread");
    ccd_burn_dlg_interface* job = self ? self->job : nullptr;
    try {
        if (!job)
            TARN_THROW("No Parent Dialog For CDBurn Image Load Thread");
        RunImageLoad(*job);
    } catch (const boost::thread_interrupted&) {
        // the job is being destroyed: nothing to log, nobody to tell
    } catch (...) {
        LogCurrentException();
        if (job)
            Post(*job, kBurnMessagePrepareFailed, 0);
    }
}

} // namespace mervok::tarn

// Subcommands over a burn job: its job XML parsed from a URL, and the file set its image load thread prepares.
// The install root comes from TARN_INSTALL_ROOT (cfg/TarnViewer.xml, cfg/TarnCDBurn.xml, data/prefetch.db).
#include "DevtoolCommand.h"

#include "burn/ImageLoadThread.h"
#include "burn/job/BurnJob.h"
#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/database/Database.h"
#include "common/database/StderrLog.h"
#include "common/xml/Element.h"
#include "dicom/PrivateDictionary.h"
#include "service/ProcessState.h"
#include "service/database/PrefetchSchema.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"
#include "service/settings/ViewerSettings.h"

#include <iostream>
#include <mutex>

using namespace mervok::tarn;

namespace {

// Prints every message of the job as "notify <id> <code> <text>" and remembers how the run ended.
class PrintingBurnJob : public ccd_burn_dlg_interface {
public:
    // Stops the load while this class's part of the object still exists. In the base destructor
    // m_lock would be gone and a message would no longer reach the overrides here.
    ~PrintingBurnJob() override { StopImageLoad(); }
    void Notify(int messageId, int code, std::string text) override
    {
        // The load code may report from its own thread. The lock keeps each message on a line of
        // its own and guards lastEnd along with it.
        std::lock_guard lock(m_lock);
        std::cout << "notify " << messageId << " " << code << (text.empty() ? "" : " ") << text << std::endl;
        // Only the two messages that end a run are remembered; progress messages leave lastEnd as
        // it was, and it stays 0 when no end was reported.
        if (messageId == kBurnMessageImagesDone || messageId == kBurnMessagePrepareFailed)
            lastEnd = messageId;
    }
    void ShowFailureMessage(const std::string& text) override
    {
        // The base is called before the lock is taken. std::mutex is not recursive, so a Notify
        // made from within that call would otherwise block on this thread's own lock.
        ccd_burn_dlg_interface::ShowFailureMessage(text);
        std::lock_guard lock(m_lock);
        std::cout << "message " << text << std::endl;
    }
    int lastEnd = 0;

private:
    std::mutex m_lock;
};

// Sets up what a burn job relies on, in order: log, private dictionary, settings, folders, then
// the database. Commands call it once, before LoadJob. An exception from here is passed on to the
// caller.
void StartBurnProcess()
{
    LogInit(GetLogPath(GetModulePath()).c_str(), nullptr);
    RegisterPrivateDictionary();
    CTarnViewerLocalSettings settings;
    // A missing settings file is no error: the test for the file comes first, so
    // LoadViewerSettings is not tried, and the cache folder falls back to its default. The same
    // happens when loading fails.
    if (FileExists(GetConfigPath("TarnViewer")) && LoadViewerSettings(settings))
        ApplyViewerSettings(settings);
    else
        ViewerCacheFolder = DefaultViewerCacheFolder();
    CreateDirectoryTree(ViewerCacheFolder);
    // Has to come before the database is opened, because SQLite creates a missing file but not a
    // missing folder. Mode 0700 limits the folder to its owner.
    CreateDirectoryTree(GetDataPath(), 0700);
    // PrefetchDatabase is shared by the whole process, so it is set and its schema checked before
    // a job is loaded.
    PrefetchDatabase = std::make_shared<Database>(GetDataPath() + "prefetch.db", &StderrLog::Instance());
    if (!CheckDB(*PrefetchDatabase))
        TARN_THROW("unable to set up prefetch.db");
}

// A null element prints as "-", so "dicom=- annotations=-" means that neither was given, while an
// element that is present but empty prints its tag.
std::string Text(const std::shared_ptr<xmlcc::Element>& element)
{
    return element ? element->ToString() : "-";
}

void PrintJob(const ccd_burn_dlg_interface& job)
{
    // Study, series and image lines are indented by none, one and two spaces, which shows the
    // nesting without closing lines.
    for (const auto& study : job.studies) {
        std::cout << "study " << study->studyUid << " pid=" << study->patientId << " modality=" << study->modality
                  << " modalities=" << study->studyModalities << " stat=" << study->stat
                  << " pname=" << study->patientName << " sdate=" << study->studyDate
                  << " descr=" << study->studyDescription << " report=" << study->report
                  << " dicom=" << Text(study->dicomElement) << " annotations=" << Text(study->annotationsElement)
                  << "\n";
        for (const auto& series : study->seriesList) {
            std::cout << " series " << series->seriesUid << " modality=" << series->modality
                      << " dicom=" << Text(series->dicomElement) << " annotations=" << Text(series->annotationsElement)
                      << "\n";
            for (const auto& image : series->imageList)
                std::cout << "  image " << image->sopUid << " url=" << image->GetURL()
                          << " dicom=" << Text(image->dicomElement)
                          << " annotations=" << Text(image->annotationsElement) << "\n";
        }
    }
    // Counts the job's own flat image list, not the lines printed above, so the two can be
    // compared.
    std::cout << "images " << job.images.size() << "\n";
}

TARN_DEVTOOL_COMMAND("parse-job",
                     "<job url>  (loads and parses a burn job; prints its studies, series and images; "
                     "exit 1 when the job is refused)",
                     [](const auto& args) {
                         if (args.size() != 1)
                             return 2;
                         // The process is set up only after the argument count was checked, so a
                         // wrong call creates no folders and no database.
                         StartBurnProcess();
                         PrintingBurnJob job;
                         if (!job.LoadJob(args[0])) {
                             std::cout << "job refused\n";
                             return 1;
                         }
                         PrintJob(job);
                         return 0;
                     });

TARN_DEVTOOL_COMMAND(
    "prepare",
    "<job url> --out <folder> [--reports N] [--format N] [--anonymize] [--overlay] [--remove-annotations] "
    "[--leave-cached] [--force-sop-class]  (the options file's options, changed by the flags; runs the image load "
    "thread into the folder, printing its messages; exit 0 when it completed, 1 when it failed, 3 for a refused job)",
    [](const auto& args) {
        PrintingBurnJob job;
        std::string url;
        // Flags are collected as functions and run after LoadBurnOptions, since the loaded options
        // would otherwise overwrite them. They run in the order given, so the later of two equal
        // flags wins.
        std::vector<std::function<void()>> changes;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            // Moves i onto the value, so the loop does not meet it again as an argument. For "URL
            // --out dir --reports 2" the loop sees positions 0, 1 and 3.
            auto next = [&] { return OptionValue(args, i); };
            TElemListDicomDir& o = job.options;
            if (arg == "--out")
                changes.push_back([&o, v = next()] { o.rootFolder = v; });
            else if (arg == "--reports")
                changes.push_back([&o, v = std::stoi(next())] { o.reports = v; });
            else if (arg == "--format")
                changes.push_back([&o, v = std::stoi(next())] { o.format = v; });
            else if (arg == "--anonymize")
                changes.push_back([&o] { o.anonymize = true; });
            else if (arg == "--overlay")
                changes.push_back([&o] { o.annotationOverlay = true; });
            else if (arg == "--remove-annotations")
                changes.push_back([&o] { o.removeAnnotations = true; });
            else if (arg == "--leave-cached")
                changes.push_back([&o] { o.leaveCached = true; });
            else if (arg == "--force-sop-class")
                changes.push_back([&o] { o.forceSopClass = true; });
            else
                url = arg;
        }
        if (url.empty())
            return 2;
        StartBurnProcess();
        job.LoadBurnOptions();
        for (const auto& change : changes)
            change();
        // Checked only now because the folder may come from the options file instead of --out.
        if (job.options.rootFolder.empty())
            return 2;
        // A refused job ends with 3 here, which keeps it apart from a preparation that ran and
        // failed.
        if (!job.LoadJob(url)) {
            std::cout << "job refused\n";
            return 3;
        }
        // Calls the thread's function directly, so it runs to its end on this thread and lastEnd
        // is final when the next line reads it. A run that reported no end counts as failed, as 0
        // is not the done message.
        CCDBurnImageLoadThread::thread_f(&job.loadThread);
        return job.lastEnd == kBurnMessageImagesDone ? 0 : 1;
    });

} // namespace

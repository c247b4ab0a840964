#include "service/app/PrefetchListener.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "common/database/Database.h"
#include "common/database/StderrLog.h"
#include "common/http/HttpRequest.h"
#include "dicom/PrivateDictionary.h"
#include "service/ProcessState.h"
#include "service/app/CommandLine.h"
#include "service/cache/UncompressedCache.h"
#include "service/database/PrefetchSchema.h"
#include "service/load/LoadThread.h"
#include "service/oncall/OnCall.h"
#include "service/pipe/CommThread.h"
#include "service/prefetch/PrefetchThread.h"
#include "service/queues/ScanList.h"
#include "service/studies/StudyCleanup.h"

#include <thread>

namespace {

const char* const kBannerLine = "------------------------------------------";

// Another instance that is still starting may not accept yet: a hand-off is tried for a few seconds
// before the URL would be lost.
bool HandOverWithRetries(const std::string& url)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (NotifyMainInstance(url))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return false;
}

} // namespace

CTarnPrefetchListener::~CTarnPrefetchListener()
{
    // Threads still running here are let go, not waited for (ExitInstance joins them in order).
    for (boost::thread* thread : ThreadsInStopOrder())
        if (thread->joinable())
            thread->detach();
    if (m_dictionaryThread.joinable())
        m_dictionaryThread.join();
}

bool CTarnPrefetchListener::HandOverCommandLine(const std::vector<std::string>& args)
{
    SetThreadName("TarnPreFetchListener");
    InitWinsock();
    // A start that hands its URL over, or finds the service running, is not the service: its lines stay out
    // of the service's log file (they still reach standard output).
    CTarnLogFile::Instance().HoldLines();
    LogInit(GetLogPath(GetModulePath()).c_str(), "TarnPreFetchListener startup");

    if (args.size() > 1) {
        LogMessage("INFO: TarnPreFetchListener Version: %s", kVersion);
        LogMessage("DEBUG: Argc %d", static_cast<int>(args.size()));
        for (std::size_t i = 1; i < args.size(); ++i) {
            LogMessage("Argv[%d] = %s", static_cast<int>(i), LogPrintable(args[i]).c_str());
            if (args[i].empty() || (args[i][0] != '-' && args[i][0] != '/'))
                break;
        }
        m_commandLineUrl = CommandLineUrl(args);
    }

    if (!m_commandLineUrl.empty()) {
        if (NotifyMainInstance(m_commandLineUrl)) {
            CTarnLogFile::Instance().ReleaseHeldLines(false);
            return true;
        }
        LogMessage("INFO: Unable to Notify Main Instance");
    }
    return false;
}

CTarnPrefetchListener::StartResult CTarnPrefetchListener::InitInstance(IServiceShell& shell,
                                                                       ServiceThreadProcedures procedures)
{
    m_shell = &shell;
    m_procedures = std::move(procedures);

    LogMessage("%s", kBannerLine);
    LogMessage("TarnPreFetchListener Version: %s", kVersion);
    LogMessage("BuldInfo %s", kBuildInfo);
    LogMessage("%s", kBannerLine);

    try {
        StartListener();
    } catch (...) {
        LogCurrentException();
    }
    // Whatever stopped the start before the pipe was decided, the log of this start is kept.
    CTarnLogFile::Instance().ReleaseHeldLines(true);
    if (!m_mainWindowCreated) {
        // Two starts at once: the other one won the pipe, so it takes the URL.
        if (!m_commandLineUrl.empty() && !m_pipe.IsOpen() && HandOverWithRetries(m_commandLineUrl))
            return StartResult::HandedOver;
        return StartResult::Failed;
    }

    if (!m_commandLineUrl.empty()) {
        StartedForCommand = true;
        NotifyMainInstance(m_commandLineUrl);
    }
    return StartResult::Running;
}

void CTarnPrefetchListener::StartListener()
{
    // At most 4 connections per server hold across the process: the HTTP layer enforces it for every caller.
    HttpGlobalInit();
    switch (m_pipe.Create()) {
    case CPipeServer::CreateResult::Created:
        CTarnLogFile::Instance().ReleaseHeldLines(true);
        break;
    case CPipeServer::CreateResult::AlreadyRunning:
        CTarnLogFile::Instance().ReleaseHeldLines(false);
        LogMessage("ERROR: Named Pipe Already Created");
        return;
    case CPipeServer::CreateResult::Failed:
        CTarnLogFile::Instance().ReleaseHeldLines(true);
        LogMessage("ERROR: Creating Named Pipe For Interprocess Communication");
        return;
    }
    // Loading the toolkit's dictionary takes longer than the rest of the start together; nothing before the
    // threads reads DICOM data, and each reader waits for the dictionary where it enters the toolkit.
    m_dictionaryThread = boost::thread([] {
        SetThreadName("DicomDictionary");
        mervok::tarn::RegisterPrivateDictionary();
    });

    std::string problem;
    if (!LoadViewerSettings(&problem)) {
        // The user who meets this box needs the file and what is wrong with it, not only the request to run
        // the viewer.
        m_shell->ShowErrorMessageBox(std::string(kSettingsMissingText) + "\n\n" + problem);
        return;
    }
    LogMessage("INFO: Loaded Viewer Configuration");
    CreateDirectoryTree(ViewerCacheFolder, kOwnerOnlyFolderMode);

    LogMessage("INFO: Opening DB");
    CreateDirectoryTree(GetDataPath(), kOwnerOnlyFolderMode);
    if (!OpenDatabase())
        return;

    m_shell->CreateMainWindow(m_settings);
    m_mainWindowCreated = true;

    StartThreads();
}

bool CTarnPrefetchListener::LoadViewerSettings(std::string* problem)
{
    if (!::LoadViewerSettings(m_settings, problem))
        return false;
    ApplyViewerSettings(m_settings);
    return true;
}

bool CTarnPrefetchListener::SaveViewerSettings()
{
    return ::SaveViewerSettings(m_settings);
}

bool CTarnPrefetchListener::OpenDatabase()
{
    try {
        PrefetchDatabase = std::make_shared<Database>(GetDataPath() + "prefetch.db", &StderrLog::Instance());
    } catch (...) {
        LogCurrentException();
        PrefetchDatabase.reset();
    }
    if (!PrefetchDatabase) {
        LogMessage("ERROR: Unable to Open Database");
        return false;
    }
    if (!CheckDB(*PrefetchDatabase)) {
        LogMessage("ERROR: Unable to Setup Database");
        return false;
    }
    return true;
}

void CTarnPrefetchListener::StartThreads()
{
    m_threadsStarted = true;
    PipeCommandTargets targets{[this] { m_shell->PostQuit(); }, [this] { m_shell->PostShowInterface(); }};
    m_commThread = boost::thread([this, targets] { CommThread(m_pipe, targets); });
    m_prefetchThread = boost::thread(&PrefetchThread);
    m_loadThread = boost::thread(&LoadThread);
    m_studyManagementThread = boost::thread(&StudyManagementThread);
    m_onCallThread = boost::thread(&OnCallThread);
    if (m_procedures.cdBurnThread)
        m_cdBurnThread = boost::thread(m_procedures.cdBurnThread);
    m_scanImageThread = boost::thread(&ScanImageThread);
    m_transferKey = m_settings.GetStringOption(kTransferKeyOption, "");
    m_transferListenerThread =
        boost::thread([this] { TarnXFERv2Listener(TransferListenerPort(), m_transferKey, m_transferWake); });
}

std::vector<boost::thread*> CTarnPrefetchListener::ThreadsInStopOrder()
{
    return {&m_transferListenerThread, &m_commThread,   &m_prefetchThread, &m_loadThread,
            &m_studyManagementThread,  &m_onCallThread, &m_cdBurnThread,   &m_scanImageThread};
}

int CTarnPrefetchListener::ExitInstance()
{
    try {
        if (m_shell)
            m_shell->DestroyMainWindow();
    } catch (...) {
    }
    const std::vector<boost::thread*> threads = ThreadsInStopOrder();
    for (boost::thread* thread : threads)
        thread->interrupt();
    if (m_threadsStarted) {
        m_pipe.Wake();
        m_transferWake.Wake();
    }
    for (boost::thread* thread : threads)
        if (thread->joinable())
            thread->join();
    // The dictionary is global state of the process: it is not left half made while the process exits.
    if (m_dictionaryThread.joinable())
        m_dictionaryThread.join();
    m_pipe.Close();
    LogMessage("INFO: TarnPreFetchListener END");
    PrefetchDatabase.reset();
    return 0;
}

bool CTarnPrefetchListener::LeftWorkRunning() const
{
    return UncompressedCachePool().Abandoned() > 0;
}

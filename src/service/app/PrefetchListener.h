// The application object of the service: single-instance start-up, the service start (pipe, settings,
// folders, database, windows, worker threads) and the ordered shutdown.
#pragma once

#include "service/app/ServiceShell.h"
#include "service/pipe/PipeSocket.h"
#include "service/settings/ViewerSettings.h"
#include "service/transfer/TransferListener.h"

#include <boost/thread/thread.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Procedures of threads that live in libraries above the service (the burn thread).
struct ServiceThreadProcedures {
    std::function<void()> cdBurnThread;
};

class CTarnPrefetchListener {
public:
    static constexpr const char* kVersion = "2.5.6.74 ";
    static constexpr const char* kBuildInfo = "2.5.6.74  Built: May 29 2020 13:28:50";
    static constexpr const char* kSettingsMissingText =
        "ERROR Reading TarnViewer Configuration.\nThis is Required for proper function !!!\nPlease Run TarnViewer";

    enum class StartResult { Running, HandedOver, Failed };

    CTarnPrefetchListener() = default;
    ~CTarnPrefetchListener();
    CTarnPrefetchListener(const CTarnPrefetchListener&) = delete;
    CTarnPrefetchListener& operator=(const CTarnPrefetchListener&) = delete;

    // The start up to the hand-over, which needs neither windows nor a display: names the thread, starts the
    // log, logs the arguments (args[0] is the program) and hands a command-line URL to a running service.
    // True when a running service took the URL: this process then ends without being the service.
    bool HandOverCommandLine(const std::vector<std::string>& args);
    // The service's start on the shell given (windows, or none without a display), after HandOverCommandLine.
    // HandedOver: another start won the pipe at the same moment and took the URL.
    StartResult InitInstance(IServiceShell& shell, ServiceThreadProcedures procedures = {});
    // Stops every thread in order and closes the pipe; gives the exit code 0.
    int ExitInstance();
    // After ExitInstance: work it had to leave running (a rewrite still decoding a frame). The process must then
    // end at once, without the static destructors that work may still reach.
    bool LeftWorkRunning() const;

    // The viewer's settings document (main thread only) and its save, for the status dialog.
    CTarnViewerLocalSettings& Settings() { return m_settings; }
    // `problem`, when given, receives what failed (the file and the reason).
    bool LoadViewerSettings(std::string* problem = nullptr);
    bool SaveViewerSettings();

private:
    // Opens the pipe, loads the settings, opens the database, shows the main window and starts the threads;
    // whatever fails is logged and leaves the main window uncreated. Whether this process is the service is
    // known once the pipe is made: its log lines go into the file from then on, or never.
    void StartListener();
    bool OpenDatabase();
    void StartThreads();
    std::vector<boost::thread*> ThreadsInStopOrder();

    IServiceShell* m_shell = nullptr;
    ServiceThreadProcedures m_procedures;
    std::string m_commandLineUrl;
    CTarnViewerLocalSettings m_settings;
    CPipeServer m_pipe;
    bool m_threadsStarted = false;
    bool m_mainWindowCreated = false;

    boost::thread m_commThread;
    boost::thread m_loadThread;
    boost::thread m_prefetchThread;
    boost::thread m_studyManagementThread;
    boost::thread m_onCallThread;
    boost::thread m_cdBurnThread;
    boost::thread m_scanImageThread;
    boost::thread m_transferListenerThread;
    // Registers the DICOM dictionary beside the start: the pipe answers before it is done, and every reader of
    // DICOM data waits for it.
    boost::thread m_dictionaryThread;
    // Wakes the transfer listener out of its accept at shutdown.
    CTransferListenerWake m_transferWake;
    // The key shared with the sending servers (the viewer setting xferkey); never logged.
    std::string m_transferKey;
};

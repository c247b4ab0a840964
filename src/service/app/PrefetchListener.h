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

    CTarnPrefetchListener(IServiceShell& shell, ServiceThreadProcedures procedures);
    ~CTarnPrefetchListener();
    CTarnPrefetchListener(const CTarnPrefetchListener&) = delete;
    CTarnPrefetchListener& operator=(const CTarnPrefetchListener&) = delete;

    // args[0] is the program. HandedOver: a running instance took the command-line URL.
    StartResult InitInstance(const std::vector<std::string>& args);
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
    // whatever fails is logged and leaves the main window uncreated.
    void StartListener();
    bool OpenDatabase();
    void StartThreads();
    std::vector<boost::thread*> ThreadsInStopOrder();

    IServiceShell& m_shell;
    ServiceThreadProcedures m_procedures;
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
    // Wakes the transfer listener out of its accept at shutdown.
    CTransferListenerWake m_transferWake;
    // The key shared with the sending servers (the viewer setting xferkey); never logged.
    std::string m_transferKey;
};

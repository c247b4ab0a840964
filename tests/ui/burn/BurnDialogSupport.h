// A burn job shown in its window: an install root with a job of two studies, and the dialog's modal run on a
// thread of its own (the burn thread) while the test drives the window on the GUI thread.
#pragma once

#include "burn/dialog/CDBurnDlg.h"
#include "common/database/Database.h"
#include "common/database/StderrLog.h"
#include "service/database/PrefetchSchema.h"
#include "support/ProcessWideState.h"
#include "support/TempDir.h"
#include "ui/burn/BurnDialogWindow.h"
#include "ui/burn/QtBurnDialogView.h"

#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <boost/thread/thread.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

class OpenBurnDialog {
public:
    // imageBaseUrl: where the job's images are fetched from.
    explicit OpenBurnDialog(const std::string& imageBaseUrl)
    {
        std::filesystem::create_directories(m_root.Path() / "cfg");
        // The image load thread looks each image up in the viewer cache and in prefetch.db.
        ViewerCacheFolder = m_root.Str() + "viewer-cache/";
        std::filesystem::create_directories(ViewerCacheFolder);
        PrefetchDatabase = std::make_shared<Database>(m_root.Str() + "prefetch.db", &StderrLog::Instance());
        EXPECT_TRUE(CheckDB(*PrefetchDatabase));
        m_staging = m_root.Str() + "cache/prefetchlistener/cdburn";
        std::filesystem::create_directories(m_staging);
        std::ofstream(m_root.Path() / "job.xml")
            << "<job url=\"" << imageBaseUrl << "\">"
            << "<study pid=\"PID-0001\" uid=\"1.2.1\" pname=\"DOE^JOHN\" sdate=\"2020-01-15T10:20:30\" descr=\"CHEST "
               "PA\">"
            << "<series uid=\"1.2.1.1\"><image uid=\"1.2.1.1.1\"/><image uid=\"1.2.1.1.2\"/></series></study>"
            << "<study pid=\"PID-0002\" uid=\"1.2.2\" pname=\"ROE^JANE\" sdate=\"2019-11-02T08:00:00\" descr=\"KNEE\">"
            << "<series uid=\"1.2.2.1\"><image uid=\"1.2.2.1.1\"/></series></study></job>";
        m_dialog = std::make_unique<CCDBurnDlg_IMAP2>(m_view, nullptr);
        m_dialog->jobUrl = "file://" + m_root.Str() + "job.xml";
        m_dialog->options.rootFolder = m_staging;
        m_thread = boost::thread([this] {
            try {
                m_result = m_dialog->DoModal();
            } catch (...) {
                m_result = -1;
            }
            m_ended = true;
        });
    }
    ~OpenBurnDialog()
    {
        m_dialog->Events()->Post(burn::BurnDialogEvent(burn::BurnDialogEvent::Kind::Cancel));
        m_thread.interrupt();
        m_thread.join();
        QTest::qWait(50);
    }
    // Waits (serving the GUI thread) until the window shows the loaded job.
    CBurnDialogWindow* WaitForWindow()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                auto* list = m_view->Window() ? qobject_cast<QTreeWidget*>(m_view->Window()->Control(1015)) : nullptr;
                return list && list->topLevelItemCount() == 2;
            },
            10000));
        return m_view->Window();
    }
    bool Ended() const { return m_ended; }
    int Result() const { return m_result; }
    CCDBurnDlg_IMAP2& Dialog() { return *m_dialog; }
    const std::string& Staging() const { return m_staging; }

private:
    ProcessWideStateReset m_reset;
    TempDir m_root;
    ScopedEnv m_env{"TARN_INSTALL_ROOT", m_root.Path().string()};
    std::string m_staging;
    std::shared_ptr<QtBurnDialogView> m_view = std::make_shared<QtBurnDialogView>();
    std::unique_ptr<CCDBurnDlg_IMAP2> m_dialog;
    boost::thread m_thread;
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_result{0};
};

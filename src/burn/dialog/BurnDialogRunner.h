// Carries out each burn job through its burn dialog: a view made for the job (a window, or the log when
// there is no display) and the disc-recording service.
#pragma once

#include "burn/BurnThread.h"
#include "burn/dialog/BurnDialogView.h"
#include "burn/dialog/CDBurnDlg.h"

#include <functional>
#include <memory>

class CBurnDialogRunner : public IBurnJobRunner {
public:
    using ViewFactory = std::function<std::shared_ptr<burn::IBurnDialogView>()>;

    CBurnDialogRunner(ViewFactory makeView, CCDBurnDlg_IMAP2::DiscMasterFactory makeDiscMaster);
    void RunBurnJob(const std::string& jobUrl, const std::string& outputFolder) override;

private:
    ViewFactory m_makeView;
    CCDBurnDlg_IMAP2::DiscMasterFactory m_makeDiscMaster;
};

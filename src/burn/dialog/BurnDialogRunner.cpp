#include "burn/dialog/BurnDialogRunner.h"

#include "burn/dialog/CDBurnDlg.h"

CBurnDialogRunner::CBurnDialogRunner(ViewFactory makeView, RecorderFactory makeRecorder)
    : m_makeView(std::move(makeView)), m_makeRecorder(std::move(makeRecorder))
{
}

void CBurnDialogRunner::RunBurnJob(const std::string& jobUrl, const std::string& outputFolder)
{
    CCDBurnDlg_IMAP2 dialog(m_makeView(), m_makeRecorder ? m_makeRecorder() : nullptr);
    dialog.jobUrl = jobUrl;
    dialog.options.rootFolder = outputFolder;
    dialog.DoModal();
}

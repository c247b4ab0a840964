/*
 * Each job gets a fresh dialog with its own view, and the call blocks in DoModal until that dialog
 * ends or throws.
 */
#include "burn/dialog/BurnDialogRunner.h"

CBurnDialogRunner::CBurnDialogRunner(ViewFactory makeView, CCDBurnDlg_IMAP2::DiscMasterFactory makeDiscMaster)
    : m_makeView(std::move(makeView)),
      m_makeDiscMaster(std::move(makeDiscMaster))
{}

void CBurnDialogRunner::RunBurnJob(const std::string& jobUrl, const std::string& outputFolder)
{
    CCDBurnDlg_IMAP2 dialog(m_makeView(), m_makeDiscMaster);
    dialog.jobUrl = jobUrl;
    dialog.options.rootFolder = outputFolder;
    dialog.DoModal();
}

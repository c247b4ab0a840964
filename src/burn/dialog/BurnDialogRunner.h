// Carries out each burn job through its burn dialog: a view made for the job (a window, or the log when
// there is no display) and the disc recorder.
#pragma once

#include "burn/BurnThread.h"
#include "burn/dialog/BurnDialogView.h"
#include "burn/dialog/DiscRecorder.h"

#include <functional>
#include <memory>

class CBurnDialogRunner : public IBurnJobRunner {
public:
    using ViewFactory = std::function<std::shared_ptr<burn::IBurnDialogView>()>;
    using RecorderFactory = std::function<std::shared_ptr<burn::IDiscRecorder>()>;

    CBurnDialogRunner(ViewFactory makeView, RecorderFactory makeRecorder);
    void RunBurnJob(const std::string& jobUrl, const std::string& outputFolder) override;

private:
    ViewFactory m_makeView;
    RecorderFactory m_makeRecorder;
};

#include "annotation/framework/dialogs/AnnotationUi.h"

#include "common/Log.h"

#include <atomic>

namespace mervok::tarn::annotation {

MessageBoxAnswer CNullAnnotationUi::MessageBox(const std::string& text, MessageBoxButtons buttons, MessageBoxIcon icon)
{
    LogMessage("%s: %s", icon == MessageBoxIcon::Error ? "ERROR" : "WARNING", text.c_str());
    return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
}

DialogResult CNullAnnotationUi::Run(CDialogModel&)
{
    return DialogResult::Cancel;
}

namespace {

// Tools run on the image load thread while the program injects on its main thread.
std::atomic<IAnnotationUi*> g_injectedUi{nullptr};

} // namespace

IAnnotationUi& AnnotationUi()
{
    static CNullAnnotationUi none;
    IAnnotationUi* injected = g_injectedUi.load();
    return injected ? *injected : none;
}

IAnnotationUi* InjectAnnotationUi(IAnnotationUi* ui)
{
    return g_injectedUi.exchange(ui);
}

} // namespace mervok::tarn::annotation

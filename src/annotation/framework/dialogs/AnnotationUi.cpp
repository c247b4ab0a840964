#include "annotation/framework/dialogs/AnnotationUi.h"

#include "common/Log.h"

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

IAnnotationUi& AnnotationUiOrNull(IAnnotationUi* injected)
{
    static CNullAnnotationUi none;
    return injected ? *injected : none;
}

} // namespace mervok::tarn::annotation

/*
 * Shows a modal input box and turns its text into a number, keeping a cancelled box apart from an
 * entered zero.
 */
#include "annotation/chiro/templates/TemplateValueEntry.h"

#include "annotation/framework/NumberText.h"
#include "annotation/framework/dialogs/AnnotationUi.h"
#include "annotation/framework/dialogs/InputDialogs.h"

namespace mervok::tarn::annotation {

std::optional<double> AskDiscoveredValue()
{
    CTarnInputBox input("Enter Discovered Value", "");
    if (AnnotationUi().DoModal(input) != DialogResult::Ok) {
        return std::nullopt;
    }
    // Unreadable text becomes 0 here, so the caller still makes a holder.
    return ParseXmlNumber(input.value).value_or(0.0);
}

} // namespace mervok::tarn::annotation

/*
 * Supplies the controls and data exchange of three single-value dialogs. Each constructor adds
 * exactly the controls its DoDataExchange names, because exchanging an id that was not added
 * throws. The caller reads the result from the members after OK.
 */
#include "annotation/framework/dialogs/InputDialogs.h"

namespace mervok::tarn::annotation {

CTarnInputBox::CTarnInputBox(std::string promptText, std::string initialValue)
    : value(std::move(initialValue)),
      prompt(std::move(promptText))
{
    AddControl(kPromptControl);
    AddControl(kValueEdit);
}

void CTarnInputBox::DoDataExchange(CDataExchange& exchange)
{
    exchange.Text(kValueEdit, value);
    exchange.Text(kPromptControl, prompt);
}

ChiroLegLength_Dlg::ChiroLegLength_Dlg()
{
    AddControl(kReadingEdit);
}

void ChiroLegLength_Dlg::DoDataExchange(CDataExchange& exchange)
{
    exchange.Text(kReadingEdit, text);
}

void ChiroLegLength_Dlg::OnTextChanged(int id)
{
    // The member still holds the text of the last exchange, not what is being typed; OK takes the typed one.
    if (id == kReadingEdit) {
        value = text;
        entered = true;
    }
}

bool ChiroLegLength_Dlg::OnOK()
{
    if (!UpdateData(true))
        return false;
    // The exchange above has refreshed text, so this replaces whatever OnTextChanged left;
    // confirming an empty edit clears entered again.
    value = text;
    entered = !text.empty();
    return true;
}

chiro_vertebra_selection_dlg::chiro_vertebra_selection_dlg()
{
    // The entries keep the array's order, so index 0 is C1, 7 is T1 and 23 is L5.
    AddCombo(kVertebraCombo, std::vector<std::string>(kVertebrae.begin(), kVertebrae.end()));
}

void chiro_vertebra_selection_dlg::DoDataExchange(CDataExchange& exchange)
{
    exchange.ComboIndex(kVertebraCombo, selection);
}

} // namespace mervok::tarn::annotation

/*
 * Keeps the members of six modal report dialogs in step with their controls. Each constructor
 * registers the controls by id, DoDataExchange ties them to members, and in all but the vertex
 * dialog OnTextChanged and OnClicked maintain the flags or results beside the values. Where ids
 * stand in arrays, an index found in one array selects the member and the partner control, so
 * those arrays must stay parallel. The two dialogs holding DialogTextResult also override OnOK,
 * which turns the exchanged texts into results.
 */
#include "annotation/framework/dialogs/ChiroReportDialogs.h"

#include <algorithm>

namespace mervok::tarn::annotation {

namespace {

// The position of id in ids, or -1.
template <std::size_t N>
int IndexOf(const std::array<int, N>& ids, int id)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    // Callers test for a negative result before casting to size_t, as -1 would become a huge
    // index. For example, 1008 in the NUCCA kRestoreButtons gives 2.
    return found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
}

// A text edit changed: its member still holds the text of the last exchange, and that text (when there is
// one) becomes the result.
void TakeExchangedText(DialogTextResult& text)
{
    // An empty edit leaves result and flag alone, so this function can replace a result but not
    // remove one.
    if (!text.edit.empty()) {
        text.result = text.edit;
        text.set = true;
    }
}

void ClearText(DialogTextResult& text)
{
    // The edit member is emptied along with the result; otherwise TakeExchangedText could bring
    // the old text back on OK.
    text = DialogTextResult{};
}

} // namespace

CChiroAOOUTDlg::CChiroAOOUTDlg(std::optional<std::string> labelText) : label(std::move(labelText))
{
    AddControl(kLabelControl);
    SetDlgItemText(kLabelControl, "Value");
    AddControl(kValueEdit);
    AddControl(kClearButton);
}

void CChiroAOOUTDlg::OnInitDialog()
{
    CDialogModel::OnInitDialog();
    // Replaces the "Value" caption set in the constructor, which stays when no label was given.
    if (label)
        SetDlgItemText(kLabelControl, *label);
}

void CChiroAOOUTDlg::DoDataExchange(CDataExchange& exchange)
{
    exchange.Number(kValueEdit, value);
}

void CChiroAOOUTDlg::OnTextChanged(int id)
{
    if (id == kValueEdit)
        overridden = true;
}

void CChiroAOOUTDlg::OnClicked(int id)
{
    if (id != kClearButton)
        return;
    // What was typed is saved first, so a refused entry is reported; the number is cleared either way.
    UpdateData(true);
    value = 0.0;
    overridden = false;
    ReloadControls({kValueEdit});
}

CChiroNUCCAOUTDlg::CChiroNUCCAOUTDlg()
{
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        AddNumEdit(kNumberEdits[k]);
        AddControl(kRestoreButtons[k]);
    }
    // The limit given here and the one in DoDataExchange use the same constant and must agree.
    AddControl(kTextEdits[0], kFirstTextLimit);
    AddControl(kTextEdits[1]);
    AddControl(kTextEdits[2]);
}

void CChiroNUCCAOUTDlg::DoDataExchange(CDataExchange& exchange)
{
    for (std::size_t k = 0; k < numbers.size(); ++k)
        exchange.Number(kNumberEdits[k], numbers[k].value);
    exchange.Text(kTextEdits[0], texts[0].text, kFirstTextLimit);
    exchange.Text(kTextEdits[1], texts[1].text);
    exchange.Text(kTextEdits[2], texts[2].text);
}

void CChiroNUCCAOUTDlg::OnTextChanged(int id)
{
    // The number ids and text ids do not overlap, so one change marks at most one member.
    if (const int k = IndexOf(kNumberEdits, id); k >= 0)
        numbers[static_cast<std::size_t>(k)].overridden = true;
    if (const int k = IndexOf(kTextEdits, id); k >= 0)
        texts[static_cast<std::size_t>(k)].entered = true;
}

void CChiroNUCCAOUTDlg::OnClicked(int id)
{
    const int k = IndexOf(kRestoreButtons, id);
    if (k < 0)
        return;
    Number& number = numbers[static_cast<std::size_t>(k)];
    // No control is exchanged with computed, so typing cannot alter it and the button works
    // repeatedly.
    number.value = number.computed;
    number.overridden = false;
    ReloadControls({kNumberEdits[static_cast<std::size_t>(k)]});
}

CChiroNUCCAOUTVDlg::CChiroNUCCAOUTVDlg()
{
    AddCombo(kSideCombo, std::vector<std::string>(kSides.begin(), kSides.end()));
    AddNumEdit(kValueBEdit);
    AddNumEdit(kValueAEdit);
}

void CChiroNUCCAOUTVDlg::DoDataExchange(CDataExchange& exchange)
{
    // This dialog keeps no override flags; the side and both numbers are plain values.
    exchange.ComboString(kSideCombo, text);
    exchange.Number(kValueBEdit, valueB);
    exchange.Number(kValueAEdit, valueA);
}

CChiroEPICOUTDlg::CChiroEPICOUTDlg()
{
    // Only the first four numbers go before the texts; the fifth follows them, here and in
    // DoDataExchange alike.
    for (std::size_t k = 0; k < 4; ++k) {
        AddControl(kNumberEdits[k]);
        AddControl(kNumberClearButtons[k]);
    }
    for (std::size_t k = 0; k < texts.size(); ++k) {
        AddControl(kTextEdits[k]);
        AddControl(kTextClearButtons[k]);
    }
    AddControl(kNumberEdits[4]);
    AddControl(kNumberClearButtons[4]);
}

void CChiroEPICOUTDlg::DoDataExchange(CDataExchange& exchange)
{
    for (std::size_t k = 0; k < 4; ++k)
        exchange.OptionalNumber(kNumberEdits[k], numbers[k].value, numbers[k].set);
    for (std::size_t k = 0; k < texts.size(); ++k)
        exchange.Text(kTextEdits[k], texts[k].edit);
    exchange.OptionalNumber(kNumberEdits[4], numbers[4].value, numbers[4].set);
}

void CChiroEPICOUTDlg::OnTextChanged(int id)
{
    if (const int k = IndexOf(kNumberEdits, id); k >= 0)
        numbers[static_cast<std::size_t>(k)].set = true;
    // With "ab" from the last exchange and "abc" now typed, result becomes "ab" here; "abc"
    // reaches it after a later exchange, at the latest in OnOK.
    if (const int k = IndexOf(kTextEdits, id); k >= 0)
        TakeExchangedText(texts[static_cast<std::size_t>(k)]);
}

void CChiroEPICOUTDlg::OnClicked(int id)
{
    if (const int k = IndexOf(kNumberClearButtons, id); k >= 0) {
        // Resets value and flag together. Button 1008 has index 1, so it clears numbers[1] and
        // reloads edit 1040; the ids are not in ascending order, so pairs must be matched by
        // index.
        numbers[static_cast<std::size_t>(k)] = DialogOptionalNumber{};
        ReloadControls({kNumberEdits[static_cast<std::size_t>(k)]});
    }
    if (const int k = IndexOf(kTextClearButtons, id); k >= 0) {
        ClearText(texts[static_cast<std::size_t>(k)]);
        ReloadControls({kTextEdits[static_cast<std::size_t>(k)]});
    }
}

bool CChiroEPICOUTDlg::OnOK()
{
    // A refused entry returns before any result is touched. The exchange must come first, because
    // the loop below reads the edit members it fills.
    if (!UpdateData(true))
        return false;
    // An emptied edit keeps the text the dialog started with; its clear button is what removes a text.
    for (DialogTextResult& text : texts)
        TakeExchangedText(text);
    return true;
}

CChiroEPICOUT_SDlg::CChiroEPICOUT_SDlg()
{
    for (std::size_t k = 0; k < texts.size(); ++k) {
        AddControl(kTextEdits[k]);
        AddControl(kTextClearButtons[k]);
    }
}

void CChiroEPICOUT_SDlg::DoDataExchange(CDataExchange& exchange)
{
    for (std::size_t k = 0; k < texts.size(); ++k)
        exchange.Text(kTextEdits[k], texts[k].edit);
}

void CChiroEPICOUT_SDlg::OnTextChanged(int id)
{
    if (const int k = IndexOf(kTextEdits, id); k >= 0)
        TakeExchangedText(texts[static_cast<std::size_t>(k)]);
}

void CChiroEPICOUT_SDlg::OnClicked(int id)
{
    if (const int k = IndexOf(kTextClearButtons, id); k >= 0) {
        ClearText(texts[static_cast<std::size_t>(k)]);
        ReloadControls({kTextEdits[static_cast<std::size_t>(k)]});
    }
}

bool CChiroEPICOUT_SDlg::OnOK()
{
    if (!UpdateData(true))
        return false;
    // Unlike the frontal dialog, an emptied edit removes its text here: result becomes empty and
    // the flag false. This overwrites whatever OnTextChanged stored, so after OK the results
    // depend on the final edits alone.
    for (DialogTextResult& text : texts) {
        text.result = text.edit;
        text.set = !text.edit.empty();
    }
    return true;
}

CChiroEPICOUT_ADlg::CChiroEPICOUT_ADlg()
{
    AddControl(kValueEdit);
    AddControl(kClearButton);
}

void CChiroEPICOUT_ADlg::DoDataExchange(CDataExchange& exchange)
{
    exchange.Number(kValueEdit, value);
}

void CChiroEPICOUT_ADlg::OnTextChanged(int id)
{
    // The flag starts out true, so this matters once the clear button has lowered it: typing a new
    // number raises it again.
    if (id == kValueEdit)
        set = true;
}

void CChiroEPICOUT_ADlg::OnClicked(int id)
{
    if (id != kClearButton)
        return;
    // The typed entry is not saved first, unlike in the AO dialog's clear button.
    value = 0.0;
    set = false;
    ReloadControls({kValueEdit});
}

} // namespace mervok::tarn::annotation

/*
 * Keeps a dialog's state as data and moves it between members and controls. UpdateData builds a
 * CDataExchange for one direction and hands it to the derived DoDataExchange, whose calls each
 * load or save one control; the first refusal turns the remaining calls into no-ops and is kept
 * for TakeRefusal. Controls must be added before they are exchanged, since looking up an unknown
 * id throws. A number edit holds its text twice, in its CNumEdit and its DialogControl, and edits
 * and loads update both.
 */
#include "annotation/framework/dialogs/DialogModel.h"

#include "annotation/framework/NumberText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace mervok::tarn::annotation {

namespace {

// Characters of a UTF-8 text: every byte that does not continue a sequence.
std::size_t CharacterCount(const std::string& text)
{
    // Continuation bytes have the bit pattern 10xxxxxx, so the bytes 35 C2 B0, a 5 with a degree
    // sign, count as 2 characters.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool BeginsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

std::string CDataExchange::FormatNumber(double value)
{
    std::array<char, 64> buffer{};
    // Fifteen digits hide binary rounding, so 0.1 + 0.2 loads as 0.3; to_chars ignores the locale
    // and writes no terminator, hence the explicit end.
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 15);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

bool CDataExchange::Skips(int id) const
{
    // Without m_only every control takes part; a list that is present but empty skips them all.
    return Failed() || (m_only && std::find(m_only->begin(), m_only->end(), id) == m_only->end());
}

void CDataExchange::Refuse(int id, std::string message)
{
    m_refusal = DialogRefusal{id, std::move(message)};
}

void CDataExchange::Text(int id, std::string& member)
{
    if (Skips(id))
        return;
    if (m_save)
        member = m_dialog.GetDlgItemText(id);
    else
        m_dialog.SetDlgItemText(id, member);
}

void CDataExchange::Text(int id, std::string& member, std::size_t maxChars)
{
    if (Skips(id))
        return;
    if (m_save && CharacterCount(m_dialog.GetDlgItemText(id)) > maxChars) {
        Refuse(id, "Please enter no more than " + std::to_string(maxChars) + " characters.");
        return;
    }
    Text(id, member);
}

void CDataExchange::Number(int id, double& member)
{
    if (Skips(id))
        return;
    if (!m_save) {
        m_dialog.SetDlgItemText(id, FormatNumber(member));
        return;
    }
    const std::optional<double> number = ParseWholeDecimalNumber(m_dialog.GetDlgItemText(id));
    if (!number) {
        Refuse(id, kNotANumberMessage);
        return;
    }
    member = *number;
}

void CDataExchange::OptionalNumber(int id, double& member, bool& flag)
{
    if (Skips(id))
        return;
    if (!m_save) {
        m_dialog.SetDlgItemText(id, flag ? FormatNumber(member) : std::string());
        return;
    }
    if (m_dialog.GetDlgItemText(id).empty()) {
        member = 0.0;
        flag = false;
        return;
    }
    Number(id, member);
}

void CDataExchange::ComboIndex(int id, int& member)
{
    if (Skips(id))
        return;
    DialogControl& combo = m_dialog.MutableControl(id);
    if (m_save) {
        member = combo.selected;
        return;
    }
    // The sign is tested before the cast, which would turn -1 into a huge index; with 24 entries,
    // 24 and -1 both load as no selection.
    const bool listed = member >= 0 && static_cast<std::size_t>(member) < combo.items.size();
    combo.selected = listed ? member : -1;
    combo.text = listed ? combo.items[static_cast<std::size_t>(member)] : std::string();
}

void CDataExchange::ComboString(int id, std::string& member)
{
    if (Skips(id))
        return;
    DialogControl& combo = m_dialog.MutableControl(id);
    if (m_save) {
        member = combo.text;
        return;
    }
    // The first match wins: with the entries 10 and 1 in that order, the member 1 selects 10, and
    // a later save stores 10. An empty member matches the first entry.
    const auto entry = std::find_if(combo.items.begin(), combo.items.end(),
                                    [&](const std::string& item) { return BeginsWithIgnoringCase(item, member); });
    if (entry == combo.items.end()) {
        combo.selected = -1;
        combo.text = member;
    } else {
        combo.selected = static_cast<int>(entry - combo.items.begin());
        combo.text = *entry;
    }
}

std::vector<int> CDialogModel::ControlIds() const
{
    // This is the order of adding; the map would give ascending ids instead.
    return m_order;
}

bool CDialogModel::HasControl(int id) const
{
    return m_controls.count(id) != 0;
}

const DialogControl& CDialogModel::Control(int id) const
{
    const auto control = m_controls.find(id);
    if (control == m_controls.end())
        throw std::out_of_range("the dialog has no control " + std::to_string(id));
    return control->second;
}

DialogControl& CDialogModel::MutableControl(int id)
{
    return const_cast<DialogControl&>(std::as_const(*this).Control(id));
}

std::string CDialogModel::GetDlgItemText(int id) const
{
    if (const CNumEdit* number = NumEdit(id))
        return number->GetWindowText();
    return Control(id).text;
}

void CDialogModel::SetDlgItemText(int id, std::string text)
{
    // The number edit gets its copy before the text is moved away below; SetWindowText makes no
    // check, so loading bypasses the number filter.
    if (CNumEdit* number = NumEdit(id))
        number->SetWindowText(text);
    MutableControl(id).text = std::move(text);
}

CNumEdit* CDialogModel::NumEdit(int id)
{
    const auto number = m_numEdits.find(id);
    return number == m_numEdits.end() ? nullptr : &number->second;
}

const CNumEdit* CDialogModel::NumEdit(int id) const
{
    const auto number = m_numEdits.find(id);
    return number == m_numEdits.end() ? nullptr : &number->second;
}

void CDialogModel::AddControl(int id, std::size_t maxChars)
{
    if (m_controls.count(id) == 0)
        m_order.push_back(id);
    m_controls[id].maxChars = maxChars;
}

void CDialogModel::AddNumEdit(int id)
{
    AddControl(id);
    m_numEdits.emplace(id, CNumEdit());
}

void CDialogModel::AddCombo(int id, std::vector<std::string> items)
{
    AddControl(id);
    m_controls[id].items = std::move(items);
}

bool CDialogModel::EditText(int id, const std::string& text)
{
    DialogControl& control = MutableControl(id);
    // A number edit is judged by its own filter and not by maxChars; a refusal returns before
    // control.text changes, so both copies keep the old text.
    if (CNumEdit* number = NumEdit(id)) {
        if (!number->OnEdit(text))
            return false;
    } else if (control.maxChars != 0 && CharacterCount(text) > control.maxChars) {
        return false;
    }
    control.text = text;
    if (!control.items.empty()) {
        // Typing into a combo box's edit keeps its selection only while the text is that entry's.
        if (control.selected < 0 || control.items[static_cast<std::size_t>(control.selected)] != text)
            control.selected = -1;
    }
    // The text is stored first, so the handler can read it from the control; no data exchange has
    // run for it yet.
    OnTextChanged(id);
    return true;
}

void CDialogModel::SelectItem(int id, int index)
{
    DialogControl& combo = MutableControl(id);
    // An index outside the list clears the selection but leaves the text as it was; neither path
    // runs a handler.
    if (index < 0 || static_cast<std::size_t>(index) >= combo.items.size()) {
        combo.selected = -1;
        return;
    }
    combo.selected = index;
    combo.text = combo.items[static_cast<std::size_t>(index)];
}

void CDialogModel::Click(int id)
{
    OnClicked(id);
}

void CDialogModel::OnInitDialog()
{
    UpdateData(false);
}

bool CDialogModel::OnOK()
{
    return UpdateData(true);
}

bool CDialogModel::UpdateData(bool saveAndValidate)
{
    CDataExchange exchange(*this, saveAndValidate);
    DoDataExchange(exchange);
    // Each run overwrites this, so a later success clears an earlier refusal that was not taken.
    m_refusal = exchange.Refusal();
    return !exchange.Failed();
}

void CDialogModel::ReloadControls(std::vector<int> ids)
{
    CDataExchange exchange(*this, false, std::move(ids));
    DoDataExchange(exchange);
}

std::optional<DialogRefusal> CDialogModel::TakeRefusal()
{
    std::optional<DialogRefusal> refusal;
    // Swapping with an empty optional clears the member; moving from it would leave it engaged,
    // and a second call would return a refusal again.
    refusal.swap(m_refusal);
    return refusal;
}

} // namespace mervok::tarn::annotation

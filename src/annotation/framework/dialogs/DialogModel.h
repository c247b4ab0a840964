// What a modal dialog of the annotation tools is without its window: the state of its controls by control
// id, the data exchange between its members and those controls, and its handlers. A view shows the
// controls, forwards the user's edits and clicks, and reloads the controls after each handler.
#pragma once

#include "annotation/framework/dialogs/NumEdit.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mervok::tarn::annotation {

// The button ids every dialog has.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// A control as the user sees it.
struct DialogControl {
    std::string text;               // edit, static, or the edit part of a combo box
    std::vector<std::string> items; // the entries of a combo box
    int selected = -1;              // the selected entry of a combo box, -1 for none
    std::size_t maxChars = 0;       // an edit's length limit, 0 for none
};

// Why saving the controls kept the dialog open: the control to correct and the message to show.
struct DialogRefusal {
    int control = 0;
    std::string message;
};

class CDialogModel;

// One run of the data exchange, in one direction. After the first refused control the remaining calls do
// nothing, so the members before it are saved and those after it are not.
class CDataExchange {
public:
    static constexpr const char* kNotANumberMessage = "Please enter a number.";

    CDataExchange(CDialogModel& dialog, bool saveAndValidate) : m_dialog(dialog), m_save(saveAndValidate) {}
    // An exchange limited to the given controls; the calls for other controls do nothing.
    CDataExchange(CDialogModel& dialog, bool saveAndValidate, std::vector<int> only)
        : m_dialog(dialog),
          m_save(saveAndValidate),
          m_only(std::move(only))
    {}

    bool Saving() const { return m_save; }
    bool Failed() const { return m_refusal.has_value(); }
    const std::optional<DialogRefusal>& Refusal() const { return m_refusal; }

    void Text(int id, std::string& member);
    // As Text, and a saved text longer than maxChars characters is refused.
    void Text(int id, std::string& member, std::size_t maxChars);
    // The number as text with 15 significant digits; a text that does not read as a number is refused.
    void Number(int id, double& member);
    // An empty edit stands for "not set": it saves 0 with the flag cleared, and a clear flag loads an empty
    // edit. Any other text is saved as the number, leaving the flag as it is.
    void OptionalNumber(int id, double& member, bool& flag);
    // The selected entry of a combo box by index.
    void ComboIndex(int id, int& member);
    // A combo box's edit text; loading selects the first entry that begins with the member (letter case
    // ignored), or shows the member in the edit when none does.
    void ComboString(int id, std::string& member);

    static std::string FormatNumber(double value);

private:
    bool Skips(int id) const;
    void Refuse(int id, std::string message);

    CDialogModel& m_dialog;
    bool m_save;
    std::optional<std::vector<int>> m_only;
    std::optional<DialogRefusal> m_refusal;
};

class CDialogModel {
public:
    virtual ~CDialogModel() = default;

    // The ids of the controls, in the order of the dialog.
    std::vector<int> ControlIds() const;
    bool HasControl(int id) const;
    const DialogControl& Control(int id) const;
    std::string GetDlgItemText(int id) const;
    // The number filter of an edit that takes only numbers; null for other controls.
    CNumEdit* NumEdit(int id);
    const CNumEdit* NumEdit(int id) const;

    // The user's actions. EditText returns false when a number edit refused the text (it then keeps its old
    // text and no handler runs); otherwise the text is taken and the dialog's text-change handler runs.
    bool EditText(int id, const std::string& text);
    void SelectItem(int id, int index);
    void Click(int id);

    // Before the dialog is shown: the members are loaded into the controls.
    virtual void OnInitDialog();
    // OK pressed: true when the dialog closes with OK, false when a refused entry keeps it open.
    virtual bool OnOK();

    // Moves members to controls (save false) or controls to members (save true); false when a control's
    // text was refused, which is then TakeRefusal's.
    bool UpdateData(bool saveAndValidate);
    // The refusal of the last failed save, once.
    std::optional<DialogRefusal> TakeRefusal();

protected:
    void AddControl(int id, std::size_t maxChars = 0);
    void AddNumEdit(int id);
    void AddCombo(int id, std::vector<std::string> items);
    DialogControl& MutableControl(int id);
    void SetDlgItemText(int id, std::string text);
    // Loads the members of the given controls only, so that what the user typed elsewhere stays (a clear or
    // restore button resets one entry, not the others).
    void ReloadControls(std::vector<int> ids);

    virtual void DoDataExchange(CDataExchange& exchange) = 0;
    virtual void OnTextChanged(int /*id*/) {}
    virtual void OnClicked(int /*id*/) {}

private:
    friend class CDataExchange;

    std::vector<int> m_order;
    std::map<int, DialogControl> m_controls;
    std::map<int, CNumEdit> m_numEdits;
    std::optional<DialogRefusal> m_refusal;
};

} // namespace mervok::tarn::annotation

// The dialogs a tool opens to ask for one value while it is created or double-clicked: a text or number
// (CTarnInputBox), a ruler reading of the leg-length tools (ChiroLegLength_Dlg) and the first vertebra of the
// relative-angle tool (chiro_vertebra_selection_dlg). Each is run once, modally, through IAnnotationUi.
#pragma once

#include "annotation/framework/dialogs/DialogModel.h"

#include <array>
#include <string>

namespace mervok::tarn::annotation {

class CTarnInputBox : public CDialogModel {
public:
    static constexpr int kPromptControl = 1000;
    static constexpr int kValueEdit = 1001;

    CTarnInputBox(std::string promptText, std::string initialValue);

    std::string value;  // the entered text, read by the caller after OK
    std::string prompt; // shown above the edit

protected:
    void DoDataExchange(CDataExchange& exchange) override;
};

class ChiroLegLength_Dlg : public CDialogModel {
public:
    static constexpr int kReadingEdit = 8003;

    ChiroLegLength_Dlg();

    bool OnOK() override;

    std::string text;     // the edit's text as last exchanged
    std::string value;    // the result
    bool entered = false; // the result flag: a non-empty text was confirmed

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    void OnTextChanged(int id) override;
};

class chiro_vertebra_selection_dlg : public CDialogModel {
public:
    static constexpr int kVertebraCombo = 8004;
    // The vertebrae the relative-angle tool can start from, by its level index: a line of the last one (L5)
    // still has the sacrum below it.
    static constexpr std::array<const char*, 24> kVertebrae{"C1",  "C2",  "C3",  "C4", "C5", "C6", "C7", "T1",
                                                            "T2",  "T3",  "T4",  "T5", "T6", "T7", "T8", "T9",
                                                            "T10", "T11", "T12", "L1", "L2", "L3", "L4", "L5"};

    chiro_vertebra_selection_dlg();

    int selection = 0; // the index chosen in the list, read by the caller after OK

protected:
    void DoDataExchange(CDataExchange& exchange) override;
};

} // namespace mervok::tarn::annotation

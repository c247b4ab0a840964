// The dialogs of the chiropractic report boxes (AO, NUCCA, NUCCA vertex, EPIC frontal, sagittal and axial),
// in which the user overrides computed numbers and adds free texts. The report box presets the members,
// runs the dialog through IAnnotationUi and, after OK, copies the members back as its overrides.
#pragma once

#include "annotation/framework/dialogs/DialogModel.h"

#include <array>
#include <optional>
#include <string>

namespace mervok::tarn::annotation {

// A text result of a dialog: the text the edit exchanges, and the result with its flag.
struct DialogTextResult {
    std::string edit;   // the text member exchanged with the edit
    std::string result; // what the caller reads
    bool set = false;
};

// One number with an override: the AO report's preY.
class CChiroAOOUTDlg : public CDialogModel {
public:
    static constexpr int kLabelControl = 1409;
    static constexpr int kValueEdit = 1043;
    static constexpr int kClearButton = 1011;

    // The label names the number ("preY" for the AO report); without one the control keeps its own text.
    explicit CChiroAOOUTDlg(std::optional<std::string> labelText);

    void OnInitDialog() override;

    std::optional<std::string> label;
    double value = 0.0;
    bool overridden = false;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    void OnTextChanged(int id) override;
    void OnClicked(int id) override;
};

// The NUCCA report's four numbers (APL, A/O, C/A, ANG), each restorable to its computed value, and its
// three texts (HPP, TRANS, SP).
class CChiroNUCCAOUTDlg : public CDialogModel {
public:
    static constexpr std::array<int, 4> kNumberEdits{1038, 1039, 1040, 1041};
    static constexpr std::array<int, 4> kRestoreButtons{1006, 1007, 1008, 1009};
    static constexpr std::array<int, 3> kTextEdits{1042, 1043, 1044};
    static constexpr std::size_t kFirstTextLimit = 5;

    struct Number {
        bool overridden = false;
        double value = 0.0;
        double computed = 0.0; // set by the caller; the restore button puts it back
    };
    struct Text {
        bool entered = false;
        std::string text;
    };

    CChiroNUCCAOUTDlg();

    std::array<Number, 4> numbers;
    std::array<Text, 3> texts;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    void OnTextChanged(int id) override;
    void OnClicked(int id) override;
};

// The NUCCA vertex report: the LAT side (combo box), and the numbers C and AT.
class CChiroNUCCAOUTVDlg : public CDialogModel {
public:
    static constexpr int kSideCombo = 8001;
    static constexpr int kValueBEdit = 1042; // C
    static constexpr int kValueAEdit = 1043; // AT
    static constexpr std::array<const char*, 2> kSides{"R", "L"};

    CChiroNUCCAOUTVDlg();

    double valueA = 0.0;
    double valueB = 0.0;
    std::string text;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
};

// An optional number of the EPIC dialogs: its value counts only while its flag is set.
struct DialogOptionalNumber {
    double value = 0.0;
    bool set = false;
};

// The EPIC frontal report: the numbers HACD, A, C, CAB and M, and the texts SA, SAx and TP.
class CChiroEPICOUTDlg : public CDialogModel {
public:
    // In member order: HACD, A, C, CAB, then (after the texts) M.
    static constexpr std::array<int, 5> kNumberEdits{1038, 1040, 1039, 1041, 1045};
    static constexpr std::array<int, 5> kNumberClearButtons{1006, 1008, 1007, 1009, 1013};
    // SA, SAx, TP.
    static constexpr std::array<int, 3> kTextEdits{1093, 1043, 1044};
    static constexpr std::array<int, 3> kTextClearButtons{1027, 1011, 1012};

    CChiroEPICOUTDlg();

    bool OnOK() override;

    std::array<DialogOptionalNumber, 5> numbers; // A (HACD), B (A), C (C), D (CAB), E (M)
    std::array<DialogTextResult, 3> texts;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    void OnTextChanged(int id) override;
    void OnClicked(int id) override;
};

// The EPIC sagittal report: the texts SA, SAx and TP.
class CChiroEPICOUT_SDlg : public CDialogModel {
public:
    static constexpr std::array<int, 3> kTextEdits{1038, 1093, 1039};
    static constexpr std::array<int, 3> kTextClearButtons{1006, 1007, 1027};

    CChiroEPICOUT_SDlg();

    bool OnOK() override;

    std::array<DialogTextResult, 3> texts;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    void OnTextChanged(int id) override;
    void OnClicked(int id) override;
};

// The EPIC axial report: the number A.
class CChiroEPICOUT_ADlg : public CDialogModel {
public:
    static constexpr int kValueEdit = 1038;
    static constexpr int kClearButton = 1006;

    CChiroEPICOUT_ADlg();

    double value = 0.0;
    // Set from the start: the axial box always presets it from its own A before the run.
    bool set = true;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    void OnTextChanged(int id) override;
    void OnClicked(int id) override;
};

} // namespace mervok::tarn::annotation

/*
 * Covers the single access point through which tools open dialogs and message boxes. AnnotationUi
 * returns the injected interface or, with none injected, a null one that cancels dialogs and
 * answers message boxes by their default button. ScriptedAnnotationUi takes its expectations
 * beforehand and plays the user inside DoModal by clicking and typing on control numbers. Dialog
 * objects carry values in and, after Ok, out; a cancel has to leave them as they were.
 */
#include "annotation/framework/dialogs/AnnotationUi.h"

#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/ScopedAnnotationUi.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace mervok::tarn::annotation;
using mervok::tarn::annotation::testing::ScopedAnnotationUi;

namespace {

// Gives two kinds of number: the first is overridden with 1.5 against a computed 0.75, while the
// third is not overridden and has -2.0 for both. The difference makes a reset of the first one
// visible.
CChiroNUCCAOUTDlg PresetNucca()
{
    CChiroNUCCAOUTDlg dialog;
    dialog.numbers[0] = {true, 1.5, 0.75};
    dialog.numbers[2] = {false, -2.0, -2.0};
    dialog.texts[1] = {true, "L"};
    return dialog;
}

void ExpectSameNucca(const CChiroNUCCAOUTDlg& a, const CChiroNUCCAOUTDlg& b)
{
    for (std::size_t k = 0; k < a.numbers.size(); ++k) {
        EXPECT_EQ(a.numbers[k].overridden, b.numbers[k].overridden) << k;
        EXPECT_EQ(a.numbers[k].value, b.numbers[k].value) << k;
        EXPECT_EQ(a.numbers[k].computed, b.numbers[k].computed) << k;
    }
    for (std::size_t k = 0; k < a.texts.size(); ++k) {
        EXPECT_EQ(a.texts[k].entered, b.texts[k].entered) << k;
        EXPECT_EQ(a.texts[k].text, b.texts[k].text) << k;
    }
}

} // namespace

TEST(AnnotationUiTest, WithoutAnInjectedUiEveryDialogIsCancelledAndChangesNothing)
{
    // Relies on no other test leaving an interface injected, since the access point is shared by
    // the whole program.
    IAnnotationUi& ui = AnnotationUi();

    CTarnInputBox box("Enter Text", "kept");
    EXPECT_EQ(ui.DoModal(box), DialogResult::Cancel);
    EXPECT_EQ(box.value, "kept");

    chiro_vertebra_selection_dlg vertebra;
    vertebra.selection = 3;
    EXPECT_EQ(ui.DoModal(vertebra), DialogResult::Cancel);
    EXPECT_EQ(vertebra.selection, 3);

    ChiroLegLength_Dlg legLength;
    EXPECT_EQ(ui.DoModal(legLength), DialogResult::Cancel);
    EXPECT_FALSE(legLength.entered);

    CChiroNUCCAOUTDlg nucca = PresetNucca();
    EXPECT_EQ(ui.DoModal(nucca), DialogResult::Cancel);
    ExpectSameNucca(nucca, PresetNucca());

    CChiroAOOUTDlg ao("preY");
    CChiroNUCCAOUTVDlg vertex;
    CChiroEPICOUTDlg epic;
    CChiroEPICOUT_SDlg sagittal;
    CChiroEPICOUT_ADlg axial;
    EXPECT_EQ(ui.DoModal(ao), DialogResult::Cancel);
    EXPECT_EQ(ui.DoModal(vertex), DialogResult::Cancel);
    EXPECT_EQ(ui.DoModal(epic), DialogResult::Cancel);
    EXPECT_EQ(ui.DoModal(sagittal), DialogResult::Cancel);
    EXPECT_EQ(ui.DoModal(axial), DialogResult::Cancel);
}

TEST(AnnotationUiTest, WithoutAnInjectedUiMessageBoxesTakeTheirDefaultButton)
{
    LogCapture log;
    IAnnotationUi& ui = AnnotationUi();
    // The icon chooses the log level, a question as WARNING and an error as ERROR, so a message
    // nobody sees still leaves a trace.
    EXPECT_EQ(ui.MessageBox("Calibrate Whole Series ?", MessageBoxButtons::YesNo, MessageBoxIcon::Question),
              MessageBoxAnswer::Yes);
    EXPECT_EQ(ui.MessageBox("Please try again", MessageBoxButtons::Ok, MessageBoxIcon::Error), MessageBoxAnswer::Ok);
    EXPECT_EQ(log.Count("WARNING: Calibrate Whole Series ?"), 1);
    EXPECT_EQ(log.Count("ERROR: Please try again"), 1);
}

TEST(AnnotationUiTest, TheInjectedUiServesEveryToolUntilTheNullOneIsBack)
{
    // The address is kept to prove afterwards that the same null interface is back and not merely
    // another one that cancels.
    IAnnotationUi& none = AnnotationUi();
    ScriptedAnnotationUi scripted;
    {
        // The end of this block ends the injection; scripted is declared outside it and so
        // outlives the period in which tools can reach it.
        const ScopedAnnotationUi injected(scripted);
        EXPECT_EQ(&AnnotationUi(), &scripted);
        scripted.ExpectMessageBox(MessageBoxAnswer::No);
        EXPECT_EQ(
            AnnotationUi().MessageBox("Calibrate Whole Series ?", MessageBoxButtons::YesNo, MessageBoxIcon::Question),
            MessageBoxAnswer::No);
        ASSERT_EQ(scripted.Messages().size(), 1u);
        EXPECT_EQ(scripted.Messages()[0].text, "Calibrate Whole Series ?");
    }
    EXPECT_EQ(&AnnotationUi(), &none) << "the injection ended: the null interface answers again";
    EXPECT_EQ(InjectAnnotationUi(nullptr), nullptr);
}

TEST(AnnotationUiTest, ACancelledDialogChangesNothingWhateverWasTypedOrClicked)
{
    ScriptedAnnotationUi ui;
    // The handler really edits and clicks before it cancels, so its changes have to stay apart
    // from the caller's values until an Ok.
    ui.ExpectDialog<CChiroNUCCAOUTDlg>([](CChiroNUCCAOUTDlg& dialog) {
        dialog.EditText(1039, "8");
        dialog.EditText(1043, "R");
        dialog.Click(1006);
        return DialogResult::Cancel;
    });
    CChiroNUCCAOUTDlg nucca = PresetNucca();
    EXPECT_EQ(ui.DoModal(nucca), DialogResult::Cancel);
    ExpectSameNucca(nucca, PresetNucca());

    ui.ExpectDialog<CChiroEPICOUTDlg>([](CChiroEPICOUTDlg& dialog) {
        dialog.Click(1027);
        dialog.EditText(1038, "4");
        return DialogResult::Cancel;
    });
    CChiroEPICOUTDlg epic;
    epic.texts[0] = {"AS", "AS", true};
    EXPECT_EQ(ui.DoModal(epic), DialogResult::Cancel);
    EXPECT_EQ(epic.texts[0].result, "AS");
    EXPECT_TRUE(epic.texts[0].set);
    EXPECT_FALSE(epic.numbers[0].set);
}

TEST(AnnotationUiTest, AConfirmedDialogGivesWhatWasEntered)
{
    ScriptedAnnotationUi ui;
    // The click on 1006 takes the first number back to its computed value, 1.5 to 0.75, and clears
    // the override; the edit of 1039 puts 8 in the second number and marks it overridden.
    ui.ExpectDialog<CChiroNUCCAOUTDlg>([](CChiroNUCCAOUTDlg& dialog) {
        dialog.EditText(1039, "8");
        dialog.Click(1006);
        return DialogResult::Ok;
    });
    CChiroNUCCAOUTDlg nucca = PresetNucca();
    EXPECT_EQ(ui.DoModal(nucca), DialogResult::Ok);
    EXPECT_EQ(nucca.numbers[0].value, 0.75);
    EXPECT_FALSE(nucca.numbers[0].overridden);
    EXPECT_EQ(nucca.numbers[1].value, 8.0);
    EXPECT_TRUE(nucca.numbers[1].overridden);

    ui.ExpectDialog<CTarnInputBox>([](CTarnInputBox& box) {
        EXPECT_EQ(box.GetDlgItemText(CTarnInputBox::kPromptControl), "Enter Length in mm");
        box.EditText(CTarnInputBox::kValueEdit, "25.4");
        return DialogResult::Ok;
    });
    CTarnInputBox box("Enter Length in mm", "");
    EXPECT_EQ(ui.DoModal(box), DialogResult::Ok);
    EXPECT_EQ(box.value, "25.4");
    EXPECT_EQ(ui.OpenedDialogs(), 2);
}

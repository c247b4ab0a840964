/*
 * Checks the small input dialogs, for a text, a reading and a vertebra, as plain objects without a
 * window. OnInitDialog fills the controls from the fields, the test types or selects, and OnOK
 * moves the outcome into the fields. Until OnOK the typed text lives in the control alone, so the
 * input box still holds its old value.
 */
#include "annotation/framework/dialogs/InputDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mervok::tarn::annotation;

TEST(InputDialogsTest, InputBoxShowsPromptAndInitialValueAndReturnsTheTypedText)
{
    CTarnInputBox box("Enter Text", "old text");
    box.OnInitDialog();
    EXPECT_EQ(box.GetDlgItemText(CTarnInputBox::kPromptControl), "Enter Text");
    EXPECT_EQ(box.GetDlgItemText(CTarnInputBox::kValueEdit), "old text");
    ASSERT_TRUE(box.EditText(CTarnInputBox::kValueEdit, "new text"));
    EXPECT_EQ(box.value, "old text");
    ASSERT_TRUE(box.OnOK());
    EXPECT_EQ(box.value, "new text");
}

TEST(InputDialogsTest, LegLengthOkGivesTheTypedReadingOrNoneForAnEmptyText)
{
    struct Case {
        std::vector<std::string> typed; // the edit's text after each change
        std::string value;
        bool entered;
    };
    // In the second case the reading is typed and then emptied. Both changes leave entered true,
    // and OnOK takes it back because the text is empty; with no typing at all it ends false as
    // well.
    const std::vector<Case> cases{{{"3", "31", "31.5"}, "31.5", true}, {{"3", ""}, "", false}, {{}, "", false}};
    for (const Case& c : cases) {
        ChiroLegLength_Dlg dialog;
        dialog.OnInitDialog();
        for (const std::string& text : c.typed) {
            ASSERT_TRUE(dialog.EditText(ChiroLegLength_Dlg::kReadingEdit, text));
            EXPECT_TRUE(dialog.entered);
        }
        ASSERT_TRUE(dialog.OnOK());
        EXPECT_EQ(dialog.value, c.value);
        EXPECT_EQ(dialog.entered, c.entered);
    }
}

TEST(InputDialogsTest, VertebraSelectionGivesTheChosenIndex)
{
    chiro_vertebra_selection_dlg dialog;
    dialog.OnInitDialog();
    const DialogControl& combo = dialog.Control(chiro_vertebra_selection_dlg::kVertebraCombo);
    // Seven C, twelve T and five L entries make 24, so T1 is at index 7, L1 at 7 + 12 = 19 and L5
    // at 23. Stored selections depend on this order.
    ASSERT_EQ(combo.items.size(), 24u);
    EXPECT_EQ(combo.items[0], "C1");
    EXPECT_EQ(combo.items[5], "C6");
    EXPECT_EQ(combo.items[7], "T1");
    EXPECT_EQ(combo.items[23], "L5");
    EXPECT_EQ(combo.selected, 0);
    EXPECT_EQ(combo.text, "C1");

    dialog.SelectItem(chiro_vertebra_selection_dlg::kVertebraCombo, 5);
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.selection, 5);
}

TEST(InputDialogsTest, VertebraSelectionShowsAPresetIndex)
{
    chiro_vertebra_selection_dlg dialog;
    dialog.selection = 19;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetDlgItemText(chiro_vertebra_selection_dlg::kVertebraCombo), "L1");
}

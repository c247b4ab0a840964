/*
 * Exercises the report dialogs as plain objects, with no window. A test fills a dialog's public
 * fields, calls OnInitDialog to put them into the controls, plays the user through EditText, Click
 * or SelectItem, and reads the fields back after OnOK. Flags such as overridden and set change
 * with the edit itself, while the typed value waits for OnOK. When an entry is refused,
 * TakeRefusal gives the message and the control concerned. The dialogs differ in whether bad
 * characters are undone while typing and in what an empty edit means, so the tests pin those rules
 * for each dialog.
 */
#include "annotation/framework/dialogs/ChiroReportDialogs.h"

#include <gtest/gtest.h>

using namespace mervok::tarn::annotation;

TEST(ChiroReportDialogsTest, NumbersAreShownWithFifteenSignificantDigits)
{
    // With fifteen significant digits, 0.1 + 0.2 (stored as 0.30000000000000004) comes out as 0.3,
    // and nine digits before the point leave six after it. An exponent appears once the number is
    // too large for fifteen digits, as with 1e20, or very small, as with 1.5e-7.
    const std::vector<std::pair<double, std::string>> cases{{0.0, "0"},
                                                            {12.5, "12.5"},
                                                            {0.1 + 0.2, "0.3"},
                                                            {-2.0 / 3.0, "-0.666666666666667"},
                                                            {123456789.123456789, "123456789.123457"},
                                                            {1e20, "1e+20"},
                                                            {1.5e-7, "1.5e-07"}};
    for (const auto& [value, text] : cases) {
        CChiroAOOUTDlg dialog(std::nullopt);
        dialog.value = value;
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.GetDlgItemText(CChiroAOOUTDlg::kValueEdit), text) << value;
    }
}

TEST(ChiroReportDialogsTest, AoShowsItsLabelAndTypingOverrides)
{
    CChiroAOOUTDlg dialog("preY");
    dialog.value = -2.5;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetDlgItemText(CChiroAOOUTDlg::kLabelControl), "preY");
    EXPECT_EQ(dialog.GetDlgItemText(CChiroAOOUTDlg::kValueEdit), "-2.5");
    // Filling the edit during OnInitDialog must not count as typing, or every opened dialog would
    // report an override.
    EXPECT_FALSE(dialog.overridden);
    ASSERT_TRUE(dialog.EditText(CChiroAOOUTDlg::kValueEdit, "1.25"));
    EXPECT_TRUE(dialog.overridden);
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.value, 1.25);
}

TEST(ChiroReportDialogsTest, AoClearSetsTheNumberBackEvenAfterARefusedEntry)
{
    CChiroAOOUTDlg dialog("preY");
    dialog.value = 4.0;
    dialog.overridden = true;
    dialog.OnInitDialog();
    // This edit takes "4x" without protest; the text is judged later, when a button reads it.
    ASSERT_TRUE(dialog.EditText(CChiroAOOUTDlg::kValueEdit, "4x"));
    // Clear reads the edit first, which raises the refusal for "4x", and still goes on to reset
    // value, flag and text.
    dialog.Click(CChiroAOOUTDlg::kClearButton);
    const auto refusal = dialog.TakeRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, "Please enter a number.");
    EXPECT_EQ(refusal->control, CChiroAOOUTDlg::kValueEdit);
    EXPECT_EQ(dialog.value, 0.0);
    EXPECT_FALSE(dialog.overridden);
    EXPECT_EQ(dialog.GetDlgItemText(CChiroAOOUTDlg::kValueEdit), "0");
}

TEST(ChiroReportDialogsTest, SavingRefusesTextThatIsNotANumberAndKeepsTheDialogOpen)
{
    // "nan" and "inf" are here because common number parsers accept them, while a report value has
    // to be finite. The empty text is refused too, so emptying this edit is no way to clear the
    // number.
    for (const char* text : {"", "-", "abc", "1.5x", "nan", "inf"}) {
        CChiroAOOUTDlg dialog(std::nullopt);
        dialog.value = 3.0;
        dialog.OnInitDialog();
        ASSERT_TRUE(dialog.EditText(CChiroAOOUTDlg::kValueEdit, text));
        EXPECT_FALSE(dialog.OnOK()) << text;
        // A refused OK must not write to the field: the 3.0 from before is still there.
        EXPECT_EQ(dialog.value, 3.0) << text;
        const auto refusal = dialog.TakeRefusal();
        ASSERT_TRUE(refusal) << text;
        EXPECT_EQ(refusal->message, "Please enter a number.");
    }
}

class NuccaDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order is override flag, current value, computed value. Entry 1 is the one that
        // differs, 3.5 entered over a computed 2.25, so Restore has a visible effect on it.
        dialog.numbers[0] = {false, 1.0, 1.0};
        dialog.numbers[1] = {true, 3.5, 2.25};
        dialog.numbers[2] = {false, -0.5, -0.5};
        dialog.numbers[3] = {false, 0.0, 0.0};
        dialog.texts[1] = {true, "R"};
        // Runs last because it copies the fields into the controls; numbers set after it would not
        // be shown.
        dialog.OnInitDialog();
    }
    CChiroNUCCAOUTDlg dialog;
};

TEST_F(NuccaDialogTest, RestoreBringsBackTheComputedValueAndClearsTheOverride)
{
    EXPECT_EQ(dialog.GetDlgItemText(1039), "3.5");
    ASSERT_TRUE(dialog.EditText(1039, "4"));
    EXPECT_TRUE(dialog.numbers[1].overridden);
    // Button 1007 belongs to numbers[1], whose edit is 1039.
    dialog.Click(1007);
    EXPECT_EQ(dialog.GetDlgItemText(1039), "2.25");
    EXPECT_FALSE(dialog.numbers[1].overridden);
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.numbers[1].value, 2.25);
    // OnOK reads the restored 2.25 back from the edit and must not take it for a typed override.
    EXPECT_FALSE(dialog.numbers[1].overridden);
}

TEST_F(NuccaDialogTest, RestoreLeavesWhatWasTypedIntoTheOtherEdits)
{
    ASSERT_TRUE(dialog.EditText(1038, "7"));
    ASSERT_TRUE(dialog.EditText(1044, "left"));
    dialog.Click(1007);
    // The "7" exists only in the control until OnOK, so a Restore that refilled all edits from the
    // fields would lose it.
    EXPECT_EQ(dialog.GetDlgItemText(1038), "7");
    EXPECT_EQ(dialog.GetDlgItemText(1044), "left");
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.numbers[0].value, 7.0);
    EXPECT_TRUE(dialog.numbers[0].overridden);
    EXPECT_EQ(dialog.texts[2].text, "left");
    EXPECT_TRUE(dialog.texts[2].entered);
}

TEST_F(NuccaDialogTest, ALetterTypedIntoANumberEditIsUndoneAndChangesNothing)
{
    ASSERT_TRUE(dialog.EditText(1038, "12"));
    // Typing "12" raised the flag. It is lowered by hand so that the check below can tell whether
    // the undone edit raises it again.
    dialog.numbers[0].overridden = false;
    EXPECT_FALSE(dialog.EditText(1038, "12x"));
    EXPECT_EQ(dialog.GetDlgItemText(1038), "12");
    EXPECT_FALSE(dialog.numbers[0].overridden);
}

TEST_F(NuccaDialogTest, FirstTextHoldsAtMostFiveCharacters)
{
    // Too long a text is refused as a whole, not cut to five: the edit stays empty.
    EXPECT_FALSE(dialog.EditText(1042, "ABCDEF"));
    EXPECT_EQ(dialog.GetDlgItemText(1042), "");
    // The limit counts characters; counting the UTF-8 bytes would refuse this text.
    ASSERT_TRUE(dialog.EditText(1042, "\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f\xc3\xa9")); // five letters, ten bytes
    EXPECT_TRUE(dialog.texts[0].entered);
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.texts[0].text, "\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f\xc3\xa9");

    CChiroNUCCAOUTDlg preset;
    // A preset does not pass through EditText, so six characters can get into the control. OnOK
    // therefore checks the length again.
    preset.texts[0].text = "ABCDEF";
    preset.OnInitDialog();
    EXPECT_FALSE(preset.OnOK());
    const auto refusal = preset.TakeRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->control, 1042);
    EXPECT_EQ(refusal->message, "Please enter no more than 5 characters.");
}

TEST_F(NuccaDialogTest, ASignAloneIsRefusedOnSaving)
{
    // A lone sign is let through while typing because a number may follow it; OnOK is where it has
    // to be complete.
    ASSERT_TRUE(dialog.EditText(1040, "-"));
    EXPECT_FALSE(dialog.OnOK());
    const auto refusal = dialog.TakeRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->control, 1040);
}

TEST(ChiroReportDialogsTest, NuccaVertexSelectsTheSideThatBeginsWithItsText)
{
    // Each case holds the preset, the selected index and the text shown. "l" finds "L" regardless
    // of case, the empty text is a beginning of any item and so takes the first, and "X" matches
    // none: the index is -1 but the text stays visible.
    const std::vector<std::tuple<std::string, int, std::string>> cases{
        {"l", 1, "L"}, {"R", 0, "R"}, {"", 0, "R"}, {"X", -1, "X"}};
    for (const auto& [preset, selected, shown] : cases) {
        CChiroNUCCAOUTVDlg dialog;
        dialog.text = preset;
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.Control(CChiroNUCCAOUTVDlg::kSideCombo).selected, selected) << preset;
        EXPECT_EQ(dialog.GetDlgItemText(CChiroNUCCAOUTVDlg::kSideCombo), shown) << preset;
    }
}

TEST(ChiroReportDialogsTest, NuccaVertexReturnsSideAndBothNumbers)
{
    CChiroNUCCAOUTVDlg dialog;
    dialog.OnInitDialog();
    dialog.SelectItem(CChiroNUCCAOUTVDlg::kSideCombo, 1);
    ASSERT_TRUE(dialog.EditText(CChiroNUCCAOUTVDlg::kValueBEdit, "4.7"));
    ASSERT_TRUE(dialog.EditText(CChiroNUCCAOUTVDlg::kValueAEdit, "-1.25"));
    // The refused edit is undone, leaving "-1.25" for OnOK to read.
    EXPECT_FALSE(dialog.EditText(CChiroNUCCAOUTVDlg::kValueAEdit, "-1.25a"));
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.text, "L");
    EXPECT_EQ(dialog.valueB, 4.7);
    EXPECT_EQ(dialog.valueA, -1.25);
}

class EpicDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Numbers are given as value and set flag. Texts are the edit's text, the result and the
        // set flag, so texts[0] starts with a result "AS" beside an empty edit.
        dialog.numbers[0] = {1.5, true};
        dialog.numbers[1] = {2.0, true};
        dialog.numbers[4] = {9.0, false};
        dialog.texts[0] = {"", "AS", true};
        dialog.OnInitDialog();
    }
    CChiroEPICOUTDlg dialog;
};

TEST_F(EpicDialogTest, OnlySetNumbersAreShown)
{
    EXPECT_EQ(dialog.GetDlgItemText(1038), "1.5");
    EXPECT_EQ(dialog.GetDlgItemText(1040), "2");
    // numbers[4] holds 9.0 but is not set, so its edit is blank instead of showing a stale value.
    EXPECT_EQ(dialog.GetDlgItemText(1045), "");
}

TEST_F(EpicDialogTest, EmptyingANumberAndPressingOkClearsIt)
{
    // Here an empty number edit is a valid entry meaning "not set", unlike the dialogs above that
    // refuse it. Edit 1040 belongs to numbers[1].
    ASSERT_TRUE(dialog.EditText(1040, ""));
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.numbers[1].value, 0.0);
    EXPECT_FALSE(dialog.numbers[1].set);
    EXPECT_EQ(dialog.numbers[0].value, 1.5);
    EXPECT_TRUE(dialog.numbers[0].set);
}

TEST_F(EpicDialogTest, TypingANumberSetsItAndClearResetsOnlyThatNumber)
{
    ASSERT_TRUE(dialog.EditText(1045, "3.25"));
    EXPECT_TRUE(dialog.numbers[4].set);
    // The flag rises on typing, but the old 9.0 stays until OnOK stores 3.25.
    EXPECT_EQ(dialog.numbers[4].value, 9.0);
    // Control numbers do not follow the array order: 1039 is numbers[2], while 1040 is numbers[1].
    ASSERT_TRUE(dialog.EditText(1039, "0.5"));
    dialog.Click(1006);
    EXPECT_EQ(dialog.GetDlgItemText(1038), "");
    EXPECT_EQ(dialog.GetDlgItemText(1045), "3.25");
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_FALSE(dialog.numbers[0].set);
    EXPECT_EQ(dialog.numbers[0].value, 0.0);
    EXPECT_EQ(dialog.numbers[4].value, 3.25);
    EXPECT_TRUE(dialog.numbers[4].set);
    EXPECT_EQ(dialog.numbers[2].value, 0.5);
    EXPECT_TRUE(dialog.numbers[2].set);
}

TEST_F(EpicDialogTest, OkWithAnEmptyTextEditKeepsThePresetText)
{
    // An empty text edit means "unchanged" in this dialog, so the result "AS" survives OK.
    // Removing it takes the clear button.
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.texts[0].result, "AS");
    EXPECT_TRUE(dialog.texts[0].set);
}

TEST_F(EpicDialogTest, TypedTextBecomesTheResultAndClearRemovesIt)
{
    ASSERT_TRUE(dialog.EditText(1043, "PL"));
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.texts[1].result, "PL");
    EXPECT_TRUE(dialog.texts[1].set);

    CChiroEPICOUTDlg cleared;
    cleared.texts[0] = {"AS", "AS", true};
    cleared.OnInitDialog();
    EXPECT_EQ(cleared.GetDlgItemText(1093), "AS");
    // Button 1027 clears texts[0]. After it the empty edit must not bring the old result back on
    // OK.
    cleared.Click(1027);
    EXPECT_EQ(cleared.GetDlgItemText(1093), "");
    ASSERT_TRUE(cleared.OnOK());
    EXPECT_EQ(cleared.texts[0].result, "");
    EXPECT_FALSE(cleared.texts[0].set);
}

TEST_F(EpicDialogTest, ANumberThatIsNotANumberKeepsTheDialogOpen)
{
    // Number edits of this dialog do not undo letters, so "3a" gets as far as OnOK.
    ASSERT_TRUE(dialog.EditText(1041, "3a"));
    EXPECT_FALSE(dialog.OnOK());
    const auto refusal = dialog.TakeRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->control, 1041);
    EXPECT_EQ(refusal->message, "Please enter a number.");
}

TEST(ChiroReportDialogsTest, EpicSagittalOkWithAnEmptyEditClearsThePresetText)
{
    CChiroEPICOUT_SDlg dialog;
    // Same start as texts[0] in the previous dialog, with the opposite outcome: OK here copies the
    // edits as they are, so an empty one drops the result.
    dialog.texts[0] = {"", "AS", true};
    dialog.texts[2] = {"TP1", "TP1", true};
    dialog.OnInitDialog();
    // In this dialog 1093 is the edit of texts[1], not of texts[0].
    ASSERT_TRUE(dialog.EditText(1093, "ASx"));
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.texts[0].result, "");
    EXPECT_FALSE(dialog.texts[0].set);
    EXPECT_EQ(dialog.texts[1].result, "ASx");
    EXPECT_TRUE(dialog.texts[1].set);
    EXPECT_EQ(dialog.texts[2].result, "TP1");
    EXPECT_TRUE(dialog.texts[2].set);
}

TEST(ChiroReportDialogsTest, EpicSagittalClearEmptiesOneText)
{
    CChiroEPICOUT_SDlg dialog;
    dialog.texts[1] = {"PR", "PR", true};
    dialog.texts[2] = {"TP1", "TP1", true};
    dialog.OnInitDialog();
    dialog.Click(1007);
    EXPECT_EQ(dialog.GetDlgItemText(1093), "");
    EXPECT_EQ(dialog.GetDlgItemText(1039), "TP1");
    // Clear empties the result and its flag directly, without waiting for OK.
    EXPECT_EQ(dialog.texts[1].result, "");
    EXPECT_FALSE(dialog.texts[1].set);
}

TEST(ChiroReportDialogsTest, EpicAxialReturnsSetEvenWhenNothingWasTyped)
{
    CChiroEPICOUT_ADlg dialog;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetDlgItemText(CChiroEPICOUT_ADlg::kValueEdit), "0");
    // Accepting the untouched "0" counts as an answer, so set becomes true with a value of 0.
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_TRUE(dialog.set);
    EXPECT_EQ(dialog.value, 0.0);
}

TEST(ChiroReportDialogsTest, EpicAxialClearUnsetsAndTypingSetsAgain)
{
    CChiroEPICOUT_ADlg dialog;
    dialog.value = 0.62;
    dialog.OnInitDialog();
    dialog.Click(CChiroEPICOUT_ADlg::kClearButton);
    EXPECT_FALSE(dialog.set);
    EXPECT_EQ(dialog.GetDlgItemText(CChiroEPICOUT_ADlg::kValueEdit), "0");
    // OK normally sets the flag, as the test above shows, so a preceding Clear has to be
    // remembered and win over it.
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_FALSE(dialog.set);
    // Typing after Clear raises the flag again, even in a dialog that has already gone through OK.
    ASSERT_TRUE(dialog.EditText(CChiroEPICOUT_ADlg::kValueEdit, "0.7"));
    EXPECT_TRUE(dialog.set);
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.value, 0.7);
}

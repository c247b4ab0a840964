/*
 * Tests an edit that accepts only text which is, or may still become, a number within a range.
 * CheckValue judges the edit's whole content, CheckText the leading number of a given text, and
 * OnEdit applies a user's change or undoes it. SetWindowText bypasses that check, which lets the
 * tests place bad text directly.
 */
#include "annotation/framework/dialogs/NumEdit.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using mervok::tarn::annotation::CNumEdit;

namespace {

// Codes are 0 for accepted, 1 for out of range and 2 for not a number.
struct CodeCase {
    const char* text;
    int code;
};

// The maximum comes before the minimum, here as in SetRange; swapping them would compile without
// complaint.
int CodeOfWindowText(const std::string& text, float maximum = std::numeric_limits<float>::max(),
                     float minimum = std::numeric_limits<float>::lowest())
{
    CNumEdit edit;
    edit.SetRange(maximum, minimum);
    edit.SetWindowText(text);
    return edit.CheckValue();
}

// Types the characters one by one, each as a user edit at the end of the text, and gives the text left.
std::string TypeInto(CNumEdit& edit, const std::string& characters)
{
    // Each character is offered as the whole text plus that one. A refused one leaves the text as
    // it was, so the next is appended to what was kept.
    for (char c : characters) {
        if (!CNumEdit::SwallowsCharacter(static_cast<unsigned char>(c)))
            edit.OnEdit(edit.GetWindowText() + c);
    }
    return edit.GetWindowText();
}

} // namespace

TEST(NumEditTest, CheckValueAcceptsOnlyOneNumberOrItsFirstCharacter)
{
    // Unfinished numbers such as "12." and "1e-" pass because typing goes through them. "1e39" is
    // a proper number but exceeds the largest float, about 3.4e38, hence 1 and not 2.
    const std::vector<CodeCase> cases{
        {"", 0},    {"-", 0},   {"+", 0},     {"12.5", 0}, {"-12.5", 0}, {"+3", 0},   {"12.", 0},   {"1e", 0},
        {"1e-", 0}, {"1e5", 0}, {"12.5a", 2}, {"abc", 2},  {"nan", 2},   {"-nan", 2}, {"inf", 2},   {"infinity", 2},
        {".", 2},   {"-.", 2},  {"--1", 2},   {"1,5", 2},  {"0x1p3", 2}, {"1e39", 1}, {"-1e39", 1},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(CodeOfWindowText(c.text), c.code) << "'" << c.text << "'";
}

TEST(NumEditTest, RangeRefusesNumbersOutsideButNotANumberComesFirst)
{
    // "150a" is both too large and malformed, and the malformed text decides. "-" passes even
    // though no negative number is in range.
    const std::vector<CodeCase> cases{{"150", 1}, {"100", 0},  {"0", 0}, {"-1", 1},
                                      {"15", 0},  {"150a", 2}, {"-", 0}, {"100.0001", 1}};
    for (const CodeCase& c : cases)
        EXPECT_EQ(CodeOfWindowText(c.text, 100.0f, 0.0f), c.code) << "'" << c.text << "'";
}

TEST(NumEditTest, CheckTextReadsOnlyTheLeadingNumber)
{
    CNumEdit edit;
    // CheckText differs from CheckValue at both ends: it ignores what follows the number, so
    // "12abc" passes, but it needs a number, so an empty text or a lone sign gives 2.
    const std::vector<CodeCase> cases{{"12abc", 0}, {"  7", 0}, {"", 2},    {"-", 2},   {"+", 2},
                                      {"abc", 2},   {"nan", 2}, {"inf", 2}, {"1e39", 1}};
    for (const CodeCase& c : cases)
        EXPECT_EQ(edit.CheckText(c.text), c.code) << "'" << c.text << "'";
    edit.SetRange(100.0f, 0.0f);
    EXPECT_EQ(edit.CheckText("150xyz"), 1);
}

TEST(NumEditTest, TypedCharactersThatBreakTheNumberAreUndone)
{
    CNumEdit edit;
    EXPECT_EQ(TypeInto(edit, "12.5x"), "12.5");
    EXPECT_FLOAT_EQ(edit.GetValue(), 12.5f);

    CNumEdit negative;
    EXPECT_EQ(TypeInto(negative, "-"), "-");
    EXPECT_EQ(TypeInto(negative, "a"), "-");
    EXPECT_EQ(TypeInto(negative, "3 4"), "-34"); // the space is swallowed

    CNumEdit ranged;
    ranged.SetRange(100.0f, 0.0f);
    // "1" and "15" fit the range, "150" does not, so the last 0 is undone.
    EXPECT_EQ(TypeInto(ranged, "150"), "15");
}

TEST(NumEditTest, PastedTextIsCheckedAsAWhole)
{
    CNumEdit edit;
    edit.SetWindowText("12");
    EXPECT_FALSE(edit.OnEdit("12abc"));
    EXPECT_FALSE(edit.OnEdit("abc"));
    EXPECT_FALSE(edit.OnEdit("nan"));
    EXPECT_FALSE(edit.OnEdit(" 12")); // blanks cannot be typed, so they cannot be pasted either
    EXPECT_EQ(edit.GetWindowText(), "12");
    EXPECT_TRUE(edit.OnEdit("-3.25"));
    EXPECT_EQ(edit.GetWindowText(), "-3.25");
    EXPECT_TRUE(edit.OnEdit(""));
}

TEST(NumEditTest, RefusalsAreReportedOnlyWithTheReportFlag)
{
    std::vector<std::string> shown;
    CNumEdit edit;
    edit.SetErrorReporter([&](const std::string& text) { shown.push_back(text); });
    edit.SetRange(100.0f, 0.0f);
    EXPECT_FALSE(edit.OnEdit("abc"));
    EXPECT_TRUE(shown.empty());

    edit.SetReportErrors(1);
    EXPECT_EQ(edit.GetReportErrors(), 1);
    EXPECT_FALSE(edit.OnEdit("12a"));
    EXPECT_FALSE(edit.OnEdit("150"));
    EXPECT_EQ(edit.CheckText("nan"), 2);
    EXPECT_TRUE(edit.OnEdit("50"));
    // "12a", "150" and "nan" leave one message each. The earlier "abc" came before the flag was
    // set, and the accepted "50" reports nothing.
    EXPECT_EQ(shown, (std::vector<std::string>{"Characters must be a number.\n", "Given value is out of range.\n",
                                               "Characters must be a number.\n"}));
}

TEST(NumEditTest, ValueIsWrittenWithSixDecimalsAndReadBack)
{
    CNumEdit edit;
    float maximum = 0.0f;
    float minimum = 0.0f;
    edit.GetRange(maximum, minimum);
    EXPECT_EQ(maximum, std::numeric_limits<float>::max());
    EXPECT_EQ(minimum, std::numeric_limits<float>::lowest());

    edit.SetValue(12.5f);
    EXPECT_EQ(edit.GetWindowText(), "12.500000");
    EXPECT_FLOAT_EQ(edit.GetValue(), 12.5f);
    edit.SetValue(-0.1f);
    EXPECT_EQ(edit.GetWindowText(), "-0.100000");

    edit.SetWindowText("");
    EXPECT_EQ(edit.GetValue(), 0.0f);
    // GetValue needs the whole text to be a number: "7q" gives 0, not 7.
    edit.SetWindowText("7q");
    EXPECT_EQ(edit.GetValue(), 0.0f);
    edit.SetWindowText("-");
    EXPECT_EQ(edit.GetValue(), 0.0f);
}

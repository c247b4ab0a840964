/*
 * Checks the conversion between numbers and text: printf-style formatting, and several parsers
 * that differ in how strict they are. Formatting follows the C rules except that a result of zero
 * carries no minus sign and some conversions are refused. The parsers differ in what they do with
 * text after the number, with text holding no number and with overflow, so much the same inputs
 * recur from test to test with different expected results.
 */
#include "annotation/framework/NumberText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

using namespace mervok::tarn::annotation;

TEST(NumberText, FormatsWithPrintfRules)
{
    EXPECT_EQ(FormatText("%d", -42), "-42");
    EXPECT_EQ(FormatText("%f", 1.5), "1.500000");
    EXPECT_EQ(FormatText("%.2fmm", 12.345), "12.35mm");
    // 0.25 is exact in binary, so one decimal is a tie and goes to the even digit, 0.2. The 12.345
    // above is stored slightly high and goes up to 12.35.
    EXPECT_EQ(FormatText("%+.1f", 0.25), "+0.2");
    EXPECT_EQ(FormatText("%5.2f|%02x", 3.14159, 10), " 3.14|0a");
    EXPECT_EQ(FormatText("%s", ""), "");
    // A star takes an int argument ahead of the value: 3 is the width for "a", 1 the precision for
    // 2.25, and 6 and 3 the width and precision for -1.5.
    EXPECT_EQ(FormatText("%*s|%-4d|%.*f|%*.*f", 3, "a", 7, 1, 2.25, 6, 3, -1.5), "  a|7   |2.2|-1.500");
    EXPECT_EQ(FormatText("%lld %zu %lu %c %5.1f%%", -9LL, std::size_t{12}, 3UL, 'x', 1.25), "-9 12 3 x   1.2%");
}

TEST(NumberText, ZeroNeverPrintsWithAMinusSign)
{
    // The sign is judged on the digits printed, not on the value: -0.001 to two decimals is 0.00
    // and loses it, -0.005001 rounds to -0.01 and keeps it. The field width still holds
    // afterwards, so "%6.2f|" of -0.0 has two blanks before 0.00.
    struct Case {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"%.2f", -0.001, "0.00"},
        {"%.1f\u00B0", -0.04, "0.0\u00B0"},
        {"%.0f", -0.4, "0"},
        {"%+.2f\"", -0.004, "+0.00\""},
        {"%6.2f|", -0.0, "  0.00|"},
        {"%-6.2f|", -0.0, "0.00  |"},
        {"%06.2f", -0.001, "000.00"},
        {"%g", -0.0, "0"},
        {"%.2e", -0.0, "0.00e+00"},
        // Values that do not round to zero keep their sign, whatever their zeros.
        {"%.2f", -0.005001, "-0.01"},
        {"%.0f", -0.6, "-1"},
        {"%g", -1e-300, "-1e-300"},
        {"%.2f", -100.0, "-100.00"},
        {"%f", -std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatText(c.format, c.value), c.text) << c.format << " of " << c.value;
    }
    // Several conversions in one format are judged one by one.
    EXPECT_EQ(FormatText("SP: %s%.2f (%.2f%s)", "R", -0.001, -2.5, "mm"), "SP: R0.00 (-2.50mm)");
    // Digits written before a value are not the value's own.
    EXPECT_EQ(FormatText("L5: %.2f", -0.001), "L5: 0.00");
    EXPECT_EQ(FormatText("%.1f %.2f", 1.5, -0.004), "1.5 0.00");
    EXPECT_EQ(FormatText("%*.2f|%.*f", 7, -0.002, 1, -0.01), "   0.00|0.0");
    EXPECT_EQ(FormatText("%.2Lf", -0.001L), "0.00");
}

TEST(NumberText, RefusesAFormatItDoesNotWrite)
{
    // Numbered arguments, %n, which stores through a pointer instead of printing, and a lone
    // percent sign throw rather than give partial text.
    const char* refused[] = {"%1$d", "%n", "%"};
    for (const char* format : refused) {
        EXPECT_THROW(FormatText(format, 1), std::invalid_argument) << format;
    }
}

TEST(NumberText, ParsesLikeTheCLibraryWithoutOverflow)
{
    // ParseInt reads the leading digits, gives 0 when there are none and stops at the nearest int
    // limit on overflow. The lowest int is written as -2147483647 - 1 because the literal
    // 2147483648 does not fit an int.
    struct Case {
        const char* text;
        int value;
    } ints[] = {{"12", 12},
                {"  -7x", -7},
                {"+3", 3},
                {"abc", 0},
                {"", 0},
                {"99999999999", 2147483647},
                {"-99999999999", -2147483647 - 1},
                {"1e3", 1},
                {"0x10", 0}};
    for (const Case& c : ints) {
        EXPECT_EQ(ParseInt(c.text), c.value) << c.text;
    }
    EXPECT_DOUBLE_EQ(ParseDouble("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(ParseDouble(" -2.25e1mm"), -22.5);
    EXPECT_DOUBLE_EQ(ParseDouble("1,5"), 1.0);
    EXPECT_DOUBLE_EQ(ParseDouble("x"), 0.0);
}

TEST(NumberText, WholeTextParsingRefusesAnythingBesideTheNumber)
{
    // Blanks around the number are accepted, other text is not. Overflow is refused here, where
    // ParseInt would clamp: 2147483648 gives nullopt, not 2147483647.
    struct Case {
        const char* text;
        std::optional<int> value;
    } ints[] = {{"12", 12},
                {" -7 ", -7},
                {"+3", 3},
                {"12abc", std::nullopt},
                {"1.5", std::nullopt},
                {"1e3", std::nullopt},
                {"0x10", std::nullopt},
                {"", std::nullopt},
                {"-", std::nullopt},
                {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1},
                {"2147483648", std::nullopt}};
    for (const Case& c : ints) {
        EXPECT_EQ(ParseWholeInt(c.text), c.value) << c.text;
    }
    EXPECT_EQ(ParseWholeDecimalNumber(" -2.5e1 "), -25.0);
    for (const char* refused : {"12abc", "1,5", "nan", "inf", "1e999", "0x10", ""}) {
        EXPECT_EQ(ParseWholeDecimalNumber(refused), std::nullopt) << refused;
    }
}

TEST(NumberText, LeadingIntReadsTheTypedNumberAndRefusesWhatStoiWouldThrowOn)
{
    // Text after the digits is ignored, as in ParseInt, but missing digits and overflow give
    // nullopt, so a typed 0 can be told from no number.
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {{"7", 7},
                 {"  -12", -12},
                 {"+3", 3},
                 {"12abc", 12},
                 {"1.5", 1},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1},
                 {"x7", std::nullopt},
                 {"", std::nullopt},
                 {"-", std::nullopt},
                 {"- 5", std::nullopt},
                 {"2147483648", std::nullopt},
                 {"-99999999999999999999", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLeadingInt(c.text), c.value) << c.text;
    }
}

TEST(NumberText, XmlNumbersAreFiniteDecimalsReadAsAtofReadsThem)
{
    // Too small and too large are treated differently: 1e-999 underflows to 0.0 and is accepted,
    // 1e999 is refused. The "-0" case does not check the sign, since -0.0 equals 0.0.
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"-1.500000", -1.5},
                 {" 1.5abc", 1.5},
                 {"2e3", 2000.0},
                 {"-0", 0.0},
                 {"10x", 10.0},
                 {"1e-999", 0.0},
                 {"abc", std::nullopt},
                 {"", std::nullopt},
                 {"nan", std::nullopt},
                 {"-inf", std::nullopt},
                 {"infinity", std::nullopt},
                 {"1e999", std::nullopt},
                 {"-1e999", std::nullopt},
                 {"0x10", std::nullopt},
                 {"-0X1p3", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseXmlNumber(c.text), c.value) << c.text;
    }
}

} // namespace

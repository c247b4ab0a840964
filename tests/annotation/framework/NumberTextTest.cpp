#include "annotation/framework/NumberText.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;

TEST(NumberText, FormatsWithPrintfRules)
{
    EXPECT_EQ(FormatText("%d", -42), "-42");
    EXPECT_EQ(FormatText("%f", 1.5), "1.500000");
    EXPECT_EQ(FormatText("%.2fmm", 12.345), "12.35mm");
    EXPECT_EQ(FormatText("%+.1f", 0.25), "+0.2");
    EXPECT_EQ(FormatText("%5.2f|%02x", 3.14159, 10), " 3.14|0a");
    EXPECT_EQ(FormatText("%s", ""), "");
}

TEST(NumberText, ParsesLikeTheCLibraryWithoutOverflow)
{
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

} // namespace

/*
 * Checks the recognition of UTF-8 and the conversion of Windows-1252 bytes into it, alone and
 * joined in TextAsUtf8.
 */
#include "common/TextEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEncoding, ValidUtf8IsRecognised)
{
    // Refused are stray and cut-off bytes, the overlong C0 AF, the surrogate ED A0 80 and F4 90 80
    // 80, which lies above U+10FFFF.
    struct Case {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"plain", true},         {"90.0\xC2\xB0", true},
        {"\xE2\x82\xAC", true},  {"\xF0\x9F\x98\x80", true},
        {"90.0\xB0", false},     {"\xC2", false},
        {"\xE2\x82", false},     {"\xC0\xAF", false},
        {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
        {"\xBD", false},         {"\xFF", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    }
}

TEST(TextEncoding, Windows1252BytesBecomeTheirCharacters)
{
    EXPECT_EQ(Windows1252ToUtf8("90.0\xB0"), "90.0\xC2\xB0");
    EXPECT_EQ(Windows1252ToUtf8("\xBC\xBD\xBE\xB2"), "\xC2\xBC\xC2\xBD\xC2\xBE\xC2\xB2");
    EXPECT_EQ(Windows1252ToUtf8("\x80\x92\x9F"), "\xE2\x82\xAC\xE2\x80\x99\xC5\xB8");
    EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xC2\x81");
    // Valid UTF-8 passes unchanged; other text is read as Windows-1252, so both lines give the
    // euro sign.
    EXPECT_EQ(TextAsUtf8("\xE2\x82\xAC 5", "test"), "\xE2\x82\xAC 5");
    EXPECT_EQ(TextAsUtf8("\x80 5", "test"), "\xE2\x82\xAC 5");
}

} // namespace

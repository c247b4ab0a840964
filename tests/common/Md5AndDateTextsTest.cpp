/*
 * Checks the MD5 digest and the conversions between date texts against fixed tables of inputs and
 * results. The digest tests go through both routes, the one-call Md5Hex and an MD5 object that
 * must run update, then finalize, then hex_digest, and hold one against the other. The date tests
 * treat a text that cannot be read as an ordinary result: ToDicomDateTime answers it with an empty
 * string, NormalizeDateTime with the text unchanged.
 */
#include "common/DateTexts.h"
#include "common/Md5.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Md5Test, Rfc1321TestSuite)
{
    // The last two texts need a second 64-byte block: 62 bytes leave no room for the padding and
    // the 8-byte length, and 80 bytes overrun the first block themselves.
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(Md5Hex(text), digest) << text;
}

TEST(Md5Test, UpdatesInPiecesGiveTheWholeDigest)
{
    // Pieces that straddle the 64-byte block boundary in every way.
    std::string text(200, 'x');
    // 26 does not divide 64, so the blocks differ (the second starts at 'm') and a block used
    // twice or out of order changes the digest.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    for (std::size_t piece : {1u, 7u, 63u, 64u, 65u}) {
        MD5 digest;
        // substr stops at the end of the text, so the last piece may be short: with 63 it starts
        // at 189 and has 11 bytes.
        for (std::size_t at = 0; at < text.size(); at += piece)
            digest.update(text.substr(at, piece));
        digest.finalize();
        EXPECT_EQ(digest.hex_digest(), Md5Hex(text)) << piece;
    }
}

TEST(Md5Test, MisuseIsRefused)
{
    MD5 digest;
    digest.update("abc");
    EXPECT_EQ(digest.hex_digest(), ""); // not finalized
    digest.finalize();
    digest.update("more"); // ignored
    digest.finalize();     // does nothing
    EXPECT_EQ(digest.hex_digest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(DateTextsTest, ToDicomDateTime)
{
    // Slashed dates are month first, so 13/5/2020 is refused. 12 AM becomes hour 00, 12 pm stays
    // 12 and 1 pm becomes 13.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"1/5/2020", "20200105T000000"},
        {"1/5/2020 12:30:00 AM", "20200105T003000"},
        {"1/5/2020 1:05:09 pm", "20200105T130509"},
        {"1/5/2020 12:00:00 pm", "20200105T120000"},
        {"12/31/1999 11:59:59 PM", "19991231T235959"},
        {"2020-01-15", ""},
        {"2020-01-15T10:20:30", "20200115T102030"},
        {"20200115102030", "20200115T102030"},
        {"20200115T102030", "20200115T102030"},
        {"20200115", "20200115T000000"},
        {"20201315", ""},
        {"20200100", ""},
        {"2020011", ""},
        {"1/5", ""},
        {"1/5/2020 10:20", ""},
        {"   ", ""},
        // Texts that are no date give no date, never a padded copy of themselves.
        {"x/y/z", ""},
        {"1/5/20201", ""},
        {"13/5/2020", ""},
        {"1/32/2020", ""},
        {"-1/5/2020", ""},
        {"1/5/2020 x:y:z", ""},
        {"1/5/2020 24:00:00", ""},
        {"1/5/2020 10:60:00", ""},
        {"1/5/2020 13:00:00 pm", ""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(ToDicomDateTime(input), expected) << "[" << input << "]";
}

TEST(DateTextsTest, NormalizeDateTime)
{
    EXPECT_EQ(NormalizeDateTime("2020-01-15T10:20:30"), "2020-Jan-15 10:20:30");
    // A fraction is written with six digits, so .250 comes out as .250000.
    EXPECT_EQ(NormalizeDateTime("2020-01-15T10:20:30.250"), "2020-Jan-15 10:20:30.250000");
    // A date without a time counts as unreadable here and comes back as it went in.
    for (const char* text : {"not a date", "2020-01-15", "2020-13-45T10:20:30", "yesterdayTnoon"})
        EXPECT_EQ(NormalizeDateTime(text), text);
    EXPECT_EQ(DateTimeToText(boost::posix_time::time_from_string("2020-01-15 10:20:30")), "2020-Jan-15 10:20:30");
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(BoolToString(true), "1");
    EXPECT_EQ(BoolToString(false), "0");
}

} // namespace

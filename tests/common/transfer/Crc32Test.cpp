/*
 * Checks the CRC-32 functions against the known check value and against the reference Crc32 from
 * the test support. Crc32Of covers a buffer in one go, Crc32Update carries a CRC on over further
 * bytes, and CCrc32Shift joins the CRCs of two pieces once Prepare has been given the second
 * piece's length.
 */
#include "common/transfer/Crc32.h"

#include "common/transfer/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Crc32Test, CheckValueOfTheStandardCrc)
{
    const std::string digits = "123456789";
    EXPECT_EQ(Crc32Of(digits.data(), digits.size()), 0xCBF43926u);
    EXPECT_EQ(Crc32Of(nullptr, 0), 0u);
}

TEST(Crc32Test, EveryLengthAndAlignmentMatchesTheBytewiseCrc)
{
    // Lengths round the eight-byte steps, at every start within a word, against the reference computation.
    const std::string data = PatternBytes(4200, 3);
    for (std::size_t start = 0; start < 8; ++start) {
        // The furthest read ends at 7 + 4191 = 4198, inside the 4200 bytes, so substr does not
        // shorten the piece.
        for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 4096u, 4191u}) {
            const std::string piece = data.substr(start, length);
            EXPECT_EQ(Crc32Of(data.data() + start, length), Crc32(piece)) << start << " " << length;
        }
    }
}

TEST(Crc32Test, UpdatingPieceByPieceEqualsTheCrcOfTheWhole)
{
    const std::string data = PatternBytes(1000, 5);
    // Splits 0 and 1000 leave one side empty, which must not change the CRC.
    for (std::size_t split : {0u, 1u, 5u, 8u, 333u, 999u, 1000u}) {
        const std::uint32_t first = Crc32Of(data.data(), split);
        EXPECT_EQ(Crc32Update(first, data.data() + split, data.size() - split), Crc32(data)) << split;
    }
}

TEST(Crc32Test, ShiftCombinesLikeCombineForRepeatedAndChangedLengths)
{
    const std::string data = PatternBytes(9000, 17);
    CCrc32Shift shift;
    // One shift object serves all rounds: 4096 comes twice in a row, then shorter, empty and
    // longer tails follow, so nothing of an earlier length may linger.
    for (std::size_t second : {0u, 4096u, 4096u, 100u, 0u, 8192u}) {
        const std::string head = data.substr(0, 500), tail = data.substr(500, second);
        shift.Prepare(second);
        EXPECT_EQ(shift.Length(), second);
        EXPECT_EQ(shift.Combine(Crc32(head), Crc32(tail)), Crc32(head + tail)) << second;
    }
}

} // namespace

/*
 * Checks that deciphering a buffer with helper threads gives the same bytes and CRC as one plain
 * DecipherBuffer call followed by the reference CRC. Crc32Combine, which joins the CRCs of two
 * adjacent pieces, is tested on its own first.
 */
#include "common/transfer/ParallelBlockDecoder.h"

#include "common/transfer/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ParallelBlockDecoderTest, CombinedCrcEqualsTheCrcOfTheWhole)
{
    const std::string data = PatternBytes(5000, 11);
    for (std::size_t split : {0u, 1u, 7u, 2500u, 4999u, 5000u}) {
        const std::uint32_t first = Crc32(data.substr(0, split));
        const std::uint32_t second = Crc32(data.substr(split));
        // The third argument is the length of the second piece, not of the whole.
        EXPECT_EQ(Crc32Combine(first, second, data.size() - split), Crc32(data)) << split;
    }
}

TEST(ParallelBlockDecoderTest, SplitWorkGivesTheSameBytesAndCrcAsOneThread)
{
    CBlowfish cipher;
    cipher.SetKey(reinterpret_cast<const unsigned char*>(kTestKey.data()), kTestKey.size());
    for (unsigned helpers : {0u, 1u, 3u}) {
        CParallelBlockDecoder decoder(cipher, helpers);
        // Whole blocks, a block shorter than worth splitting, and lengths that do not split evenly.
        for (std::size_t length : {32768u, 32760u, 4096u, 4104u, 800u, 8u, 0u}) {
            std::string data = PatternBytes(length, static_cast<unsigned>(length + helpers));
            // The expected bytes come from the same cipher object, deciphered in place on the
            // calling thread.
            std::string expected = data;
            cipher.DecipherBuffer(reinterpret_cast<unsigned char*>(expected.data()),
                                  reinterpret_cast<unsigned char*>(expected.data()), expected.size());
            // Repeated rounds reuse one decoder, so state left by a finished job would show. Each
            // round needs a fresh copy because the work is deciphered in place.
            for (int round = 0; round < 3; ++round) {
                std::string work = data;
                const std::uint32_t crc =
                    decoder.DecipherAndCrc(reinterpret_cast<unsigned char*>(work.data()), work.size());
                EXPECT_EQ(work, expected) << helpers << " " << length;
                // The CRC covers the deciphered bytes, not the input.
                EXPECT_EQ(crc, Crc32(expected)) << helpers << " " << length;
            }
        }
    }
}

} // namespace

/*
 * Checks CBlowfish against published vectors and then against itself. The word calls Encipher and
 * Decipher are held to the vectors first; DecipherBuffer, which works on bytes with each word
 * little-endian, is then compared with them, block by block and for each supported path. The
 * remaining tests pin how key bytes are drawn, that a buffer call stays within its length, and
 * which lengths are refused. SetKey comes before any ciphering whose result is compared with a
 * computed value.
 */
#include "common/transfer/Blowfish.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Two digits make one byte, and an odd last digit is dropped. Writing the bound as i + 1 < size
// keeps an empty string from wrapping an unsigned subtraction.
std::vector<unsigned char> FromHex(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The published vectors give blocks as big-endian words; the wire carries each word byte-reversed.
std::vector<unsigned char> SwapWords(std::vector<unsigned char> bytes)
{
    // Swapping the outer and the inner pair reverses a word: 4E F9 97 45 becomes 45 97 F9 4E. One
    // to three bytes left over at the end stay as they are.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        std::swap(bytes[i], bytes[i + 3]), std::swap(bytes[i + 1], bytes[i + 2]);
    return bytes;
}

// Each byte is widened before the shift, because an unsigned char would be promoted to int and a
// value of 0x80 or more shifted by 24 would reach the sign bit. Bytes 01 23 45 67 give 0x01234567.
// The caller must leave four bytes from at onwards.
std::uint32_t BigEndianWord(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// From the published electronic-codebook test set of the algorithm.
const Vector kPublished[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
};

class BlowfishVectorTest : public ::testing::TestWithParam<Vector> {};

TEST_P(BlowfishVectorTest, EnciphersWordsAndDeciphersLittleEndianBlocks)
{
    const Vector& v = GetParam();
    const auto key = FromHex(v.key), plain = FromHex(v.plain), cipher = FromHex(v.cipher);
    CBlowfish blowfish;
    blowfish.SetKey(key.data(), key.size());

    // Both calls replace the two words in place, so the Decipher below starts from the cipher
    // words just checked and must lead back to the plain ones.
    std::uint32_t left = BigEndianWord(plain, 0), right = BigEndianWord(plain, 4);
    blowfish.Encipher(left, right);
    EXPECT_EQ(left, BigEndianWord(cipher, 0));
    EXPECT_EQ(right, BigEndianWord(cipher, 4));
    blowfish.Decipher(left, right);
    EXPECT_EQ(left, BigEndianWord(plain, 0));
    EXPECT_EQ(right, BigEndianWord(plain, 4));

    // DecipherBuffer takes and gives little-endian words, so the cipher bytes are swapped on the
    // way in and the expected plain bytes on the way out.
    const auto wire = SwapWords(cipher);
    std::vector<unsigned char> out(8);
    blowfish.DecipherBuffer(wire.data(), out.data(), 8);
    EXPECT_EQ(out, SwapWords(plain));
}

INSTANTIATE_TEST_SUITE_P(Published, BlowfishVectorTest, ::testing::ValuesIn(kPublished));

TEST(BlowfishTest, BigEndianReadingOfTheSameBytesGivesAnotherResult)
{
    const auto key = FromHex("0123456789ABCDEF");
    CBlowfish blowfish;
    blowfish.SetKey(key.data(), key.size());
    const auto bytes = FromHex("0123456789ABCDEF");
    std::vector<unsigned char> littleEndian(8);
    blowfish.DecipherBuffer(bytes.data(), littleEndian.data(), 8);
    std::uint32_t left = BigEndianWord(bytes, 0), right = BigEndianWord(bytes, 4);
    blowfish.Decipher(left, right);
    // The words are written back high byte first, so this route is big-endian throughout. If both
    // results were equal, a mix-up of byte order could go unnoticed.
    std::vector<unsigned char> bigEndian = {
        static_cast<unsigned char>(left >> 24),  static_cast<unsigned char>(left >> 16),
        static_cast<unsigned char>(left >> 8),   static_cast<unsigned char>(left),
        static_cast<unsigned char>(right >> 24), static_cast<unsigned char>(right >> 16),
        static_cast<unsigned char>(right >> 8),  static_cast<unsigned char>(right)};
    EXPECT_NE(littleEndian, bigEndian);
}

TEST(BlowfishTest, KeyBytesAreTakenCyclically)
{
    // 72 key bytes are drawn from the key: a 24-byte key and the same key twice draw the same bytes.
    const std::string key = "abcdefghijklmnopqrstuvwx";
    // The 72 bytes are three turns of the 24-byte key, or one and a half turns of the 48-byte one.
    const std::string twice = key + key;
    // With 26 bytes the draw departs at byte 24: this key gives y and z there, where the 24-byte
    // key has started again at a.
    const std::string other = key + "yz";
    CBlowfish a, b, c;
    a.SetKey(reinterpret_cast<const unsigned char*>(key.data()), key.size());
    b.SetKey(reinterpret_cast<const unsigned char*>(twice.data()), twice.size());
    c.SetKey(reinterpret_cast<const unsigned char*>(other.data()), other.size());
    std::uint32_t la = 1, ra = 2, lb = 1, rb = 2, lc = 1, rc = 2;
    a.Encipher(la, ra);
    b.Encipher(lb, rb);
    c.Encipher(lc, rc);
    EXPECT_EQ(la, lb);
    EXPECT_EQ(ra, rb);
    EXPECT_NE(la, lc);
}

TEST(BlowfishTest, DecipherBufferInPlaceAndCopyAgreeAndStayInsideTheLength)
{
    const std::string key = "0123456789abcdefghijklmn";
    CBlowfish blowfish;
    blowfish.SetKey(reinterpret_cast<const unsigned char*>(key.data()), key.size());
    std::vector<unsigned char> input(24);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<unsigned char>(i * 7 + 1);
    // The last eight input bytes run from 113 to 162, so the filler 0xAA (170) would be lost both
    // by deciphering past the length and by copying the input through.
    std::vector<unsigned char> copy(24, 0xAA);
    blowfish.DecipherBuffer(input.data(), copy.data(), 16);
    for (std::size_t i = 16; i < 24; ++i)
        EXPECT_EQ(copy[i], 0xAA) << i;
    std::vector<unsigned char> inPlace = input;
    blowfish.DecipherBuffer(inPlace.data(), inPlace.data(), 16);
    EXPECT_TRUE(std::equal(inPlace.begin(), inPlace.begin() + 16, copy.begin()));
    // In place, the tail must still hold the input, since only the first 16 of 24 bytes were
    // handed over.
    EXPECT_TRUE(std::equal(inPlace.begin() + 16, inPlace.end(), input.begin() + 16));
}

TEST(BlowfishTest, RefusesPartialBlocksAndBadKeyLengths)
{
    CBlowfish blowfish;
    std::vector<unsigned char> buffer(16, 1);
    const auto before = buffer;
    // Twelve bytes are a block and a half. The length has to be refused before the first block is
    // deciphered, or the buffer would come back half changed.
    EXPECT_ANY_THROW(blowfish.DecipherBuffer(buffer.data(), buffer.data(), 12));
    EXPECT_EQ(buffer, before);
    blowfish.DecipherBuffer(buffer.data(), buffer.data(), 0);
    EXPECT_EQ(buffer, before);
    // Blowfish keys are 4 to 56 bytes long, so 3 and 57 lie just outside at either end. The array
    // has 57 bytes so that the longer call still points at real storage.
    const unsigned char key[57] = {};
    EXPECT_ANY_THROW(blowfish.SetKey(key, 3));
    EXPECT_ANY_THROW(blowfish.SetKey(key, 57));
}

} // namespace

namespace {

TEST(BlowfishTest, BuffersOfManyBlocksDecipherEachBlockOnItsOwnByEveryPath)
{
    const std::string key = "0123456789abcdefghijklmn";
    CBlowfish blowfish;
    blowfish.SetKey(reinterpret_cast<const unsigned char*>(key.data()), key.size());
    // Lengths around the blocks deciphered side by side (8 portable, 32 a vector step), with and without a
    // remainder.
    for (CBlowfish::Path path : {CBlowfish::Path::Portable, CBlowfish::Path::Avx2, CBlowfish::Path::Avx512}) {
        // A path the processor lacks is passed over, so a run proves only the paths that Supports
        // accepts on that machine.
        if (!CBlowfish::Supports(path))
            continue;
        for (std::size_t blocks : {1u, 3u, 7u, 8u, 9u, 16u, 17u, 31u, 32u, 33u, 64u, 100u, 4099u}) {
            std::vector<unsigned char> data(blocks * 8);
            // i * 13 alone repeats every 256 bytes, which is 32 blocks or exactly one vector step.
            // Adding i / 251 breaks that period, so output taken from the wrong step does not
            // match by chance.
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<unsigned char>(i * 13 + blocks + i / 251);
            std::vector<unsigned char> whole(data.size());
            blowfish.DecipherBuffer(data.data(), whole.data(), data.size(), path);
            for (std::size_t b = 0; b < blocks; ++b) {
                // The expected block comes from the single-block Decipher. memcpy loads words in
                // the host's order, which agrees with the little-endian buffer form on a
                // little-endian machine.
                std::uint32_t left = 0, right = 0;
                std::memcpy(&left, data.data() + b * 8, 4);
                std::memcpy(&right, data.data() + b * 8 + 4, 4);
                blowfish.Decipher(left, right);
                std::uint32_t gotLeft = 0, gotRight = 0;
                std::memcpy(&gotLeft, whole.data() + b * 8, 4);
                std::memcpy(&gotRight, whole.data() + b * 8 + 4, 4);
                // ASSERT ends the test at the first wrong block instead of reporting up to 4099 of
                // them.
                ASSERT_EQ(gotLeft, left) << static_cast<int>(path) << " " << blocks << " " << b;
                ASSERT_EQ(gotRight, right) << static_cast<int>(path) << " " << blocks << " " << b;
            }
        }
    }
}

} // namespace

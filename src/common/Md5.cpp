/*
 * Computes MD5 digests of data fed in pieces of any size. update collects bytes in a 64-byte
 * buffer and runs transform on each full block; finalize sends the padding and the length through
 * update and stores the result, which hex_digest turns into text. An object goes through these
 * calls in that order and needs init before it can take another message.
 */
#include "common/Md5.h"

#include "common/LittleEndian.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// K[i] = floor(2^32 * |sin(i + 1)|), computed once rather than typed out.
const std::array<std::uint32_t, 64>& SineTable()
{
    static const std::array<std::uint32_t, 64> table = [] {
        std::array<std::uint32_t, 64> t{};
        for (int i = 0; i < 64; ++i)
            t[static_cast<std::size_t>(i)] =
                static_cast<std::uint32_t>(std::floor(std::fabs(std::sin(static_cast<double>(i + 1))) * 4294967296.0));
        return t;
    }();
    return table;
}

// One row per round of 16 steps, its four amounts repeating: step 17 uses kShifts[1][1], which is
// 9.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline std::uint32_t RotateLeft(std::uint32_t x, int n)
{
    // n must lie from 1 to 31, because a shift by 32 is undefined; kShifts stays within 4 to 23.
    return (x << n) | (x >> (32 - n));
}

} // namespace

void MD5::init()
{
    m_state = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    m_count = {0, 0};
    m_buffer.fill(0);
    m_digest.fill(0);
    m_finalized = false;
}

void MD5::transform(const std::uint8_t block[64])
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = mervok::tarn::ReadLittleEndian32(block + 4 * i);
    const auto& k = SineTable();
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        const int round = i / 16;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            // Visits all 16 words once in another order: step 16 reads word 81 % 16 = 1, step 17
            // word 86 % 16 = 6.
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        const std::uint32_t next = b + RotateLeft(a + f + k[static_cast<std::size_t>(i)] + x[g], kShifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::update(const void* bytes, std::size_t count)
{
    if (m_finalized) {
        std::fputs("MD5::update:  Can't update a finalized digest!\n", stderr);
        return;
    }
    const auto* input = static_cast<const std::uint8_t*>(bytes);
    // The bit count also tells how full the buffer is: after 70 bytes it is 560, and 560 >> 3
    // masked with 0x3F leaves 6.
    std::size_t index = (m_count[0] >> 3) & 0x3F;
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(m_count[1]) << 32 | m_count[0]) + (static_cast<std::uint64_t>(count) << 3);
    m_count[0] = static_cast<std::uint32_t>(bits);
    m_count[1] = static_cast<std::uint32_t>(bits >> 32);
    std::size_t i = 0;
    const std::size_t room = 64 - index;
    // With 6 bytes buffered, 130 new ones split into 58 that fill the buffer, 64 transformed
    // straight from the input and 8 kept for later.
    if (count >= room) {
        std::memcpy(m_buffer.data() + index, input, room);
        transform(m_buffer.data());
        for (i = room; i + 63 < count; i += 64)
            transform(input + i);
        index = 0;
    }
    // Skips memcpy when nothing is left, which also covers an empty text whose data pointer is
    // null.
    if (count > i)
        std::memcpy(m_buffer.data() + index, input + i, count - i);
}

void MD5::finalize()
{
    if (m_finalized)
        return;
    // Saved before the padding, because update counts padding bytes too.
    std::uint8_t length[8];
    for (int i = 0; i < 4; ++i) {
        length[i] = static_cast<std::uint8_t>(m_count[0] >> (8 * i));
        length[4 + i] = static_cast<std::uint8_t>(m_count[1] >> (8 * i));
    }
    static const std::uint8_t padding[64] = {0x80};
    const std::size_t index = (m_count[0] >> 3) & 0x3F;
    // Fills up to byte 56 so that the 8 length bytes complete a block. At least one byte is added:
    // index 55 takes 1, index 56 takes 64 and runs into a further block.
    update(padding, index < 56 ? 56 - index : 120 - index);
    update(length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_digest[static_cast<std::size_t>(4 * i + j)] =
                static_cast<std::uint8_t>(m_state[static_cast<std::size_t>(i)] >> (8 * j));
    m_buffer.fill(0);
    // Set last, since update refuses a finalized digest and the two calls above need it.
    m_finalized = true;
}

std::string MD5::hex_digest() const
{
    if (!m_finalized) {
        std::fputs("MD5::hex_digest:  Can't get digest if you haven't finalized the digest!\n", stderr);
        return {};
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : m_digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

std::string Md5Hex(std::string_view text)
{
    MD5 digest;
    digest.update(text);
    digest.finalize();
    return digest.hex_digest();
}

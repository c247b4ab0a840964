#include "common/transfer/Crc32.h"

#include <array>

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// table[k][b]: the CRC of byte b followed by k zero bytes, so eight bytes are folded in with eight look-ups
// that do not wait on each other, instead of eight look-ups in a chain.
using SliceTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr SliceTables MakeTables()
{
    SliceTables table{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t c = b;
        for (int bit = 0; bit < 8; ++bit)
            c = c & 1 ? (c >> 1) ^ kPolynomial : c >> 1;
        table[0][b] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::uint32_t b = 0; b < 256; ++b)
            table[k][b] = (table[k - 1][b] >> 8) ^ table[0][table[k - 1][b] & 0xFF];
    return table;
}

constexpr SliceTables kTables = MakeTables();

// Polynomial arithmetic over GF(2) on 32x32 bit matrices, as the standard CRC combination does it.
std::uint32_t MatrixTimes(const std::uint32_t* matrix, std::uint32_t vector)
{
    std::uint32_t sum = 0;
    for (; vector; vector >>= 1, ++matrix)
        if (vector & 1)
            sum ^= *matrix;
    return sum;
}

void MatrixSquare(std::uint32_t* square, const std::uint32_t* matrix)
{
    for (int n = 0; n < 32; ++n)
        square[n] = MatrixTimes(matrix, matrix[n]);
}

} // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t c = ~crc;
    for (; length >= 8; p += 8, length -= 8) {
        // Assembled byte by byte: the same on any byte order and any alignment.
        const std::uint32_t low = (c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                        std::uint32_t(p[3]) << 24));
        c = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
            kTables[4][low >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^ kTables[0][p[7]];
    }
    for (; length > 0; ++p, --length)
        c = (c >> 8) ^ kTables[0][(c ^ *p) & 0xFF];
    return ~c;
}

std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::size_t secondLength)
{
    if (secondLength == 0)
        return first;
    std::uint32_t even[32], odd[32];
    odd[0] = kPolynomial; // the operator for one zero bit
    for (int n = 1, row = 1; n < 32; ++n, row <<= 1)
        odd[n] = static_cast<std::uint32_t>(row);
    MatrixSquare(even, odd); // two zero bits
    MatrixSquare(odd, even); // four zero bits
    do {
        MatrixSquare(even, odd);
        if (secondLength & 1)
            first = MatrixTimes(even, first);
        secondLength >>= 1;
        if (!secondLength)
            break;
        MatrixSquare(odd, even);
        if (secondLength & 1)
            first = MatrixTimes(odd, first);
        secondLength >>= 1;
    } while (secondLength);
    return first ^ second;
}

void CCrc32Shift::Prepare(std::size_t length)
{
    if (length == m_length)
        return;
    for (int bit = 0; bit < 32; ++bit)
        m_map[bit] = Crc32Combine(1u << bit, 0, length);
    m_length = length;
}

std::uint32_t CCrc32Shift::Combine(std::uint32_t crc, std::uint32_t next) const
{
    return MatrixTimes(m_map, crc) ^ next;
}

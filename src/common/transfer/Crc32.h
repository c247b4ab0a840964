// The standard CRC-32 (reflected polynomial 0xEDB88320, as zip and the sending servers use it) and the
// combination of the CRCs of two adjacent pieces. zlib computes it several bytes a cycle.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of data following bytes whose CRC-32 was crc (0 for none).
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length);

inline std::uint32_t Crc32Of(const void* data, std::size_t length)
{
    return Crc32Update(0, data, length);
}

// The operator that moves a CRC past a run of zero bytes: combining many pieces of one length builds it once.
class CCrc32Shift {
public:
    // Makes the operator for length zero bytes unless it is made for that length already.
    void Prepare(std::size_t length);
    std::size_t Length() const { return m_length; }
    // The CRC of (bytes whose CRC is crc) followed by (Length() bytes whose CRC is next).
    std::uint32_t Combine(std::uint32_t crc, std::uint32_t next) const;

private:
    std::size_t m_length = 0;
    // The operator for no zero bytes: x^0, which leaves a CRC as it is.
    unsigned long m_operator = 0x80000000ul;
};

// CRC-32 of the concatenation of two pieces, from the CRC of each and the second's length.
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::size_t secondLength);

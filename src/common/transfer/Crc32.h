// The standard CRC-32 (reflected polynomial 0xEDB88320, as zip and the sending servers use it), eight bytes
// at a time, and the combination of the CRCs of two adjacent pieces.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of data following bytes whose CRC-32 was crc (0 for none).
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length);

inline std::uint32_t Crc32Of(const void* data, std::size_t length)
{
    return Crc32Update(0, data, length);
}

// The linear map that moves a CRC past a run of zero bytes: combining many pieces of one length builds it once.
class CCrc32Shift {
public:
    // Makes the map for length zero bytes unless it is made for that length already.
    void Prepare(std::size_t length);
    std::size_t Length() const { return m_length; }
    // The CRC of (bytes whose CRC is crc) followed by (Length() bytes whose CRC is next).
    std::uint32_t Combine(std::uint32_t crc, std::uint32_t next) const;

private:
    std::size_t m_length = 0;
    std::uint32_t m_map[32] = {1u,       1u << 1,  1u << 2,  1u << 3,  1u << 4,  1u << 5,  1u << 6,  1u << 7,
                               1u << 8,  1u << 9,  1u << 10, 1u << 11, 1u << 12, 1u << 13, 1u << 14, 1u << 15,
                               1u << 16, 1u << 17, 1u << 18, 1u << 19, 1u << 20, 1u << 21, 1u << 22, 1u << 23,
                               1u << 24, 1u << 25, 1u << 26, 1u << 27, 1u << 28, 1u << 29, 1u << 30, 1u << 31};
};

// CRC-32 of the concatenation of two pieces, from the CRC of each and the second's length.
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::size_t secondLength);

/*
 * Wraps zlib's CRC-32 for running sums and for joining the CRCs of adjacent pieces.
 */
#include "common/transfer/Crc32.h"

#include <zlib.h>

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length)
{
    // zlib gives 0 for a null buffer, which would lose crc; an empty piece must leave it
    // unchanged.
    if (length == 0)
        return crc;
    return static_cast<std::uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), length));
}

std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::size_t secondLength)
{
    return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

void CCrc32Shift::Prepare(std::size_t length)
{
    if (length == m_length)
        return;
    // Kept with its length, so equal pieces reuse it.
    m_operator = crc32_combine_gen(static_cast<z_off_t>(length));
    m_length = length;
}

std::uint32_t CCrc32Shift::Combine(std::uint32_t crc, std::uint32_t next) const
{
    return static_cast<std::uint32_t>(crc32_combine_op(crc, next, m_operator));
}

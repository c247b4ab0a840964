#include "common/transfer/Blowfish.h"

#include "common/TarnException.h"
#include "common/transfer/BlowfishTables.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t LoadLittleEndian(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

void StoreLittleEndian(std::uint32_t word, unsigned char* bytes)
{
    bytes[0] = static_cast<unsigned char>(word);
    bytes[1] = static_cast<unsigned char>(word >> 8);
    bytes[2] = static_cast<unsigned char>(word >> 16);
    bytes[3] = static_cast<unsigned char>(word >> 24);
}

} // namespace

CBlowfish::CBlowfish()
    : m_p(std::make_unique<std::array<std::uint32_t, 18>>()),
      m_s(std::make_unique<std::array<std::array<std::uint32_t, 256>, 4>>())
{
    std::copy(std::begin(kBlowfishInitialP), std::end(kBlowfishInitialP), m_p->begin());
    for (int box = 0; box < 4; ++box)
        std::copy(std::begin(kBlowfishInitialS[box]), std::end(kBlowfishInitialS[box]), (*m_s)[box].begin());
}

void CBlowfish::SetKey(const unsigned char* key, std::size_t length)
{
    if (!key || length < kMinKeyLength || length > kMaxKeyLength)
        TARN_THROW(boost::format("Blowfish key of %u bytes, expected 4 to 56") % length);
    std::copy(std::begin(kBlowfishInitialP), std::end(kBlowfishInitialP), m_p->begin());
    for (int box = 0; box < 4; ++box)
        std::copy(std::begin(kBlowfishInitialS[box]), std::end(kBlowfishInitialS[box]), (*m_s)[box].begin());

    std::size_t position = 0;
    for (std::uint32_t& word : *m_p) {
        std::uint32_t data = 0;
        for (int i = 0; i < 4; ++i) {
            data = data << 8 | key[position];
            position = (position + 1) % length;
        }
        word ^= data;
    }

    std::uint32_t left = 0, right = 0;
    for (std::size_t i = 0; i < m_p->size(); i += 2) {
        Encipher(left, right);
        (*m_p)[i] = left;
        (*m_p)[i + 1] = right;
    }
    for (auto& box : *m_s) {
        for (std::size_t i = 0; i < box.size(); i += 2) {
            Encipher(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

std::uint32_t CBlowfish::Round(std::uint32_t x) const
{
    const auto& s = *m_s;
    return ((s[0][x >> 24] + s[1][(x >> 16) & 255]) ^ s[2][(x >> 8) & 255]) + s[3][x & 255];
}

void CBlowfish::Encipher(std::uint32_t& left, std::uint32_t& right) const
{
    const auto& p = *m_p;
    std::uint32_t l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= p[i];
        r ^= Round(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p[16];
    l ^= p[17];
    left = l;
    right = r;
}

void CBlowfish::Decipher(std::uint32_t& left, std::uint32_t& right) const
{
    const auto& p = *m_p;
    std::uint32_t l = left, r = right;
    for (int i = 17; i > 1; --i) {
        l ^= p[i];
        r ^= Round(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p[1];
    l ^= p[0];
    left = l;
    right = r;
}

void CBlowfish::DecipherBuffer(const unsigned char* input, unsigned char* output, std::size_t length) const
{
    if (length % kBlockSize != 0)
        TARN_THROW(boost::format("Blowfish buffer of %u bytes is not a whole number of blocks") % length);
    for (std::size_t offset = 0; offset < length; offset += kBlockSize) {
        if (input != output)
            std::memcpy(output + offset, input + offset, kBlockSize);
        std::uint32_t left = LoadLittleEndian(output + offset);
        std::uint32_t right = LoadLittleEndian(output + offset + 4);
        Decipher(left, right);
        StoreLittleEndian(left, output + offset);
        StoreLittleEndian(right, output + offset + 4);
    }
}

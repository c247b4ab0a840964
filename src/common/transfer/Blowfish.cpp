/*
 * Deciphers buffers with Blowfish, whose round keys and four substitution boxes are expanded from
 * a key. SetKey rebuilds these tables by running Encipher over them; the deciphering methods only
 * read them, so it has to come first and must not run alongside them. DecipherBuffer works in
 * place on the output: a vector routine may take the front part, DecipherLanes takes groups of
 * eight blocks, and Decipher takes what is left. The three must give identical results for a
 * block.
 */
#include "common/transfer/Blowfish.h"

#include "common/LittleEndian.h"
#include "common/TarnException.h"
#include "common/transfer/BlowfishTables.h"
#include "common/transfer/BlowfishWide.h"

#include <algorithm>
#include <cstring>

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
    // Starts again from the initial tables, so the result depends on this key alone and not on one
    // set earlier.
    std::copy(std::begin(kBlowfishInitialP), std::end(kBlowfishInitialP), m_p->begin());
    for (int box = 0; box < 4; ++box)
        std::copy(std::begin(kBlowfishInitialS[box]), std::end(kBlowfishInitialS[box]), (*m_s)[box].begin());

    // The key is repeated over all 18 words, highest byte first. A five-byte key k0..k4 gives k0
    // k1 k2 k3 for the first word and k4 k0 k1 k2 for the second.
    std::size_t position = 0;
    for (std::uint32_t& word : *m_p) {
        std::uint32_t data = 0;
        for (int i = 0; i < 4; ++i) {
            data = data << 8 | key[position];
            position = (position + 1) % length;
        }
        word ^= data;
    }

    // One block, zero at first, is enciphered again and again, and each result replaces the next
    // two table words. Encipher already reads the replaced words, so the order (round keys, then
    // boxes 0 to 3) is part of the result. That makes 9 + 512 = 521 encipherments per key.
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
    // Each byte of x indexes its own box, the top byte box 0: 0x01020304 reads entries 1, 2, 3 and
    // 4. The sums wrap at 32 bits and the grouping matters; DecipherLanes repeats this expression,
    // so both must change together.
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
    // Undoes the swap of the last round, before the two remaining round keys go in.
    std::swap(l, r);
    r ^= p[16];
    l ^= p[17];
    left = l;
    right = r;
}

// Does the work of Decipher for several blocks, finishing a round in every lane before the next
// one starts. Both arrays must hold Lanes words.
template <std::size_t Lanes>
void CBlowfish::DecipherLanes(std::uint32_t* left, std::uint32_t* right) const
{
    const auto& p = *m_p;
    const auto& s = *m_s;
    for (int i = 17; i > 1; --i) {
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            const std::uint32_t l = left[lane] ^ p[i];
            right[lane] ^= ((s[0][l >> 24] + s[1][(l >> 16) & 255]) ^ s[2][(l >> 8) & 255]) + s[3][l & 255];
            // These two assignments are the round's swap.
            left[lane] = right[lane];
            right[lane] = l;
        }
    }
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
        const std::uint32_t l = left[lane], r = right[lane];
        // Crossing the halves here undoes the last round's swap, as the extra swap in Decipher
        // does.
        left[lane] = r ^ p[0];
        right[lane] = l ^ p[1];
    }
}

void CBlowfish::Decipher(std::uint32_t& left, std::uint32_t& right) const
{
    const auto& p = *m_p;
    std::uint32_t l = left, r = right;
    // The same rounds as Encipher with the round keys taken backwards: 17 down to 2 here, then 1
    // and 0 after the loop.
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

bool CBlowfish::Supports(Path path)
{
    switch (path) {
    case Path::Avx512:
        return BlowfishAvx512Available();
    case Path::Avx2:
        return BlowfishAvx2Available();
    case Path::Portable:
        break;
    }
    return true;
}

void CBlowfish::DecipherBuffer(const unsigned char* input, unsigned char* output, std::size_t length) const
{
    // Determined once, on the first call, and kept for the life of the process.
    static const Path fastest = Supports(Path::Avx512) ? Path::Avx512
                                : Supports(Path::Avx2) ? Path::Avx2
                                                       : Path::Portable;
    DecipherBuffer(input, output, length, fastest);
}

void CBlowfish::DecipherBuffer(const unsigned char* input, unsigned char* output, std::size_t length, Path path) const
{
    // Both checks come before the first write, so a refused call leaves the output untouched.
    if (length % kBlockSize != 0)
        TARN_THROW(boost::format("Blowfish buffer of %u bytes is not a whole number of blocks") % length);
    if (!Supports(path))
        TARN_THROW("Blowfish: this processor has no vector table look-ups");
    // memmove allows the two buffers to overlap; from here on only output is read.
    if (input != output && length > 0)
        std::memmove(output, input, length);
    // The vector routines return how many bytes from the start they have done, and the loops below
    // carry on from there.
    std::size_t offset = path == Path::Avx512 ? BlowfishDecipherAvx512(m_p->data(), *m_s, output, length)
                         : path == Path::Avx2 ? BlowfishDecipherAvx2(m_p->data(), *m_s, output, length)
                                              : 0;
    // Blocks are independent: eight at a time keep the table look-ups of one block from waiting on
    // those of another, which about doubles the rate on a single core.
    constexpr std::size_t kLanes = 8;
    for (; offset + kLanes * kBlockSize <= length; offset += kLanes * kBlockSize) {
        std::uint32_t left[kLanes], right[kLanes];
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            // The halves of a block are read and written as little-endian words, unlike the key
            // bytes in SetKey.
            left[lane] = mervok::tarn::ReadLittleEndian32(output + offset + lane * kBlockSize);
            right[lane] = mervok::tarn::ReadLittleEndian32(output + offset + lane * kBlockSize + 4);
        }
        DecipherLanes<kLanes>(left, right);
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            mervok::tarn::WriteLittleEndian32(output + offset + lane * kBlockSize, left[lane]);
            mervok::tarn::WriteLittleEndian32(output + offset + lane * kBlockSize + 4, right[lane]);
        }
    }
    // At most seven blocks are left. On the portable path, 136 bytes take two passes of 64 above
    // and one block here.
    for (; offset < length; offset += kBlockSize) {
        std::uint32_t left = mervok::tarn::ReadLittleEndian32(output + offset);
        std::uint32_t right = mervok::tarn::ReadLittleEndian32(output + offset + 4);
        Decipher(left, right);
        mervok::tarn::WriteLittleEndian32(output + offset, left);
        mervok::tarn::WriteLittleEndian32(output + offset + 4, right);
    }
}

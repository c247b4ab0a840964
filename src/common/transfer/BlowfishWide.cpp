#include "common/transfer/BlowfishWide.h"

#if defined(__x86_64__)

// GCC 12's AVX-512 intrinsics start some vectors from themselves on purpose ("undefined" contents) and
// then warn about it wherever they are inlined. Clang has no such warning and would warn about the name.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

namespace {

// Bytes deciphered per step: two AVX-512 groups of sixteen 8-byte blocks, or four AVX2 groups of eight, side
// by side so that the gathers of one group overlap the arithmetic of the others.
constexpr std::size_t kStep = 256;

struct Words {
    __m512i left;
    __m512i right;
};

// Sixteen blocks from 128 bytes: the first words of the blocks in one vector, the second in the other
// (the words little-endian, as this processor reads them).
__attribute__((target("avx512f"))) Words Load(const unsigned char* data)
{
    const __m512i firsts = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i seconds = _mm512_set_epi32(31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
    const __m512i low = _mm512_loadu_si512(data), high = _mm512_loadu_si512(data + 64);
    return {_mm512_permutex2var_epi32(low, firsts, high), _mm512_permutex2var_epi32(low, seconds, high)};
}

__attribute__((target("avx512f"))) void Store(unsigned char* data, const Words& words)
{
    const __m512i low = _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
    const __m512i high = _mm512_set_epi32(31, 15, 30, 14, 29, 13, 28, 12, 27, 11, 26, 10, 25, 9, 24, 8);
    _mm512_storeu_si512(data, _mm512_permutex2var_epi32(words.left, low, words.right));
    _mm512_storeu_si512(data + 64, _mm512_permutex2var_epi32(words.left, high, words.right));
}

// The round function of sixteen blocks: ((S0[a] + S1[b]) ^ S2[c]) + S3[d] for the bytes a..d of x.
__attribute__((target("avx512f"))) __m512i Round(const BlowfishTables& s, __m512i x)
{
    const __m512i byte = _mm512_set1_epi32(255);
    const __m512i a = _mm512_i32gather_epi32(_mm512_srli_epi32(x, 24), s[0].data(), 4);
    const __m512i b = _mm512_i32gather_epi32(_mm512_and_si512(_mm512_srli_epi32(x, 16), byte), s[1].data(), 4);
    const __m512i c = _mm512_i32gather_epi32(_mm512_and_si512(_mm512_srli_epi32(x, 8), byte), s[2].data(), 4);
    const __m512i d = _mm512_i32gather_epi32(_mm512_and_si512(x, byte), s[3].data(), 4);
    return _mm512_add_epi32(_mm512_xor_si512(_mm512_add_epi32(a, b), c), d);
}

// The same for eight blocks from 64 bytes in 256-bit vectors.
struct Words8 {
    __m256i left;
    __m256i right;
};

__attribute__((target("avx2"))) Words8 Load8(const unsigned char* data)
{
    // Each half sorted to four first words then four second words, then the halves' quarters joined.
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data)), split);
    const __m256i high =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32)), split);
    return {_mm256_permute2x128_si256(low, high, 0x20), _mm256_permute2x128_si256(low, high, 0x31)};
}

__attribute__((target("avx2"))) void Store8(unsigned char* data, const Words8& words)
{
    const __m256i pair = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i low = _mm256_permute2x128_si256(words.left, words.right, 0x20);
    const __m256i high = _mm256_permute2x128_si256(words.left, words.right, 0x31);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(data), _mm256_permutevar8x32_epi32(low, pair));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + 32), _mm256_permutevar8x32_epi32(high, pair));
}

__attribute__((target("avx2"))) __m256i Gather8(const std::array<std::uint32_t, 256>& table, __m256i index)
{
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table.data()), index, 4);
}

__attribute__((target("avx2"))) __m256i Round8(const BlowfishTables& s, __m256i x)
{
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i a = Gather8(s[0], _mm256_srli_epi32(x, 24));
    const __m256i b = Gather8(s[1], _mm256_and_si256(_mm256_srli_epi32(x, 16), byte));
    const __m256i c = Gather8(s[2], _mm256_and_si256(_mm256_srli_epi32(x, 8), byte));
    const __m256i d = Gather8(s[3], _mm256_and_si256(x, byte));
    return _mm256_add_epi32(_mm256_xor_si256(_mm256_add_epi32(a, b), c), d);
}

} // namespace

bool BlowfishAvx512Available()
{
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

bool BlowfishAvx2Available()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

__attribute__((target("avx512f"))) std::size_t BlowfishDecipherAvx512(const std::uint32_t* p, const BlowfishTables& s,
                                                                      unsigned char* data, std::size_t length)
{
    std::size_t offset = 0;
    for (; offset + kStep <= length; offset += kStep) {
        // Two independent groups, so that the gathers of one overlap the arithmetic of the other.
        Words one = Load(data + offset), two = Load(data + offset + 128);
        for (int i = 17; i > 1; --i) {
            const __m512i key = _mm512_set1_epi32(static_cast<int>(p[i]));
            const __m512i x1 = _mm512_xor_si512(one.left, key), x2 = _mm512_xor_si512(two.left, key);
            one = {_mm512_xor_si512(one.right, Round(s, x1)), x1};
            two = {_mm512_xor_si512(two.right, Round(s, x2)), x2};
        }
        // The last swap is undone and the first two keys applied: left = right ^ P0, right = left ^ P1.
        const __m512i p0 = _mm512_set1_epi32(static_cast<int>(p[0])), p1 = _mm512_set1_epi32(static_cast<int>(p[1]));
        Store(data + offset, {_mm512_xor_si512(one.right, p0), _mm512_xor_si512(one.left, p1)});
        Store(data + offset + 128, {_mm512_xor_si512(two.right, p0), _mm512_xor_si512(two.left, p1)});
    }
    return offset;
}

__attribute__((target("avx2"))) std::size_t BlowfishDecipherAvx2(const std::uint32_t* p, const BlowfishTables& s,
                                                                 unsigned char* data, std::size_t length)
{
    constexpr std::size_t kGroups = kStep / 64;
    std::size_t offset = 0;
    for (; offset + kStep <= length; offset += kStep) {
        Words8 groups[kGroups];
        for (std::size_t g = 0; g < kGroups; ++g)
            groups[g] = Load8(data + offset + 64 * g);
        for (int i = 17; i > 1; --i) {
            const __m256i key = _mm256_set1_epi32(static_cast<int>(p[i]));
            for (Words8& group : groups) {
                const __m256i x = _mm256_xor_si256(group.left, key);
                group = {_mm256_xor_si256(group.right, Round8(s, x)), x};
            }
        }
        const __m256i p0 = _mm256_set1_epi32(static_cast<int>(p[0])), p1 = _mm256_set1_epi32(static_cast<int>(p[1]));
        for (std::size_t g = 0; g < kGroups; ++g)
            Store8(data + offset + 64 * g,
                   {_mm256_xor_si256(groups[g].right, p0), _mm256_xor_si256(groups[g].left, p1)});
    }
    return offset;
}

#else

bool BlowfishAvx512Available()
{
    return false;
}

bool BlowfishAvx2Available()
{
    return false;
}

std::size_t BlowfishDecipherAvx512(const std::uint32_t*, const BlowfishTables&, unsigned char*, std::size_t)
{
    return 0;
}

std::size_t BlowfishDecipherAvx2(const std::uint32_t*, const BlowfishTables&, unsigned char*, std::size_t)
{
    return 0;
}

#endif

#include "common/transfer/BlowfishWide.h"

#if defined(__x86_64__)

// GCC 12's AVX-512 intrinsics start some vectors from themselves on purpose ("undefined" contents) and
// then warn about it wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

namespace {

constexpr std::size_t kStep = 256; // two vectors of sixteen 8-byte blocks, deciphered side by side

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

} // namespace

bool BlowfishWideAvailable()
{
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

__attribute__((target("avx512f"))) std::size_t BlowfishDecipherWide(const std::uint32_t* p, const BlowfishTables& s,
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

#else

bool BlowfishWideAvailable()
{
    return false;
}

std::size_t BlowfishDecipherWide(const std::uint32_t*, const BlowfishTables&, unsigned char*, std::size_t)
{
    return 0;
}

#endif

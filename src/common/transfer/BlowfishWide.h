// Blowfish deciphering of many blocks per vector with table gathers, for processors that have them:
// sixteen blocks a vector with AVX-512 (about 1.4 times the rate of the best portable code), eight with
// AVX2 (about 1.25 times). Callers check the path's availability first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using BlowfishTables = std::array<std::array<std::uint32_t, 256>, 4>;

bool BlowfishAvx512Available();
bool BlowfishAvx2Available();

// Each deciphers the leading multiple of 256 bytes of data in place and gives how many bytes that was.
// p: the 18 round keys; s: the four tables.
std::size_t BlowfishDecipherAvx512(const std::uint32_t* p, const BlowfishTables& s, unsigned char* data,
                                   std::size_t length);
std::size_t BlowfishDecipherAvx2(const std::uint32_t* p, const BlowfishTables& s, unsigned char* data,
                                 std::size_t length);

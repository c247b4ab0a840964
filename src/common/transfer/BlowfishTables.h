// The standard initial tables of Blowfish (the hexadecimal digits of pi), shared by every key schedule.
#pragma once

#include <cstdint>

extern const std::uint32_t kBlowfishInitialP[18];
extern const std::uint32_t kBlowfishInitialS[4][256];

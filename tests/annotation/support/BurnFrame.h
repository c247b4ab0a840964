// A decoded frame for the burn image's statistics: grey (or colour) samples of 8 or 16 bits, signed or not,
// given in row order, with the source record that points at it.
#pragma once

#include "annotation/framework/BurnOverlayImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace mervok::tarn::annotation::testing {

struct Frame {
    CPixelImage image;
    BurnSourceImage source;

    Frame(int columns, int rows, const std::vector<int>& values, int bits = 8, bool isSigned = false, int channels = 1)
    {
        EXPECT_TRUE(image.Alloc(columns, rows, channels, bits));
        image.SetFormat(isSigned ? SampleFormat::Signed : SampleFormat::Unsigned);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (bits == 8) {
                image.Data()[i] = static_cast<std::uint8_t>(values[i]);
            } else {
                const auto word = static_cast<std::uint16_t>(values[i]);
                std::memcpy(image.Data() + 2 * i, &word, 2);
            }
        }
        source.pixels = &image;
        source.rows = rows;
        source.columns = columns;
        source.pixelType = bits > 8 ? 1 : 0;
        source.isSigned = isSigned;
    }
};

} // namespace mervok::tarn::annotation::testing

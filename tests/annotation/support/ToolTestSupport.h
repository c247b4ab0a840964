// Small helpers for the tool tests: a tool resting with given points and the overlay raster of drawn
// annotations.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/support/FakeImage.h"
#include "graphics/Bitmap.h"

#include <memory>
#include <string>
#include <vector>

namespace mervok::tarn::annotation::testing {

template <class T>
std::shared_ptr<T> RestingTool(std::vector<POINT> points)
{
    auto tool = std::make_shared<T>();
    tool->SetPoints(points);
    tool->SetState(CTarnAnnotation::kStateIdle);
    return tool;
}

// Whether the overlay pixel at (x, y) was drawn (any channel above half brightness), as an overlay
// would set its bit.
inline bool IsSet(FakeImage& image, int x, int y)
{
    const std::uint32_t rgb = image.GetBitmap().GetPixel(x, y).Rgb();
    return (rgb & 0xFFu) > 127 || ((rgb >> 8) & 0xFFu) > 127 || ((rgb >> 16) & 0xFFu) > 127;
}

} // namespace mervok::tarn::annotation::testing

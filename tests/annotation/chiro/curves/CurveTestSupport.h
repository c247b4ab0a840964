// Shared steps of the spine-curve tests: what a recording canvas saw of their arcs and crosses.
#pragma once

#include "annotation/support/FigureTestSupport.h"

#include <string>
#include <vector>

namespace mervok::tarn::annotation::testing {

inline bool IsDashed(const graphics::DrawCall& call)
{
    return call.pen && call.pen->GetDashStyle() != graphics::DashStyle::Solid;
}

} // namespace mervok::tarn::annotation::testing

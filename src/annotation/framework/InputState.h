// The keyboard state some tools read while the pointer moves (the measure's left-Control constraint). A
// host with a keyboard installs its query; without one no key counts as held.
#pragma once

#include <functional>

namespace mervok::tarn::annotation {

// True while the left Control key is held.
bool IsLeftControlDown();
// Replaces the query and gives the previous one, so a caller (or a test) can put it back. An empty query
// means "not held".
std::function<bool()> SetLeftControlQuery(std::function<bool()> query);

} // namespace mervok::tarn::annotation

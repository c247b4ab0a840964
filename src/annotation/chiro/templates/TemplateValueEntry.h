// The reading a user takes off a template and types in, for the templates that turn it into a value holder.
#pragma once

#include <optional>

namespace mervok::tarn::annotation {

// The analysis key of every template (the "/" key).
inline constexpr int kTemplateAnalysisKey = 191;

// Asks for the value through the input box; none when it is cancelled. The leading number of the text is
// taken; a text without one, or with one no holder can keep (not finite), reads 0.
std::optional<double> AskDiscoveredValue();

} // namespace mervok::tarn::annotation

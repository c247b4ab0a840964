// The values a saved measurement of each kind can take on any real image. A number outside its kind's range
// (a damaged file, a stray edit: 1e308) is no measurement: it reads as not set, with one WARNING, instead of
// printing infinity, a clamped integer or a 309-digit label.
#pragma once

#include <optional>
#include <string_view>

namespace mervok::tarn::annotation {

struct MeasurementRange {
    double lowest;
    double highest;
    const char* kind; // named in the warning

    // Bounds included; NaN is never held.
    bool Holds(double value) const { return value >= lowest && value <= highest; }
};

// An angle in degrees: one full turn either way holds every angle a tool measures or a user types.
inline constexpr MeasurementRange kDegreesRange{-360.0, 360.0, "angle in degrees"};
// A length or offset in millimetres: ten metres either way, far beyond any film.
inline constexpr MeasurementRange kMillimetresRange{-10000.0, 10000.0, "length in mm"};
// The same ten metres in inches, the unit the chiropractic tables and circle readings use.
inline constexpr MeasurementRange kInchesRange{-10000.0 / 25.4, 10000.0 / 25.4, "length in inches"};
// A length or offset in image pixels: an image side has at most 65535 pixels; twice that leaves room for
// points placed beside the image.
inline constexpr MeasurementRange kPixelsRange{-131070.0, 131070.0, "length in pixels"};
// A ratio of two lengths (a shape's roundness, a scale): a thousand either way.
inline constexpr MeasurementRange kRatioRange{-1000.0, 1000.0, "ratio"};

// A saved measurement's text read as a number of the kind (as ParseXmlNumber reads it). Text that holds no
// number gives withoutNumber. A number outside the range, an overflow such as "1e999" included, gives none and
// logs one WARNING naming what was read (name) and its text.
std::optional<double> ReadMeasurement(std::string_view name, std::string_view text, const MeasurementRange& range,
                                      std::optional<double> withoutNumber = std::nullopt);

} // namespace mervok::tarn::annotation

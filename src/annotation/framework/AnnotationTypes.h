// The small records and handles the annotation interface passes around: results, codes, named values,
// cursors and key codes.
#pragma once

#include "annotation/geometry/Point.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mervok::tarn::annotation {

class CTarnAnnotation;
class CTarnImage;
using AnnotationPtr = std::shared_ptr<CTarnAnnotation>;

// A measuring annotation's main value; valid is false when it has none.
struct AnnotationResult {
    double value = 0.0;
    bool valid = false;
};

// A measuring annotation's text result (a side letter); valid is false when it has none.
struct AnnotationTextResult {
    std::string text;
    bool valid = false;
};

// A code text with a one-byte flag (a finding code of the analyses).
struct AnnotationCode {
    std::string text;
    std::uint8_t flag = 0;
};

// A name and a value that a host lets the user choose from.
struct NamedValue {
    std::string name;
    std::any value;
};
using NamedValueList = std::vector<NamedValue>;

// The cursor an annotation asks for. The host maps each to its own cursor; the custom cross, idle and
// move cursors are the host's and this program has none.
enum class CursorId { Default, SystemCross, CustomCross, Idle, Move };

// Key codes as the annotation handlers compare them (the values of the Windows virtual keys).
using KeyCode = unsigned;
// The key that ends an open-ended figure while it is being created.
inline constexpr KeyCode kKeyEscape = 27;

// The 32-bit ARGB colour an annotation draws in.
using ArgbColor = std::uint32_t;

} // namespace mervok::tarn::annotation

#include "annotation/framework/MeasurementRanges.h"

#include "annotation/framework/NumberText.h"
#include "common/Log.h"

#include <cmath>
#include <string>

namespace mervok::tarn::annotation {

std::optional<double> ReadMeasurement(std::string_view name, std::string_view text, const MeasurementRange& range,
                                      std::optional<double> withoutNumber)
{
    std::optional<double> value = ParseXmlNumber(text);
    if (!value) {
        // An overflow is a number beyond every range, not text without one.
        const std::optional<ScannedNumber> scanned = ScanDecimalNumber(text);
        if (!scanned) {
            return withoutNumber;
        }
        value = scanned->value;
        if (std::isfinite(*value)) {
            return withoutNumber; // a form ParseXmlNumber refuses as no decimal number, such as "0x10"
        }
    }
    if (!range.Holds(*value)) {
        LogMessage("WARNING: Saved value %s = \"%s\" is no %s any image can have (%g to %g); it reads as not set\n",
                   std::string(name).c_str(), std::string(text).c_str(), range.kind, range.lowest, range.highest);
        return std::nullopt;
    }
    return value;
}

} // namespace mervok::tarn::annotation

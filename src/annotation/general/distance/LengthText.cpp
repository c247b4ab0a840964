#include "annotation/general/distance/LengthText.h"

#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/NumberText.h"

namespace mervok::tarn::annotation {

std::string LengthText(double length, bool spacingKnown)
{
    if (!spacingKnown) {
        return FormatText("%.2fpx", length);
    }
    if (DisplaySettings().inchDisplay) {
        return FormatText("%.2f\"", length / 25.4);
    }
    return FormatText("%.2fmm", length);
}

std::string LengthText(CTarnImage& image, POINT a, POINT b)
{
    double d = 0.0;
    const bool known = image.GetDistance(a, b, d);
    return LengthText(d, known);
}

} // namespace mervok::tarn::annotation

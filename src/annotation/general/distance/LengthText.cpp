/*
 * Turns a length into label text in pixels, inches or millimetres, and gets the length from the
 * image when given two points.
 */
#include "annotation/general/distance/LengthText.h"

#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/NumberText.h"

namespace mervok::tarn::annotation {

std::string LengthText(double length, bool spacingKnown, int decimals)
{
    // Checked first, so the inch setting never alters a length in pixels.
    if (!spacingKnown) {
        return FormatText("%.*fpx", decimals, length);
    }
    if (DisplaySettings().inchDisplay) {
        return FormatText("%.*f\"", decimals, length / 25.4);
    }
    return FormatText("%.*fmm", decimals, length);
}

std::string LengthText(CTarnImage& image, POINT a, POINT b)
{
    double d = 0.0;
    const bool known = image.GetDistance(a, b, d);
    return LengthText(d, known);
}

} // namespace mervok::tarn::annotation

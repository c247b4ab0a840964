// The label of a measured length, as the distance tools print it.
#pragma once

#include "annotation/framework/TarnImage.h"

#include <string>

namespace mervok::tarn::annotation {

// A length in millimetres when the spacing is known: "12.34mm" (or 0.49 followed by an inch sign with the
// inch display on); in pixels otherwise: "12.34px". Two decimals unless told otherwise.
std::string LengthText(double length, bool spacingKnown, int decimals = 2);
// The image's distance between two image points, labelled as above.
std::string LengthText(CTarnImage& image, POINT a, POINT b);

} // namespace mervok::tarn::annotation

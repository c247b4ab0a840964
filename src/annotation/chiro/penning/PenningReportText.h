// What the cervical and lumbar Penning reports share: the normative tables, a film's results as a record,
// the gathering of one flexion, one extension and an optional neutral film from the image's lists, and the
// fixed-width number fields of the report rows.
#pragma once

#include "annotation/framework/TarnImage.h"

#include <array>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace mervok::tarn::annotation {

// By segment index; index 6 is the cervical C0-C1 segment (the lumbar table's placeholder).
struct PenningNormSet {
    std::array<double, 7> romMean{};
    std::array<double, 7> romSd{};
    std::array<double, 7> ratioCoefA{};
    std::array<double, 7> ratioCoefB{};
    std::array<double, 7> ratioNorm{}; // the normal translation ratio
    std::array<double, 7> ratioStd{};  // its standard deviation, never negative
};
PenningNormSet MaleCervicalNorms();
PenningNormSet FemaleCervicalNorms();
PenningNormSet LumbarNorms();

// ceil(x x 100) / 100 with x x 100 held in single precision first, so 0.07 stays 0.07.
double RoundUpToHundredths(double x);

// One film's results. ratio[i] is the segment's translation over the depth of its lower level.
struct PenningFilmRecord {
    std::vector<double> angles;
    std::vector<double> interAngles;
    std::vector<double> translations;
    std::vector<double> depths;
    std::vector<double> ratios;
};

// The shape of a film's result list: its levels and translated segments.
struct PenningFilmLayout {
    const char* typeName;
    std::size_t levels;
    std::size_t segments;

    // The type code, the angles, the orientation pairs, the inter-angles, the translations, the depths.
    constexpr std::size_t ResultCount() const { return 1 + levels + 2 * levels + (levels - 1) + segments + levels; }
};
inline constexpr PenningFilmLayout kCervicalFilms{"TA_ANNO_CHIRO_PENNING", 8, 6};
inline constexpr PenningFilmLayout kLumbarFilms{"TA_ANNO_CHIRO_PENNING_LUMBAR", 7, 6};

// Flexion and extension always; the neutral record holds only NaN (not available) when the study has no
// neutral film, so nothing of an earlier drawing or a made-up zero is printed in its place.
struct PenningFilmSet {
    PenningFilmRecord flexion;
    PenningFilmRecord extension;
    PenningFilmRecord neutral;
};

// The films of the image's lists (each film once, whichever lists hold it), sorted by type; or the message
// that ends the report when they do not form one set.
std::variant<PenningFilmSet, std::string> GatherPenningFilms(CTarnImage& image, const PenningFilmLayout& layout);

// The value in fixed notation with two decimals, right-aligned in width characters; "n/a" for a value
// that is not available (not finite).
std::string PenningField(double value, int width);
// The rows of a three-column table, last row first: each its label, then the rows' values of a, b and c in
// fields of widths 7, 9 and 9.
void AppendPenningColumns(std::string& text, const char* const* labels, std::size_t rows, const double* a,
                          const double* b, const double* c);
// |norm - value| / |norm| x 100, negative when the norm lies above the value.
double SignedPercentDifference(double norm, double value);

} // namespace mervok::tarn::annotation

/*
 * Prepares the figures the Penning reports print: norm tables, the study's films sorted by type,
 * and fixed-width number columns. GatherPenningFilms collects the films and cuts each flat result
 * list into a record with RecordOf, or returns a message line in place of the set. Values that
 * were not measured travel as NaN through the records and ratios until PenningField prints them as
 * "n/a".
 */
#include "annotation/chiro/penning/PenningReportText.h"

#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnAnnotation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mervok::tarn::annotation {

namespace {

constexpr double kNotAvailable = std::numeric_limits<double>::quiet_NaN();

struct NormRow {
    double romMean, romSd, coefA, coefB;
};

// The ratio norm is coefficient A times the mean motion, its deviation coefficient B times the
// same mean. The first male row gives -0.0023 * 9.8 = -0.02254, rounded up to -0.02, and a
// deviation of 0.00179 * 9.8, about 0.0175.
PenningNormSet NormsFrom(const std::array<NormRow, 7>& rows, bool roundNorm)
{
    PenningNormSet set;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        set.romMean[i] = rows[i].romMean;
        set.romSd[i] = rows[i].romSd;
        set.ratioCoefA[i] = rows[i].coefA;
        set.ratioCoefB[i] = rows[i].coefB;
        set.ratioNorm[i] =
            roundNorm ? RoundUpToHundredths(rows[i].coefA * rows[i].romMean) : rows[i].coefA * rows[i].romMean;
        // A standard deviation is a size: the negative coefficients give its magnitude.
        set.ratioStd[i] = std::fabs(rows[i].romMean * rows[i].coefB);
    }
    set.ratioNorm[6] = -1.0; // no translation is measured in the last segment
    return set;
}

// The list holds the type code, the angles, an (x, y) pair per level (skipped here), the
// inter-angles, the translations and the depths. With 7 levels and 6 segments the angles start at
// 1, the inter-angles at 22, the translations at 28 and the depths at 34. The slices are not
// bounds-checked, so r must have the layout's full length.
PenningFilmRecord RecordOf(const std::vector<double>& r, const PenningFilmLayout& layout)
{
    const std::size_t levels = layout.levels, segments = layout.segments;
    const auto slice = [&](std::size_t from, std::size_t count) {
        return std::vector<double>(r.begin() + static_cast<std::ptrdiff_t>(from),
                                   r.begin() + static_cast<std::ptrdiff_t>(from + count));
    };
    PenningFilmRecord record;
    record.angles = slice(1, levels);
    record.interAngles = slice(1 + 3 * levels, levels - 1);
    record.translations = slice(4 * levels, segments);
    record.depths = slice(4 * levels + segments, levels);
    for (std::size_t i = 0; i < segments; ++i) {
        // Translation i is divided by the depth of level i, so a layout may not have more segments
        // than levels. A NaN on either side gives a NaN ratio.
        record.ratios.push_back(record.translations[i] / record.depths[i]);
    }
    return record;
}

PenningFilmRecord NotAvailable(const PenningFilmLayout& layout)
{
    // Slicing a list of NaN gives the empty record the same vector sizes as a measured one, so
    // columns can be read without a size check.
    return RecordOf(std::vector<double>(layout.ResultCount(), kNotAvailable), layout);
}

} // namespace

double RoundUpToHundredths(double x)
{
    // The cast to float drops the tiny excess of double arithmetic: 0.07 * 100.0 comes out just
    // above 7 and would otherwise round up to 0.08. Negative values move towards zero.
    return std::ceil(static_cast<float>(x * 100.0)) / 100.0;
}

PenningNormSet MaleCervicalNorms()
{
    return NormsFrom({{{9.8, 5.73, -0.0023, -0.00179},
                       {12.2, 5.19, -0.00599, -0.00363},
                       {14.4, 4.55, -0.00702, -0.00221},
                       {11.6, 3.57, -0.00708, -0.00266},
                       {7.8, 3.09, -0.00827, -0.00375},
                       {11.6, 4.57, 0.01232, 0.008},
                       {14.5, 7.65, -1.0, -1.0}}},
                     true);
}

PenningNormSet FemaleCervicalNorms()
{
    return NormsFrom({{{11.4, 6.82, -0.00151, -0.00274},
                       {17.9, 6.6, -0.0049, -0.00212},
                       {17.0, 5.46, -0.00886, -0.00294},
                       {15.2, 4.72, -0.0097, -0.00341},
                       {8.4, 3.43, -0.00826, -0.00457},
                       {10.9, 4.87, 0.01435, 0.0068},
                       {12.6, 6.83, -1.0, -1.0}}},
                     true);
}

PenningNormSet LumbarNorms()
{
    // These ratios stay unrounded: the first, 0.00012 * 13.2 = 0.001584, would become 0.01 if
    // rounded up to hundredths.
    return NormsFrom({{{13.2, 6.1, 0.00012, 0.00295},
                       {16.4, 4.1, -0.00313, -0.00148},
                       {14.2, 3.7, -0.00371, -0.00182},
                       {13.9, 3.0, -0.00325, -0.00142},
                       {11.8, 2.7, -0.00328, -0.00154},
                       {9.0, 2.2, -0.0038, -0.00234},
                       {360.0, 360.0, -1.0, -1.0}}},
                     false);
}

std::variant<PenningFilmSet, std::string> GatherPenningFilms(CTarnImage& image, const PenningFilmLayout& layout)
{
    std::vector<AnnotationPtr> films = image.FindAnnotations(layout.typeName);
    for (const auto& [name, a] : image.GetAnnotations()) {
        // A host whose look-up also searches the image's own list would otherwise count a film twice.
        if (a && a->GetType() == layout.typeName && std::find(films.begin(), films.end(), a) == films.end()) {
            films.push_back(a);
        }
    }
    if (films.size() < 2) {
        return std::string("Not enough Penning analyses in study!!!\n");
    }
    if (films.size() > 3) {
        return std::string("Too many Penning analyses in study!!!\n");
    }
    // All three records start as not available, so a missing neutral film is no error and just
    // leaves its values as NaN.
    PenningFilmSet set{NotAvailable(layout), NotAvailable(layout), NotAvailable(layout)};
    int flexion = 0, extension = 0, neutral = 0;
    for (const AnnotationPtr& film : films) {
        const std::vector<double> r = film ? film->GetResults() : std::vector<double>{};
        // A film whose list has another length is passed over, though it has already counted
        // towards the limits of two and three above.
        if (r.size() != layout.ResultCount()) {
            continue;
        }
        if (r[0] > 0.0) {
            if (++flexion > 1) {
                return std::string("Too many Flexion analyses found in study!!!\n");
            }
            set.flexion = RecordOf(r, layout);
        } else if (r[0] < 0.0) {
            if (++extension > 1) {
                break;
            }
            set.extension = RecordOf(r, layout);
        } else {
            if (++neutral > 1) {
                break;
            }
            set.neutral = RecordOf(r, layout);
        }
    }
    // The duplicate checks come before the missing ones because a break may have left a flexion
    // film unread, which would then be reported as not found.
    if (extension > 1) {
        return std::string("Too many Extension analyses found in study!!!\n");
    }
    if (neutral > 1) {
        return std::string("Too many Neutral analyses found in study!!!\n");
    }
    if (flexion == 0) {
        return std::string("Could not find Flexion analysis in study!!!\n");
    }
    if (extension == 0) {
        return std::string("Could not find Extension analysis in study!!!\n");
    }
    return set;
}

std::string PenningField(double value, int width)
{
    if (!std::isfinite(value)) {
        return FormatText("%*s", width, "n/a");
    }
    return FormatText("%*.2f", width, value);
}

void AppendPenningColumns(std::string& text, const char* const* labels, std::size_t rows, const double* a,
                          const double* b, const double* c)
{
    // Rows come out last to first, and counting down inside the condition lets the unsigned index
    // stop after row 0. No line break is added here.
    for (std::size_t i = rows; i-- > 0;) {
        text += labels[i] + PenningField(a[i], 7) + PenningField(b[i], 9) + PenningField(c[i], 9);
    }
}

double SignedPercentDifference(double norm, double value)
{
    // Dividing by the norm's size keeps the sign for the direction alone: norm 10 and value 8 give
    // -20, norm -0.02 and value -0.03 give -50. A zero norm gives no finite result, which
    // PenningField prints as "n/a".
    const double d = std::fabs(norm - value) / std::fabs(norm) * 100.0;
    return norm > value ? -d : d;
}

} // namespace mervok::tarn::annotation

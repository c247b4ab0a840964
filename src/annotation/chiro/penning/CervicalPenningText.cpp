// The text of the cervical Penning report.
#include "annotation/chiro/penning/AnnotationChiroPenningOUT.h"

#include "annotation/chiro/penning/PenningReportText.h"
#include "annotation/framework/NumberText.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kSeparator = "-------------------------------------\n";
constexpr std::size_t kSegments = 7;   // C6-C7 (0) .. C0-C1 (6)
constexpr std::size_t kTranslated = 6; // C6-C7 .. C1-C2
// Indexed like the films' values, from the bottom segment up. Each label starts with the line
// break that opens its row, so the rows add none at their end.
const char* const kSegmentLabels[kSegments] = {
    "\nC6-C7:", "\nC5-C6:", "\nC4-C5:", "\nC3-C4:", "\nC2-C3:", "\nC1-C2:", "\nC0-C1:"};

struct CervicalTables {
    double romFE[kSegments], romNE[kSegments], romFN[kSegments];
    double transFE[kTranslated], transNE[kTranslated], transFN[kTranslated], ratioFE[kTranslated];
};

// Takes the difference of signed values, then its size: 12 in flexion and -5 in extension give 17.
// The ratio alone keeps its sign, flexion minus extension. Rounding happens here, so the star and
// the percentages work from the rounded figures.
CervicalTables Tabulate(const PenningFilmSet& films)
{
    const PenningFilmRecord &f = films.flexion, &e = films.extension, &n = films.neutral;
    CervicalTables t{};
    for (std::size_t i = 0; i < kSegments; ++i) {
        t.romFE[i] = RoundUpToHundredths(std::fabs(f.interAngles[i] - e.interAngles[i]));
        t.romNE[i] = RoundUpToHundredths(std::fabs(n.interAngles[i] - e.interAngles[i]));
        t.romFN[i] = RoundUpToHundredths(std::fabs(n.interAngles[i] - f.interAngles[i]));
    }
    for (std::size_t i = 0; i < kTranslated; ++i) {
        t.transFE[i] = RoundUpToHundredths(std::fabs(f.translations[i] - e.translations[i]));
        t.transNE[i] = RoundUpToHundredths(std::fabs(n.translations[i] - e.translations[i]));
        t.transFN[i] = RoundUpToHundredths(std::fabs(n.translations[i] - f.translations[i]));
        t.ratioFE[i] = RoundUpToHundredths(f.ratios[i] - e.ratios[i]);
    }
    return t;
}

} // namespace

// The flag picks just the letter in the heading; the numbers come from the norms, so a caller must
// pass a matching pair.
std::string CAnnotationChiroPenningOUT::ComposeText(CTarnImage& image, bool patientIsMale, bool verbose,
                                                    const PenningNormSet& norms)
{
    std::string text = std::string("         Penning Analysis") + (patientIsMale ? "(M)\n" : "(F)\n") + kSeparator;
    const std::variant<PenningFilmSet, std::string> gathered = GatherPenningFilms(image, kCervicalFilms);
    // When the films cannot be gathered the variant holds a message, and the report ends after it.
    if (const std::string* message = std::get_if<std::string>(&gathered)) {
        return text + *message;
    }
    // This refers into the variant above, which must therefore outlive every use of the films.
    const PenningFilmSet& films = std::get<PenningFilmSet>(gathered);
    const CervicalTables t = Tabulate(films);
    const std::string tableEnd = std::string("\n\n") + kSeparator;
    if (verbose) {
        text += std::string("         RAW TRANSLATIONS(mm)\n      FLEX     NTRL     EXT\n") + kSeparator;
        // These are the films' own signed values; the last table shows the sizes of their
        // differences.
        AppendPenningColumns(text, kSegmentLabels, kTranslated, films.flexion.translations.data(),
                             films.neutral.translations.data(), films.extension.translations.data());
        text += tableEnd;
        text += std::string("         TRANSLATION RATIOS\n         RATIO   NORM(STD)    %DIFF\n") + kSeparator;
        // The test comes before the decrement, so i runs from 5 down to 0 and the unsigned index
        // never wraps inside the body. The top segment is printed first.
        for (std::size_t i = kTranslated; i-- > 0;) {
            text += kSegmentLabels[i] + PenningField(t.ratioFE[i], 7) + PenningField(norms.ratioNorm[i], 8) + "(" +
                    PenningField(norms.ratioStd[i], 4) + ")" +
                    PenningField(SignedPercentDifference(norms.ratioNorm[i], t.ratioFE[i]), 8);
        }
        text += tableEnd;
    }
    text += std::string("      SEGMENTAL RANGE OF MOTION\n         F/N      N/E      F/E\n") + kSeparator;
    // F/N and N/E add up to F/E only when neutral lies between the other two: 12, 5 and -5 give 7
    // + 10 = 17, but 12, 15 and -5 give 3 and 20.
    AppendPenningColumns(text, kSegmentLabels, kSegments, t.romFN, t.romNE, t.romFE);
    text += tableEnd;
    text += std::string("           RANGE OF MOTION\n    TOTAL(DEG)    NORM(SD)     %DIFF\n") + kSeparator;
    for (std::size_t i = kSegments; i-- > 0;) {
        // A deviation of exactly one standard deviation is still inside: with 10 (3), 13 has no
        // star and 13.5 has one. A NaN compares false and gets none.
        const bool outside = std::fabs(t.romFE[i] - norms.romMean[i]) > norms.romSd[i];
        // Star and space are both one character, which keeps the columns aligned. The percentage
        // has no sign: 13 and 7 against 10 both give 30.
        text += kSegmentLabels[i] + std::string(outside ? "*" : " ") + PenningField(t.romFE[i], 6) +
                PenningField(norms.romMean[i], 7) + "(" + PenningField(norms.romSd[i], 0) + ")" +
                PenningField(std::fabs(norms.romMean[i] - t.romFE[i]) / norms.romMean[i] * 100.0, 9);
    }
    text += tableEnd;
    text += std::string("            TRANSLATION(mm)\n         F/N      N/E      F/E\n") + kSeparator;
    AppendPenningColumns(text, kSegmentLabels, kTranslated, t.transFN, t.transNE, t.transFE);
    return text;
}

} // namespace mervok::tarn::annotation

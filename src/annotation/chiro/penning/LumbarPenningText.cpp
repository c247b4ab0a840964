// The text of the lumbar Penning report.
#include "annotation/chiro/penning/AnnotationChiroPenningLumbarOUT.h"

#include "annotation/chiro/penning/PenningReportText.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kSeparator = "------------------------------------------\n";
constexpr std::size_t kLevels = 7;   // S1 (0) .. T12 (6)
// Segment i lies between levels i and i + 1, hence one fewer than the levels; segment 0 joins S1
// (0) and L5 (1).
constexpr std::size_t kSegments = 6; // L5-S1 (0) .. T12-L1 (5)
const char* const kLevelLabels[kLevels] = {"\nS1 :", "\nL5 :", "\nL4 :", "\nL3 :", "\nL2 :", "\nL1 :", "\nT12:"};
const char* const kSegmentLabels[kSegments] = {
    "\nL5-S1 :", "\nL4-L5 :", "\nL3-L4 :", "\nL2-L3 :", "\nL1-L2 :", "\nT12-L1:"};

struct LumbarTables {
    double romFE[kSegments], romNE[kSegments], romFN[kSegments];
    double transFE[kSegments], transNE[kSegments], transFN[kSegments], ratioFE[kSegments];
};

// The excursion between two films is the difference of their signed values, as in the cervical report.
LumbarTables Tabulate(const PenningFilmSet& films)
{
    // A flexion translation of 2.5 and an extension translation of -1.5 give 4.0, where comparing
    // sizes would give 1.0. Nothing is rounded here, unlike in the cervical tables, so the
    // percentages below use the full values. The ratio keeps its sign, flexion minus extension.
    const PenningFilmRecord &f = films.flexion, &e = films.extension, &n = films.neutral;
    LumbarTables t{};
    for (std::size_t i = 0; i < kSegments; ++i) {
        t.romFE[i] = std::fabs(f.interAngles[i] - e.interAngles[i]);
        t.romNE[i] = std::fabs(n.interAngles[i] - e.interAngles[i]);
        t.romFN[i] = std::fabs(n.interAngles[i] - f.interAngles[i]);
        t.transFE[i] = std::fabs(f.translations[i] - e.translations[i]);
        t.transNE[i] = std::fabs(n.translations[i] - e.translations[i]);
        t.transFN[i] = std::fabs(n.translations[i] - f.translations[i]);
        t.ratioFE[i] = f.ratios[i] - e.ratios[i];
    }
    return t;
}

} // namespace

std::string CAnnotationChiroPenningLumbarOUT::ComposeText(CTarnImage& image, bool verbose, const PenningNormSet& norms)
{
    std::string text = std::string("            Penning Analysis\n") + kSeparator;
    const std::variant<PenningFilmSet, std::string> gathered = GatherPenningFilms(image, kLumbarFilms);
    // A message instead of films means the gathering failed; it then follows the heading and no
    // table is printed.
    if (const std::string* message = std::get_if<std::string>(&gathered)) {
        return text + *message;
    }
    const PenningFilmSet& films = std::get<PenningFilmSet>(gathered);
    const LumbarTables t = Tabulate(films);
    const std::string tableEnd = std::string("\n\n") + kSeparator;
    if (verbose) {
        text += std::string("                 ANGLES\n      FLEX     NTRL     EXT\n") + kSeparator;
        // The one table with a row per level, so each film's angles must hold seven values; the
        // others have a row per segment and read six.
        AppendPenningColumns(text, kLevelLabels, kLevels, films.flexion.angles.data(), films.neutral.angles.data(),
                             films.extension.angles.data());
        text += tableEnd;
        text += std::string("             TRANSLATIONS(mm)\n      FLEX     NTRL     EXT\n") + kSeparator;
        AppendPenningColumns(text, kSegmentLabels, kSegments, films.flexion.translations.data(),
                             films.neutral.translations.data(), films.extension.translations.data());
        text += tableEnd;
        text += std::string("              COMPARE ANGLES\n         F/N      N/E      F/E\n") + kSeparator;
        // These are changes of the angles between neighbouring levels, not of the level angles
        // printed above. Tilting a whole film cancels out: levels at 20 and 30 degrees differ by
        // 10, and so do 25 and 35.
        AppendPenningColumns(text, kSegmentLabels, kSegments, t.romFN, t.romNE, t.romFE);
        text += tableEnd;
        text += std::string("            COMPARE TRANSLATION(mm)\n         F/N      N/E      F/E\n") + kSeparator;
        AppendPenningColumns(text, kSegmentLabels, kSegments, t.transFN, t.transNE, t.transFE);
        text += tableEnd;
    }
    // From here on the tables appear in both forms of the report.
    text += std::string("              RANGE OF MOTION\n         ANGLE    NORM(SD)      %DIFF\n") + kSeparator;
    // Counts 5 down to 0, testing before the decrement so that the unsigned index is not used
    // after wrapping; T12-L1 comes first and L5-S1 last.
    for (std::size_t i = kSegments; i-- > 0;) {
        // The percentage is relative to the norm mean, which must not be zero, and has no sign: 15
        // and 25 against 20 both give 25. The standard deviation is printed only, with no star for
        // a value outside it.
        text += kSegmentLabels[i] + PenningField(t.romFE[i], 7) + PenningField(norms.romMean[i], 9) + "(" +
                PenningField(norms.romSd[i], 0) + ")" +
                PenningField(std::fabs(norms.romMean[i] - t.romFE[i]) / norms.romMean[i] * 100.0, 9);
    }
    text += tableEnd;
    text += std::string("               TRANSLATION\n         RATIO      NORM(STD)      %DIFF\n") + kSeparator;
    for (std::size_t i = kSegments; i-- > 0;) {
        // A ratio of 0.1 in flexion and -0.05 in extension gives 0.15; exchanging the two films
        // would give -0.15, so their roles matter here, while the range of motion stays the same.
        text += kSegmentLabels[i] + PenningField(t.ratioFE[i], 7) + PenningField(norms.ratioNorm[i], 9) + "(" +
                PenningField(norms.ratioStd[i], 6) + ")" +
                PenningField(SignedPercentDifference(norms.ratioNorm[i], t.ratioFE[i]), 11);
    }
    return text;
}

} // namespace mervok::tarn::annotation

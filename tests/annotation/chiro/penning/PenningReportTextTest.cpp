/*
 * Pins the text that ComposeText builds for the cervical and lumbar Penning reports, along with
 * the rounding and the norm values behind it. A test puts scripted films into a FakeImage, calls
 * the Cervical or Lumbar helper and compares the returned string in full or by fragment. A film's
 * code is 1 for flexion, -1 for extension and 0 for neutral, and the ranges in the report are
 * differences between two such films. Inter-angle and translation indexes run up the spine, so
 * index 0 is the bottom row of its table.
 */
#include "annotation/chiro/penning/AnnotationChiroPenningLumbarOUT.h"
#include "annotation/chiro/penning/AnnotationChiroPenningOUT.h"
#include "annotation/chiro/penning/PenningReportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

// The rule has 37 dashes here and 42 in the lumbar title below, and the same widths return around
// the section headings. The letter in brackets follows the male flag; the lumbar title has none.
const std::string kCervicalTitle = "         Penning Analysis(M)\n" + std::string(37, '-') + "\n";
const std::string kLumbarTitle = "            Penning Analysis\n" + std::string(42, '-') + "\n";

// The one flag goes to ComposeText and also picks the norm table, so a test cannot ask for a male
// title over female norms.
std::string Cervical(FakeImage& image, bool male = true, bool verbose = false)
{
    return CAnnotationChiroPenningOUT::ComposeText(image, male, verbose,
                                                   male ? MaleCervicalNorms() : FemaleCervicalNorms());
}

std::string Lumbar(FakeImage& image, bool verbose = false)
{
    return CAnnotationChiroPenningLumbarOUT::ComposeText(image, verbose, LumbarNorms());
}

// The helper works on a hundredfold value: 20.004 becomes 2000.4, goes up to 2001 and comes back
// as 20.01.
TEST(PenningReportText, RoundingUpHoldsTheProductInSinglePrecision)
{
    // Taken in double precision, the product lies just above 7, so rounding up would give 8 and
    // the report would show 0.08. As a float it is exactly 7.
    EXPECT_EQ(RoundUpToHundredths(0.07), 0.07) << "0.07 x 100 is 7.000000000000001 in double precision";
    EXPECT_EQ(RoundUpToHundredths(20.004), 20.01);
    EXPECT_EQ(RoundUpToHundredths(7.0), 7.0);
    // Up means towards positive infinity, not away from zero: -2.25 goes to -2, which gives -0.02
    // and not -0.03.
    EXPECT_EQ(RoundUpToHundredths(-0.0225), -0.02);
}

// The ratio columns are computed, so they are compared within 1e-12 and not for exact equality.
TEST(PenningReportText, NormTablesDeriveTheirRatioColumns)
{
    const PenningNormSet male = MaleCervicalNorms(), female = FemaleCervicalNorms(), lumbar = LumbarNorms();
    // Same bottom-up order as the films: index 0 is C6-C7 and index 5, with 0.15, is C1-C2, as the
    // verbose report below prints it.
    const double maleNorm[] = {-0.02, -0.07, -0.10, -0.08, -0.06, 0.15, -1.0};
    const double maleStd[] = {0.017542, 0.044286, 0.031824, 0.030856, 0.02925, 0.0928, 14.5};
    const double femaleNorm[] = {-0.01, -0.08, -0.15, -0.14, -0.06, 0.16, -1.0};
    const double lumbarNorm[] = {0.001584, -0.051332, -0.052682, -0.045175, -0.038704, -0.0342};
    const double lumbarStd[] = {0.03894, 0.024272, 0.025844, 0.019738, 0.018172, 0.02106};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(male.ratioNorm[i], maleNorm[i], 1e-12) << i;
        EXPECT_NEAR(male.ratioStd[i], maleStd[i], 1e-12) << i;
        EXPECT_NEAR(female.ratioNorm[i], femaleNorm[i], 1e-12) << i;
    }
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(lumbar.ratioNorm[i], lumbarNorm[i], 1e-12) << i;
        EXPECT_NEAR(lumbar.ratioStd[i], lumbarStd[i], 1e-12) << "a deviation is never negative: " << i;
    }
}

TEST(PenningReportText, WithoutFilmsOnlyTheTitleAndTheMessage)
{
    FakeImage image;
    EXPECT_EQ(Cervical(image), kCervicalTitle + "Not enough Penning analyses in study!!!\n");
    EXPECT_EQ(Lumbar(image), kLumbarTitle + "Not enough Penning analyses in study!!!\n");
}

// The checks have an order. The number of films comes first, then a kind that occurs twice, then a
// missing flexion or extension film. A neutral film is optional, so its absence has no message.
TEST(PenningReportText, FilmsThatDoNotFormOneSetEndTheReportWithAMessage)
{
    struct Case {
        std::vector<double> codes;
        const char* message;
    };
    // Some rows would fit two messages and so pin that order: {1, -1, 0, 0} has two neutral films
    // but is reported for its four films, and {1, 0, 0} lacks an extension film but is reported
    // for its neutral ones.
    const Case cases[] = {
        {{1}, "Not enough Penning analyses in study!!!\n"},
        {{1, -1, 0, 0}, "Too many Penning analyses in study!!!\n"},
        {{1, 1, -1}, "Too many Flexion analyses found in study!!!\n"},
        {{1, -1, -1}, "Too many Extension analyses found in study!!!\n"},
        {{1, 0, 0}, "Too many Neutral analyses found in study!!!\n"},
        {{-1, 0}, "Could not find Flexion analysis in study!!!\n"},
        {{1, 0}, "Could not find Extension analysis in study!!!\n"},
    };
    for (const Case& c : cases) {
        FakeImage cervical, lumbar;
        for (double code : c.codes) {
            AddFilms(cervical, "TA_ANNO_CHIRO_PENNING", {CervicalResults(code)});
            AddFilms(lumbar, "TA_ANNO_CHIRO_PENNING_LUMBAR", {LumbarResults(code)});
        }
        EXPECT_EQ(Cervical(cervical), kCervicalTitle + c.message) << c.message;
        EXPECT_EQ(Lumbar(lumbar), kLumbarTitle + c.message) << c.message;
    }
    // A film whose result list has another length is left out.
    FakeImage image;
    // A cervical list has 5 x 8 + 6 = 46 values and a lumbar one 5 x 7 + 6 = 41. The short film
    // still counts towards the number found: a lone flexion film would give the "Not enough"
    // message, yet the report here asks for the extension film.
    AddFilms(image, "TA_ANNO_CHIRO_PENNING", {CervicalResults(1), LumbarResults(-1)});
    EXPECT_EQ(Cervical(image), kCervicalTitle + "Could not find Extension analysis in study!!!\n");
}

// Rounding comes after the subtraction. For C4-C5, 10.002 against 0 shows as 10.01 in both half
// ranges, while the full range is 20.004 and shows as 20.01, not 20.02. The percentage then starts
// from the rounded total: (20.01 - 14.40) / 14.40 is 38.96.
TEST(PenningReportText, CervicalRowsAreFixedWidthAndRoundedUp)
{
    FakeImage image;
    AddFilms(image, "TA_ANNO_CHIRO_PENNING",
             {CervicalResults(1).Inter(2, 10.002).Inter(0, 9.8).Translation(5, 1.5),
              CervicalResults(-1).Inter(2, -10.002).Translation(5, -0.8), CervicalResults(0)});
    const std::string sep = std::string(37, '-') + "\n";
    // A star marks a total that is further from its norm than one deviation. C4-C5 is off by 5.61
    // against 4.55 and gets one; C6-C7 meets its norm of 9.80 and gets none.
    const std::string expected = kCervicalTitle + "      SEGMENTAL RANGE OF MOTION\n         F/N      N/E      F/E\n" +
                                 sep +
                                 "\nC0-C1:   0.00     0.00     0.00"
                                 "\nC1-C2:   0.00     0.00     0.00"
                                 "\nC2-C3:   0.00     0.00     0.00"
                                 "\nC3-C4:   0.00     0.00     0.00"
                                 "\nC4-C5:  10.01    10.01    20.01"
                                 "\nC5-C6:   0.00     0.00     0.00"
                                 "\nC6-C7:   9.80     0.00     9.80"
                                 "\n\n" +
                                 sep + "           RANGE OF MOTION\n    TOTAL(DEG)    NORM(SD)     %DIFF\n" + sep +
                                 "\nC0-C1:*  0.00  14.50(7.65)   100.00"
                                 "\nC1-C2:*  0.00  11.60(4.57)   100.00"
                                 "\nC2-C3:*  0.00   7.80(3.09)   100.00"
                                 "\nC3-C4:*  0.00  11.60(3.57)   100.00"
                                 "\nC4-C5:* 20.01  14.40(4.55)    38.96"
                                 "\nC5-C6:*  0.00  12.20(5.19)   100.00"
                                 "\nC6-C7:   9.80   9.80(5.73)     0.00"
                                 "\n\n" +
                                 sep + "            TRANSLATION(mm)\n         F/N      N/E      F/E\n" + sep +
                                 "\nC1-C2:   1.50     0.80     2.30"
                                 "\nC2-C3:   0.00     0.00     0.00"
                                 "\nC3-C4:   0.00     0.00     0.00"
                                 "\nC4-C5:   0.00     0.00     0.00"
                                 "\nC5-C6:   0.00     0.00     0.00"
                                 "\nC6-C7:   0.00     0.00     0.00";
    EXPECT_EQ(Cervical(image), expected);

    // The same films against the female norms: 20.01 is only 3.01 above 17.00, inside the
    // deviation of 5.46, so the star is gone.
    const std::string female = Cervical(image, false);
    // A reverse search from position 0 can match only at the start, which makes this a test for a
    // prefix.
    EXPECT_EQ(female.rfind("         Penning Analysis(F)\n", 0), 0u);
    EXPECT_NE(female.find("\nC4-C5:  20.01  17.00(5.46)    17.71"), std::string::npos) << female;
}

// The C1-C2 ratio is 1.5 / 70 + 0.8 / 50, about 0.037, and rounds up to 0.04. Its percentage uses
// that rounded value: (0.04 - 0.15) / 0.15 is -73.33.
TEST(PenningReportText, CervicalVerboseTablesComeFirst)
{
    FakeImage image;
    AddFilms(image, "TA_ANNO_CHIRO_PENNING",
             {CervicalResults(1).Translation(5, 1.5).Depth(5, 70.0),
              CervicalResults(-1).Translation(5, -0.8).Translation(4, 0.5).Depth(4, 0.0)});
    const std::string text = Cervical(image, true, true);
    const std::string sep = std::string(37, '-') + "\n";
    EXPECT_EQ(text.rfind(kCervicalTitle + "         RAW TRANSLATIONS(mm)\n      FLEX     NTRL     EXT\n" + sep +
                             "\nC1-C2:   1.50      n/a    -0.80",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\n\n" + sep + "         TRANSLATION RATIOS\n         RATIO   NORM(STD)    %DIFF\n" + sep +
                        "\nC1-C2:   0.04    0.15(0.09)  -73.33"),
              std::string::npos)
        << text;
    // A depth of 0 gives no ratio: not available rather than "inf".
    EXPECT_NE(text.find("\nC2-C3:    n/a   -0.06(0.03)     n/a"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\n" + sep + "      SEGMENTAL RANGE OF MOTION\n"), std::string::npos);
}

// Two films are enough for a report. The columns that need the neutral film turn to n/a, while
// flexion against extension is still computed.
TEST(PenningReportText, WithoutNeutralFilmItsColumnsAreNotAvailable)
{
    FakeImage image;
    AddFilms(image, "TA_ANNO_CHIRO_PENNING",
             {CervicalResults(1).Inter(2, 10.002), CervicalResults(-1).Inter(2, -10.002)});
    EXPECT_NE(Cervical(image).find("\nC4-C5:    n/a      n/a    20.01"), std::string::npos) << Cervical(image);

    FakeImage lumbar;
    AddFilms(lumbar, "TA_ANNO_CHIRO_PENNING_LUMBAR",
             {LumbarResults(1).Inter(1, 10.0).Translation(1, 1.2).Angle(6, 3.0),
              LumbarResults(-1).Inter(1, -6.5).Translation(1, -0.8)});
    const std::string text = Lumbar(lumbar, true);
    // Index 6 of the seven lumbar angles is the topmost level, T12.
    EXPECT_NE(text.find("\nT12:   3.00      n/a     0.00"), std::string::npos) << text;
    EXPECT_NE(text.find("\nL4-L5 :   1.20      n/a    -0.80"), std::string::npos) << text;
    // The excursion between flexion and extension is their difference: 1.2 - (-0.8).
    EXPECT_NE(text.find("COMPARE TRANSLATION(mm)\n         F/N      N/E      F/E\n" + std::string(42, '-') +
                        "\n\nT12-L1:    n/a      n/a     0.00"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nL4-L5 :    n/a      n/a     2.00"), std::string::npos) << text;
}

// The lumbar percentages use unrounded values. L4-L5 has a ratio of 2.0 / 50 = 0.04 against a norm
// of -0.051332, and 0.091332 / 0.051332 gives 177.92; the printed -0.05 would give 180.
TEST(PenningReportText, LumbarRowsAreNotRounded)
{
    FakeImage image;
    AddFilms(image, "TA_ANNO_CHIRO_PENNING_LUMBAR",
             {LumbarResults(1).Inter(1, 10.0).Translation(1, 1.2),
              LumbarResults(-1).Inter(1, -6.5).Translation(1, -0.8), LumbarResults(0)});
    const std::string text = Lumbar(image);
    const std::string sep = std::string(42, '-') + "\n";
    EXPECT_EQ(text.rfind(kLumbarTitle + "              RANGE OF MOTION\n         ANGLE    NORM(SD)      %DIFF\n" + sep +
                             "\nT12-L1:   0.00     9.00(2.20)   100.00",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\nL4-L5 :  16.50    16.40(4.10)     0.61"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\n" + sep + "               TRANSLATION\n         RATIO      NORM(STD)      %DIFF\n" + sep),
              std::string::npos);
    // The deviation is printed as a size, never negative.
    EXPECT_NE(text.find("\nL4-L5 :   0.04    -0.05(  0.02)     177.92"), std::string::npos) << text;
    // The norm prints as 0.00 but is 0.001584, so a ratio of 0 lies a full 100 percent below it.
    // This table keeps the sign of the difference, unlike the range of motion, where 0.00 against
    // 9.00 shows a plain 100.00.
    const std::string last = "\nL5-S1 :   0.00     0.00(  0.04)    -100.00";
    EXPECT_EQ(text.substr(text.size() - last.size()), last) << "nothing follows the last value";
}

} // namespace

namespace {

TEST(PenningReportText, EachFilmCountsOnceWhicheverListsHoldIt)
{
    // The fake image's look-up by type searches its own list as well, so both lists hold both films.
    FakeImage image;
    AddFilms(image, "TA_ANNO_CHIRO_PENNING", {CervicalResults(1), CervicalResults(-1)});
    // Makes sure that the look-up really returns both films; otherwise the test would pass without
    // any duplicates to merge.
    ASSERT_EQ(image.FindAnnotations("TA_ANNO_CHIRO_PENNING").size(), 2u);
    const std::string text = Cervical(image);
    // Two films found through two lists would add up to four if counted twice, and more than three
    // ends the report with this message.
    EXPECT_EQ(text.find("Too many"), std::string::npos) << text;
    EXPECT_NE(text.find("SEGMENTAL RANGE OF MOTION"), std::string::npos);
}

} // namespace

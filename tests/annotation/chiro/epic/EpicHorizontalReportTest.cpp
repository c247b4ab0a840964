// The EPIC horizontal report: HAC of the VSL against the VAL line, named after the frontal report's side
// when the image holds exactly one frontal report, and published signed.
#include "annotation/chiro/epic/AnnotationChiroEPICOUT.h"
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_A.h"
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_S.h"
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_V.h"
#include "annotation/chiro/epic/EpicReportTestSupport.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

// Follows the side letter in every expected text. The HAC line, or the warning about too many
// frontal reports, comes after it; when either line is missing, the drawn text ends right here.
const std::string kHeader = "\n\tEPIC - Horizontal\t\n" + kRule;

// The horizontal film's lines: VAL level, VSL 2 degrees off vertical, its top to the left.
void AddHorizontalLines(FakeImage& image)
{
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_AO_VAL", {{100, 100}, {300, 100}}));
    // Over its 200 pixels of height the VSL moves 7 to the right: atan(7 / 200) = 2.0045 degrees.
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_AO_VSL", {{200, 0}, {207, 200}}));
}

// Stands in for a frontal report through its result alone: the sign of the value carries the side,
// 1.0 for R and -1.0 for L. Each call adds one more source, so two calls give the image with too
// many.
void AddFrontalReport(FakeImage& image, double side)
{
    AddSource(image, "TA_ANNO_CHIRO_EPIC_OUT")->result = {side, true};
}

// The leading letter follows the flip, while the pair before the number follows the sign of HAC:
// LA/RP when negative, RA/LP when positive. A single frontal report narrows the pair to the half
// that holds its letter: out of LA/RP, frontal R leaves RP and frontal L leaves LA. With two
// reports the side is ambiguous, so the whole pair stays, under a warning line.
TEST(EpicHorizontalReport, HacNamesTheFrontalReportsSideWhenThereIsExactlyOne)
{
    struct Case {
        const char* name;
        std::vector<double> frontalSides;
        bool flip;
        std::string text;
        // Signed and rounded to four decimals, hence the 1e-4 tolerance below; the text shows only
        // two.
        double published;
    } cases[] = {
        {"no frontal report", {}, false, "L" + kHeader + "HAC\t:LA/RP -2.00" + kDeg + "\n", -2.0045},
        {"frontal R, HAC on L", {1.0}, false, "L" + kHeader + "HAC\t:RP -2.00" + kDeg + "\n", -2.0045},
        {"frontal L, HAC on L", {-1.0}, false, "L" + kHeader + "HAC\t:LA -2.00" + kDeg + "\n", -2.0045},
        {"two frontal reports",
         {1.0, -1.0},
         false,
         "L" + kHeader + "Too Many Frontal Calcs found in study !!!\nHAC\t:LA/RP -2.00" + kDeg + "\n",
         -2.0045},
        // Flipped, the same lean names R and is published positive.
        {"flipped", {}, true, "R" + kHeader + "HAC\t:RA/LP +2.00" + kDeg + "\n", 2.0045},
        {"flipped, frontal R", {1.0}, true, "R" + kHeader + "HAC\t:RA +2.00" + kDeg + "\n", 2.0045},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh image for each case, or the frontal reports of earlier cases would add up and
        // bring in the warning.
        FakeImage image;
        AddHorizontalLines(image);
        for (double side : c.frontalSides) {
            AddFrontalReport(image, side);
        }
        auto box = ReportFromXml<CAnnotationChiroEPICOUT_V>(c.flip ? "<flip value=\"1\"/>" : "");
        // The report sits in the image it searches and must not count as a frontal report itself,
        // or the first case would lose its LA/RP pair.
        image.annotations.Add(box);
        // Drawing is what measures HAC, so the text has to be asked for before the result is read.
        EXPECT_EQ(DrawnText(*box, image), c.text);
        EXPECT_TRUE(box->GetResult().valid);
        EXPECT_NEAR(box->GetResult().value, c.published, 1e-4);
    }
}

// Known angles show the order of the subtraction: VAL minus VSL, 95 - 10 = +85. The positive sign
// gives RA/LP although the box is not flipped and still leads with L.
TEST(EpicHorizontalReport, AVslAt10AgainstAValAt95DegreesIsHac85OnTheFirstSide)
{
    const double rad = 3.141592653589793 / 180.0;
    FakeImage image;
    // A direction's angle is -atan2(y, x).
    AddSource(image, "TA_ANNO_CHIRO_AO_VAL")->direction = CVector3(std::cos(95 * rad), -std::sin(95 * rad), 0);
    // -atan2(-sin 10, cos 10) gives back 10 degrees. Directions avoid the rounding of whole-pixel
    // points, so the result can be held to 1e-9.
    AddSource(image, "TA_ANNO_CHIRO_AO_VSL")->direction = CVector3(std::cos(10 * rad), -std::sin(10 * rad), 0);
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_V>();
    EXPECT_EQ(DrawnText(*box, image), "L" + kHeader + "HAC\t:RA/LP +85.00" + kDeg + "\n");
    EXPECT_NEAR(box->GetResult().value, 85.0, 1e-9);
}

// A drawing that lacks one of the lines leaves the stored result alone instead of clearing it, so
// a valid HAC can outlive the lines it came from. The order of the three drawings matters: no
// lines, both lines, then the VAL alone.
TEST(EpicHorizontalReport, WithoutBothLinesOnlyTheHeaderShowsAndTheLastHacStays)
{
    FakeImage image;
    AddHorizontalLines(image);
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_V>();

    FakeImage empty(400, 300);
    EXPECT_EQ(DrawnText(*box, empty), "L" + kHeader);
    EXPECT_FALSE(box->GetResult().valid) << "never measured";

    // Measures -2.0045 once, so that the next drawing has an earlier result to keep.
    DrawnText(*box, image);
    FakeImage valOnly;
    valOnly.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_AO_VAL", {{100, 100}, {300, 100}}));
    EXPECT_EQ(DrawnText(*box, valOnly), "L" + kHeader);
    EXPECT_TRUE(box->GetResult().valid);
    EXPECT_NEAR(box->GetResult().value, -2.0045, 1e-4);
    // Even on the box's own point, with both lines present, a double click is not handled.
    EXPECT_FALSE(box->OnLButtonDblClk(image, {20, 20}));
}

TEST(EpicHorizontalReport, XmlKeepsTheFlipOnly)
{
    FakeImage image;
    AddHorizontalLines(image);
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_V>("<flip value=\"1\"/>");
    // Drawn before writing so that a valid HAC exists; only then does its absence from the XML
    // prove anything.
    DrawnText(*box, image);
    const std::string written = WrittenXml(*box);
    EXPECT_EQ(written, "<annotation type=\"TA_ANNO_CHIRO_EPIC_OUT_V\" colorset=\"0\" id=\"INVALID\">"
                       "<points count=\"1\"><point x=\"20\" y=\"20\"/></points><flip value=\"1\"/></annotation>");
    auto reread = std::make_shared<CAnnotationChiroEPICOUT_V>();
    EXPECT_EQ(reread->FromXML(ParseXml(written)), 1);
    EXPECT_TRUE(reread->IsFlipped());
    EXPECT_FALSE(reread->GetResult().valid) << "HAC is measured again, never read";
}

// The horizontal, axial and sagittal reports redraw everything they cover.
TEST(EpicHorizontalReport, TheSmallReportsEmptyTheUpdateRegionWhenShown)
{
    namespace g = mervok::tarn::graphics;
    const std::vector<AnnotationPtr> boxes{ReportFromXml<CAnnotationChiroEPICOUT_V>(),
                                           ReportFromXml<CAnnotationChiroEPICOUT_A>(),
                                           ReportFromXml<CAnnotationChiroEPICOUT_S>()};
    for (const AnnotationPtr& box : boxes) {
        SCOPED_TRACE(box->GetType());
        FakeImage image;
        g::Region region(g::RectF(0, 0, 512, 512));
        box->AddUpdateRegion(image, region);
        EXPECT_TRUE(region.IsEmpty());

        image.fail.imageToScreen = true;
        // Needs a region of its own, since the first one has already been emptied.
        g::Region kept(g::RectF(0, 0, 512, 512));
        box->AddUpdateRegion(image, kept);
        EXPECT_TRUE(kept.IsVisible({10.5, 10.5})) << "not shown: the region is unchanged";
    }
}

TEST(EpicHorizontalReport, TheFactoryMakesEachReportUnderItsOwnName)
{
    for (const char* type : {CAnnotationChiroEPICOUT::kTypeName, CAnnotationChiroEPICOUT_V::kTypeName,
                             CAnnotationChiroEPICOUT_S::kTypeName, CAnnotationChiroEPICOUT_A::kTypeName}) {
        SCOPED_TRACE(type);
        const AnnotationPtr box = FigureFromXml(type, {{20, 20}});
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetType(), type);
        EXPECT_TRUE(box->IsAnalysisMember());
        const AnnotationPtr copy = CreateAnnotation(type, box);
        ASSERT_NE(copy, nullptr);
        // Comparing the XML covers whatever a report saves, so a saved value that the copy missed
        // would show here.
        EXPECT_EQ(WrittenXml(*copy), WrittenXml(*box));
    }
}

} // namespace

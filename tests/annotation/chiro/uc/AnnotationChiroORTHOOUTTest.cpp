// The ORTHO report on the burn path (empty lists) and on a filled fake image: its rows with every source,
// with each source missing in turn, the values it hands to the vertex shot, and its rounding.
#include "annotation/chiro/uc/AnnotationChiroORTHOOUT.h"

#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/chiro/uc/AnnotationChiroUCSLINE.h"
#include "annotation/chiro/uc/OrthoVertexTools.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

const std::string kRule = "-----------------------\n";
const std::string kIndent(22, ' ');
const std::string kDeg = "\xC2\xB0";

std::shared_ptr<CAnnotationChiroORTHOOUT> Report(const std::string& children = "")
{
    return ReadAs<CAnnotationChiroORTHOOUT>({{40, 30}}, children);
}

void Draw(CTarnAnnotation& annotation, CTarnImage& image)
{
    g::RecordingCanvas canvas;
    annotation.Draw(image, canvas);
}

TEST(OrthoReport, BurnPathShowsTheHeadersAndTheVertexNote)
{
    for (const bool flip : {false, true}) {
        FakeImage image(100, 100);
        const auto box = Report(flip ? R"(<flip value="1"/>)" : "");
        Draw(*box, image);
        const std::string left = flip ? "R" : "L", right = flip ? "L" : "R";
        EXPECT_EQ(box->GetFirstBoxText(), left + "\n\tORTHO\t\n" + kRule + "No Analyzed Vertex Shot !!!\n");
        EXPECT_EQ(box->GetSecondBoxText(), kIndent + right + "\n\tORTHO\t\n" + kRule);
        ASSERT_EQ(box->GetPoints().size(), 2u);
        EXPECT_GT(box->GetPoints()[1].y, box->GetPoints()[0].y);
        EXPECT_FALSE(box->GetAT().valid);
        EXPECT_FALSE(box->GetC().valid);
    }
}

TEST(OrthoReport, RoundToQuarterRoundsHalvesAwayFromZero)
{
    const std::pair<double, double> cases[] = {{0.125, 0.25}, {-0.125, -0.25}, {0.1, 0.0}, {0.0, 0.0}, {0.8, 0.75}};
    for (const auto& [x, expected] : cases) {
        EXPECT_EQ(RoundToQuarter(x), expected) << x;
    }
    EXPECT_FALSE(std::signbit(RoundToQuarter(0.0))) << "a zero prints +0.00";
    EXPECT_FALSE(std::signbit(RoundToQuarter(-0.1)));
}

// Every source: a level PL of 0 mm, an FCL tilted atan(0.1) = 5.71 degrees, an LA tilted atan(0.2) = 11.31
// degrees with 2 mm, C 1.0, A 2.0, a level IML, a contact of 10 mm, and optionally the study's automatic
// vertex shot (A 2.86 degrees once drawn) and an S-line named "I5".
enum Source { kPL, kFCL, kLA, kC, kA, kIML, kContact, kVertex, kSLine, kNone };

// With directionless, the missing source is there, but as a line without a direction (its points in one
// place): it must count as missing. The later annotations follow the sources in the image's list.
std::shared_ptr<CAnnotationChiroORTHOOUT> ReportWithout(FakeImage& image, Source missing, bool directionless = false,
                                                        const std::vector<AnnotationPtr>& later = {})
{
    const auto add = [&](Source which, AnnotationPtr annotation) {
        if (which != missing) {
            image.annotations.Add(std::move(annotation));
        } else if (directionless) {
            image.annotations.Add(
                std::make_shared<MeasuredSource>(annotation->GetType(), annotation->GetValue(image), CVector3{}));
        }
    };
    add(kPL, std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_ORTHO_PL", 0.0, CVector3{1.0, 0.0, 0.0}));
    add(kFCL, std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_AO_FCL", 0.0, CVector3{0.1, -1.0, 0.0}));
    add(kLA, std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_ORTHO_LA", 2.0, CVector3{0.2, -1.0, 0.0}));
    add(kC, std::make_shared<CAnnotationChiroNUCCA_C>(1.0));
    add(kA, std::make_shared<CAnnotationChiroNUCCA_A>(2.0));
    add(kIML, std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_NUCCA_IML", 0.0, CVector3{1.0, 0.0, 0.0}));
    add(kContact, std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_NUCCA_CONTACT", 10.0, CVector3{}));
    auto sLine = std::make_shared<CAnnotationChiroUCSLINE>();
    sLine->SelectNamedValue(0);
    add(kSLine, sLine);
    for (const AnnotationPtr& annotation : later) {
        image.annotations.Add(annotation);
    }
    auto report = Report();
    image.annotations.Add(report);
    std::shared_ptr<CAnnotationChiroORTHOVERTEX> shot;
    if (missing != kVertex) {
        shot = std::make_shared<CAnnotationChiroORTHOVERTEX>();
        shot->SetAutomatic(true);
        shot->SetPoints({{100, 0}, {110, 200}, {0, 100}, {200, 100}});
        shot->SetState(CTarnAnnotation::kStateIdle);
        image.annotations.Add(shot);
    }
    Draw(*report, image);
    if (shot) {
        Draw(*shot, image);
        Draw(*report, image);
    }
    return report;
}

TEST(OrthoReport, EverySourceGivesTheWholeListing)
{
    FakeImage image;
    const auto box = ReportWithout(image, kNone);
    EXPECT_EQ(box->GetFirstBoxText(), "L\n\tORTHO\t\n" + kRule + "AT: R5.71" + kDeg + " (R5.71" + kDeg +
                                          ")\nOD: R8.71\nSP: R5.27  (0.44" + kDeg + ") \nLA: L11.31" + kDeg +
                                          " (R11.31" + kDeg + ") \nC:   1.00  A: 2.00\nPL: +0.0/16\" (+0.00" + kDeg +
                                          ")\nIML: R5.71" + kDeg + "\n");
    // A/OD: the odontoid exceeds the tilt on the same side, (8.71 - 5.71) x 0.25 = 0.75 like every branch.
    EXPECT_EQ(box->GetSecondBoxText(), kIndent + "R\n\tORTHO\t\n" + kRule + "\tTYPE 1\n" + kRule +
                                           "PL  : +0.00\"\nC/A : +0.50\"\nA/OD: +0.75\"\nANG : +1.50\"\n" + kRule +
                                           "HF  : +2.75\" (A2.86" + kDeg + ") I5\nInst. Setting: 11.45" + kDeg + "\n" +
                                           kRule + "CONTACT:  0.14\"\n");
    EXPECT_NEAR(box->GetAT().value, 5.7106, 1e-4);
    EXPECT_EQ(box->GetATSide().text, "R");
    EXPECT_EQ(box->GetC().value, 1.0);
}

TEST(OrthoReport, AViewTurnedUpsideDownSwapsTheRowLettersAndTheSpRule)
{
    // A PL line rising 2.86 degrees to the right (quadrant 0) and an FCL leaning 5.71 degrees left of the
    // vertical (quadrant 1): the quadrants' parities differ and both tilts lie on side 1, so the PL counts
    // against the atlas. AT 2.85 on side 1; the LA 11.31 degrees left of the vertical with 2 mm gives R 8.45 on
    // side 0; C 1.0, A 2.0; an IML falling 5.71 degrees to the right. Upside down, every row's letter swaps but
    // OD's, and SP subtracts because the LA value is above 0 where upright it adds because the LA's side is
    // the AT's.
    const std::string rows = "\tTYPE 1\n" + kRule + "PL  : -1.25\"\nC/A : +0.50\"\nA/OD: +0.50\"\nANG : +1.50\"\n" +
                             kRule + "HF  : +1.25\" \n" + kRule;
    struct Case {
        const char* name;
        int rotation;
        bool flip;
        std::string first;
        std::string second;
    };
    const Case cases[] = {
        {"upright", 0, false,
         "L\n\tORTHO\t\n" + kRule + "AT: L2.85" + kDeg + " (L5.71" + kDeg + ")\nOD: L4.85\nSP: L3.29  (0.44" + kDeg +
             ") \nLA: R8.45" + kDeg + " (L11.31" + kDeg + ") \nC:   1.00  A: 2.00\nPL: -3.6/16\" (-2.86" + kDeg +
             ")\nIML: L11.42" + kDeg + "\nNo Analyzed Vertex Shot !!!\n",
         kIndent + "R\n\tORTHO\t\n" + kRule + rows},
        {"upside down", 180, true,
         "L\n\tORTHO\t\n" + kRule + "AT: R2.85" + kDeg + " (R5.71" + kDeg + ")\nOD: L4.85\nSP: R2.40  (0.44" + kDeg +
             ") \nLA: L8.45" + kDeg + " (R11.31" + kDeg + ") \nC:   1.00  A: 2.00\nPL: -3.6/16\" (-2.86" + kDeg +
             ")\nIML: R11.42" + kDeg + "\nNo Analyzed Vertex Shot !!!\n",
         kIndent + "R\n\tORTHO\t\n" + kRule + rows},
        // Turned round, the view is mirrored too: the headers' letters change places as well.
        {"turned round", 180, false,
         "R\n\tORTHO\t\n" + kRule + "AT: R2.85" + kDeg + " (R5.71" + kDeg + ")\nOD: L4.85\nSP: R2.40  (0.44" + kDeg +
             ") \nLA: L8.45" + kDeg + " (R11.31" + kDeg + ") \nC:   1.00  A: 2.00\nPL: -3.6/16\" (-2.86" + kDeg +
             ")\nIML: R11.42" + kDeg + "\nNo Analyzed Vertex Shot !!!\n",
         kIndent + "L\n\tORTHO\t\n" + kRule + rows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        image.SetRotation(c.rotation);
        image.SetFlip(c.flip);
        image.annotations.Add(
            std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_ORTHO_PL", 1.2, CVector3{1.0, -0.05, 0.0}));
        image.annotations.Add(std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_AO_FCL", 0.0, CVector3{-0.1, -1.0, 0.0}));
        image.annotations.Add(
            std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_ORTHO_LA", 2.0, CVector3{-0.2, -1.0, 0.0}));
        image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_C>(1.0));
        image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_A>(2.0));
        image.annotations.Add(
            std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_NUCCA_IML", 0.0, CVector3{1.0, 0.1, 0.0}));
        const auto box = Report();
        image.annotations.Add(box);
        Draw(*box, image);
        EXPECT_EQ(box->GetFirstBoxText(), c.first);
        EXPECT_EQ(box->GetSecondBoxText(), c.second);
    }
}

TEST(OrthoReport, ThePlTiltCountsAgainstTheAtlasOnlyAcrossQuadrantParityOnTheAtlasSide)
{
    // The PL line tilts 2.86 degrees in every case.
    struct Case {
        const char* name;
        CVector3 pl, fcl;
        const char* row;
    };
    const Case cases[] = {
        // PL in quadrant 0, FCL in quadrant 1, both tilts on side 1: against.
        {"parities differ, one side", {1.0, -0.05, 0.0}, {-0.1, -1.0, 0.0}, "PL: -3.6/16\" (-2.86"},
        // Both in quadrant 0.
        {"parities alike", {1.0, -0.05, 0.0}, {0.1, -1.0, 0.0}, "PL: +3.6/16\" (+2.86"},
        // PL in quadrant 3, FCL in quadrant 0; the AT lies on side 1, the FCL on side 0.
        {"parities differ, two sides", {1.0, 0.05, 0.0}, {0.02, -1.0, 0.0}, "PL: +3.6/16\" (+2.86"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        image.annotations.Add(std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_ORTHO_PL", 0.0, c.pl));
        image.annotations.Add(std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_AO_FCL", 0.0, c.fcl));
        const auto box = Report();
        image.annotations.Add(box);
        Draw(*box, image);
        EXPECT_NE(box->GetFirstBoxText().find(std::string(c.row) + kDeg + ")\n"), std::string::npos)
            << box->GetFirstBoxText();
    }
}

// The first word of each row: the rows present, in order.
std::vector<std::string> RowNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = text.find(kRule) + kRule.size();
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string row = text.substr(start, end - start);
        names.push_back(row.substr(0, std::min(row.find(':'), row.find(' '))));
        start = end + 1;
    }
    return names;
}

TEST(OrthoReport, EachMissingSourceLeavesOutExactlyItsRows)
{
    using Rows = std::vector<std::string>;
    const Rows listing{"\tTYPE", "-----------------------", "PL", "C/A",   "A/OD",
                       "ANG",    "-----------------------", "HF", "Inst.", "-----------------------"};
    const auto with = [](Rows rows, const Rows& more) {
        rows.insert(rows.end(), more.begin(), more.end());
        return rows;
    };
    struct Case {
        Source missing;
        Rows first;
        Rows second;
    };
    const Case cases[] = {
        {kPL, {"SP", "C", "IML"}, {"CONTACT"}},
        {kFCL, {"OD", "SP", "LA", "C", "PL"}, {"CONTACT"}},
        {kLA, {"AT", "C", "PL", "IML"}, {"CONTACT"}},
        {kC, {"AT", "OD", "SP", "LA", "A", "PL", "IML"}, {"CONTACT"}},
        {kA, {"AT", "OD", "SP", "LA", "C", "PL", "IML"}, {"CONTACT"}},
        {kIML, {"AT", "OD", "SP", "LA", "C", "PL"}, with(listing, {"CONTACT"})},
        {kContact, {"AT", "OD", "SP", "LA", "C", "PL", "IML"}, listing},
        {kVertex,
         {"AT", "OD", "SP", "LA", "C", "PL", "IML", "No"},
         {"\tTYPE", "-----------------------", "PL", "C/A", "A/OD", "ANG", "-----------------------", "HF",
          "-----------------------", "CONTACT"}},
        {kSLine, {"AT", "OD", "SP", "LA", "C", "PL", "IML"}, with(listing, {"CONTACT"})},
    };
    for (const Case& c : cases) {
        FakeImage image;
        const auto box = ReportWithout(image, c.missing);
        EXPECT_EQ(RowNames(box->GetFirstBoxText()), c.first) << c.missing << "\n" << box->GetFirstBoxText();
        EXPECT_EQ(RowNames(box->GetSecondBoxText()), c.second) << c.missing << "\n" << box->GetSecondBoxText();
    }
}

TEST(OrthoReport, ALineWithoutADirectionIsNoSource)
{
    for (const Source line : {kPL, kFCL, kLA, kIML}) {
        FakeImage without, directionless;
        const auto expected = ReportWithout(without, line);
        const auto box = ReportWithout(directionless, line, true);
        EXPECT_EQ(box->GetFirstBoxText(), expected->GetFirstBoxText()) << line;
        EXPECT_EQ(box->GetSecondBoxText(), expected->GetSecondBoxText()) << line;
        EXPECT_EQ(box->GetAT().valid, expected->GetAT().valid) << line;
    }

    // A later line without a direction, with a value of its own, leaves the earlier line and its value.
    FakeImage whole;
    const auto expected = ReportWithout(whole, kNone);
    for (const char* type : {"TA_ANNO_CHIRO_ORTHO_PL", "TA_ANNO_CHIRO_AO_FCL", "TA_ANNO_CHIRO_ORTHO_LA",
                             "TA_ANNO_CHIRO_NUCCA_IML"}) {
        FakeImage image;
        const auto box = ReportWithout(image, kNone, false, {std::make_shared<MeasuredSource>(type, 7.0, CVector3{})});
        EXPECT_EQ(box->GetFirstBoxText(), expected->GetFirstBoxText()) << type;
        EXPECT_EQ(box->GetSecondBoxText(), expected->GetSecondBoxText()) << type;
    }

    // A PL line and an FCL line each of two points in one place, as read from a file: no atlas tilt, no
    // listing, nothing handed to the vertex shot.
    FakeImage image;
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_ORTHO_PL", {{50, 50}, {50, 50}}));
    image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_AO_FCL", {{60, 80}, {60, 80}}));
    image.annotations.Add(std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_ORTHO_LA", 2.0, CVector3{0.2, -1.0, 0.0}));
    image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_C>(1.0));
    image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_A>(2.0));
    const auto box = Report();
    image.annotations.Add(box);
    Draw(*box, image);
    EXPECT_EQ(box->GetFirstBoxText(), "L\n\tORTHO\t\n" + kRule + "SP: L0.44  (0.44" + kDeg +
                                          ") \nC:   1.00  A: 2.00\nNo Analyzed Vertex Shot !!!\n");
    EXPECT_EQ(box->GetSecondBoxText(), kIndent + "R\n\tORTHO\t\n" + kRule);
    EXPECT_FALSE(box->GetAT().valid);
    EXPECT_FALSE(box->GetATSide().valid);
}

TEST(OrthoReport, RowTextsWithoutCOrVertexAndTheHandedValuesAfterASourceIsGone)
{
    FakeImage image;
    const auto noC = ReportWithout(image, kC);
    EXPECT_NE(noC->GetFirstBoxText().find("SP: L2.00mm\n"), std::string::npos) << noC->GetFirstBoxText();
    EXPECT_NE(noC->GetFirstBoxText().find("A:   2.00\n"), std::string::npos);
    EXPECT_FALSE(noC->GetC().valid);

    FakeImage other;
    const auto noVertex = ReportWithout(other, kVertex);
    EXPECT_NE(noVertex->GetSecondBoxText().find("HF  : +2.75\" \n"), std::string::npos);

    // The FCL removed: the report no longer hands out an atlas tilt.
    FakeImage image2;
    const auto box = ReportWithout(image2, kNone);
    ASSERT_TRUE(box->GetAT().valid);
    image2.annotations.Erase(image2.annotations.Find("TA_ANNO_CHIRO_AO_FCL"));
    Draw(*box, image2);
    EXPECT_FALSE(box->GetAT().valid);
    EXPECT_FALSE(box->GetATSide().valid);
}

TEST(OrthoReport, TwoSLinesReplaceTheVertexNote)
{
    FakeImage image;
    image.annotations.Add(std::make_shared<CAnnotationChiroUCSLINE>());
    image.annotations.Add(std::make_shared<CAnnotationChiroUCSLINE>());
    for (int i = 0; i < 2; ++i) {
        image.annotations.Add(std::make_shared<CAnnotationChiroORTHOVERTEX>());
    }
    const auto box = Report();
    Draw(*box, image);
    const std::string text = box->GetFirstBoxText();
    const std::string note = "Too Many S-Lines found in study !!!\n";
    ASSERT_GE(text.size(), note.size());
    EXPECT_EQ(text.substr(text.size() - note.size()), note);
    EXPECT_EQ(text.find("Vertex"), std::string::npos);
}

} // namespace

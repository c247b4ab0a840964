// The AO reports: the horizontal box that measures and publishes preY, and the frontal box that gathers the
// image's AO tools and prints the analysis, on the burn path (empty lists) and on a filled image.
#include "annotation/chiro/ao/AnnotationChiroAOOUT.h"
#include "annotation/chiro/ao/AnnotationChiroAOOUT_V.h"
#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/dialogs/ChiroReportDialogs.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ScopedAnnotationUi.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// The trailing newline is part of the rule, so a row appended to it starts on its own line and two
// rules in a row mean an empty section between them.
const std::string kRule = "---------------------------------\n";
// The two UTF-8 bytes of the degree sign. In a C++ literal a hex digit straight after \xB0 would
// be read as part of the escape, so expected texts either put a space or bracket after it or join
// this string in.
const std::string kDeg = "\xC2\xB0";

// Builds the annotation through the same factory that loads saved XML. A failed read is recorded
// and null is still returned, since a gtest ASSERT cannot be used in a function with a return
// value; callers that dereference the result therefore need XML the factory accepts.
AnnotationPtr Read(const std::string& xml)
{
    AnnotationPtr a = CreateAnnotationFromXml(ParseXml(xml));
    EXPECT_NE(a, nullptr) << xml;
    return a;
}

// The point, colorset and id given here come back word for word in the written-XML expectations
// below, so changing a default means changing those strings too. The children go in after the
// points and carry the saved flip and preY values.
AnnotationPtr Box(const std::string& type, const std::string& children = "", POINT at = {20, 20})
{
    return Read("<annotation type=\"" + type + "\" colorset=\"0\" id=\"INVALID\"><points count=\"1\"><point x=\"" +
                std::to_string(at.x) + "\" y=\"" + std::to_string(at.y) + "\"/></points>" + children + "</annotation>");
}

// Draws the box and gives the text it drew (not its shadow).
std::string DrawnText(CTarnAnnotation& box, CTarnImage& image)
{
    g::RecordingCanvas canvas;
    box.Draw(image, canvas);
    // The shadow is recorded before the text itself, so the last label is the one wanted. A box
    // that draws no label gives an empty string instead of reading past an empty vector.
    const std::vector<std::string> labels = LabelTexts(canvas);
    return labels.empty() ? std::string() : labels.back();
}

void AddFigure(FakeImage& image, const std::string& type, const std::vector<POINT>& points)
{
    image.annotations.Add(FigureFromXml(type, points));
}

// The horizontal film's lines: VAL level unless given, VSL 2 degrees off vertical.
void AddHorizontalLines(FakeImage& image, POINT vslTop = {200, 0},
                        const std::vector<POINT>& val = {{100, 100}, {300, 100}})
{
    // The lower end of the VSL stays at (207, 200), so the top end alone sets the lean: from (200,
    // 0) it is atan(7 / 200) = 2.0045 degrees.
    AddFigure(image, "TA_ANNO_CHIRO_AO_VAL", val);
    AddFigure(image, "TA_ANNO_CHIRO_AO_VSL", {vslTop, {207, 200}});
}

TEST(AOHorizontalReport, PreYIsTheVSLAgainstTheVALLinePublishedWithItsSide)
{
    struct Case {
        bool flip;
        POINT vslTop;
        const char* text;
        double published;
        // The level VAL is the default and only the last two cases replace it. A VAL with 20
        // pixels of rise over 200 is tilted atan(0.1) = 5.7106 degrees; 5.7106 - 2.0045 gives
        // 3.7061 on one side, 5.7106 + 2.0045 gives 7.7151 on the other.
        std::vector<POINT> val = {{100, 100}, {300, 100}};
    } cases[] = {
        {false, {200, 0}, "preY\t: 2.00\xC2\xB0 L (-2.00\xC2\xB0)\n", -2.0045},
        {true, {200, 0}, "preY\t: 2.00\xC2\xB0 R (2.00\xC2\xB0)\n", 2.0045},
        // Leaning the other way: side[0].
        {false, {214, 0}, "preY\t: 2.00\xC2\xB0 R (2.00\xC2\xB0)\n", 2.0045},
        // Against a VAL rising or falling 5.71 degrees to the right.
        {false, {200, 0}, "preY\t: 3.71\xC2\xB0 R (3.71\xC2\xB0)\n", 3.7061, {{100, 120}, {300, 100}}},
        {false, {200, 0}, "preY\t: 7.72\xC2\xB0 L (-7.72\xC2\xB0)\n", -7.7151, {{100, 100}, {300, 120}}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        AddHorizontalLines(image, c.vslTop, c.val);
        const AnnotationPtr box = Box("TA_ANNO_CHIRO_AO_OUT_V", c.flip ? "<flip value=\"1\"/>" : "<flip value=\"0\"/>");
        image.annotations.Add(box);
        EXPECT_EQ(DrawnText(*box, image), std::string(c.flip ? "R" : "L") + "\n\tAdvO Horizontal\t\n" + kRule + c.text);
        // The result is read after the drawing because drawing is what measures and publishes it.
        // The published value keeps more digits than the two printed, hence the tolerance of 1e-4.
        EXPECT_TRUE(box->GetResult().valid);
        EXPECT_NEAR(box->GetResult().value, c.published, 1e-4);
    }
}

// Separates the row, which depends on the lines present now, from the published value, which
// outlives them and travels through the XML.
TEST(AOHorizontalReport, PreYIsWrittenAndReadAndStaysWhenALineGoes)
{
    FakeImage image;
    AddHorizontalLines(image);
    const AnnotationPtr box = Box("TA_ANNO_CHIRO_AO_OUT_V");
    // Drawn for its side effect alone: without it the box has measured nothing and the PreY
    // element would be absent from the XML below. The value is saved signed and with six decimals.
    DrawnText(*box, image);
    EXPECT_EQ(WrittenXml(*box), "<annotation type=\"TA_ANNO_CHIRO_AO_OUT_V\" colorset=\"0\" id=\"INVALID\">"
                                "<points count=\"1\"><point x=\"20\" y=\"20\"/></points>"
                                "<flip value=\"0\"/><PreY value=\"-2.004534\"/></annotation>");

    // A saved value is valid straight after reading, before any drawing. 3.0 differs from what the
    // usual lines would measure, so a new measurement could not pass for it.
    const AnnotationPtr read = Box("TA_ANNO_CHIRO_AO_OUT_V", "<PreY value=\"3.0\"/>");
    EXPECT_TRUE(read->GetResult().valid);
    EXPECT_EQ(read->GetResult().value, 3.0);
    FakeImage without;
    AddFigure(without, "TA_ANNO_CHIRO_AO_VAL", {{100, 100}, {300, 100}});
    EXPECT_EQ(DrawnText(*read, without), "L\n\tAdvO Horizontal\t\n" + kRule) << "no row without both lines";
    EXPECT_EQ(read->GetResult().value, 3.0) << "the last published value stays";
    EXPECT_TRUE(read->GetResult().valid);
    EXPECT_FALSE(read->OnLButtonDblClk(without, {20, 20}));
}

TEST(AOHorizontalReport, ALineWithoutADirectionMeasuresAndPublishesNothing)
{
    const std::vector<POINT> val = {{100, 100}, {300, 100}}, vsl = {{200, 0}, {207, 200}};
    // The two ways to have no direction: a single point, and two points that coincide. Neither may
    // become an angle of 0, which would look like a real measurement.
    const std::vector<POINT> one = {{150, 100}}, same = {{150, 100}, {150, 100}};
    const std::pair<std::vector<POINT>, std::vector<POINT>> cases[] = {
        {one, vsl}, {same, vsl}, {val, one}, {val, same}, {one, one}};
    for (const auto& [valPoints, vslPoints] : cases) {
        FakeImage image;
        AddFigure(image, "TA_ANNO_CHIRO_AO_VAL", valPoints);
        AddFigure(image, "TA_ANNO_CHIRO_AO_VSL", vslPoints);
        const AnnotationPtr box = Box("TA_ANNO_CHIRO_AO_OUT_V");
        EXPECT_EQ(DrawnText(*box, image), "L\n\tAdvO Horizontal\t\n" + kRule)
            << valPoints.size() << " " << vslPoints.size();
        EXPECT_FALSE(box->GetResult().valid) << valPoints.size() << " " << vslPoints.size();
    }

    // A later line without a direction leaves the earlier one of its kind as the source.
    FakeImage image;
    AddHorizontalLines(image);
    // The line with no direction is added last, so a box that simply took the latest VSL would
    // lose the row. The expected 2.00 L comes from the earlier, usable VSL.
    AddFigure(image, "TA_ANNO_CHIRO_AO_VSL", {{150, 100}, {150, 100}});
    const AnnotationPtr box = Box("TA_ANNO_CHIRO_AO_OUT_V");
    EXPECT_EQ(DrawnText(*box, image),
              "L\n\tAdvO Horizontal\t\n" + kRule + "preY\t: 2.00" + kDeg + " L (-2.00" + kDeg + ")\n");
}

TEST(AOHorizontalReport, ABoxThatNeverMeasuredSavesNoPreYSoItDoesNotReadBackAsAMeasuredZero)
{
    const AnnotationPtr box = Box("TA_ANNO_CHIRO_AO_OUT_V");
    FakeImage empty;
    DrawnText(*box, empty);
    EXPECT_FALSE(box->GetResult().valid);
    // The round trip is what matters here: had the box saved a zero for its unmeasured preY,
    // reading it back would make that zero valid and the frontal report would take it over as a
    // measurement.
    const std::string written = WrittenXml(*box);
    EXPECT_EQ(written.find("PreY"), std::string::npos) << written;
    const AnnotationPtr reread = Read(written);
    EXPECT_FALSE(reread->GetResult().valid);

    // Nor does a value that is no number.
    EXPECT_FALSE(Box("TA_ANNO_CHIRO_AO_OUT_V", "<PreY value=\"abc\"/>")->GetResult().valid);
}

// The frontal film of the hand-computed report: spacing 0.2, upright, with every source.
void AddFrontalSources(FakeImage& image)
{
    // In pixels the third AXSP click lies 5 to the right of the first pair's midpoint (205 against
    // 200), which at 0.2 is 1.00 mm. The preY of 2.0 comes from a horizontal box in the same
    // image, so the frontal box has to fetch it from there.
    image.SetSquareSpacing(0.2);
    AddFigure(image, "TA_ANNO_CHIRO_AO_AFP", {{100, 200}, {300, 190}});
    AddFigure(image, "TA_ANNO_CHIRO_AO_FCL", {{200, 50}, {190, 250}});
    AddFigure(image, "TA_ANNO_CHIRO_AO_AXSP", {{180, 300}, {220, 300}, {205, 320}, {190, 400}, {230, 400}});
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_C>(3.25));
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_A>(3.0));
    image.annotations.Add(Box("TA_ANNO_CHIRO_AO_OUT_V", "<PreY value=\"2.0\"/>", {300, 300}));
}

// Puts the box into the image before drawing it, as a film would hold it, and checks that the
// drawn text and the stored result text are the same. The box stays in the image afterwards, so a
// second call on the same image draws with the earlier frontal boxes still in the list.
std::string FrontalReport(FakeImage& image, const std::string& children = "")
{
    const AnnotationPtr box = Box("TA_ANNO_CHIRO_AO_OUT", children);
    image.annotations.Add(box);
    const std::string drawn = DrawnText(*box, image);
    EXPECT_EQ(drawn, box->GetResultText());
    return drawn;
}

// A saved angle has to be a number within one turn. 1e308 is a finite double but far too large,
// 1e999 overflows a double, and 360.5 lies just outside; -359.5 at the end is still accepted and
// is printed as 359.50 L without being wrapped.
TEST(AOReport, ASavedPreYNoAngleCanHaveReadsAsNotSetWithOneWarning)
{
    StartProcessLog();
    for (const char* value : {"1e308", "-1e308", "1e999", "360.5"}) {
        // Opened anew for each value, so the count of 2 covers just this round's horizontal and
        // frontal box. The two boxes save the value under names that differ in case, PreY and
        // prey, and XML names are case-sensitive.
        const LogCapture log;
        const AnnotationPtr horizontal = Box("TA_ANNO_CHIRO_AO_OUT_V", std::string("<PreY value=\"") + value + "\"/>");
        EXPECT_FALSE(horizontal->GetResult().valid) << value;
        FakeImage image(400, 300);
        EXPECT_EQ(FrontalReport(image, std::string("<prey value=\"") + value + "\"/>"), "L\n\tAdvO\t\n" + kRule + kRule)
            << value;
        EXPECT_EQ(log.Count("WARNING: Saved value "), 2) << value << ": one for each box\n" << log.Text();
    }
    FakeImage image(400, 300);
    EXPECT_EQ(FrontalReport(image, "<prey value=\"-359.5\"/>"),
              "L\n\tAdvO\t\n" + kRule + kRule + "preY\t: 359.50  L\n");
}

TEST(AOReport, TheFilledFrontalFilmGivesTheWholeReport)
{
    FakeImage image;
    AddFrontalSources(image);
    // The rows depend on one another, so a changed source moves several. The plane line and the
    // FCL each tilt atan(10 / 200) = 2.86 degrees and add up to the ACD of 5.72. C/A is asin((3.00
    // - 3.25) / (3.00 + 3.25 + 1)) = -1.98. The Height Factor matches 0.60 - 1.98 + 3.51 = 2.13,
    // and Z and X follow from it and preY.
    EXPECT_EQ(FrontalReport(image), "L\n\tAdvO\t\n" + kRule + "ACD\t: 5.72" + kDeg + " R\nAXSP\t: 1.00mm / 3.00" +
                                        kDeg + " R\nCSP\t: 2.22" + kDeg + " R\n" + kRule + "AFP\t: 0.60" + kDeg +
                                        " (1.19mm) [2.86" + kDeg + "]\nC/A\t: [3.25/3.00] -1.98" + kDeg +
                                        "\nA/C\t: 3.51" + kDeg + " R\n" + kRule +
                                        "Height Factor\t: 2.13  R (1.29)\nAHRy\t: 2.00  A\n" + kRule +
                                        "Z\t: 2.92  R (1.77)\nX\t: 43.22  A\n" + kRule + "BASIC TYPE 2\n");
}

TEST(AOReport, ACABValueAddsTheCorrectedAtlasRows)
{
    FakeImage image;
    AddFrontalSources(image);
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_CAB>(-1.5));
    const std::string text = FrontalReport(image);
    // The corrected angle is the ACD less the CAB value, counted with right as positive: 5.72 -
    // (-1.50) = 7.22, still to the right. A CAB value on the side opposite to the atlas therefore
    // widens the angle.
    const std::string rows =
        "ACD\t: 5.72" + kDeg + " R\neACD\t: 5.72" + kDeg + " R [1.50 L]\ncACD\t: 7.22" + kDeg + " R\n";
    EXPECT_NE(text.find(rows), std::string::npos) << text;
}

// A line whose direction the test chooses, found by its type name.
class DirectedLine : public TestAnnotation {
public:
    // Lets a test state an exact direction instead of pixel points, whose whole coordinates would
    // give odd angles. The reports look sources up by type name and ask for GetDirection, so this
    // stands in for a real figure there.
    DirectedLine(std::string type, CVector3 direction) : TestAnnotation(std::move(type)), m_direction(direction) {}
    CVector3 GetDirection() const override { return m_direction; }

private:
    CVector3 m_direction;
};

// The atlas leans 3 degrees left of a level plane line, which counts as -3. Taking off the CAB
// value gives -4 for 1.0 and -2 for -1.0, both still left. For -4.0 it gives +1, which is on the
// right, and then the cACD row is left out.
TEST(AOReport, AtlasRowsWithAndWithoutACABValue)
{
    struct Case {
        std::optional<double> cab;
        std::string rows;
    } cases[] = {
        {std::nullopt, "ACD\t: 3.00" + kDeg + " L\n"},
        {1.0, "ACD\t: 3.00" + kDeg + " L\neACD\t: 4.00" + kDeg + " L [1.00 R]\ncACD\t: 4.00" + kDeg + " L\n"},
        {-1.0, "ACD\t: 3.00" + kDeg + " L\neACD\t: 3.00" + kDeg + " L [1.00 L]\ncACD\t: 2.00" + kDeg + " L\n"},
        // |acd| < |c| on the same side: the atlas angle crosses to the other side, no corrected row.
        {-4.0, "ACD\t: 3.00" + kDeg + " L\neACD\t: 1.00" + kDeg + " R [4.00 L]\n"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.annotations.Add(std::make_shared<DirectedLine>("TA_ANNO_CHIRO_AO_AFP", CVector3(1, 0, 0)));
        image.annotations.Add(std::make_shared<DirectedLine>("TA_ANNO_CHIRO_AO_FCL", CVector3(-0.0523, -0.9986, 0)));
        // Without a value no holder is added at all; a holder with 0 would be a different input
        // from a missing one.
        if (c.cab) {
            image.annotations.Add(std::make_shared<CAnnotationChiroAO_CAB>(*c.cab));
        }
        EXPECT_EQ(FrontalReport(image),
                  "L\n\tAdvO\t\n" + kRule + c.rows + kRule + "AFP\t: 0.00" + kDeg + " (0.00mm) [0.00" + kDeg + "]\n");
    }
}

// The first two cases mirror each other: side and signs flip, while the length in brackets stays
// positive. In the third the plane line falls 1 pixel in 12000, about 0.005 degrees, so the ACD
// keeps a side although it prints as 0.00, and the AFP values must not print as -0.00.
TEST(AOReport, AtlasRowsAgainstAPlaneLineRisingOrFallingToTheRight)
{
    struct Case {
        std::vector<POINT> afp, fcl;
        std::string rows;
    } cases[] = {
        {{{100, 200}, {300, 190}},
         {{200, 50}, {190, 250}},
         "ACD\t: 5.72" + kDeg + " R\n" + kRule + "AFP\t: 0.60" + kDeg + " (1.19mm) [2.86" + kDeg + "]\n"},
        {{{100, 190}, {300, 200}},
         {{200, 50}, {210, 250}},
         "ACD\t: 5.72" + kDeg + " L\n" + kRule + "AFP\t: -0.60" + kDeg + " (1.19mm) [-2.86" + kDeg + "]\n"},
        // Falling by a hair: values that round to zero print without a minus sign.
        {{{0, 200}, {12000, 201}},
         {{200, 50}, {200, 250}},
         "ACD\t: 0.00" + kDeg + " L\n" + kRule + "AFP\t: 0.00" + kDeg + " (0.00mm) [0.00" + kDeg + "]\n"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        AddFigure(image, "TA_ANNO_CHIRO_AO_AFP", c.afp);
        AddFigure(image, "TA_ANNO_CHIRO_AO_FCL", c.fcl);
        EXPECT_EQ(FrontalReport(image), "L\n\tAdvO\t\n" + kRule + c.rows);
    }
}

// A direction whose angle (counter-clockwise from the right, y down) is the given degrees.
CVector3 AtAngle(double degrees)
{
    // The sine is negated because y grows downwards in image coordinates: 90 degrees becomes (0,
    // -1), which points up on the film.
    const double r = degrees * 3.141592653589793 / 180.0;
    return {std::cos(r), -std::sin(r), 0.0};
}

TEST(AOReport, TheBasicTypeIsFourOrNoneWhenTheAtlasAndTheAxisLieOnOppositeSides)
{
    // The FCL and AXSP angles beside the plane line; the axis angle is the larger, so it names the A/C side.
    struct Case {
        // The atlas angle is the FCL's lean from the perpendicular to the plane line: 93 - 90 = 3
        // in the first case and 92 - 91 = 1 in the second, where the plane line is turned by 2.
        // The A/C angle is the axis line's lean from that same perpendicular: 95 - 90 = 5 and 92 -
        // 87 = 5.
        double afp, fcl, axsp;
        std::string atlas;
        std::string end;
    } cases[] = {
        // The atlas left, the axis right; the FCL itself leans left: type 4.
        {0.0, 93.0, 95.0, "ACD\t: 3.00" + kDeg + " L\n", "A/C\t: 5.00" + kDeg + " R\n" + kRule + "BASIC TYPE 4\n"},
        // The plane line turned 2 degrees: the atlas right, the axis left, the FCL itself leaning left: no
        // type and no rule line for it.
        {2.0, 91.0, 87.0, "ACD\t: 1.00" + kDeg + " R\n", "A/C\t: 5.00" + kDeg + " L\n"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.annotations.Add(std::make_shared<DirectedLine>("TA_ANNO_CHIRO_AO_AFP", AtAngle(c.afp)));
        image.annotations.Add(std::make_shared<DirectedLine>("TA_ANNO_CHIRO_AO_FCL", AtAngle(c.fcl)));
        image.annotations.Add(std::make_shared<DirectedLine>("TA_ANNO_CHIRO_AO_AXSP", AtAngle(c.axsp)));
        const std::string text = FrontalReport(image);
        EXPECT_NE(text.find(c.atlas), std::string::npos) << text;
        // Must stop the test when it fails: the subtraction below is unsigned, so a text shorter
        // than the ending would wrap to a huge position and substr would throw.
        ASSERT_GE(text.size(), c.end.size());
        EXPECT_EQ(text.substr(text.size() - c.end.size()), c.end) << text;
    }
}

// Gives each source without the others, to show which rows need a partner. C and A share one row
// with their angle when both are usable: asin((1.0 - 1.2) / (1.0 + 1.2 + 1)) = -3.58. With C = -3
// and A = 3 the argument is 6 / 1, outside the range of asin, so the two values fall back to rows
// of their own.
TEST(AOReport, AxisCAndARowsOnTheirOwn)
{
    struct Case {
        std::optional<double> axsp, c, a;
        std::string rows;
    } cases[] = {
        {1.0, {}, {}, "AXSP\t: 1.00mm / 3.00" + kDeg + " L\n" + kRule},
        {-1.0, {}, {}, "AXSP\t: 1.00mm / 3.00" + kDeg + " R\n" + kRule},
        {{}, 1.2, 1.0, kRule + "C/A\t: [1.20/1.00] -3.58" + kDeg + "\n"},
        {{}, 1.2, {}, kRule + "C\t: 1.20\n"},
        {{}, {}, 1.0, kRule + "A\t: 1.00\n"},
        // A negative C read from a holder's XML leaves the C/A angle without a value: no row, never "nan";
        // C and A still show.
        {{}, -3.0, 3.0, kRule + "C\t: -3.00\nA\t: 3.00\n"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSquareSpacing(0.2);
        if (c.axsp) {
            // The third click 5 or -5 pixels left of the first pair's midpoint.
            const int x = 100 - int(*c.axsp / 0.2);
            AddFigure(image, "TA_ANNO_CHIRO_AO_AXSP", {{90, 50}, {110, 50}, {x, 80}, {90, 100}, {110, 100}});
        }
        if (c.c) {
            // The holder is read from XML here rather than constructed, because the negative C of
            // the last case stands for a value that arrives from a saved file.
            image.annotations.Add(Read("<annotation type=\"TA_ANNO_CHIRO_AO_C\" id=\"c\"><value value=\"" +
                                       std::to_string(*c.c) + "\"/></annotation>"));
        }
        if (c.a) {
            image.annotations.Add(std::make_shared<CAnnotationChiroAO_A>(*c.a));
        }
        EXPECT_EQ(FrontalReport(image), "L\n\tAdvO\t\n" + kRule + c.rows);
    }
}

// The spacing of 1.0 is the telling case: millimetres and pixels then have the same number, so the
// unit must follow from whether a spacing exists, not from its value. The third AXSP click lies 30
// pixels left of the midpoint: 6.00 mm and 18.00 degrees at 0.2, 30.00 mm and 90.00 degrees at
// 1.0.
TEST(AOReport, LengthsAreMillimetresOnlyOnAnImageWithASpacing)
{
    struct Case {
        std::optional<double> spacing;
        const char* unit;
    } cases[] = {{0.2, "mm"}, {1.0, "mm"}, {std::nullopt, "px"}};
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSquareSpacing(c.spacing);
        AddFigure(image, "TA_ANNO_CHIRO_AO_AFP", {{100, 200}, {300, 190}});
        AddFigure(image, "TA_ANNO_CHIRO_AO_AXSP", {{90, 50}, {110, 50}, {70, 80}, {90, 100}, {110, 100}});
        const std::string text = FrontalReport(image);
        const double axsp = 30.0 * c.spacing.value_or(1.0);
        // Three degrees per millimetre: an offset in pixels has no angle.
        const std::string row = c.spacing ? FormatText("AXSP\t: %.2fmm / %.2f\xC2\xB0 L\n", axsp, 3.0 * axsp)
                                          : FormatText("AXSP\t: %.2fpx L\n", axsp);
        EXPECT_NE(text.find(row), std::string::npos) << text;
        // The AFP row's length, the one followed by a square bracket, has to use the same unit;
        // the next check makes sure the other unit appears nowhere in the text.
        EXPECT_NE(text.find(std::string(c.unit) + ") ["), std::string::npos) << text;
        EXPECT_EQ(text.find(c.spacing ? "px" : "mm"), std::string::npos) << text;
    }
}

// The frontal film's sources with one of them replaced by a line without a direction (or left out), and the
// later figures after them.
std::string FrontalReportWith(const std::string& type, const std::optional<std::vector<POINT>>& points,
                              const FilmFigures& later = {})
{
    FakeImage image;
    image.SetSquareSpacing(0.2);
    // C, A and the saved preY are added whatever happens to the lines, so two reports from this
    // helper differ just by the replaced line and the later figures.
    AddFiguresReplacing(image,
                        {{"TA_ANNO_CHIRO_AO_AFP", {{100, 200}, {300, 190}}},
                         {"TA_ANNO_CHIRO_AO_FCL", {{200, 50}, {190, 250}}},
                         {"TA_ANNO_CHIRO_AO_AXSP", {{180, 300}, {220, 300}, {205, 320}, {190, 400}, {230, 400}}}},
                        type, points);
    for (const auto& [kind, figure] : later) {
        AddFigure(image, kind, figure);
    }
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_C>(3.25));
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_A>(3.0));
    return FrontalReport(image, "<prey value=\"2.0\"/>");
}

// Two comparisons for each unusable line: in place of the film's own it must give the same text as
// leaving that line out, and added after the film's own it must change nothing. Comparing whole
// reports also catches rows that a bad line would spoil indirectly, such as the Height Factor.
TEST(AOReport, ALineWithoutADirectionIsNoSource)
{
    // The AXSP's group point and pair midpoint fall together when both groups are clicked alike.
    const std::vector<POINT> sameAxsp = {{180, 300}, {220, 300}, {200, 300}, {180, 300}, {220, 300}};
    struct Case {
        const char* type;
        std::vector<POINT> points;
    } cases[] = {{"TA_ANNO_CHIRO_AO_AFP", {{150, 150}}},
                 {"TA_ANNO_CHIRO_AO_AFP", {{150, 150}, {150, 150}}},
                 {"TA_ANNO_CHIRO_AO_FCL", {{150, 150}}},
                 {"TA_ANNO_CHIRO_AO_FCL", {{150, 150}, {150, 150}}},
                 {"TA_ANNO_CHIRO_AO_AXSP", sameAxsp}};
    for (const Case& c : cases) {
        const std::string without = FrontalReportWith(c.type, std::nullopt);
        EXPECT_EQ(FrontalReportWith(c.type, c.points), without) << c.type << " " << c.points.size();
        EXPECT_EQ(without.find("BASIC TYPE"), std::string::npos) << without;
        // After the film's own line, a line without a direction leaves it and the value read with it.
        EXPECT_EQ(FrontalReportWith("", std::nullopt, {{c.type, c.points}}), FrontalReportWith("", std::nullopt))
            << c.type << " " << c.points.size() << " after the film's own";
    }

    // None of the three lines has a direction: no angle row, no type.
    FakeImage image;
    AddFigure(image, "TA_ANNO_CHIRO_AO_AFP", {{150, 150}});
    AddFigure(image, "TA_ANNO_CHIRO_AO_FCL", {{150, 150}, {150, 150}});
    AddFigure(image, "TA_ANNO_CHIRO_AO_AXSP", sameAxsp);
    EXPECT_EQ(FrontalReport(image), "L\n\tAdvO\t\n" + kRule + kRule);
}

// With no sources the two rules stand next to each other and a saved preY is the only row. Its
// sign turns into the side letter, L for -2.5 and R for 2.5, and the number is printed without a
// sign.
TEST(AOReport, OnTheBurnPathOnlyTheHeaderRulesAndTheSavedPreYShow)
{
    FakeImage image(400, 300);
    EXPECT_EQ(FrontalReport(image), "L\n\tAdvO\t\n" + kRule + kRule);
    EXPECT_EQ(FrontalReport(image, "<flip value=\"1\"/><prey value=\"-2.500000\"/>"),
              "R\n\tAdvO\t\n" + kRule + kRule + "preY\t: 2.50  L\n");
    EXPECT_EQ(FrontalReport(image, "<prey value=\"2.500000\"/>"),
              "L\n\tAdvO\t\n" + kRule + kRule + "preY\t: 2.50  R\n");
    const AnnotationPtr box = Box("TA_ANNO_CHIRO_AO_OUT", "<flip value=\"1\"/><prey value=\"-2.500000\"/>");
    EXPECT_EQ(WrittenXml(*box), "<annotation type=\"TA_ANNO_CHIRO_AO_OUT\" colorset=\"0\" id=\"INVALID\">"
                                "<points count=\"1\"><point x=\"20\" y=\"20\"/></points>"
                                "<flip value=\"1\"/><prey value=\"-2.500000\"/></annotation>");
    // An unset preY is left out of the XML rather than written as 0, so that it reads back as
    // unset.
    EXPECT_EQ(WrittenXml(*Box("TA_ANNO_CHIRO_AO_OUT")).find("prey"), std::string::npos);
}

TEST(AOReport, HeightFactorRotationsFollowPreY)
{
    // preY 2 with a Height Factor of 10: Z 10.19 and |X| 11.20. A Height Factor of 0 leaves Z and X out.
    FakeImage image;
    // With C equal to A and the lines square to each other each part of the Height Factor is 0.
    // Its own row and AHRy still print, but Z and X are dropped.
    image.SetSquareSpacing(0.2);
    image.annotations.Add(std::make_shared<DirectedLine>("TA_ANNO_CHIRO_AO_AFP", CVector3(1, 0, 0)));
    image.annotations.Add(std::make_shared<DirectedLine>("TA_ANNO_CHIRO_AO_FCL", CVector3(0, -1, 0)));
    image.annotations.Add(std::make_shared<DirectedLine>("TA_ANNO_CHIRO_AO_AXSP", CVector3(0, -1, 0)));
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_C>(1.0));
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_A>(1.0));
    const std::string level = FrontalReport(image, "<prey value=\"2.0\"/>");
    EXPECT_NE(level.find("Height Factor\t: 0.00  R (0.00)\nAHRy\t: 2.00  A\n" + kRule + "BASIC TYPE 3\n"),
              std::string::npos)
        << level;
    EXPECT_EQ(level.find("Z\t"), std::string::npos);

    // C = 1 and A chosen so that asin((A - C) / (A + C + 1)) is 10 degrees; the lines give no angle of their
    // own, so the Height Factor is 10.
    const double sin10 = std::sin(10.0 * 3.141592653589793 / 180.0);
    FakeImage tilted;
    tilted.annotations.Add(std::make_shared<DirectedLine>("TA_ANNO_CHIRO_AO_AFP", CVector3(1, 0, 0)));
    tilted.annotations.Add(std::make_shared<DirectedLine>("TA_ANNO_CHIRO_AO_FCL", CVector3(0, -1, 0)));
    tilted.annotations.Add(std::make_shared<DirectedLine>("TA_ANNO_CHIRO_AO_AXSP", CVector3(0, -1, 0)));
    tilted.annotations.Add(std::make_shared<CAnnotationChiroAO_C>(1.0));
    // Solves (A - 1) / (A + 2) = sin 10 for A, which gives about 1.63. The expected Z is
    // atan(sqrt(tan² 10 + tan² 2)) = 10.19 and X is atan(tan 2 / tan 10) = 11.20; plain square
    // roots and ratios of the degrees would give 10.20 and 11.31.
    tilted.annotations.Add(std::make_shared<CAnnotationChiroAO_A>((1.0 + 2.0 * sin10) / (1.0 - sin10)));
    const std::string text = FrontalReport(tilted, "<prey value=\"2.0\"/>");
    EXPECT_NE(text.find("Height Factor\t: 10.00  R (6.06)\nAHRy\t: 2.00  A\n" + kRule +
                        "Z\t: 10.19  R (6.18)\nX\t: 11.20  A\n"),
              std::string::npos)
        << text;
}

// A single horizontal box decides preY, even when it has none to give. With two of them neither
// 4.0 nor 5.0 is taken: a message row is printed and the frontal box keeps its own saved 1.5.
TEST(AOReport, TheHorizontalBoxesPreYOverridesAndTwoOfThemAreReported)
{
    FakeImage one;
    one.annotations.Add(Box("TA_ANNO_CHIRO_AO_OUT_V")); // never measured: clears the saved preY
    EXPECT_EQ(FrontalReport(one, "<prey value=\"1.5\"/>"), "L\n\tAdvO\t\n" + kRule + kRule);

    FakeImage two;
    two.annotations.Add(Box("TA_ANNO_CHIRO_AO_OUT_V", "<PreY value=\"4.0\"/>"));
    two.annotations.Add(Box("TA_ANNO_CHIRO_AO_OUT_V", "<PreY value=\"5.0\"/>"));
    EXPECT_EQ(FrontalReport(two, "<prey value=\"1.5\"/>"),
              "L\n\tAdvO\t\n" + kRule + "Too Many Verical Calcs found in study !!!\n" + kRule + "preY\t: 1.50  R\n");
}

TEST(AOReport, TheDialogSetsOrClearsPreYAndCancelChangesNothing)
{
    FakeImage image;
    ScriptedAnnotationUi ui;
    // Declared after the scripted interface, so it is destroyed first and the interface outlives
    // its use. Each dialog has to be scripted before the double click that opens it.
    ScopedAnnotationUi scoped(ui);
    const AnnotationPtr box = Box("TA_ANNO_CHIRO_AO_OUT", "<prey value=\"0.5\"/>");
    auto& report = dynamic_cast<CAnnotationChiroAOOUT&>(*box);

    ui.ExpectDialog<CChiroAOOUTDlg>([](CChiroAOOUTDlg& d) {
        EXPECT_EQ(d.label, std::optional<std::string>("preY"));
        EXPECT_EQ(d.value, 0.5);
        EXPECT_TRUE(d.overridden);
        // Typed before cancelling, so the unchanged 0.5 afterwards shows that the edit field alone
        // does not reach the report.
        EXPECT_TRUE(d.EditText(CChiroAOOUTDlg::kValueEdit, "9"));
        return ScriptedAnnotationUi::DialogResult::Cancel;
    });
    EXPECT_FALSE(report.OnLButtonDblClk(image, {20, 20}));
    EXPECT_EQ(report.PreY(), 0.5);

    LogCapture log;
    ui.ExpectDialog<CChiroAOOUTDlg>([](CChiroAOOUTDlg& d) {
        EXPECT_TRUE(d.EditText(CChiroAOOUTDlg::kValueEdit, "1.5"));
        return ScriptedAnnotationUi::DialogResult::Ok;
    });
    EXPECT_TRUE(report.OnLButtonDblClk(image, {20, 20}));
    EXPECT_TRUE(report.HasPreY());
    EXPECT_EQ(report.PreY(), 1.5);
    // The newline in this pattern keeps it from also matching the line with 1.50, which starts the
    // same way.
    EXPECT_EQ(log.Count("DEBUG: ChiroAOOUT OK 1\n"), 1);
    EXPECT_EQ(log.Count("DEBUG: ChiroAOOUT OK 1.50"), 1);
    EXPECT_EQ(log.Count("DEBUG: IDC_EDIT7 1043"), 1);

    ui.ExpectDialog<CChiroAOOUTDlg>([](CChiroAOOUTDlg& d) {
        d.Click(CChiroAOOUTDlg::kClearButton);
        return ScriptedAnnotationUi::DialogResult::Ok;
    });
    EXPECT_TRUE(report.OnLButtonDblClk(image, {20, 20}));
    // Checked beside PreY, which returns 0.0 once cleared and so cannot tell an unset value from a
    // real zero.
    EXPECT_FALSE(report.HasPreY());
    EXPECT_EQ(report.PreY(), 0.0);
}

// The first drawing composes the text even in mode 0. After that the added C value stays invisible
// until the mode goes back to -1, when drawing gathers the tools again.
TEST(AOReport, AnotherTextModeKeepsTheFirstComposedText)
{
    FakeImage image;
    const AnnotationPtr box = Box("TA_ANNO_CHIRO_AO_OUT");
    box->SetTextMode(0);
    const std::string first = DrawnText(*box, image);
    image.annotations.Add(std::make_shared<CAnnotationChiroAO_C>(1.0));
    EXPECT_EQ(DrawnText(*box, image), first);
    box->SetTextMode(-1);
    EXPECT_NE(DrawnText(*box, image).find("C\t: 1.00\n"), std::string::npos);
}

TEST(AOReport, TheUpdateRegionTakesOutTheDrawnBoxOrEmptiesBeforeTheFirstDrawing)
{
    FakeImage image;
    const AnnotationPtr box = Box("TA_ANNO_CHIRO_AO_OUT", "", {100, 100});
    g::Region before(g::RectF(0, 0, 512, 512));
    // The box has no drawn size yet, so there is nothing to cut out and the whole region is
    // emptied instead.
    box->AddUpdateRegion(image, before);
    EXPECT_TRUE(before.IsEmpty());

    DrawnText(*box, image);
    const RECT r = dynamic_cast<CAnnotationChiroAOOUT&>(*box).GetBoxRect();
    g::Region region(g::RectF(0, 0, 512, 512));
    box->AddUpdateRegion(image, region);
    // Pen width 1 + 2 = 3: the margin is 11 pixels.
    EXPECT_FALSE(region.IsVisible({90.5, 90.5}));
    EXPECT_TRUE(region.IsVisible({88.5, 88.5}));
    EXPECT_FALSE(region.IsVisible({100.0 + r.right - r.left - 1, 100.0 + r.bottom - r.top - 1}));
    EXPECT_TRUE(region.IsVisible({500.5, 500.5}));
}

} // namespace

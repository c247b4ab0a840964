// The NUCCA vertex tools: their clicks, directions, offsets and figures on the fake image.
#include "annotation/chiro/nucca/NuccaVertexTools.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// A zero vector is how these tools report that they have no direction, so the tests pass 0, 0 here
// for incomplete or coincident points. x and y come from a division by a length and get a
// tolerance, while z must be exactly 0 because the figures are flat. The checks do not stop the
// test; what tells the calls apart in the output.
void ExpectDirection(const CVector3& d, double x, double y, const char* what)
{
    EXPECT_NEAR(d.x, x, 1e-9) << what;
    EXPECT_NEAR(d.y, y, 1e-9) << what;
    EXPECT_EQ(d.z, 0.0) << what;
}

// The order matters: the first four points form one group and the last four the other. Their
// centres are (100, 200) and (300, 220), so a shift in either group shows up in the direction and
// in the long line.
const std::vector<POINT> kVflPoints{{90, 190},  {110, 190}, {90, 210},  {110, 210},
                                    {290, 210}, {310, 210}, {290, 230}, {310, 230}};
// Two pairs: (100, 500) and (140, 500) have midpoint (120, 500), (110, 300) and (150, 300) have
// midpoint (130, 300). The 10 pixels between the two columns become the measured offset.
const std::vector<POINT> kVspClicks{{100, 500}, {140, 500}, {110, 300}, {150, 300}};

// First group (100, 100), (120, 100), (104, 140): midpoint (110, 100), group point (107, 120). Second group
// (100, 300), (120, 300), (150, 340): midpoint (110, 300), group point (130, 320).
const std::vector<POINT> kArPoints{{100, 100}, {120, 100}, {104, 140}, {100, 300}, {120, 300}, {150, 340}};

// A group point lies halfway between the midpoint of the group's first two points and its third:
// (110, 100) and (104, 140) give (107, 120). The value needs only the first group, the direction
// needs both.
TEST(NuccaAr, SixClicksMakeTheToolWhoseValueAndDirectionComeFromItsGroups)
{
    FakeImage image;
    image.SetSquareSpacing(0.2);
    CAnnotationChiroNUCCAAR ar;
    // Stops before the last point, because that click returns true and ends the creation. After
    // click k the list holds k + 1 clicked points plus a trailing one that moves with the pointer.
    for (std::size_t k = 0; k + 1 < kArPoints.size(); ++k) {
        EXPECT_FALSE(ar.OnLButtonDown(image, kArPoints[k])) << k;
        EXPECT_EQ(ar.GetPoints().size(), k + 2) << "the clicked points and the one following the pointer";
    }
    EXPECT_TRUE(ar.OnLButtonDown(image, kArPoints.back()));
    EXPECT_EQ(ar.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(ar.GetPoints(), kArPoints);
    EXPECT_TRUE(ar.IsAnalysisMember());

    // (110 - 104) pixels of 0.2 mm: only the first group counts.
    EXPECT_DOUBLE_EQ(ar.GetValue(image), 1.2);
    // From (107, 120) to (130, 320), turned to point up the image.
    const double length = std::sqrt(23.0 * 23.0 + 200.0 * 200.0);
    ExpectDirection(ar.GetDirection(), -23.0 / length, -200.0 / length, "six points");

    // The second group lacks its third point, so there is no second group point and no direction,
    // yet the value is still 1.2 because the first group is complete.
    const auto five = RestingTool<CAnnotationChiroNUCCAAR>({kArPoints.begin(), kArPoints.begin() + 5});
    ExpectDirection(five->GetDirection(), 0.0, 0.0, "five points");
    EXPECT_DOUBLE_EQ(five->GetValue(image), 1.2);
    // Both group points fall on (107, 120), so the axis has length 0. The result must be the zero
    // vector and not a division by that length.
    const auto sameGroups =
        RestingTool<CAnnotationChiroNUCCAAR>({{100, 100}, {120, 100}, {104, 140}, {100, 100}, {120, 100}, {104, 140}});
    ExpectDirection(sameGroups->GetDirection(), 0.0, 0.0, "one group point");
    // Two points give a midpoint but no third point to measure from, so the value is 0.
    EXPECT_EQ(RestingTool<CAnnotationChiroNUCCAAR>({{1, 1}, {5, 5}})->GetValue(image), 0.0);
}

// The line starts at the second group's point (130, 320) and heads for (107, 120), a step of (-23,
// -200). Without a PL line it runs 1.25 steps: 130 - 28.75 = 101.25 and 320 - 250 = 70. With the
// PL line at y = 50 it runs 270 / 200 = 1.35 steps, so x is 130 - 31.05 = 98.95.
TEST(NuccaAr, LineEndsAQuarterBeyondOrOnThePlLineAndTheGuideRunsThroughTheSecondGroup)
{
    struct Case {
        const char* what;
        std::vector<POINT> pl; // none: no PL line in the list
        g::PointF end;
    };
    const Case cases[] = {
        {"no PL line: a quarter of the way beyond the first group's point", {}, {101.25, 70}},
        // The axis meets y = 50 at x = 98.95, truncated.
        {"a NUCCA PL line, found as the PL line by its alias", {{0, 50}, {500, 50}}, {98, 50}},
        {"a parallel PL line: the line ends where it starts", {{0, 0}, {23, 200}}, {130, 320}},
    };
    for (const Case& c : cases) {
        // A new image for each case, so that the PL line added for one case is not found by the
        // next.
        FakeImage image;
        if (!c.pl.empty()) {
            const AnnotationPtr pl = FigureFromXml("TA_ANNO_CHIRO_NUCCA_PL", c.pl);
            ASSERT_NE(pl, nullptr);
            image.annotations.Add(pl);
        }
        const auto ar = RestingTool<CAnnotationChiroNUCCAAR>(kArPoints);
        g::RecordingCanvas canvas;
        ar->Draw(image, canvas);
        const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
        // Each cross is two lines, so the crosses fill indices 0 to 7, the axis is 8 and the guide
        // 9. The assertion stops the test before those indices are read from a shorter list.
        ASSERT_EQ(lines.size(), 10u) << c.what << ": four crosses, the line and the guide";
        const std::vector<g::PointF> centres = CrossCentres(canvas);
        EXPECT_EQ(centres[0], g::PointF(110, 100));
        EXPECT_EQ(centres[1], g::PointF(107, 120));
        EXPECT_EQ(centres[2], g::PointF(110, 300));
        EXPECT_EQ(centres[3], g::PointF(130, 320));
        EXPECT_EQ(lines[8].points, (std::vector<g::PointF>{{130, 320}, c.end})) << c.what;
        // The guide stands on x = 130 and reaches 6000 pixels to both sides of y = 320, whatever
        // the PL line does to the axis.
        EXPECT_EQ(lines[9].points, (std::vector<g::PointF>{{130, 6320}, {130, -5680}})) << c.what;
        EXPECT_EQ(lines[9].pen->GetDashStyle(), g::DashStyle::Dash);
    }
}

TEST(NuccaAr, AnalysisKeyHidesTheGuideInTheNextColourSetWhichTheXmlDoesNotKeep)
{
    ScopedDisplaySettings keep;
    // Four different colours, so the check on the guide's pen can tell the first colour of the
    // second set from the other three.
    DisplaySettings().colorSets = {{0xFF112233u, 0xFF445566u}, {0xFF778899u, 0xFFAABBCCu}};
    FakeImage image;
    const auto ar = RestingTool<CAnnotationChiroNUCCAAR>(kArPoints);
    g::RecordingCanvas shown;
    ar->Draw(image, shown);
    ASSERT_EQ(shown.CallsOf(g::CallKind::DrawLine).size(), 10u);
    EXPECT_EQ(shown.CallsOf(g::CallKind::DrawLine)[9].pen->GetColor(), g::Color(0xFF778899u));

    // A key the tool does not use returns false, while the one that hides the guide returns true.
    EXPECT_FALSE(ar->OnKeyDown(image, 70, 0));
    EXPECT_TRUE(ar->OnKeyDown(image, 191, 0));
    EXPECT_FALSE(ar->ShowsVerticalLine());
    g::RecordingCanvas hidden;
    ar->Draw(image, hidden);
    EXPECT_EQ(hidden.CallsOf(g::CallKind::DrawLine).size(), 9u);

    // The guide was hidden before writing, so finding it shown after reading proves that the flag
    // falls back to its default. The cast also checks that the written XML leads the factory back
    // to this class.
    const AnnotationPtr read = CreateAnnotationFromXml(ParseXml(WrittenXml(*ar)));
    const auto readAr = std::dynamic_pointer_cast<CAnnotationChiroNUCCAAR>(read);
    ASSERT_NE(readAr, nullptr);
    EXPECT_TRUE(readAr->ShowsVerticalLine());
    EXPECT_EQ(readAr->GetPoints(), kArPoints);
}

TEST(NuccaAr, WithFivePointsOnlyTheCrossesOfTheDerivedPointsKnownSoFar)
{
    FakeImage image;
    for (std::size_t n = 0; n < 6; ++n) {
        const auto ar = RestingTool<CAnnotationChiroNUCCAAR>({kArPoints.begin(), kArPoints.begin() + n});
        g::RecordingCanvas canvas;
        ar->Draw(image, canvas);
        // The first midpoint needs two points, the first group point three and the second midpoint
        // five. So n = 4 gives two crosses (4 lines) and n = 5 gives three (6 lines). The axis and
        // the guide wait for the sixth point.
        const std::size_t crosses = (n > 1) + (n > 2) + (n > 4);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 2 * crosses) << n;
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), n);
    }
}

TEST(NuccaVfl, DirectionRunsBetweenTheGroupCentresAndPointsRightWhateverTheClickOrder)
{
    // Exchanges the groups but keeps the order inside each. Unflipped, one of the two orders would
    // give (-200, -20) instead of (200, 20), so equal results show that the sign is settled by x.
    std::vector<POINT> swapped(kVflPoints.begin() + 4, kVflPoints.end());
    swapped.insert(swapped.end(), kVflPoints.begin(), kVflPoints.begin() + 4);
    // Centres (100, 200) and (300, 220): the unit vector of (200, 20).
    const double x = 200.0 / std::sqrt(40400.0), y = 20.0 / std::sqrt(40400.0);
    ExpectDirection(RestingTool<CAnnotationChiroNUCCAVFL>(kVflPoints)->GetDirection(), x, y, "as clicked");
    ExpectDirection(RestingTool<CAnnotationChiroNUCCAVFL>(swapped)->GetDirection(), x, y, "groups swapped");

    // Centres on one column: the line points up or down as the groups lie, never flipped.
    const std::vector<POINT> upright{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 40}, {0, 40}, {0, 40}, {0, 40}};
    // With equal x there is no right-hand side to choose, and the sign shows the underlying order:
    // from the second group's centre (0, 40) to the first's (0, 0), which is up the image.
    ExpectDirection(RestingTool<CAnnotationChiroNUCCAVFL>(upright)->GetDirection(), 0.0, -1.0, "C1 above C2");

    std::vector<POINT> seven = kVflPoints;
    seven.pop_back();
    ExpectDirection(RestingTool<CAnnotationChiroNUCCAVFL>(seven)->GetDirection(), 0.0, 0.0, "seven points");
    const std::vector<POINT> sameCentres(8, POINT{5, 5});
    ExpectDirection(RestingTool<CAnnotationChiroNUCCAVFL>(sameCentres)->GetDirection(), 0.0, 0.0, "one centre");
}

TEST(NuccaVfl, EightClicksMakeTheToolAndItsFigureIsTheCentreCrossesAndTheLongLine)
{
    FakeImage image;
    CAnnotationChiroNUCCAVFL vfl;
    for (std::size_t k = 0; k + 1 < kVflPoints.size(); ++k) {
        EXPECT_FALSE(vfl.OnLButtonDown(image, kVflPoints[k])) << k;
        // The move shifts only the point following the pointer. Its row 7 occurs nowhere in
        // kVflPoints, so the comparison after the last click would expose a moved position that
        // the next click had not replaced.
        EXPECT_TRUE(vfl.OnMouseMove(image, {int(k) * 3, 7}));
    }
    EXPECT_TRUE(vfl.OnLButtonDown(image, kVflPoints.back()));
    EXPECT_EQ(vfl.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(vfl.GetPoints(), kVflPoints);

    g::RecordingCanvas canvas;
    vfl.Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 8u) << "a handle on every point";
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<g::PointF> centres = CrossCentres(canvas);
    EXPECT_EQ(centres[0], g::PointF(100, 200));
    EXPECT_EQ(centres[1], g::PointF(300, 220));
    // From A - 10 (B - A) to A + 11 (B - A).
    EXPECT_EQ(lines[4].points[0], g::PointF(-1900, 0));
    EXPECT_EQ(lines[4].points[1], g::PointF(2300, 420));

    // With only the first group: its cross, no line.
    g::RecordingCanvas partial;
    // The fifth point gets its handle but forms no second centre, which leaves the two lines of
    // one cross.
    RestingTool<CAnnotationChiroNUCCAVFL>({kVflPoints.begin(), kVflPoints.begin() + 5})->Draw(image, partial);
    EXPECT_EQ(partial.CallsOf(g::CallKind::DrawLine).size(), 2u);
    EXPECT_EQ(partial.CallsOf(g::CallKind::FillRectangle).size(), 5u);
}

TEST(NuccaVsp, TheFourthClickAddsTheConstructionPairThreeInchesAboveAndTheOffsetFollows)
{
    FakeImage image;
    image.SetSquareSpacing(0.2);
    CAnnotationChiroNUCCAVSP vsp;
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(vsp.OnLButtonDown(image, kVspClicks[k]));
    }
    EXPECT_TRUE(vsp.OnLButtonDown(image, kVspClicks[3]));
    EXPECT_EQ(vsp.GetState(), CTarnAnnotation::kStateIdle);
    // 381 pixels (76.2 mm) above the first pair's midpoint (120, 500), 127 pixels (25.4 mm) to either side.
    EXPECT_EQ(vsp.GetPoints(),
              (std::vector<POINT>{{100, 500}, {140, 500}, {110, 300}, {150, 300}, {-7, 119}, {247, 119}}));
    // The apex below the second pair lands at (130, 327), 10 pixels right of the vertical through (120, 500).
    EXPECT_DOUBLE_EQ(vsp.GetValue(image), 2.0);
    ExpectDirection(vsp.GetDirection(), 0.0, -1.0, "towards the construction pair");

    // A click on a creating tool that already holds more points than it takes gives it up.
    CAnnotationChiroNUCCAVSP over;
    over.SetPoints(std::vector<POINT>(5, POINT{1, 1}));
    // True is returned here as well as after a completed creation, so the state tells the two
    // apart: passive when given up, idle when finished. The points stay as they were.
    EXPECT_TRUE(over.OnLButtonDown(image, {9, 9}));
    EXPECT_EQ(over.GetState(), CTarnAnnotation::kStatePassive);
    EXPECT_EQ(over.GetPoints().size(), 5u);
}

TEST(NuccaVsp, ConstructionPairRisesTowardsTheTopOfTheViewAndFollowsTheSpacing)
{
    struct Case {
        int rotation;
        std::optional<PixelSize> spacing;
        std::vector<POINT> pair;
    };
    // Distances are rounded to whole pixels: 25.4 / 0.3 = 84.67 becomes 85, giving 120 - 85 = 35
    // and 120 + 85 = 205. At 180 degrees the rise changes sign, 500 + 381 = 881.
    const Case cases[] = {
        {0, PixelSize{0.2, 0.2}, {{-7, 119}, {247, 119}}},
        {180, PixelSize{0.2, 0.2}, {{-7, 881}, {247, 881}}}, // shown upside down: the pair goes below
        {0, std::nullopt, {{95, 424}, {145, 424}}},          // no spacing: counted in pixels, 76 up and 25 aside
        // The rise in pixels of the height, the half-width in pixels of the width: 381 up, 85 aside.
        {0, PixelSize{0.3, 0.2}, {{35, 119}, {205, 119}}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetRotation(c.rotation);
        SetPixelSizeOrNone(image, c.spacing);
        // Read with only its clicked points: the first draw of the resting tool adds the pair.
        const AnnotationPtr vsp = FigureFromXml("TA_ANNO_CHIRO_NUCCA_VSP", kVspClicks);
        ASSERT_NE(vsp, nullptr);
        g::RecordingCanvas canvas;
        vsp->Draw(image, canvas);
        ASSERT_EQ(vsp->GetPoints().size(), 6u) << c.rotation;
        EXPECT_EQ(vsp->GetPoints()[4], c.pair[0]) << c.rotation;
        EXPECT_EQ(vsp->GetPoints()[5], c.pair[1]) << c.rotation;
        // That pass still drew the tool as it was read: the vertical through the first pair, no pair cross.
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 5u) << c.rotation;
    }
}

TEST(NuccaVsp, FiguresAndValuesForEachPointCount)
{
    FakeImage image;
    image.SetSquareSpacing(0.2);
    std::vector<POINT> six = kVspClicks;
    six.push_back({-7, 119});
    six.push_back({247, 119});

    g::RecordingCanvas canvas;
    RestingTool<CAnnotationChiroNUCCAVSP>(six)->Draw(image, canvas);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 7u) << "three crosses and the reference line";
    const std::vector<g::PointF> centres = CrossCentres(canvas);
    EXPECT_EQ(centres[0], g::PointF(120, 500));
    EXPECT_EQ(centres[1], g::PointF(130, 327));
    EXPECT_EQ(centres[2], g::PointF(120, 119));
    // From I - 100 (K - I) to I + 101 (K - I).
    EXPECT_EQ(lines[6].points[0], g::PointF(120, 38600));
    EXPECT_EQ(lines[6].points[1], g::PointF(120, -37981));

    // Being created with four points: no construction pair yet, the vertical from 3000 above to 3001 below.
    CAnnotationChiroNUCCAVSP creating;
    creating.SetPoints(kVspClicks);
    g::RecordingCanvas vertical;
    creating.Draw(image, vertical);
    EXPECT_EQ(creating.GetPoints().size(), 4u);
    const auto verticalLines = vertical.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(verticalLines.size(), 5u);
    EXPECT_EQ(verticalLines[4].points[0], g::PointF(120, -2500));
    EXPECT_EQ(verticalLines[4].points[1], g::PointF(120, 3501));
    EXPECT_DOUBLE_EQ(creating.GetValue(image), 2.0) << "the apex's horizontal offset";

    // Five points (only from XML): the value falls back to the horizontal offset; no direction and no
    // reference line, since the construction pair is incomplete.
    std::vector<POINT> five = six;
    five.pop_back();
    const auto partial = RestingTool<CAnnotationChiroNUCCAVSP>(five);
    g::RecordingCanvas fivePass;
    partial->Draw(image, fivePass);
    // Two crosses and nothing else: the vertical is drawn for four points but not for five.
    // Drawing does not complete the half pair either, so the count stays at five.
    EXPECT_EQ(fivePass.CallsOf(g::CallKind::DrawLine).size(), 4u);
    EXPECT_EQ(partial->GetPoints().size(), 5u);
    EXPECT_DOUBLE_EQ(partial->GetValue(image), 2.0);
    ExpectDirection(partial->GetDirection(), 0.0, 0.0, "five points");

    for (std::size_t n : {0u, 1u, 3u}) {
        const auto few = RestingTool<CAnnotationChiroNUCCAVSP>({kVspClicks.begin(), kVspClicks.begin() + n});
        g::RecordingCanvas fewPass;
        few->Draw(image, fewPass);
        EXPECT_EQ(fewPass.CallsOf(g::CallKind::FillRectangle).size(), n);
        // One point has no midpoint and draws no cross, while three points give the first pair's
        // cross. The third point alone adds neither a second cross nor the vertical.
        EXPECT_EQ(fewPass.CallsOf(g::CallKind::DrawLine).size(), n < 2 ? 0u : 2u) << n;
        EXPECT_EQ(few->GetValue(image), 0.0) << n;
        ExpectDirection(few->GetDirection(), 0.0, 0.0, "too few points");
        EXPECT_EQ(few->GetPoints().size(), n) << "nothing added";
    }
}

// Without a draw the construction pair is not added, and the direction is (0, 1), opposite to the
// (0, -1) of the completed tool. The rows include 0 and a negative one to show that the result
// does not depend on where the first pair lies, even though the second pair is 200 pixels above
// it.
TEST(NuccaVsp, WithOnlyItsClickedPointsItsDirectionIsStraightDownTheImageOnEveryRow)
{
    for (const int row : {500, 1, 0, -40}) {
        const auto vsp =
            RestingTool<CAnnotationChiroNUCCAVSP>({{100, row}, {140, row}, {110, row - 200}, {150, row - 200}});
        ExpectDirection(vsp->GetDirection(), 0.0, 1.0, "clicked points only");
    }
}

TEST(NuccaVertexTools, RegionIsEmptiedWhenThePointsConvertAndKeptWhenTheyDoNot)
{
    FakeImage image;
    const auto vsp = RestingTool<CAnnotationChiroNUCCAVSP>(kVspClicks);
    // The region starts with an area, so an empty result can only come from the call. The second
    // region starts the same way, and there its remaining area shows that a failed conversion
    // leaves it untouched.
    g::Region region(g::RectF(0, 0, 100, 100));
    vsp->AddUpdateRegion(image, region);
    EXPECT_TRUE(region.IsEmpty());

    // From here on image points cannot be converted to the screen, and the same tool that emptied
    // the region above must neither change the region nor draw.
    image.fail.imageToScreen = true;
    g::Region kept(g::RectF(0, 0, 100, 100));
    vsp->AddUpdateRegion(image, kept);
    EXPECT_FALSE(kept.IsEmpty());
    g::RecordingCanvas canvas;
    vsp->Draw(image, canvas);
    EXPECT_TRUE(canvas.Calls().empty()) << "no handles either";
}

} // namespace

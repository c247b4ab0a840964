/*
 * Builds the three curve figures from XML or from clicks, draws them on a recording canvas and
 * compares the arcs, crosses, labels and handles recorded there. The chord curve derives its
 * radius from points 0 and 1 when none is known, the ideal curve stands on one point with standard
 * values, and the perfect curve runs through three points. Drawing changes the figures: it fills
 * in an unknown radius and gives the ideal curve the box its update region needs, so the order of
 * calls within a test matters. The helpers return a null pointer for a figure that was refused.
 */
#include "annotation/chiro/curves/AnnotationChiroCurve.h"
#include "annotation/chiro/curves/AnnotationChiroIdealCurve.h"
#include "annotation/chiro/curves/AnnotationChiroPerfectCurve.h"
#include "annotation/chiro/curves/CurveTestSupport.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// -1 marks a radius that is not set. Loading keeps it, and the first drawing with three points or
// the first radius key replaces it by the one derived from the chord.
const std::string kUnknownRadius = "<radius value=\"-1\"/>";
// Points 0 and 1 are the ends of a 200-pixel chord. Point 2 only picks the side of the bulge and
// carries the label; the arc does not pass through it. Here the arc crosses the row y = 200 at x =
// 128, while point 2 lies at x = 150.
const std::vector<POINT> kVerticalChord{{100, 100}, {100, 300}, {150, 200}};

// The cast gives a null pointer for no figure or one of another type, so a test can assert on the
// result before it uses it.
std::shared_ptr<CAnnotationChiroCurve> ChordCurve(const std::vector<POINT>& points, const std::string& children)
{
    return std::dynamic_pointer_cast<CAnnotationChiroCurve>(FigureFromXml("TA_ANNO_CHIRO_CURVE", points, children));
}

// A chord curve of unknown radius through p0 and p1 bulging towards side, drawn at 0.5 mm per pixel.
void DrawChordCurve(POINT p0, POINT p1, POINT side, g::RecordingCanvas& canvas)
{
    FakeImage image;
    // At 0.5 mm a chord of 200 pixels is 100 mm long. Its radius of 95.69 mm is again 191.39
    // pixels, so the spacing changes the label but not the drawn arc.
    image.SetSpacing(0.5, 0.5);
    ChordCurve({p0, p1, side}, kUnknownRadius)->Draw(image, canvas);
}

// Half the chord is 100 mm and half the arc 31.5 degrees, so the radius is 100 / sin(31.5) =
// 191.388 mm. The centre lies 191.388 x cos(31.5) = 163.19 pixels left of the chord, at x =
// -63.19.
TEST(ChordCurve, DerivesTheRadiusOfA63DegreeArcAndCentresItOnWholePixels)
{
    FakeImage image;
    image.SetSpacing(1.0, 1.0);
    const auto curve = ChordCurve(kVerticalChord, kUnknownRadius);
    ASSERT_NE(curve, nullptr);
    for (int pass = 0; pass < 2; ++pass) { // the derived radius is kept: a second drawing is the same
        SCOPED_TRACE(pass);
        g::RecordingCanvas canvas;
        curve->Draw(image, canvas);
        EXPECT_NEAR(curve->GetRadius(), 191.388, 0.0005);
        // The centre (-63.19, 200) truncated to (-63, 200): from there the chord ends lie 31.53 degrees off the
        // axis; a centre kept in floating point would give 62.99 degrees.
        EXPECT_EQ(LabelTexts(canvas), std::vector<std::string>{"191mm\n63.06\xC2\xB0"});
        const auto arcs = canvas.CallsOf(g::CallKind::DrawArc);
        ASSERT_EQ(arcs.size(), 1u);
        // Each edge of the box is truncated by itself. Left and right, -254.39 and 128.39, become
        // -254 and 128, which are 382 apart; top and bottom, 8.61 and 391.39, become 8 and 391,
        // which are 383 apart. So the box is not quite square.
        EXPECT_EQ(arcs[0].rect, g::RectF(-254, 8, 382, 383));
        EXPECT_NEAR(arcs[0].start, 31.53, 0.005);
        // Angles grow clockwise because y grows downwards. The arc starts at the lower end of the
        // chord and runs back through 0 degrees, the side of point 2, to the upper end.
        EXPECT_NEAR(arcs[0].sweep, -63.06, 0.005);
        EXPECT_FALSE(IsDashed(arcs[0]));
        EXPECT_EQ(CrossCentres(canvas), (std::vector<g::PointF>{{-63, 200}}));
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 3u) << "a handle on each point";
        EXPECT_EQ(LabelCalls(canvas)[0].rect.x, 150) << "label at point 2";
    }
    // The XML holds whole millimetres: a curve saved after a drawing is read back with a known
    // radius of 191, neither unknown nor 191.388.
    EXPECT_NE(WrittenXml(*curve).find("<radius value=\"191\"/>"), std::string::npos) << WrittenXml(*curve);
}

// The chord is 440 mm long, exactly twice the radius of 220, and that already counts as too long.
// A radius that is known is not replaced by one derived from the chord, so the label has to say
// why there is no arc.
TEST(ChordCurve, LumbarRadiusTooShortForTheChordSaysSo)
{
    FakeImage image(1000, 1000);
    image.SetSpacing(1.0, 1.0);
    const AnnotationPtr lumbar = CreateAnnotation("TA_ANNO_CHIRO_CURVE_LUMBAR");
    ASSERT_NE(lumbar, nullptr);
    // The lumbar name only chooses the starting radius; the figure itself carries the plain chord
    // curve's type, and its XML is read under that type.
    EXPECT_EQ(lumbar->GetType(), "TA_ANNO_CHIRO_CURVE");
    // No radius child is passed, so the 220 the figure was created with survives the load.
    ASSERT_EQ(lumbar->FromXML(ParseXml(FigureXml("TA_ANNO_CHIRO_CURVE", {{100, 100}, {540, 100}, {300, 200}}))), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<CAnnotationChiroCurve>(lumbar)->GetRadius(), 220.0);
    g::RecordingCanvas canvas;
    lumbar->Draw(image, canvas);
    EXPECT_EQ(LabelTexts(canvas), std::vector<std::string>{"220mm\nArch Not Possible"});
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawArc).empty());
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty()) << "no centre cross";
}

TEST(ChordCurve, BulgesTowardsPointTwoWhicheverWayItWasClicked)
{
    struct Case {
        POINT p0, p1, side;
    };
    // Each row holds one chord in both click orders. The first two rows keep point 2 while the
    // order changes, the other three move it to the other side as well. The last chord leans by
    // one pixel in 300, so its slope is steep but finite.
    const Case cases[] = {
        {{100, 100}, {100, 300}, {150, 200}}, {{100, 300}, {100, 100}, {150, 200}},
        {{100, 100}, {100, 300}, {50, 200}},  {{100, 300}, {100, 100}, {50, 200}},
        {{100, 200}, {300, 200}, {200, 150}}, {{300, 200}, {100, 200}, {200, 250}},
        {{100, 100}, {250, 310}, {220, 150}}, {{250, 310}, {100, 100}, {120, 250}},
        {{100, 100}, {101, 400}, {90, 250}},  {{101, 400}, {100, 100}, {110, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p0.x << "," << c.p0.y << " " << c.p1.x << "," << c.p1.y);
        g::RecordingCanvas canvas;
        DrawChordCurve(c.p0, c.p1, c.side, canvas);
        const auto arcs = canvas.CallsOf(g::CallKind::DrawArc);
        ASSERT_EQ(arcs.size(), 1u);
        // The short way round is wanted. The long way, about 297 degrees, would have the same box
        // and the same ends, so only the sweep tells them apart.
        EXPECT_LE(std::fabs(arcs[0].sweep), 180.0);
        EXPECT_NEAR(std::fabs(arcs[0].sweep), 63.0, 1.0);
        const std::vector<g::PointF> centre = CrossCentres(canvas);
        ASSERT_EQ(centre.size(), 1u);
        const POINT o{int(centre[0].x), int(centre[0].y)};
        // Points on opposite sides of a line give cross products of opposite sign, so their
        // product is negative whichever sign means left. In the first case the centre (-63, 200)
        // lies left of the chord at x = 100 and point 2 right of it.
        EXPECT_LT(double(CrossProduct(c.p0, c.p1, o)) * double(CrossProduct(c.p0, c.p1, c.side)), 0.0)
            << "the centre lies across the chord from point 2";
        // The middle of the drawn arc lies on point 2's side.
        const double middle = (arcs[0].start + arcs[0].sweep / 2.0) * 3.14159265358979 / 180.0;
        // In the first case the middle angle is 31.53 - 63.06 / 2 = 0 and r is 382 / 2 = 191. That
        // puts the middle of the arc at (-63 + 191, 200) = (128, 200), right of the chord like
        // point 2.
        const double r = arcs[0].rect.width / 2.0;
        const POINT mid{int(o.x + r * std::cos(middle)), int(o.y + r * std::sin(middle))};
        EXPECT_GT(double(CrossProduct(c.p0, c.p1, mid)) * double(CrossProduct(c.p0, c.p1, c.side)), 0.0);
    }
}

TEST(ChordCurve, PointTwoOnTheChordLineTakesTheSideTheClickOrderGives)
{
    // A chord of 200 pixels at 0.5 mm: radius 95.69 mm, 191.39 pixels, the centre 163.19 pixels off the chord's
    // middle (200, 200) or (100, 200). Point 2 on the chord or its extension has no side: the centre goes
    // along (u.y, -u.x), u the unit vector from point 1 to point 0.
    struct Case {
        POINT p0, p1, side;
        g::PointF centre;
    };
    // In the first case u is (-1, 0), so the centre goes along (0, 1) to y = 200 + 163.19, cut to
    // 363. With the ends swapped it is 36.81, cut to 36. The cut goes towards zero: -63.19 becomes
    // -63, not -64.
    const Case cases[] = {
        {{100, 200}, {300, 200}, {200, 200}, {200, 363}},
        {{300, 200}, {100, 200}, {200, 200}, {200, 36}},
        {{100, 200}, {300, 200}, {400, 200}, {200, 363}},
        {{100, 100}, {100, 300}, {100, 200}, {-63, 200}},
        {{100, 300}, {100, 100}, {100, 50}, {263, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p0.x << "," << c.p0.y << " " << c.side.x << "," << c.side.y);
        g::RecordingCanvas canvas;
        DrawChordCurve(c.p0, c.p1, c.side, canvas);
        EXPECT_EQ(CrossCentres(canvas), std::vector<g::PointF>{c.centre});
        ASSERT_EQ(canvas.CallsOf(g::CallKind::DrawArc).size(), 1u);
    }
}

TEST(ChordCurve, FewerThanThreePointsDrawTheirHandlesOnly)
{
    FakeImage image;
    for (const std::vector<POINT>& points : {std::vector<POINT>{{10, 10}}, std::vector<POINT>{{10, 10}, {90, 90}}}) {
        const auto curve = ChordCurve(points, kUnknownRadius);
        g::RecordingCanvas canvas;
        curve->Draw(image, canvas);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), points.size());
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawArc).empty());
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty());
        // Without a third point the drawing leaves the unknown marker alone, so the radius can
        // still be derived once the points are complete.
        EXPECT_EQ(curve->GetRadius(), CChordArcTool::kUnknownRadius);
    }
}

TEST(ChordCurve, RadiusChildReadsAsAtofAndWithoutValueAs170)
{
    struct Case {
        std::string children;
        double radius;
    };
    // The number is read up to the first character that does not fit: 123.7mm gives 123.7, and abc
    // gives 0 rather than the unknown marker. A child without its value gives 170, and no child at
    // all leaves the -1 the figure was created with.
    const Case cases[] = {
        {"<radius value=\"150\"/>", 150.0}, {"<radius value=\"123.7mm\"/>", 123.7}, {"<radius/>", 170.0},
        {"<radius value=\"abc\"/>", 0.0},   {"", -1.0},
        // No radius any film can have: not set, so it is derived from the chord.
        {"<radius value=\"1e999\"/>", -1.0}, {"<radius value=\"-20000\"/>", -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        const auto curve = ChordCurve(kVerticalChord, c.children);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->GetRadius(), c.radius);
    }
}

TEST(ChordCurve, RadiusKeysChangeTheDerivedRadiusNotTheUnknownMarker)
{
    FakeImage image;
    image.SetSpacing(1.0, 1.0);
    // Before its first drawing the radius is unknown: the key derives it from the chord first, so one plus
    // key gives the 63-degree radius plus 5, never a fixed radius of 4.
    const auto curve = ChordCurve(kVerticalChord, kUnknownRadius);
    EXPECT_TRUE(curve->OnKeyDown(image, 187, 0));
    // One key press is a step of 5: 191.388 + 5 = 196.388, and the two minus keys below lead to
    // 186.388. No drawing is needed first, and the radius is derived only once, since it is known
    // after the first key.
    EXPECT_NEAR(curve->GetRadius(), 196.388, 0.0005);
    EXPECT_TRUE(curve->OnKeyDown(image, 189, 0));
    EXPECT_TRUE(curve->OnKeyDown(image, 189, 0));
    EXPECT_NEAR(curve->GetRadius(), 186.388, 0.0005);
    // A key the curve has no use for returns false. The ideal curve does take 219.
    EXPECT_FALSE(curve->OnKeyDown(image, 219, 0));

    // Without a chord there is nothing to derive from: the key is not taken and the radius stays unknown.
    CAnnotationChiroCurve empty(CChordArcTool::kUnknownRadius);
    EXPECT_FALSE(empty.OnKeyDown(image, 187, 0));
    EXPECT_EQ(empty.GetRadius(), CChordArcTool::kUnknownRadius);

    // A known radius has no bounds.
    CAnnotationChiroCurve small(3.0);
    EXPECT_TRUE(small.OnKeyDown(image, 189, 0));
    // 3 - 5 = -2 is kept as it is, where the ideal curve would put its radius back to 2.
    EXPECT_EQ(small.GetRadius(), -2.0);
}

TEST(ChordCurve, ThreeClicksPlaceTheChordAndTheSidePoint)
{
    FakeImage image;
    CAnnotationChiroCurve curve(CChordArcTool::kUnknownRadius);
    // A click that leaves the figure unfinished returns false and appends a copy of the clicked
    // point, which then follows the mouse. The click that completes the figure returns true and
    // appends nothing.
    EXPECT_FALSE(curve.OnLButtonDown(image, {10, 10}));
    EXPECT_EQ(curve.GetPoints(), (std::vector<POINT>{{10, 10}, {10, 10}}));
    EXPECT_TRUE(curve.OnMouseMove(image, {10, 90}));
    // The click sets the point to its own position (10, 100), not to the (10, 90) where the last
    // move left it.
    EXPECT_FALSE(curve.OnLButtonDown(image, {10, 100}));
    EXPECT_EQ(curve.GetPoints(), (std::vector<POINT>{{10, 10}, {10, 100}, {10, 100}}));
    EXPECT_TRUE(curve.OnMouseMove(image, {40, 50}));
    EXPECT_EQ(curve.GetPoints()[2], (POINT{40, 50}));
    EXPECT_TRUE(curve.OnLButtonDown(image, {30, 55}));
    EXPECT_EQ(curve.GetPoints(), (std::vector<POINT>{{10, 10}, {10, 100}, {30, 55}}));
    EXPECT_EQ(curve.GetState(), CTarnAnnotation::kStateIdle);
}

// A null result also means that the figure's values were refused; the test of unreadable numbers
// relies on this.
std::shared_ptr<CAnnotationChiroIdealCurve> IdealCurve(const std::vector<POINT>& points, const std::string& children)
{
    return std::dynamic_pointer_cast<CAnnotationChiroIdealCurve>(
        FigureFromXml("TA_ANNO_CHIRO_IDEAL_CURVE", points, children));
}

// The radius is fixed at -1 here, so a curve built with these children takes the standard radius
// when it is drawn.
std::string IdealChildren(const std::string& theta, const std::string& flipped)
{
    return "<theta value=\"" + theta + "\"/><phi value=\"0\"/><radius value=\"-1\"/><flipped value=\"" + flipped +
           "\"/>";
}

TEST(IdealCurve, DrawsItsArcOfTheStandardRadiusBesideItsPoint)
{
    struct Case {
        std::string flipped;
        double start; // left of the point, or right of it when flipped
    };
    // The sweep of 45 degrees puts the middle of the arc at 157.46 + 22.5 = 179.96 degrees, almost
    // exactly left of the point. Flipping adds 180 degrees to the start and leaves the sweep as it
    // is.
    for (const Case& c : {Case{"false", 157.46}, Case{"true", 337.46}}) {
        SCOPED_TRACE(c.flipped);
        FakeImage image(1000, 1000);
        image.SetSpacing(1.0, 1.0);
        const auto curve = IdealCurve({{500, 500}}, IdealChildren("45", c.flipped));
        ASSERT_NE(curve, nullptr);
        g::RecordingCanvas canvas;
        curve->Draw(image, canvas);
        EXPECT_EQ(curve->GetRadius(), 101.6);
        // The radius of 101.6 mm is 101.6 pixels here, so the edges at 398.4 and 601.6 are rounded
        // to 398 and 602. The chord curve truncates its edges instead.
        EXPECT_EQ(curve->GetArcBox(), (RECT{398, 398, 602, 602}));
        const auto arcs = canvas.CallsOf(g::CallKind::DrawArc);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_EQ(arcs[0].rect, g::RectF(398, 398, 204, 204));
        EXPECT_NEAR(arcs[0].start, c.start, 0.01);
        EXPECT_EQ(arcs[0].sweep, 45.0);
        const auto labels = LabelCalls(canvas);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, "45\xC2\xB0");
        EXPECT_EQ(labels[0].rect.x, 500);
        EXPECT_EQ(labels[0].rect.y, 520);
        EXPECT_EQ(CrossCentres(canvas), (std::vector<g::PointF>{{500, 500}}));
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty()) << "no handles";
    }
}

TEST(IdealCurve, WithoutItsPointDrawsNothing)
{
    FakeImage image;
    const auto curve = IdealCurve({}, IdealChildren("45", "false"));
    ASSERT_NE(curve, nullptr);
    g::RecordingCanvas canvas;
    curve->Draw(image, canvas);
    // A figure with no points still loads. The drawing has no centre to work from and must leave
    // the canvas untouched.
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST(IdealCurve, ValuesMustBeginWithANumber)
{
    struct Case {
        std::string theta;
        bool read;
        double value;
    };
    // Blanks before a number and text after it are accepted. With no number in front, or one too
    // large for a double, the whole figure is refused, where the chord curve reads abc as 0 and
    // 1e999 as not set.
    const Case cases[] = {
        {"40", true, 40.0}, {"  46.5deg", true, 46.5}, {"abc", false, 0.0},
        {"", false, 0.0},   {"1e999", false, 0.0},     {"nan", false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theta);
        const auto curve = IdealCurve({{500, 500}}, IdealChildren(c.theta, "false"));
        EXPECT_EQ(curve != nullptr, c.read);
        if (curve) {
            EXPECT_EQ(curve->GetTheta(), c.value);
        }
    }
    const auto flipped = IdealCurve({{500, 500}}, IdealChildren("45", "TRUE"));
    EXPECT_FALSE(flipped->IsFlipped()) << "only the exact text true";
}

TEST(IdealCurve, ASavedValueNoCurveCanHaveIsNotSetWithOneWarning)
{
    StartProcessLog();
    struct Case {
        std::string type;
        std::vector<POINT> points;
        std::string children;
        std::string label;
    };
    // 1e300 is a readable number, so the figures load and only the bad value is dropped. The
    // values fall back one by one: in the second case theta returns to 45, in the third theta
    // stays 40 and the radius alone is not set.
    const Case cases[] = {
        {"TA_ANNO_CHIRO_CURVE", kVerticalChord, "<radius value=\"1e300\"/>", "191mm\n63.06\xC2\xB0"},
        {"TA_ANNO_CHIRO_IDEAL_CURVE", {{500, 500}}, IdealChildren("1e300", "false"), "45\xC2\xB0"},
        {"TA_ANNO_CHIRO_IDEAL_CURVE", {{500, 500}}, "<theta value=\"40\"/><radius value=\"1e300\"/>", "40\xC2\xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        const LogCapture log;
        const AnnotationPtr curve = FigureFromXml(c.type, c.points, c.children);
        ASSERT_NE(curve, nullptr);
        // Each case has its own capture, and the count is taken before the drawing, so the one
        // warning comes from loading.
        EXPECT_EQ(log.Count("WARNING: Saved value "), 1) << log.Text();
        FakeImage image(1000, 1000);
        image.SetSpacing(1.0, 1.0);
        g::RecordingCanvas canvas;
        curve->Draw(image, canvas);
        EXPECT_EQ(LabelTexts(canvas), std::vector<std::string>{c.label});
    }
    // The standard radius stands in for the one not set.
    const auto ideal = IdealCurve({{500, 500}}, "<radius value=\"1e300\"/>");
    FakeImage image(1000, 1000);
    image.SetSpacing(1.0, 1.0);
    g::RecordingCanvas canvas;
    ideal->Draw(image, canvas);
    EXPECT_EQ(ideal->GetArcBox(), (RECT{398, 398, 602, 602}));
}

TEST(IdealCurve, WritesItsValuesWithTwoDecimals)
{
    // There is no radius child and no drawing, so the unknown marker itself is written, as -1.00.
    const auto curve = IdealCurve({{500, 500}}, "<theta value=\"40\"/><phi value=\"-3.5\"/><flipped value=\"true\"/>");
    const std::string xml = WrittenXml(*curve);
    EXPECT_NE(xml.find("<theta value=\"40.00\"/><phi value=\"-3.50\"/><radius value=\"-1.00\"/>"
                       "<flipped value=\"true\"/>"),
              std::string::npos)
        << xml;
}

TEST(IdealCurve, KeysTurnWidenAndMirrorWithinTheirLimits)
{
    FakeImage image;
    CAnnotationChiroIdealCurve curve(CAnnotationChiroIdealCurve::kUnknownRadius);
    // An unknown radius takes the standard one before a key changes it.
    EXPECT_TRUE(curve.OnKeyDown(image, 187, 0));
    // One press adds 2 to the standard 101.6. The sum is compared with a tolerance of a few last
    // places because these decimals are not exact in binary.
    EXPECT_DOUBLE_EQ(curve.GetRadius(), 103.6);
    // Fifty-one presses lead from 103.6 to 1.6. The next would give -0.4, so the radius is put to
    // 2, and each of the remaining eight finds 0 and puts it to 2 again.
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(curve.OnKeyDown(image, 189, 0));
    }
    EXPECT_EQ(curve.GetRadius(), 2.0) << "never below 1: from 2 it becomes 2 again";
    // Twenty presses are more than the way to the limit takes, so both loops end at a limit, 50 or
    // 35. What the key returns at the limit is not checked.
    for (int i = 0; i < 20; ++i) {
        curve.OnKeyDown(image, 221, 0);
    }
    EXPECT_EQ(curve.GetTheta(), 50.0);
    for (int i = 0; i < 20; ++i) {
        curve.OnKeyDown(image, 219, 0);
    }
    EXPECT_EQ(curve.GetTheta(), 35.0);
    EXPECT_TRUE(curve.OnKeyDown(image, 190, 0));
    EXPECT_TRUE(curve.OnKeyDown(image, 190, 0));
    EXPECT_TRUE(curve.OnKeyDown(image, 188, 0));
    // Two steps up and one down leave phi one step from where it began.
    EXPECT_EQ(curve.GetPhi(), 1.0);
    EXPECT_TRUE(curve.OnKeyDown(image, 70, 0));
    EXPECT_TRUE(curve.IsFlipped());
    EXPECT_FALSE(curve.OnKeyDown(image, 71, 0));
}

TEST(IdealCurve, UpdateRegionKeepsTheDrawnArcOut)
{
    FakeImage image(1000, 1000);
    const auto curve = IdealCurve({{500, 500}}, IdealChildren("45", "false"));
    g::Region before;
    curve->AddUpdateRegion(image, before);
    EXPECT_TRUE(before.IsEmpty()) << "nothing drawn yet";
    g::RecordingCanvas canvas;
    curve->Draw(image, canvas);
    g::Region after;
    curve->AddUpdateRegion(image, after);
    // The part cut out is a square, not a disc: (349, 349) is gone although it lies about 213
    // pixels from the point (500, 500), while (347, 500) stays at only 153 pixels.
    EXPECT_FALSE(after.IsVisible({349, 349}));
    EXPECT_FALSE(after.IsVisible({650, 650}));
    EXPECT_TRUE(after.IsVisible({347, 500}));
}

// The left, top and right points of the circle with radius 100 around (100, 100).
const std::vector<POINT> kArc{{0, 100}, {100, 0}, {200, 100}};

TEST(PerfectCurve, ArcThroughThreePointsLabelledWithItsRadius)
{
    struct Case {
        std::optional<double> spacing;
        std::string label;
    };
    // The spacing changes only the label: 100 pixels are 50 mm at 0.5 mm per pixel, and without a
    // spacing the radius is given in pixels.
    for (const Case& c : {Case{std::nullopt, "100.00px"}, Case{0.5, "50.00mm"}}) {
        SCOPED_TRACE(c.label);
        FakeImage image;
        SetSpacingOrNone(image, c.spacing);
        const AnnotationPtr curve = FigureFromXml("TA_ANNO_CHIRO_PERFECT_CURVE", kArc);
        ASSERT_NE(curve, nullptr);
        g::RecordingCanvas canvas;
        // DrawnLabels does the drawing, so this call must come before the canvas is asked for its
        // arcs.
        ExpectSizeLabelBesideTheArcChord(DrawnLabels(*curve, image, canvas), c.label);
        const auto arcs = canvas.CallsOf(g::CallKind::DrawArc);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_EQ(arcs[0].rect, g::RectF(0, 0, 200, 200));
        // 180 degrees is point 0 on the left. Going clockwise, 270 is the top, where point 1 lies,
        // and 360 is point 2 on the right.
        EXPECT_EQ(arcs[0].start, 180.0);
        EXPECT_EQ(arcs[0].sweep, 180.0) << "over the top, through point 1";
        EXPECT_EQ(CrossCentres(canvas), (std::vector<g::PointF>{{100, 100}}));
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 3u);
    }
}

TEST(PerfectCurve, CollinearPointsDrawTheirHandlesOnly)
{
    FakeImage image;
    // No circle passes through three points on one line, so there is no radius to label and no
    // centre to mark.
    const AnnotationPtr curve = FigureFromXml("TA_ANNO_CHIRO_PERFECT_CURVE", {{0, 0}, {50, 0}, {100, 0}});
    g::RecordingCanvas canvas;
    curve->Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 3u);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty());
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawArc).empty());
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty());
}

TEST(PerfectCurve, AClickOnMoreThanThreePointsGivesTheCurveUp)
{
    FakeImage image;
    CAnnotationChiroPerfectCurve curve;
    EXPECT_FALSE(curve.OnLButtonDown(image, {0, 100}));
    EXPECT_FALSE(curve.OnLButtonDown(image, {100, 0}));
    // The second click left a copy of its point at the end, and the move shifts that copy. The
    // third click then sets it to (200, 100), so nothing of (150, 50) remains.
    EXPECT_TRUE(curve.OnMouseMove(image, {150, 50}));
    EXPECT_EQ(curve.GetPoints().back(), (POINT{150, 50}));
    EXPECT_TRUE(curve.OnLButtonDown(image, {200, 100}));
    EXPECT_EQ(curve.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(curve.GetPoints(), kArc);

    // Clicks stop at three points, so the fourth is set directly. The click returns true like one
    // that finishes the curve, but the state becomes passive instead of idle.
    CAnnotationChiroPerfectCurve four;
    four.SetPoints({{0, 0}, {1, 1}, {2, 0}, {3, 3}});
    EXPECT_TRUE(four.OnLButtonDown(image, {5, 5}));
    EXPECT_EQ(four.GetState(), CTarnAnnotation::kStatePassive);
}

} // namespace

// The NUCCA lines on the fake image: the IML's inch marks, the protractor's extensions and their labels,
// the S-line's ray, and the contact point's offset against the IML line.
#include "annotation/chiro/nucca/AnnotationChiroNUCCACONTACT.h"
#include "annotation/chiro/nucca/NuccaLines.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Stands in for a reference line by its type name alone. It takes a point list of whatever length,
// which lets a test put a line with too few points into the image's list.
std::shared_ptr<TestAnnotation> LineOfType(const std::string& type, std::vector<POINT> points)
{
    auto line = std::make_shared<TestAnnotation>(type);
    line->SetPoints(std::move(points));
    line->SetState(CTarnAnnotation::kStateIdle);
    return line;
}

// Keeps the order of drawing, since the tests compare segments by index, and drops the pens, which
// are checked separately where they matter.
std::vector<std::pair<g::PointF, g::PointF>> Segments(const g::RecordingCanvas& canvas)
{
    std::vector<std::pair<g::PointF, g::PointF>> segments;
    for (const g::DrawCall& call : canvas.CallsOf(g::CallKind::DrawLine)) {
        segments.emplace_back(call.points[0], call.points[1]);
    }
    return segments;
}

TEST(NuccaIml, InchMarksOnBothPointsAndOnTheCrossingWithTheFclLine)
{
    struct Case {
        const char* what;
        std::vector<POINT> fcl;
        std::vector<std::pair<g::PointF, g::PointF>> marks;
        int errors;
    };
    // Each mark is one inch long and centred on its point: 25.4 / 0.1 = 254 pixels, so 127 to
    // either side. Point 0 at x = 100 gives 227 and -27, point 1 at x = 400 gives 527 and 273.
    const std::pair<g::PointF, g::PointF> atPoint0{{227, 200}, {-27, 200}}, atPoint1{{527, 200}, {273, 200}};
    const Case cases[] = {
        {"no FCL line", {}, {atPoint0, atPoint1}, 0},
        {"a vertical FCL line", {{300, 0}, {300, 500}}, {atPoint0, atPoint1, {{427, 200}, {173, 200}}}, 0},
        {"a parallel FCL line", {{0, 300}, {10, 300}}, {atPoint0, atPoint1, atPoint0}, 0},
        {"an FCL line of one point", {{300, 0}}, {atPoint0, atPoint1}, 1},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSquareSpacing(0.1);
        if (!c.fcl.empty()) {
            image.annotations.Add(LineOfType("TA_ANNO_CHIRO_AO_FCL", c.fcl));
        }
        LogCapture log;
        const auto iml = RestingTool<CAnnotationChiroNUCCAIML>({{100, 200}, {400, 200}});
        g::RecordingCanvas canvas;
        iml->Draw(image, canvas);
        const auto drawn = Segments(canvas);
        // Fatal, because the loop below indexes both lists together.
        ASSERT_EQ(drawn.size(), c.marks.size()) << c.what;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            // 25.4 / 0.1 is a hair below 254 in floating point.
            EXPECT_NEAR(drawn[i].first.x, c.marks[i].first.x, 1e-9) << c.what << i;
            EXPECT_NEAR(drawn[i].second.x, c.marks[i].second.x, 1e-9) << c.what << i;
            EXPECT_EQ(drawn[i].first.y, 200.0);
            EXPECT_EQ(drawn[i].second.y, 200.0);
        }
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 2u) << c.what;
        EXPECT_EQ(log.Count("ERROR: Exception: ["), c.errors) << c.what;
    }
}

TEST(NuccaIml, TheInchMarkIsAnInchAlongEachAxisOfTheScreen)
{
    // Pixels 0.3 wide and 0.2 high: along the diagonal an inch spans 25.4 / 0.3 across and 25.4 / 0.2 down.
    FakeImage image;
    image.SetSpacing(0.3, 0.2);
    const auto iml = RestingTool<CAnnotationChiroNUCCAIML>({{100, 200}, {400, 500}});
    g::RecordingCanvas canvas;
    iml->Draw(image, canvas);
    const auto drawn = Segments(canvas);
    ASSERT_EQ(drawn.size(), 2u);
    // Half an inch along the diagonal's unit vector, each component divided by its own spacing:
    // about 29.9 pixels across and 44.9 down. On unequal pixels the mark is therefore steeper than
    // the line between the two points as it appears in pixel coordinates.
    const double across = 0.5 * std::sqrt(0.5) * 25.4 / 0.3, down = 0.5 * std::sqrt(0.5) * 25.4 / 0.2;
    EXPECT_NEAR(drawn[0].first.x, 100 + across, 1e-9);
    EXPECT_NEAR(drawn[0].first.y, 200 + down, 1e-9);
    EXPECT_NEAR(drawn[0].second.x, 100 - across, 1e-9);
    EXPECT_NEAR(drawn[0].second.y, 200 - down, 1e-9);
}

TEST(NuccaIml, DirectionReadsLeftToRight)
{
    // From point 0 to point 1 the raw vector is (-300, 300). It is reversed so that x is positive,
    // which is why y comes out negative; the order of the clicks has no influence.
    const auto iml = RestingTool<CAnnotationChiroNUCCAIML>({{400, 100}, {100, 400}});
    EXPECT_NEAR(iml->GetDirection().x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(iml->GetDirection().y, -std::sqrt(0.5), 1e-12);
}

TEST(NuccaProtractor, MainPointsGainTheirExtensionsOnceAndKeepThemOverManyDraws)
{
    struct Case {
        std::optional<PixelSize> spacing;
        std::vector<POINT> extensions;
        const char* label;
        double zoom = 1.0;
        std::vector<POINT> main = {{100, 100}, {200, 100}};
    };
    const Case cases[] = {
        {PixelSize{0.1, 0.1}, {{-154, 100}, {454, 100}}, "25.40mm"},
        // Without a spacing an inch is 25.4 pixels, and the lengths are in pixels.
        {std::nullopt, {{75, 100}, {225, 100}}, "25.00px"},
        // The points are image points: an inch of the image whatever the zoom.
        {PixelSize{0.1, 0.1}, {{-154, 100}, {454, 100}}, "25.40mm", 2.0},
        // Pixels 0.3 wide and 0.2 high along the diagonal: 25.4 / 0.3 across and 25.4 / 0.2 down, rounded.
        {PixelSize{0.3, 0.2}, {{40, 10}, {260, 290}}, "25.46mm", 1.0, {{100, 100}, {200, 200}}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        SetPixelSizeOrNone(image, c.spacing);
        image.SetZoom(c.zoom, c.zoom);
        const AnnotationPtr prot = FigureFromXml("TA_ANNO_CHIRO_NUCCA_PROT", c.main);
        ASSERT_NE(prot, nullptr);
        // The first draw adds the two extension points to the stored ones. The later passes check
        // that drawing again neither adds more nor lets the rounded positions drift.
        for (int pass = 0; pass < 10; ++pass) {
            g::RecordingCanvas canvas;
            prot->Draw(image, canvas);
            ASSERT_EQ(prot->GetPoints().size(), 4u) << pass;
            const std::vector<g::DrawCall> labels = LabelCalls(canvas);
            ASSERT_EQ(labels.size(), 2u);
            EXPECT_EQ(labels[0].text, c.label);
            EXPECT_EQ(labels[1].text, c.label);
            EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 2u) << "handles on the main points";
        }
        EXPECT_EQ(prot->GetPoints()[2], c.extensions[0]);
        EXPECT_EQ(prot->GetPoints()[3], c.extensions[1]);
        // The added points become part of the saved figure, so a protractor read with two points
        // is written with four after it has been drawn.
        EXPECT_NE(WrittenXml(*prot).find(R"(<points count="4">)"), std::string::npos);
    }
}

TEST(NuccaProtractor, ExtensionsAreDashedWithTheirLengthTwoFontHeightsAboveTheirMiddle)
{
    FakeImage image;
    image.SetSquareSpacing(0.1);
    // All four points are given, so drawing has nothing to add and uses the extensions as they
    // stand.
    const auto prot = RestingTool<CAnnotationChiroNUCCAPROT>({{100, 100}, {200, 100}, {-154, 100}, {454, 100}});
    g::RecordingCanvas canvas;
    prot->Draw(image, canvas);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    // The indices used below rest on the drawing order: 0 is the main line, 1 to 4 are the two
    // crosses, 5 and 6 the extensions, each running from its main point outwards.
    ASSERT_EQ(lines.size(), 7u) << "main line, two crosses, two extensions";
    EXPECT_EQ(lines[5].points, (std::vector<g::PointF>{{100, 100}, {-154, 100}}));
    EXPECT_EQ(lines[6].points, (std::vector<g::PointF>{{200, 100}, {454, 100}}));
    EXPECT_EQ(lines[0].pen->GetDashStyle(), g::DashStyle::Solid);
    EXPECT_EQ(lines[5].pen->GetDashStyle(), g::DashStyle::Dash);
    const std::vector<g::DrawCall> labels = LabelCalls(canvas);
    ASSERT_EQ(labels.size(), 2u);
    const double h = labels[0].font->GetHeight();
    const double w = canvas.MeasureString("25.40mm", *labels[0].font).width;
    // The label is centred on the extension's middle: (100 - 154) / 2 = -27 for the first, (200 +
    // 454) / 2 = 327 for the second. The offsets are truncated to whole pixels before they are
    // added, so the expectation must truncate in the same way.
    EXPECT_EQ(labels[0].rect.x, -27 + std::trunc(-0.5 * w));
    EXPECT_EQ(labels[0].rect.y, 100 - std::trunc(2 * h));
    EXPECT_EQ(labels[1].rect.x, 327 + std::trunc(-0.5 * w));
}

// Extensions are added to exactly two points and used with exactly four. With three or five, even
// the crosses are left out, which leaves a single line.
TEST(NuccaProtractor, IncompleteCountsAreLeftAloneAndDrawOnlyTheMainLine)
{
    FakeImage image;
    for (const std::size_t n : {3u, 5u}) {
        std::vector<POINT> points{{100, 100}, {200, 100}, {-154, 100}, {454, 100}, {600, 100}};
        points.resize(n);
        const AnnotationPtr prot = FigureFromXml("TA_ANNO_CHIRO_NUCCA_PROT", points);
        for (int pass = 0; pass < 10; ++pass) {
            g::RecordingCanvas canvas;
            prot->Draw(image, canvas);
            EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 1u) << n;
        }
        EXPECT_EQ(prot->GetPoints(), points) << "drawing never adds points to a protractor of " << n;
    }
}

// Moving a main point re-lays both extensions on the new line, at their distances from the main
// points after the move. Moving an extension keeps it on the line and leaves the other three
// points alone.
TEST(NuccaProtractor, MovingPointsDragsTheExtensionsAlongTheLine)
{
    struct Case {
        const char* what;
        std::vector<POINT> before;
        std::size_t index;
        POINT moved;
        std::vector<POINT> after;
    };
    const Case cases[] = {
        // a = floor(111.8) = 111 behind point 0 and b = 60 beyond point 1, along the new diagonal.
        {"main point 0",
         {{100, 100}, {200, 100}, {50, 100}, {260, 100}},
         0,
         {100, 0},
         {{100, 0}, {200, 100}, {21, -78}, {242, 142}}},
        // An extension of 2 pixels becomes 50.
        {"main point 1",
         {{100, 100}, {200, 100}, {98, 100}, {203, 100}},
         1,
         {300, 100},
         {{100, 100}, {300, 100}, {50, 100}, {397, 100}}},
        {"an extension slides onto the line",
         {{100, 100}, {200, 200}, {50, 50}, {250, 250}},
         2,
         {60, 0},
         {{100, 100}, {200, 200}, {60, 60}, {250, 250}}},
        {"on a vertical line an extension keeps its height",
         {{100, 100}, {100, 300}, {100, 50}, {100, 350}},
         3,
         {140, 0},
         {{100, 100}, {100, 300}, {100, 50}, {140, 350}}},
        {"with three points a main point is only set",
         {{100, 100}, {200, 100}, {50, 100}},
         0,
         {100, 0},
         {{100, 0}, {200, 100}, {50, 100}}},
    };
    FakeImage image;
    for (const Case& c : cases) {
        const auto prot = RestingTool<CAnnotationChiroNUCCAPROT>(c.before);
        prot->SetScreenPoint(image, c.index, c.moved);
        EXPECT_EQ(prot->GetPoints(), c.after) << c.what;
    }
}

TEST(NuccaProtractor, TwoClicksMakeTheMainPointsAndTheOrthoNameKeepsTheNuccaType)
{
    FakeImage image;
    CAnnotationChiroNUCCAPROT prot;
    // The first click reports false and the second true, as the tool is finished with its second
    // main point.
    EXPECT_FALSE(prot.OnLButtonDown(image, {10, 10}));
    EXPECT_TRUE(prot.OnMouseMove(image, {40, 30}));
    EXPECT_TRUE(prot.OnLButtonDown(image, {50, 30}));
    EXPECT_EQ(prot.GetState(), CTarnAnnotation::kStateIdle);
    // The position from the mouse move is provisional and is replaced by the second click. The
    // list holds two points, since extensions are added by drawing and nothing has been drawn yet.
    EXPECT_EQ(prot.GetPoints(), (std::vector<POINT>{{10, 10}, {50, 30}}));

    const AnnotationPtr ortho = CreateAnnotation("TA_ANNO_CHIRO_ORTHO_PROT");
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(ortho->GetType(), "TA_ANNO_CHIRO_NUCCA_PROT");
    EXPECT_TRUE(ortho->IsAnalysisMember());
}

TEST(NuccaSLine, RayFromPointZeroThirtyOneTimesTheDistanceOfItsPoints)
{
    FakeImage image;
    const auto sline = RestingTool<CAnnotationChiroNUCCASLINE>({{10, 10}, {12, 10}});
    g::RecordingCanvas canvas;
    sline->Draw(image, canvas);
    // The points are 2 pixels apart, so the ray is 31 * 2 = 62 pixels long and ends at x = 10 + 62
    // = 72, well past point 1.
    EXPECT_EQ(Segments(canvas), (std::vector<std::pair<g::PointF, g::PointF>>{{{10, 10}, {72, 10}}}));
    EXPECT_EQ(sline->GetDirection().x, 0.0) << "the S-line gives no direction";
}

TEST(NuccaAcl, InchExtensionsBeyondBothEndsTheSecondOnePixelShorter)
{
    FakeImage image;
    const auto acl = RestingTool<CAnnotationChiroNUCCAACL>({{0, 50}, {100, 50}});
    g::RecordingCanvas canvas;
    acl->Draw(image, canvas);
    const auto drawn = Segments(canvas);
    // Two segments in all: the extensions are drawn, but no line joins the two points.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].first, g::PointF(0, 50));
    // The image has been given no spacing, so an inch counts as 25.4 pixels: 0 - 25.4 on the left,
    // 100 + 25.4 - 1 = 124.4 on the right.
    EXPECT_NEAR(drawn[0].second.x, -25.4, 1e-9);
    EXPECT_EQ(drawn[1].first, g::PointF(100, 50));
    EXPECT_NEAR(drawn[1].second.x, 124.4, 1e-9);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 2u);

    // Points that meet draw only their handles.
    g::RecordingCanvas same;
    // Equal points give no direction in which to extend.
    RestingTool<CAnnotationChiroNUCCAACL>({{10, 10}, {10, 10}})->Draw(image, same);
    EXPECT_TRUE(same.CallsOf(g::CallKind::DrawLine).empty());
    EXPECT_EQ(same.CallsOf(g::CallKind::FillRectangle).size(), 2u);
}

TEST(NuccaAcl, ParallelToTheNuccaPlLineItTakesTheNextColourSet)
{
    // The colour sets replaced next are shared settings, so this guard has to come before the
    // assignment.
    ScopedDisplaySettings keep;
    DisplaySettings().colorSets = {{0xFF112233u, 0xFF445566u}, {0xFF778899u, 0xFFAABBCCu}};
    // Both are the first colour of their set: the ACL's own set is the first, and the next one is
    // the second.
    const g::Color own(0xFF112233u), next(0xFF778899u);
    struct Case {
        const char* what;
        std::vector<POINT> acl;
        std::vector<POINT> pl;
        g::Color colour;
    };
    const Case cases[] = {
        {"0.11 degrees apart", {{0, 50}, {100, 50}}, {{0, 10}, {1000, 12}}, next},
        {"the other way round", {{100, 50}, {0, 50}}, {{0, 10}, {1000, 12}}, next},
        {"0.29 degrees apart", {{0, 50}, {100, 50}}, {{0, 10}, {1000, 15}}, own},
        // Unit vectors whose dot product rounds a hair above 1.
        {"exactly parallel", {{100, 100}, {101, 105}}, {{0, 0}, {1, 5}}, next},
        {"no PL line", {{0, 50}, {100, 50}}, {}, own},
    };
    for (const Case& c : cases) {
        FakeImage image;
        if (!c.pl.empty()) {
            image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_NUCCA_PL", c.pl));
        }
        g::RecordingCanvas canvas;
        RestingTool<CAnnotationChiroNUCCAACL>(c.acl)->Draw(image, canvas);
        const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
        ASSERT_EQ(lines.size(), 2u) << c.what;
        EXPECT_EQ(lines[0].pen->GetColor(), c.colour) << c.what;
        EXPECT_EQ(lines[1].pen->GetColor(), c.colour) << c.what;
    }
}

TEST(NuccaAcl, DirectionOnlyWithExactlyTwoPoints)
{
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(RestingTool<CAnnotationChiroNUCCAACL>({{100, 0}, {0, 100}})->GetDirection().x, r, 1e-12);
    // The vector (-100, 100) is turned to read left to right, which makes y negative. A third
    // point takes the direction away altogether.
    EXPECT_NEAR(RestingTool<CAnnotationChiroNUCCAACL>({{100, 0}, {0, 100}})->GetDirection().y, -r, 1e-12);
    EXPECT_EQ(RestingTool<CAnnotationChiroNUCCAACL>({{100, 0}, {0, 100}, {5, 5}})->GetDirection().x, 0.0);
}

TEST(NuccaPl, CarriesItsOwnTypeAndIsFoundAsThePlLine)
{
    const AnnotationPtr pl = CreateAnnotation("TA_ANNO_CHIRO_NUCCA_PL");
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->GetType(), "TA_ANNO_CHIRO_NUCCA_PL");
    EXPECT_EQ(pl->GetAliasTypeName(), "TA_ANNO_CHIRO_UC_PL");
    AnnotationList list;
    list.Add(pl);
    // The look-up by type also accepts the alias, so code that asks for the UC_PL line gets the
    // NUCCA one.
    EXPECT_EQ(list.FindFirstByType("TA_ANNO_CHIRO_UC_PL"), pl);
}

// The offset is the IML end's y minus the contact's y, times the vertical spacing, so it is
// positive when the contact lies above that end. The end is chosen first, by its nearness to the
// contact.
TEST(NuccaContact, OffsetIsTheVerticalDifferenceFromTheNearerImlEnd)
{
    struct Case {
        const char* what;
        POINT contact;
        std::vector<std::vector<POINT>> imls; // in the order they are added
        double offset;
        std::pair<double, double> spacing = {0.2, 0.2};
    };
    const Case cases[] = {
        {"nearer first end, above it", {150, 300}, {{{100, 320}, {400, 250}}}, 4.0},
        {"nearer second end, below it", {390, 300}, {{{100, 320}, {400, 250}}}, -10.0},
        {"halfway takes the second end", {250, 285}, {{{100, 320}, {400, 250}}}, -7.0},
        {"a horizontal distance counts nothing", {0, 100}, {{{500, 100}, {900, 100}}}, 0.0},
        {"no IML line", {150, 300}, {}, 0.0},
        {"an IML line of one point", {150, 300}, {{{100, 320}}}, 0.0},
        {"an IML line of three points", {150, 300}, {{{100, 320}, {400, 250}, {500, 250}}}, 0.0},
        {"only the first IML line counts", {150, 300}, {{{100, 320}, {400, 250}}, {{150, 0}, {150, 0}}}, 4.0},
        // Only the vertical difference counts, so only the vertical spacing.
        {"pixels 0.3 wide and 0.2 high", {150, 300}, {{{100, 320}, {400, 250}}}, 4.0, {0.3, 0.2}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSpacing(c.spacing.first, c.spacing.second);
        for (const auto& points : c.imls) {
            image.annotations.Add(RestingTool<CAnnotationChiroNUCCAIML>(points));
        }
        const auto contact = RestingTool<CAnnotationChiroNUCCACONTACT>({c.contact});
        EXPECT_NEAR(contact->GetContactOffset(image), c.offset, 1e-9) << c.what;
    }
    // An annotation that only answers to the IML's name by its alias is not the IML line.
    FakeImage image;
    image.annotations.Add(std::make_shared<AliasedTestAnnotation>("TA_ANNO_LINE", "TA_ANNO_CHIRO_NUCCA_IML"));
    EXPECT_EQ(RestingTool<CAnnotationChiroNUCCACONTACT>({{150, 300}})->GetContactOffset(image), 0.0);
    // A contact without its point gives 0 instead of reading a point that is not there.
    EXPECT_EQ(RestingTool<CAnnotationChiroNUCCACONTACT>({})->GetContactOffset(image), 0.0);
}

TEST(NuccaContact, OneClickPlacesThePointAndASecondGivesTheToolUp)
{
    FakeImage image;
    image.SetZoom(2.0, 2.0);
    CAnnotationChiroNUCCACONTACT contact;
    EXPECT_TRUE(contact.OnLButtonDown(image, {40, 60}));
    EXPECT_EQ(contact.GetState(), CTarnAnnotation::kStateIdle);
    // The click is in screen coordinates and the stored point in image coordinates: at zoom 2,
    // (40, 60) becomes (20, 30).
    EXPECT_EQ(contact.GetPoints(), (std::vector<POINT>{{20, 30}}));

    CAnnotationChiroNUCCACONTACT twice;
    // A tool that already has its point before the click: the click is still reported as handled,
    // but adds no point and turns the tool passive.
    twice.SetPoints({{1, 1}});
    EXPECT_TRUE(twice.OnLButtonDown(image, {40, 60}));
    EXPECT_EQ(twice.GetState(), CTarnAnnotation::kStatePassive);
    EXPECT_EQ(twice.GetPoints().size(), 1u);

    g::RecordingCanvas canvas;
    contact.Draw(image, canvas);
    ASSERT_EQ(canvas.Calls().size(), 1u) << "only the handle";
    EXPECT_EQ(canvas.Calls()[0].kind, g::CallKind::FillRectangle);
}

} // namespace

#include "annotation/chiro/uc/AnnotationChiroORTHOPL.h"
#include "annotation/chiro/uc/AnnotationChiroUCPL.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// A line filed as the ORTHO PL line, read from annotation XML as the overlay builder reads it.
AnnotationPtr OrthoPLFromXml(const std::vector<POINT>& points)
{
    AnnotationPtr line = CreateAnnotationFromXml(ParseXml(FigureXml("TA_ANNO_CHIRO_ORTHO_PL", points)));
    EXPECT_NE(line, nullptr);
    return line;
}

const std::vector<POINT> kLevelLineBelowReferences = {{100, 100}, {300, 100}, {50, 150}, {350, 150}};

// A reference line whose direction the test chooses, filed under the given key.
class ReferenceLine : public TestAnnotation {
public:
    ReferenceLine(std::string type, CVector3 direction) : TestAnnotation(std::move(type)), m_direction(direction) {}
    CVector3 GetDirection() const override { return m_direction; }

private:
    CVector3 m_direction;
};

// A PL line of the family that takes its side from the FCL line, as the AO and NUCCA PL lines do.
class FclSidedPL : public CAnnotationChiroUCPL {
public:
    FclSidedPL() : CAnnotationChiroUCPL("TA_ANNO_CHIRO_AO_AFP") {}
    bool CheckCSLSide(CTarnImage& image) override { return CheckCSLSideAgainst(image, "TA_ANNO_CHIRO_AO_FCL"); }
};

TEST(AnnotationChiroUCPL, NamesAndAliasOfTheFamily)
{
    const CAnnotationChiroUCPL generic;
    EXPECT_EQ(generic.GetType(), "TA_ANNO_CHIRO_UC_PL");
    EXPECT_EQ(generic.GetAliasTypeName(), "TA_ANNO_CHIRO_UC_PL");
    EXPECT_TRUE(generic.IsAnalysisMember());
    const AnnotationPtr ortho = CreateAnnotation("TA_ANNO_CHIRO_ORTHO_PL");
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(ortho->GetType(), "TA_ANNO_CHIRO_ORTHO_PL");
    EXPECT_EQ(ortho->GetAliasTypeName(), "TA_ANNO_CHIRO_UC_PL");
    EXPECT_EQ(CreateAnnotation("TA_ANNO_CHIRO_UC_PL"), nullptr) << "only the analyses' PL lines are created by name";
}

TEST(AnnotationChiroUCPL, ValueIsTheTiltDividedBy2Point4UnlessThereAreFourPoints)
{
    struct Case {
        std::vector<POINT> points;
        double value;
    };
    const Case cases[] = {
        {{{100, 100}, {200, 100}}, 0.0},
        {{{100, 200}, {200, 100}}, 18.75},  // right end higher by 45 degrees
        {{{200, 100}, {100, 200}}, 18.75},  // the same line drawn the other way
        {{{100, 100}, {200, 200}}, -18.75}, // right end lower
        {{{100, 200}, {200, 100}, {0, 0}}, 18.75},
        {{{100, 200}, {200, 100}, {0, 0}, {1, 1}, {2, 2}}, 18.75},
        // No line to measure: no tilt, and nothing read past the points.
        {{{100, 100}, {100, 100}}, 0.0},
        {{{100, 100}}, 0.0},
        {{}, 0.0},
    };
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    for (const Case& c : cases) {
        const AnnotationPtr line = OrthoPLFromXml(c.points);
        EXPECT_NEAR(line->GetValue(image), c.value, 1e-9) << c.points.size() << " points";
    }
}

TEST(AnnotationChiroUCPL, FourPointValueIsTheOffsetOfTheRightReferencePointBelowTheExtendedLine)
{
    struct Case {
        std::vector<POINT> points;
        std::optional<double> spacing;
        double value;
    };
    const Case cases[] = {
        {kLevelLineBelowReferences, 0.5, 25.0},
        // Without a spacing the offset is in pixels.
        {kLevelLineBelowReferences, std::nullopt, 50.0},
        // The foot of (350,150) on the extended line through (100,100) and (300,200) is (320,210): the
        // reference point lies 60 pixels above it.
        {{{100, 100}, {300, 200}, {50, 150}, {350, 150}}, 0.5, -30.0},
        // Point d is the right-hand reference point whatever the order the points were stored in.
        {{{300, 100}, {100, 100}, {350, 180}, {50, 150}}, 1.0, 80.0},
        // A line of no length measures from its one point.
        {{{100, 100}, {100, 100}, {50, 150}, {350, 150}}, 1.0, 50.0},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSquareSpacing(c.spacing);
        const AnnotationPtr line = OrthoPLFromXml(c.points);
        EXPECT_DOUBLE_EQ(line->GetValue(image), c.value);
    }
    FakeImage image;
    image.SetSpacing(2.0, 0.5);
    EXPECT_DOUBLE_EQ(OrthoPLFromXml(kLevelLineBelowReferences)->GetValue(image), 25.0) << "a vertical offset";
}

TEST(AnnotationChiroUCPL, AReferenceLineLeaningTheOtherWayExchangesTheReferencePoints)
{
    struct Entry {
        const char* key;
        const char* type;
        CVector3 direction;
    };
    struct Case {
        std::vector<Entry> entries;
        bool swapped;
    };
    const CVector3 leftLeaning{-0.1, -1.0, 0.0};
    const char* fcl = "TA_ANNO_CHIRO_AO_FCL";
    const Case cases[] = {
        {{{fcl, fcl, leftLeaning}}, true},
        {{{fcl, fcl, {0.1, -1.0, 0.0}}}, false},
        {{{fcl, fcl, {0.0, -1.0, 0.0}}}, false},
        // Only an annotation of exactly the reference type counts, searched from the first entry filed under
        // that type on.
        {{{fcl, "TA_ANNO_CHIRO_NUCCA_CSL", leftLeaning}}, false},
        {{{fcl, "TA_ANNO_CHIRO_NUCCA_CSL", {0.1, -1.0, 0.0}}, {"TA_ANNO_CHIRO_ZZZ", fcl, leftLeaning}}, true},
        {{{"TA_ANNO_CHIRO_ZZZ", fcl, leftLeaning}}, false},
        {{{"TA_ANNO_CHIRO_AAA", fcl, leftLeaning}, {fcl, fcl, {0.1, -1.0, 0.0}}}, false},
    };
    for (const Case& c : cases) {
        FakeImage image;
        for (const Entry& e : c.entries) {
            image.annotations.Insert(e.key, std::make_shared<ReferenceLine>(e.type, e.direction));
        }
        FclSidedPL line;
        line.SetPoints({{100, 100}, {300, 100}, {50, 150}, {350, 180}});
        line.SetState(CTarnAnnotation::kStateIdle);
        EXPECT_EQ(line.CheckCSLSide(image), c.swapped) << c.entries.size() << " " << c.entries[0].key;
        const CAnnotationChiroUCPL::PointRoles roles = line.GetPointRoles(image);
        EXPECT_EQ(roles.d, c.swapped ? 2u : 3u);
        EXPECT_DOUBLE_EQ(line.GetValue(image), c.swapped ? 50.0 : 80.0);
        // The generic line looks for a line type no annotation has, so the same list never swaps it.
        CAnnotationChiroUCPL generic;
        EXPECT_FALSE(generic.CheckCSLSide(image));
    }
}

TEST(AnnotationChiroUCPL, CreationClicksPlaceTheReferenceSegmentFarBeyondTheLine)
{
    FakeImage image;
    CAnnotationChiroUCPL line;
    EXPECT_FALSE(line.OnLButtonDown(image, {100, 100}));
    EXPECT_EQ(line.GetPoints(), (std::vector<POINT>{{100, 100}, {100, 100}}));
    EXPECT_TRUE(line.OnMouseMove(image, {300, 100}));
    EXPECT_EQ(line.GetPoints(), (std::vector<POINT>{{100, 100}, {300, 100}}));
    EXPECT_TRUE(line.OnLButtonDown(image, {300, 100}));
    EXPECT_EQ(line.GetState(), CTarnAnnotation::kStateIdle);
    // 200 screen pixels beyond each end; the left point lies off the image and keeps its exact pixel.
    EXPECT_EQ(line.GetPoints(), (std::vector<POINT>{{100, 100}, {300, 100}, {-100, 100}, {500, 100}}));
    EXPECT_FALSE(line.OnLButtonDown(image, {700, 700})) << "a click beside a finished line is not on it";
    EXPECT_EQ(line.GetPoints().size(), 4u);

    CAnnotationChiroORTHOPL ortho;
    EXPECT_FALSE(ortho.OnLButtonDown(image, {100, 100}));
    EXPECT_TRUE(ortho.OnLButtonDown(image, {300, 120}));
    EXPECT_EQ(ortho.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(ortho.GetPoints(), (std::vector<POINT>{{100, 100}, {300, 120}}));
}

TEST(AnnotationChiroUCPL, MovingAnEndReanchorsTheReferencePointsOnTheExtendedLine)
{
    struct Case {
        std::vector<POINT> points;
        double zoom;
        POINT screenPoint; // point 1 moves there
        std::vector<POINT> expected;
        std::optional<double> spacing = 1.0;
    };
    const Case cases[] = {
        // Reference points far outside stay where they are across, and drop onto the line.
        {kLevelLineBelowReferences, 1.0, {300, 140}, {{100, 100}, {300, 140}, {50, 90}, {350, 90}}},
        // Reference points inside the line's ends are pushed out to 10 screen pixels beyond them.
        {{{100, 100}, {300, 100}, {150, 150}, {250, 150}},
         1.0,
         {300, 100},
         {{100, 100}, {300, 100}, {90, 100}, {310, 100}}},
        // At zoom 2 ten screen pixels are five image pixels.
        {{{100, 100}, {300, 100}, {150, 150}, {250, 150}},
         2.0,
         {600, 200},
         {{100, 100}, {300, 100}, {95, 100}, {305, 100}}},
        // Without a spacing the screen has no millimetres to reach out by: the reference points only drop
        // onto the line.
        {{{100, 100}, {300, 100}, {150, 150}, {250, 150}},
         1.0,
         {300, 100},
         {{100, 100}, {300, 100}, {150, 100}, {250, 100}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSquareSpacing(c.spacing);
        image.SetZoom(c.zoom, c.zoom);
        const AnnotationPtr line = OrthoPLFromXml(c.points);
        line->SetScreenPoint(image, 1, c.screenPoint);
        EXPECT_EQ(line->GetPoints(), c.expected);
    }
}

TEST(AnnotationChiroUCPL, AFailedConversionLeavesThePoints)
{
    FakeImage image;
    image.fail.screenToImage = true;
    const AnnotationPtr line = OrthoPLFromXml(kLevelLineBelowReferences);
    line->SetScreenPoint(image, 1, {300, 140});
    EXPECT_EQ(line->GetPoints(), kLevelLineBelowReferences);
}

TEST(AnnotationChiroUCPL, DrawsTheExtendedLineTheReferenceCrossesAndOneInchDashes)
{
    struct Case {
        std::optional<double> spacing;
        double halfInch; // screen pixels
    };
    for (const Case c : {Case{0.5, 25.4}, Case{std::nullopt, 12.7}}) {
        FakeImage image;
        image.SetSquareSpacing(c.spacing);
        const AnnotationPtr line = OrthoPLFromXml(kLevelLineBelowReferences);
        g::RecordingCanvas canvas;
        line->Draw(image, canvas);
        const double w = 2.0; // one millimetre is two screen pixels; without a spacing the pen is 2 wide
        const auto squares = canvas.CallsOf(g::CallKind::FillRectangle);
        ASSERT_EQ(squares.size(), 2u) << "handles on the line's ends only, also at rest";
        EXPECT_EQ(squares[0].rect, g::RectF(100 - w, 100 - w, 2 * w, 2 * w));
        EXPECT_EQ(squares[1].rect, g::RectF(300 - w, 100 - w, 2 * w, 2 * w));
        const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{-3900, 100}, {4300, 100}}));
        const double r = 2 * w;
        const std::vector<std::vector<g::PointF>> crosses = {
            {{50 - r, 150 - r}, {50 + r, 150 + r}},
            {{50 + r, 150 - r}, {50 - r, 150 + r}},
            {{350 - r, 150 - r}, {350 + r, 150 + r}},
            {{350 + r, 150 - r}, {350 - r, 150 + r}},
        };
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(lines[i].pen->GetDashStyle(), g::DashStyle::Solid) << i;
            EXPECT_EQ(lines[i].pen->GetWidth(), w) << i;
            if (i > 0) {
                EXPECT_EQ(lines[i].points, crosses[i - 1]) << i;
            }
        }
        const double h = c.halfInch;
        EXPECT_EQ(lines[5].points, (std::vector<g::PointF>{{50 + h, 150}, {50 - h, 150}}));
        EXPECT_EQ(lines[5].pen->GetWidth(), 1.5 * w) << "the left reference mark is wider";
        EXPECT_EQ(lines[6].points, (std::vector<g::PointF>{{350 + h, 150}, {350 - h, 150}}));
        EXPECT_EQ(lines[6].pen->GetWidth(), w);
        for (std::size_t i = 5; i < 7; ++i) {
            EXPECT_EQ(lines[i].pen->GetDashStyle(), g::DashStyle::Dash) << i;
        }
    }
}

TEST(AnnotationChiroUCPL, DegenerateLinesDrawOnlyWhatTheyHave)
{
    struct Case {
        std::vector<POINT> points;
        std::size_t squares;
        std::size_t lines;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{{100, 100}}, 1, 0},
        {{{100, 100}, {100, 100}}, 2, 1},
        {{{100, 100}, {300, 100}, {50, 150}}, 2, 1},
        {{{100, 100}, {100, 100}, {100, 100}, {100, 100}}, 2, 7},
    };
    FakeImage image;
    for (const Case& c : cases) {
        const AnnotationPtr line = OrthoPLFromXml(c.points);
        g::RecordingCanvas canvas;
        line->Draw(image, canvas);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), c.squares) << c.points.size();
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), c.lines) << c.points.size();
        for (const g::DrawCall& call : canvas.Calls()) {
            for (const g::PointF& p : call.points) {
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            }
        }
    }
}

TEST(AnnotationChiroUCPL, DraggedItDrawsDashedAndNothingWhenTheImageCannotConvert)
{
    FakeImage image;
    const AnnotationPtr line = OrthoPLFromXml(kLevelLineBelowReferences);
    line->SetState(CTarnAnnotation::kStateDragging);
    g::RecordingCanvas dragged;
    line->Draw(image, dragged);
    EXPECT_EQ(dragged.CallsOf(g::CallKind::DrawLine)[0].pen->GetDashStyle(), g::DashStyle::Dash);

    image.fail.imageToSource = true;
    g::RecordingCanvas none;
    line->Draw(image, none);
    EXPECT_TRUE(none.CallsOf(g::CallKind::DrawLine).empty());
    EXPECT_TRUE(none.CallsOf(g::CallKind::FillRectangle).empty());
}

TEST(AnnotationChiroUCPL, UpdateRegionIsLeftEmpty)
{
    FakeImage image;
    const AnnotationPtr line = OrthoPLFromXml(kLevelLineBelowReferences);
    g::Region region(g::RectF(0, 0, 512, 512));
    line->AddUpdateRegion(image, region);
    EXPECT_FALSE(region.IsVisible({10.5, 10.5}));
}

TEST(AnnotationChiroUCPL, AFactoryCopyKeepsThePointsAndTheAlias)
{
    const AnnotationPtr line = OrthoPLFromXml(kLevelLineBelowReferences);
    const AnnotationPtr copy = CreateAnnotation("TA_ANNO_CHIRO_ORTHO_PL", line);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPoints(), kLevelLineBelowReferences);
    EXPECT_EQ(copy->GetAliasTypeName(), "TA_ANNO_CHIRO_UC_PL");
    EXPECT_NE(dynamic_cast<CAnnotationChiroORTHOPL*>(copy.get()), nullptr);
}

} // namespace

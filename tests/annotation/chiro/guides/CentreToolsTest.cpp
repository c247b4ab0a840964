// The centre point, the vertical line through two centres and the centre line, on the fake image and the
// recording canvas.
#include "annotation/chiro/guides/AnnotationChiroCenterLine.h"
#include "annotation/chiro/guides/AnnotationChiroCenterPoint.h"
#include "annotation/chiro/guides/AnnotationChiroVLine.h"
#include "annotation/support/DrawnFigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Checks three guides by the geometry they draw: a cross midway between two landmarks, a line
// through two centres built from three points each, and a regression line through pairs of
// landmarks. Points are read from XML or clicked, the tool is drawn on a recording canvas, and the
// recorded lines are sorted into crosses and single segments. A cross counts as two lines, and a
// guide's long line comes after its crosses, so tests look for it at the end. The key that flips a
// side or switches a regression changes the tool itself and shows at the next drawing.
TEST(CenterPoint, CrossOnTheRoundedMiddleAndPerpendicularWhileHovered)
{
    struct Case {
        const char* name;
        std::vector<POINT> points;
        g::PointF cross;
        std::optional<g::PointF> down; // perpendicular end while hovered, side +1
        std::optional<g::PointF> up;   // after F
    };
    // The perpendicular is 100 pixels long and starts at the rounded middle. For the diagonal pair
    // each part is 100 / sqrt(2) = 70.7, so from (50, 50) it ends at (-20.7, 120.7), rounded to
    // (-21, 121); after F it ends at the mirrored place.
    const Case cases[] = {
        {"horizontal pair, 150.5 rounds up", {{100, 100}, {201, 100}}, {151, 100}, {{151, 200}}, {{151, 0}}},
        {"negative half rounds away from zero", {{-101, 0}, {0, 0}}, {-51, 0}, {{-51, 100}}, {{-51, -100}}},
        {"diagonal pair", {{0, 0}, {100, 100}}, {50, 50}, {{-21, 121}}, {{121, -21}}},
        // A vertical pair would divide by zero: its perpendicular is horizontal, to the right for +1.
        {"vertical pair", {{100, 100}, {100, 200}}, {100, 150}, {{200, 150}}, {{0, 150}}},
        // Two landmarks in one place have no perpendicular at all.
        {"coincident landmarks", {{40, 40}, {40, 40}}, {40, 40}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        const auto tool = RestingTool<CAnnotationChiroCenterPoint>(c.points);
        g::RecordingCanvas resting;
        tool->Draw(image, resting);
        EXPECT_EQ(CrossCentres(resting), std::vector<g::PointF>{c.cross});
        EXPECT_EQ(DrawnLines(resting).size(), 2u) << "idle: the cross only, no segment, no perpendicular";
        EXPECT_EQ(HandleCentres(resting).size(), 2u);

        // The three steps run on one tool, and each builds on the side the one before left: key 0
        // stands for no key, F flips the perpendicular, and the lower-case key flips it back.
        // Reordering them would break the expected ends.
        for (const auto& [key, end] :
             {std::pair{KeyCode(0), c.down}, std::pair{CAnnotationChiroCenterPoint::kKeyFlip, c.up},
              std::pair{CAnnotationChiroCenterPoint::kKeyFlipLower, c.down}}) {
            if (key != 0) {
                EXPECT_TRUE(tool->OnKeyDown(image, key, 0));
            }
            tool->SetState(CTarnAnnotation::kStateHover);
            g::RecordingCanvas hovered;
            tool->Draw(image, hovered);
            const auto lines = DrawnLines(hovered);
            // The two lines of the cross come first, so the perpendicular is the third. Coincident
            // landmarks keep just the cross, also after a flip.
            ASSERT_EQ(lines.size(), end ? 3u : 2u);
            if (end) {
                EXPECT_EQ(lines[2], (Segment{c.cross, *end}));
            }
            // Back to rest, so that each step enters the hover state anew.
            tool->SetState(CTarnAnnotation::kStateIdle);
        }
    }
}

TEST(CenterPoint, OnlyTheHandlesAreHitAndOtherKeysAreNotTaken)
{
    FakeImage image;
    const auto tool = RestingTool<CAnnotationChiroCenterPoint>({{100, 100}, {200, 100}});
    EXPECT_EQ(tool->HitTest(image, {150, 100}), 0) << "the segment between the landmarks is not drawn";
    // One pixel off the second landmark still hits its handle, whose index is 1.
    EXPECT_EQ(tool->HitTest(image, {201, 101}), CTarnAnnotation::kHitHandle + 1);
    // 71 is G, the key after F. It must be refused and leave the side as it was.
    EXPECT_FALSE(tool->OnKeyDown(image, 71, 0));
    EXPECT_EQ(tool->GetSide(), 1.0);

    // The side is not kept in the XML: a copy read back starts pointing down again.
    EXPECT_TRUE(tool->OnKeyDown(image, CAnnotationChiroCenterPoint::kKeyFlip, 0));
    const auto back =
        std::dynamic_pointer_cast<CAnnotationChiroCenterPoint>(CreateAnnotationFromXml(ParseXml(WrittenXml(*tool))));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSide(), 1.0);
    EXPECT_EQ(back->GetPoints(), tool->GetPoints());
}

TEST(VLine, CrossesOnEachCentreAndTheLineOnceBothGroupsAreComplete)
{
    // Group A: the middle of (0,0) and (20,0) is (10,0), its centre halfway to (10,40) is (10,20). Group B:
    // (10,200), then (10,220).
    const std::vector<POINT> six{{0, 0}, {20, 0}, {10, 40}, {0, 200}, {20, 200}, {10, 240}};
    // A centre appears as soon as its points are there: the second point gives the first middle
    // and the third the centre of group A. The fourth point only opens group B and adds no cross.
    struct Case {
        std::size_t count;
        std::vector<g::PointF> crosses;
    };
    const Case cases[] = {
        {1, {}},
        {2, {{10, 0}}},
        {3, {{10, 0}, {10, 20}}},
        {4, {{10, 0}, {10, 20}}},
        {5, {{10, 0}, {10, 20}, {10, 200}}},
        {6, {{10, 0}, {10, 20}, {10, 200}, {10, 220}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        FakeImage image;
        g::RecordingCanvas canvas;
        DrawFromXml(canvas, image, CAnnotationChiroVLine::kTypeName,
                    std::vector<POINT>(six.begin(), six.begin() + std::ptrdiff_t(c.count)));
        EXPECT_EQ(HandleCentres(canvas).size(), c.count);
        const auto lines = DrawnLines(canvas);
        // Two lines for each cross, and with six points one more for the line through the centres:
        // 2 * 4 + 1 = 9.
        ASSERT_EQ(lines.size(), 2 * c.crosses.size() + (c.count == 6 ? 1 : 0));
        EXPECT_EQ(CrossCentres(canvas), c.crosses) << "an unpaired last line is the centre line, not a cross";
        if (c.count == 6) {
            // A quarter of the 200 pixels between the centres beyond each of them.
            EXPECT_EQ(lines.back(), (Segment{{10, -30}, {10, 270}}));
        }
    }

    FakeImage image;
    g::RecordingCanvas seven;
    std::vector<POINT> more = six;
    // A seventh point takes away the fourth cross and the long line, leaving 2 * 3 = 6 lines
    // instead of 9.
    more.push_back({500, 500});
    DrawFromXml(seven, image, CAnnotationChiroVLine::kTypeName, more);
    EXPECT_EQ(DrawnLines(seven).size(), 6u) << "beyond six points only the first three centres";
}

TEST(VLine, CentresTruncateTowardZero)
{
    FakeImage image;
    g::RecordingCanvas canvas;
    DrawFromXml(canvas, image, CAnnotationChiroVLine::kTypeName, {{-3, 0}, {0, 0}, {-4, -5}});
    // (-3 + 0) / 2 = -1; then (-4 + -1) / 2 = -2 and (-5 + 0) / 2 = -2.
    EXPECT_EQ(CrossCentres(canvas), (std::vector<g::PointF>{{-1, 0}, {-2, -2}}));
}

TEST(VLine, SixClicksPlaceTheSixPoints)
{
    FakeImage image;
    CAnnotationChiroVLine tool;
    const std::vector<POINT> clicks{{0, 0}, {20, 0}, {10, 40}, {0, 200}, {20, 200}, {10, 240}};
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            // The move gives the list a point that follows the pointer. The click after it has to
            // fix that same point, or the final list would be longer than the clicks.
            EXPECT_TRUE(tool.OnMouseMove(image, {300, 300}));
            EXPECT_EQ(tool.GetPoints().back(), (POINT{300, 300})) << "the moving point follows the pointer";
        }
        // The return value is true for the sixth click alone, the one that finishes the line.
        EXPECT_EQ(tool.OnLButtonDown(image, clicks[i]), i == clicks.size() - 1);
    }
    EXPECT_EQ(tool.GetPoints(), clicks);
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    // Once the tool is at rest a pointer move is refused and the points stay where they were
    // clicked.
    EXPECT_FALSE(tool.OnMouseMove(image, {400, 400}));
    EXPECT_EQ(tool.GetPoints(), clicks);
}

// Two pairs, each 20 pixels wide, the lower one shifted 2 pixels to the right. The centroid is
// (111, 50), and x grows by 200 / 10000 = 0.02 per pixel of y.
const std::vector<POINT> kFourLandmarks{{100, 0}, {120, 0}, {102, 100}, {122, 100}};

TEST(CenterLine, RegressionLineWithTwoCrossesAcrossTheImage)
{
    FakeImage image;
    g::RecordingCanvas canvas;
    DrawFromXml(canvas, image, CAnnotationChiroCenterLine::kTypeName, kFourLandmarks);
    // The first cross is the centroid. The second lies 1000 pixels further down, where x has grown
    // by 0.02 * 1000 = 20, from 111 to 131.
    EXPECT_EQ(CrossCentres(canvas), (std::vector<g::PointF>{{111, 50}, {131, 1050}}));
    // From one cross to the next the step is (20, 1000). The line runs 100 such steps beyond each
    // cross; counted from the first, that is 100 back and 101 forward.
    EXPECT_EQ(DrawnLines(canvas).back(),
              (Segment{{111 - 100 * 20, 50 - 100 * 1000}, {111 + 101 * 20, 50 + 101 * 1000}}));

    const auto tool = std::dynamic_pointer_cast<CAnnotationChiroCenterLine>(
        FigureFromXml(CAnnotationChiroCenterLine::kTypeName, kFourLandmarks));
    // The comma key switches to the regression of y on x, so the 1000 pixels between the crosses
    // now run along x. The period key switches back.
    EXPECT_TRUE(tool->OnKeyDown(image, CAnnotationChiroCenterLine::kKeyComma, 0));
    EXPECT_FALSE(tool->IsVertical());
    g::RecordingCanvas across;
    tool->Draw(image, across);
    const auto crosses = CrossCentres(across);
    ASSERT_EQ(crosses.size(), 2u);
    EXPECT_EQ(crosses[0].x, 111) << "y on x: the crosses stand at the centroid's x and 1000 further";
    EXPECT_EQ(crosses[1].x, 1111);
    EXPECT_TRUE(tool->OnKeyDown(image, CAnnotationChiroCenterLine::kKeyPeriod, 0));
    EXPECT_TRUE(tool->IsVertical());
    EXPECT_FALSE(tool->OnKeyDown(image, kKeyEscape, 0)) << "Escape only ends creation";

    // The pairs' directions turned by a right angle: (0, -20) twice, pointing up the image.
    const CVector3 d = tool->GetDirection();
    EXPECT_EQ(d.x, 0.0);
    EXPECT_EQ(d.y, -1.0);
}

TEST(CenterLine, ClicksUntilEscapeKeepOnlyWholePairs)
{
    FakeImage image;
    CAnnotationChiroCenterLine tool;
    for (const POINT& p : {POINT{1, 1}, POINT{2, 2}, POINT{3, 3}}) {
        EXPECT_FALSE(tool.OnLButtonDown(image, p));
    }
    // A click the image cannot convert adds nothing rather than a point that lies nowhere.
    image.fail.screenToImage = true;
    EXPECT_FALSE(tool.OnLButtonDown(image, {4, 4}));
    EXPECT_EQ(tool.GetPoints().size(), 3u);
    // The conversion works again before Escape, so that the shortened list further down comes from
    // the pairing rule and not from the failed click.
    image.fail.screenToImage = false;

    EXPECT_TRUE(tool.OnKeyDown(image, kKeyEscape, 0));
    // The third point has no partner and is dropped; the complete pair before it stays in its
    // order.
    EXPECT_EQ(tool.GetPoints(), (std::vector<POINT>{{1, 1}, {2, 2}}));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);

    CAnnotationChiroCenterLine empty;
    EXPECT_TRUE(empty.OnKeyDown(image, kKeyEscape, 0));
    EXPECT_TRUE(empty.GetPoints().empty());
    EXPECT_EQ(empty.GetState(), CTarnAnnotation::kStateIdle);
    // Without pairs there is no direction to average, and the result is a vector of length zero
    // instead of a division by zero.
    EXPECT_EQ(empty.GetDirection().Length(), 0.0);
}

TEST(CenterLine, RegressionDirectionInXml)
{
    struct Case {
        const char* child;
        bool vertical;
    };
    // A missing element or one without a value keeps the default, which is vertical. A given value
    // has to be the single letter Y in either case; yes is read as not vertical, just like N.
    const Case cases[] = {
        {"", true},
        {R"(<vertical value="Y"/>)", true},
        {R"(<vertical value="y"/>)", true},
        {R"(<vertical value="yes"/>)", false},
        {R"(<vertical value="N"/>)", false},
        {R"(<vertical/>)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        const std::string xml = FigureXml(CAnnotationChiroCenterLine::kTypeName, kFourLandmarks, c.child);
        const auto tool = std::dynamic_pointer_cast<CAnnotationChiroCenterLine>(CreateAnnotationFromXml(ParseXml(xml)));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->IsVertical(), c.vertical);
        // Written out in full whatever was read: y comes back as Y, yes as N, and an XML without
        // the element gains one with Y.
        const std::string written = WrittenXml(*tool);
        EXPECT_NE(written.find(c.vertical ? R"(<vertical value="Y"/>)" : R"(<vertical value="N"/>)"), std::string::npos)
            << written;
    }
}

} // namespace

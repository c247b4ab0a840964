/*
 * Checks the 2D spine-level marker, a name drawn at a single image point, from construction to
 * drawing, hit testing and XML. New markers take their level from counters that belong to the
 * thread and move on with each construction, so each test first opens a ScopedSpineLevelCounters.
 * Levels 0 to 28 are vertebrae and 29 to 53 the discs between them; counting ends with -1 at the
 * edge of a group. Most drawing tests skip the counters' choice by reading a marker from XML,
 * which fixes its level and leaves it idle at a known point.
 */
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/general/spine/AnnotationMarkerSL.h"
#include "annotation/general/spine/AnnotationMarkerSL3D.h"
#include "annotation/support/ScopedSpineLevelCounters.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// The children go in just before the closing tag, after the points, where the marker itself writes
// them. The position is counted from the end, so this relies on the figure text ending with
// exactly that tag.
std::string MarkerXml(const std::string& children, const std::vector<POINT>& points = {{100, 80}})
{
    std::string text = FigureXml("TA_ANNO_MARKER_SL", points);
    return text.insert(text.size() - std::string("</annotation>").size(), children);
}

// Returns null when the factory refuses the XML, because casting a null pointer gives null again;
// callers assert on the result before using it. The default point (100, 80) is the one the drawing
// and hit tests measure from.
std::shared_ptr<CAnnotationMarkerSL> MarkerFromXml(const std::string& children,
                                                   const std::vector<POINT>& points = {{100, 80}})
{
    AnnotationPtr made = CreateAnnotationFromXml(ParseXml(MarkerXml(children, points)));
    return std::dynamic_pointer_cast<CAnnotationMarkerSL>(made);
}

TEST(AnnotationMarkerSL, NewMarkersTakeTheCountersAndCopiesKeepTheirLevel)
{
    ScopedSpineLevelCounters counters;
    CAnnotationMarkerSL first;
    EXPECT_EQ(first.GetType(), "TA_ANNO_MARKER_SL");
    EXPECT_EQ(first.GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_TRUE(first.GetPoints().empty());
    EXPECT_EQ(first.GetLevelIndex(), 0);
    EXPECT_FALSE(first.IsFloatingLabel());
    EXPECT_EQ(CAnnotationMarkerSL::Counters().nextLevel, 1);

    // An explicit level moves the counters into the disc group, with 30 next. If copying counted
    // as well, the check at the end would find 31.
    CAnnotationMarkerSL disc(29, 1, true);
    disc.SetPoints({{5, 6}});
    disc.SetState(CTarnAnnotation::kStateHover);
    disc.SetColorSet(3);
    disc.SetId("marker-7");
    const CAnnotationMarkerSL copy(disc);
    EXPECT_EQ(copy.GetLevelIndex(), 29);
    EXPECT_TRUE(copy.IsFloatingLabel());
    EXPECT_EQ(copy.GetPoints(), disc.GetPoints());
    EXPECT_EQ(copy.GetState(), CTarnAnnotation::kStateHover);
    EXPECT_EQ(copy.GetColorSet(), 3);
    EXPECT_EQ(copy.GetId(), "marker-7");
    EXPECT_EQ(CAnnotationMarkerSL::Counters().nextLevel, 30) << "a copy does not advance the counters";
}

// The counters are kept per thread. Were they shared, the other thread's marker at level 10 with
// step 2 would make the next one here a floating 12 instead of a plain 4, and the 3D counter would
// stand at 15 instead of 0. The thread is joined before the checks, so its constructions are
// complete by then.
TEST(AnnotationMarkerSL, MarkersMadeOnAnotherThreadLeaveThisThreadsCountersAlone)
{
    // An export draws its overlays on threads of their own while a user places markers.
    ScopedSpineLevelCounters counters;
    const CAnnotationMarkerSL placed(3, 1, false);
    std::thread([] {
        const CAnnotationMarkerSL elsewhere(10, 2, true);
        const CAnnotationMarkerSL3D elsewhere3d(12, 3);
    }).join();
    const CAnnotationMarkerSL next;
    EXPECT_EQ(next.GetLevelIndex(), 4);
    EXPECT_FALSE(next.IsFloatingLabel());
    EXPECT_EQ(CAnnotationMarkerSL3D::Counters().nextLevel, 0);
}

// Levels 0 to 28 are handed out in order. After 28 the next would be 29, the first disc, which is
// another group, so the counter becomes -1 and the thirtieth marker is passive.
TEST(AnnotationMarkerSL, FactoryMarkersCountThroughTheVertebraeThenStop)
{
    ScopedSpineLevelCounters counters;
    for (int i = 0; i < 29; ++i) {
        auto marker = std::dynamic_pointer_cast<CAnnotationMarkerSL>(CreateAnnotation("TA_ANNO_MARKER_SL"));
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->GetLevelIndex(), i);
        EXPECT_EQ(marker->GetState(), CTarnAnnotation::kStateCreating) << i;
    }
    EXPECT_EQ(CAnnotationMarkerSL::Counters().nextLevel, -1);
    auto thirtieth = std::dynamic_pointer_cast<CAnnotationMarkerSL>(CreateAnnotation("TA_ANNO_MARKER_SL"));
    ASSERT_TRUE(thirtieth);
    EXPECT_EQ(thirtieth->GetState(), CTarnAnnotation::kStatePassive);
    EXPECT_EQ(thirtieth->GetLevelIndex(), -1);
    EXPECT_EQ(CAnnotationMarkerSL::Counters().step, 1) << "the factory's step 0 leaves the counters";

    // Read from XML, a marker draws at its own level and rests, whatever the counters say.
    auto read = MarkerFromXml("<label value=\"7\"/>");
    // The counter is at -1 by now, so a marker that took its level from there would be passive
    // rather than idle at 7.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(read->GetLevelIndex(), 7);
}

// The next level is level plus step if that stays in the same group, otherwise -1. Going up from 3
// by 2 gives 5; going down from 29 gives 28, a valid level but a vertebra, hence -1. A marker's
// own state depends on its own level: 53 can be placed although nothing follows it.
TEST(AnnotationMarkerSL, ConstructorArgumentsSetTheCountersWithinOneGroup)
{
    struct Case {
        const char* name;
        int level, step;
        int firstLevel, nextLevel, firstState;
    };
    // The largest int is included because adding the step to it would overflow, which is undefined
    // for signed numbers. The range has to be checked before the sum is formed.
    const Case cases[] = {
        {"discs from C2-3", 29, 1, 29, 30, CTarnAnnotation::kStateCreating},
        {"upwards from S5", 28, -1, 28, 27, CTarnAnnotation::kStateCreating},
        {"step two", 3, 2, 3, 5, CTarnAnnotation::kStateCreating},
        {"the last disc ends the count", 53, 1, 53, -1, CTarnAnnotation::kStateCreating},
        {"down from the first disc leaves the group", 29, -1, 29, -1, CTarnAnnotation::kStateCreating},
        {"past the table", 54, 1, 54, -1, CTarnAnnotation::kStatePassive},
        {"below the table", -3, 1, -3, -1, CTarnAnnotation::kStatePassive},
        {"the largest level does not overflow", 2147483647, 1, 2147483647, -1, CTarnAnnotation::kStatePassive},
    };
    for (const Case& c : cases) {
        // A new scope per case keeps the level and step of one case from reaching the next.
        ScopedSpineLevelCounters counters;
        CAnnotationMarkerSL marker(c.level, c.step, true);
        EXPECT_EQ(marker.GetLevelIndex(), c.firstLevel) << c.name;
        EXPECT_EQ(marker.GetState(), c.firstState) << c.name;
        EXPECT_TRUE(marker.IsFloatingLabel()) << c.name;
        EXPECT_EQ(CAnnotationMarkerSL::Counters().nextLevel, c.nextLevel) << c.name;
    }
    ScopedSpineLevelCounters counters;
    // The step is set directly in the counters here. Level 0 would be valid, so the step alone
    // makes the marker passive.
    CAnnotationMarkerSL::Counters().step = 0;
    EXPECT_EQ(CAnnotationMarkerSL().GetState(), CTarnAnnotation::kStatePassive) << "a step of 0 makes passive markers";
}

// Levels 28 and 29 are neighbours on the two sides of the group boundary. Level 54 is one past the
// last disc and gives a disabled group with -1 at both ends.
TEST(AnnotationMarkerSL, GroupsOfLevels)
{
    ScopedSpineLevelCounters counters;
    EXPECT_EQ(CAnnotationMarkerSL::GetSpineLevelGroup(28).last, 28);
    EXPECT_EQ(CAnnotationMarkerSL::GetSpineLevelGroup(29).first, 29);
    const SpineLevelGroup none = CAnnotationMarkerSL::GetSpineLevelGroup(54);
    EXPECT_EQ(none.first, -1);
    EXPECT_EQ(none.last, -1);
    EXPECT_FALSE(none.enabled);
    // Level 40 is a disc, so asking with -1 finds the group that starts at 29.
    CAnnotationMarkerSL::Counters().nextLevel = 40;
    EXPECT_EQ(CAnnotationMarkerSL::GetSpineLevelGroup(-1).first, 29) << "-1 asks for the next level's group";
}

// The three levels cover a disc name with one letter, a vertebra and a disc whose name changes
// letter.
TEST(AnnotationMarkerSL, NameIsDrawnCentredOnThePoint)
{
    ScopedSpineLevelCounters counters;
    struct Case {
        const char* value;
        const char* name;
    };
    for (const Case& c : {Case{"29", "C2-3"}, Case{"7", "T1"}, Case{"51", "L5-S1"}}) {
        auto marker = MarkerFromXml(std::string("<label value=\"") + c.value + "\"/>");
        ASSERT_TRUE(marker) << c.value;
        FakeImage image;
        g::RecordingCanvas canvas;
        marker->Draw(image, canvas);
        const std::vector<g::DrawCall> texts = canvas.CallsOf(g::CallKind::DrawString);
        ASSERT_EQ(texts.size(), 2u) << "shadow and name";
        const g::DrawCall& name = texts[1];
        EXPECT_EQ(name.text, c.name);
        EXPECT_EQ(name.font->GetFamily(), kLabelFontFamily);
        const g::SizeF extent = canvas.MeasureString(c.name, *name.font);
        // The conversion to int cuts towards zero, and the expected value has to do the same. A
        // width of 25 gives int(-12.5) = -12 and a left edge at 88, where rounding down would give
        // 87.
        EXPECT_EQ(name.rect.x, 100 + int(-extent.width / 2)) << c.name;
        EXPECT_EQ(name.rect.y, 80 + int(-extent.height / 2)) << c.name;
        EXPECT_EQ(texts[0].rect.x, name.rect.x + 1) << "the shadow lies one pixel right and down";
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty()) << "no handle in any state";
    }
}

TEST(AnnotationMarkerSL, FloatingIsTrueOnlyForOne)
{
    ScopedSpineLevelCounters counters;
    struct Case {
        const char* children;
        bool floating;
    };
    // The value is compared with 1, not tested for being non-zero, so 2 counts as false. A missing
    // value attribute is accepted and also means false.
    for (const Case& c : {Case{"<floating value=\"1\"/>", true}, Case{"<floating value=\"2\"/>", false},
                          Case{"<floating value=\"0\"/>", false}, Case{"<floating/>", false}}) {
        auto marker = MarkerFromXml(c.children);
        ASSERT_TRUE(marker) << c.children;
        EXPECT_EQ(marker->IsFloatingLabel(), c.floating) << c.children;
    }
}

TEST(AnnotationMarkerSL, LevelsOutsideTheTableDrawAndHitNothing)
{
    ScopedSpineLevelCounters counters;
    // Such markers are still created from XML, so drawing and hit testing have to cope with a
    // level that has no name. The value 54 is the first one past the table.
    for (const char* value : {"99", "-1", "54"}) {
        auto marker = MarkerFromXml(std::string("<label value=\"") + value + "\"/>");
        ASSERT_TRUE(marker) << value;
        FakeImage image;
        g::RecordingCanvas canvas;
        marker->Draw(image, canvas);
        EXPECT_TRUE(canvas.Calls().empty()) << value;
        EXPECT_EQ(marker->HitTest(image, {100, 80}), 0) << value;
        g::Region region(g::RectF(0, 0, 300, 300));
        // Nothing is asked of the region itself; the call has to return normally for a level
        // without a name.
        marker->AddUpdateRegion(image, region);
        EXPECT_EQ(marker->GetLevelName(), "") << value;
    }
}

TEST(AnnotationMarkerSL, WithoutAPointTheXmlIsRefused)
{
    ScopedSpineLevelCounters counters;
    // An empty point list makes the factory return null, so the drawing code does not meet a
    // marker read without its point.
    EXPECT_FALSE(MarkerFromXml("<label value=\"3\"/>", {}));
}

// The box is as wide as the number of characters times c and c high, centred on the point; it is
// estimated from the font size, not measured. For two characters half the width is c.
TEST(AnnotationMarkerSL, HitBoxIsTheNameWideAndTheFontHigh)
{
    ScopedSpineLevelCounters counters;
    auto marker = MarkerFromXml("<label value=\"7\"/>"); // "T1": two characters
    ASSERT_TRUE(marker);
    FakeImage image;
    const int c = int(GetFontSize(image, marker->GetTextMode(), false) + 2.0f);
    ASSERT_GT(c, 4);
    const int half = c, x = 100, y = 80;
    struct Case {
        POINT p;
        int hit;
    };
    // With c = 16 the box covers x from 84 to 115 and y from 72 to 87. The corners (84, 72) and
    // (115, 87) hit, while 116 and 88 are already outside, as are 83 and 71: left and top edges
    // belong to the box, right and bottom edges do not.
    const Case cases[] = {
        {{x - half, y - c / 2}, 1}, {{x + half - 1, y + c / 2 - 1}, 1},
        {{x + half, y}, 0},         {{x, y + c / 2}, 0},
        {{x - half - 1, y}, 0},     {{x, y - c / 2 - 1}, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(marker->HitTest(image, k.p), k.hit) << k.p.x << "," << k.p.y;
    }
    // The same centre point would hit if the conversion to screen coordinates worked, so the 0
    // comes from its failure.
    image.fail.imageToScreen = true;
    EXPECT_EQ(marker->HitTest(image, {x, y}), 0);
}

TEST(AnnotationMarkerSL, UpdateRegionTakesOutTheWidenedNameBox)
{
    ScopedSpineLevelCounters counters;
    auto marker = MarkerFromXml("<label value=\"29\"/>"); // "C2-3": four characters
    ASSERT_TRUE(marker);
    FakeImage image;
    // The box is widened by the pen width plus 2 on both sides, so that outlines and shadows are
    // repainted too. The sum is formed in floating point and cut to int once at the end.
    const double v = GetPenWidth(image, marker->GetTextMode()) + 2.0;
    const int c = int(GetFontSize(image, marker->GetTextMode(), false) + 2.0 + 2.0 * v);
    // With c = 20 the name takes 4 * 20 + 2 = 82 pixels, so left is 100 - 41 - 1 = 58 and top is
    // 80 - 10 - 1 = 69. The box taken out then runs from x = 58 to 142.
    const int left = 100 - (c * 4 + 2) / 2 - 1, top = 80 - c / 2 - 1;
    g::Region region(g::RectF(0, 0, 400, 400));
    marker->AddUpdateRegion(image, region);
    // The samples lie at half pixels, away from the edges, so it does not matter which side an
    // edge belongs to. For c = 20, x = 58.5 and 141.5 are gone while 57.5 and 142.5 remain.
    EXPECT_FALSE(region.IsVisible(g::PointF(left + 0.5, top + 0.5)));
    EXPECT_FALSE(region.IsVisible(g::PointF(left + c * 4 + 3.5, top + c + 1.5)));
    EXPECT_TRUE(region.IsVisible(g::PointF(left - 0.5, top + 0.5)));
    EXPECT_TRUE(region.IsVisible(g::PointF(left + c * 4 + 4.5, top + 0.5)));
}

// Level 33 and floating 1 differ from what a first marker gets from fresh counters, so the values
// read back must come from the XML.
TEST(AnnotationMarkerSL, XmlWritesLevelAndFloatingAfterTheBase)
{
    ScopedSpineLevelCounters counters;
    auto marker = MarkerFromXml("<label value=\"33\"/><floating value=\"1\"/>", {{12, 34}});
    ASSERT_TRUE(marker);
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(marker->ToXML(element), 1);
    const std::string text = element->ToString();
    EXPECT_NE(text.find("</points><label value=\"33\"/><floating value=\"1\"/>"), std::string::npos) << text;

    auto again = std::dynamic_pointer_cast<CAnnotationMarkerSL>(CreateAnnotationFromXml(ParseXml(text)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetLevelIndex(), 33);
    EXPECT_TRUE(again->IsFloatingLabel());
    EXPECT_EQ(again->GetPoints(), (std::vector<POINT>{{12, 34}}));

    CAnnotationMarkerSL creating;
    auto empty = std::make_shared<xmlcc::Element>("annotation");
    EXPECT_EQ(creating.ToXML(empty), 0) << "a marker still being created writes nothing";
    // This marker is idle and would otherwise write itself, so the 0 is due to the null element.
    xmlcc::ElementPtr none;
    EXPECT_EQ(again->ToXML(none), 0);
}

// A single click sets the point, returns true and leaves the marker idle, whereas the 3D marker
// needs two clicks for its segment.
TEST(AnnotationMarkerSL, OneClickPlacesTheMarker)
{
    ScopedSpineLevelCounters counters;
    FakeImage image;
    CAnnotationMarkerSL marker;
    EXPECT_TRUE(marker.OnLButtonDown(image, {40, 50}));
    EXPECT_EQ(marker.GetPoints(), (std::vector<POINT>{{40, 50}}));
    EXPECT_EQ(marker.GetState(), CTarnAnnotation::kStateIdle);
}

TEST(AnnotationMarkerSL, BurnedNameIsWhiteAndItsShadowLeavesNoBits)
{
    ScopedSpineLevelCounters counters;
    auto marker = MarkerFromXml("<label value=\"19\"/>", {{200, 200}}); // "L1"
    ASSERT_TRUE(marker);
    FakeImage image(400, 400);
    marker->Draw(image, image.GetCanvas());
    // Bits are counted in a window of 100 by 100 pixels around the point and split by a box for
    // the two letters, x from 181 to 219 and y from 189 to 211. The lower limit of 20 bits proves
    // that something was drawn without fixing the shape of the letters.
    int inside = 0, outside = 0;
    for (int y = 150; y < 250; ++y) {
        for (int x = 150; x < 250; ++x) {
            if (IsSet(image, x, y)) {
                (std::abs(x - 200) < 20 && std::abs(y - 200) < 12 ? inside : outside) += 1;
            }
        }
    }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

} // namespace

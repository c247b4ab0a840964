/*
 * Checks a two-point line that also carries a segment name: how the name is read, written and
 * chosen, how the clicks build the line, and what is drawn. Finished lines come from XML through
 * the factory, while the click and index tests start from a newly constructed object. Drawing is
 * judged by the calls left on a recording canvas. Both the long line and the name are laid out
 * from the second point, along the direction from the first, so most expected coordinates follow
 * from that point.
 */
#include "annotation/chiro/uc/AnnotationChiroUCSLINE.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

#include <any>
#include <optional>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Goes through the factory, so the line arrives idle with its points and name already set, without
// any clicks. The children string is placed in the figure's XML as it stands, which lets a test
// leave out the name element or its value.
std::shared_ptr<CAnnotationChiroUCSLINE> SLineFromXml(const std::string& children,
                                                      const std::vector<POINT>& points = {{100, 100}, {200, 100}})
{
    const std::string xml = FigureXml("TA_ANNO_CHIRO_UC_SLINE", points, children);
    const AnnotationPtr made = CreateAnnotationFromXml(ParseXml(xml));
    auto sline = std::dynamic_pointer_cast<CAnnotationChiroUCSLINE>(made);
    EXPECT_NE(sline, nullptr) << xml;
    return sline;
}

TEST(AnnotationChiroUCSLINE, NameFromXmlWithTheQuestionMarkRepairedToADegreeSign)
{
    struct Case {
        const char* children;
        const char* name;
    };
    // Only a question mark at the end is repaired, to the two UTF-8 bytes of the degree sign; in
    // "?5" it stays. A missing value and a missing element both give the same empty name as an
    // empty value.
    const Case cases[] = {
        {R"(<sline value="S3"/>)", "S3"},
        {R"(<sline value="2.5?"/>)", "2.5\xC2\xB0"},
        {R"(<sline value="?"/>)", "\xC2\xB0"},
        {R"(<sline value="?5"/>)", "?5"},
        {R"(<sline value=""/>)", ""},
        {R"(<sline/>)", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto sline = SLineFromXml(c.children);
        EXPECT_EQ(sline->GetSLineName(), c.name) << c.children;
        EXPECT_EQ(sline->GetState(), CTarnAnnotation::kStateIdle);
        EXPECT_EQ(sline->GetPoints().size(), 2u);
    }
}

TEST(AnnotationChiroUCSLINE, XmlWritesTheNameAfterTheBaseForm)
{
    struct Case {
        const char* read;
        const char* written;
    };
    const Case cases[] = {
        {"I2", "I2"},
        {"2.5?", "2.5\xC2\xB0"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The same text serves as input and as the expected start of the output, so the base form
        // has to come back character for character, including attribute order and the negative
        // coordinate.
        const std::string head = R"(<annotation type="TA_ANNO_CHIRO_UC_SLINE" colorset="3" id="5a5a5b5b">)"
                                 R"(<points count="2"><point x="100" y="100"/><point x="-20" y="100"/></points>)";
        const AnnotationPtr read =
            CreateAnnotationFromXml(ParseXml(head + R"(<sline value=")" + c.read + R"("/></annotation>)"));
        ASSERT_NE(read, nullptr);
        auto element = std::make_shared<xmlcc::Element>("annotation");
        ASSERT_EQ(read->ToXML(element), 1);
        // The repaired name is what gets written: "2.5?" goes out with the degree sign. An empty
        // name still writes its element.
        EXPECT_EQ(element->ToString(), head + R"(<sline value=")" + c.written + R"("/></annotation>)");
        read->SetId("INVALID"); // frees the id for the next case
    }
    // A line still being created has no XML.
    CAnnotationChiroUCSLINE fresh;
    auto element = std::make_shared<xmlcc::Element>("annotation");
    EXPECT_EQ(fresh.ToXML(element), 0);
}

TEST(AnnotationChiroUCSLINE, SegmentNamesAreChosenByIndex)
{
    CAnnotationChiroUCSLINE sline;
    const NamedValueList names = sline.GetNamedValues();
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front().name, "I5");
    EXPECT_EQ(names[5].name, "S0");
    EXPECT_EQ(names.back().name, "S6");
    struct Case {
        int index;
        bool chosen;
        const char* name; // the name afterwards
    };
    // One object runs through all the cases, so their order matters. The refused indexes 12 and -1
    // must leave the "S6" chosen just before them, and the last case shows that a valid index
    // still works after a refusal.
    for (const Case c : {Case{0, true, "I5"}, Case{11, true, "S6"}, Case{12, false, "S6"}, Case{-1, false, "S6"},
                         Case{5, true, "S0"}}) {
        EXPECT_EQ(sline.SelectNamedValue(c.index), c.chosen) << c.index;
        EXPECT_EQ(sline.GetSLineName(), c.name) << c.index;
    }
}

TEST(AnnotationChiroUCSLINE, TheCompletingClickWaitsForTheSegmentName)
{
    FakeImage image;
    CAnnotationChiroUCSLINE sline;
    EXPECT_FALSE(sline.OnLButtonDown(image, {100, 100}));
    EXPECT_EQ(sline.GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_TRUE(sline.OnMouseMove(image, {150, 120}));
    EXPECT_TRUE(sline.OnLButtonDown(image, {200, 100}));
    // The second click returns true and fixes the point, replacing the position from the mouse
    // move, yet the state is not idle: the line still needs its name.
    EXPECT_EQ(sline.GetState(), CAnnotationChiroUCSLINE::kStateChoosingSegment);
    EXPECT_EQ(sline.GetPoints(), (std::vector<POINT>{{100, 100}, {200, 100}}));
}

TEST(AnnotationChiroUCSLINE, DrawsTheLineAndTheName120MillimetresBeyondPointOne)
{
    struct Case {
        std::optional<double> spacing;
        std::vector<POINT> points;
        g::PointF label;
    };
    // The name's distance is converted from millimetres to pixels and added to the second point.
    // At 0.5 mm per pixel, 120 mm is 240 pixels, so x is 200 + 240 = 440. In the slanted case the
    // step is 120 x (0.6, 0.8) = (72, 96), which leads from (130, 140) to (202, 236).
    const Case cases[] = {
        {0.5, {{100, 100}, {200, 100}}, {440, 100}},
        // Without a spacing the distance is 120 pixels.
        {std::nullopt, {{100, 100}, {200, 100}}, {320, 100}},
        // Along a slanted line (3, 4) / 5, truncated.
        {1.0, {{100, 100}, {130, 140}}, {202, 236}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSquareSpacing(c.spacing);
        const auto sline = SLineFromXml(R"(<sline value="S3"/>)", c.points);
        g::RecordingCanvas canvas;
        sline->Draw(image, canvas);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 2u) << "handles also at rest";
        const auto texts = canvas.CallsOf(g::CallKind::DrawString);
        ASSERT_EQ(texts.size(), 2u) << "the shadow and the name";
        EXPECT_EQ(texts[1].text, "S3");
        EXPECT_EQ(texts[1].rect.x, c.label.x);
        EXPECT_EQ(texts[1].rect.y, c.label.y);
        // The shadow is drawn first, one pixel to the right, so that the name lies on top of it.
        EXPECT_EQ(texts[0].rect.x, c.label.x + 1);
    }
}

TEST(AnnotationChiroUCSLINE, TheLineRuns500PixelsBackAndBeyondPointOne)
{
    FakeImage image;
    const auto sline = SLineFromXml("", {{100, 100}, {200, 100}});
    g::RecordingCanvas canvas;
    sline->Draw(image, canvas);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    // Both ends are counted from the second point at x = 200, not one from each point: 200 - 500 =
    // -300 on the near side and 701 on the far side.
    EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{-300, 100}, {701, 100}}));
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty()) << "an empty name draws nothing";
}

TEST(AnnotationChiroUCSLINE, CoincidentOrMissingPointsDrawNothingHarmful)
{
    struct Case {
        std::vector<POINT> points;
        std::size_t lines;
        std::size_t texts;
    };
    // Coincident points give no direction, so line and name collapse onto the second point instead
    // of dividing by a zero length. With fewer than two points nothing is drawn, even though the
    // name is set.
    const Case cases[] = {
        {{{150, 150}, {150, 150}}, 1, 2}, // line and name at point 1
        {{{150, 150}}, 0, 0},
        {{}, 0, 0},
    };
    FakeImage image;
    for (const Case& c : cases) {
        const auto sline = SLineFromXml(R"(<sline value="S1"/>)", c.points);
        g::RecordingCanvas canvas;
        sline->Draw(image, canvas);
        const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
        ASSERT_EQ(lines.size(), c.lines) << c.points.size();
        const auto texts = canvas.CallsOf(g::CallKind::DrawString);
        ASSERT_EQ(texts.size(), c.texts) << c.points.size();
        // Only the coincident case has calls to index; the others recorded none.
        if (c.lines != 0) {
            EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{150, 150}, {150, 150}}));
            EXPECT_EQ(texts[1].rect.x, 150);
            EXPECT_EQ(texts[1].rect.y, 150);
        }
        g::Region region(g::RectF(0, 0, 512, 512));
        sline->AddUpdateRegion(image, region);
        // The region began as the full 512 x 512 square, so this shows that the call empties it,
        // whatever the number of points.
        EXPECT_FALSE(region.IsVisible({10.5, 10.5}));
    }
}

} // namespace

/*
 * Drives the ceph template with clicks and keys on a fake image and checks what it leaves behind.
 * Every test places the template with one click first, because marks and lines are measured from
 * that anchor. Two outcomes are kept apart: a dropped mark goes straight into the image's
 * annotations, while the analysis key uses up such marks and keeps its fitted line linked to the
 * template. The last test paints into a recording canvas and reads the calls back by index, so it
 * depends on the drawing order.
 */
#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/templates/AnnotationChiroNUCCACephMark.h"
#include "annotation/chiro/templates/AnnotationChiroNUCCATemplateCeph.h"
#include "annotation/chiro/templates/TemplateValueEntry.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/ToolTestSupport.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;
using Ceph = CAnnotationChiroNUCCATemplateCeph;

// Uses the factory and a real click, so a test starts from the state the click leaves: idle, with
// the anchor set. The factory must know the type name, since the cast result is used at once.
std::shared_ptr<Ceph> PlacedCeph(FakeImage& image, POINT anchor)
{
    auto ceph = std::dynamic_pointer_cast<Ceph>(CreateAnnotation(Ceph::kTypeName));
    ceph->OnLButtonDown(image, anchor);
    return ceph;
}

// Files the mark under its own type name, the key that marks dropped by the template carry too. An
// empty list gives a mark without points, which the fit must not count.
void AddMark(FakeImage& image, std::vector<POINT> points)
{
    auto mark = std::make_shared<CAnnotationChiroNUCCACephMark>();
    mark->SetPoints(points);
    image.annotations.Insert(mark->GetType(), mark);
}

TEST(AnnotationChiroNUCCATemplateCeph, ClickPlacesAnchorAndAxisPoint)
{
    FakeImage image;
    auto ceph = PlacedCeph(image, {500, 500});
    EXPECT_EQ(ceph->GetPoints(), (std::vector<POINT>{{500, 500}, {500, 540}}));
    EXPECT_EQ(ceph->GetState(), CTarnAnnotation::kStateIdle);
}

TEST(AnnotationChiroNUCCATemplateCeph, DoubleClickAndEnterDropAMarkAboveTheAnchor)
{
    ScopedDisplaySettings settings;
    // Two sets are needed because a mark takes the set its template does not use: a template on
    // set 0 drops marks with set 1, and one on set 1 wraps round to set 0.
    DisplaySettings().colorSets = {{0xFFFFFFFFu, 0xFFFFFFFFu}, {0xFFFFFF00u, 0xFFFFFF00u}};
    FakeImage image(1000, 1000);
    image.SetSquareSpacing(0.2);
    auto ceph = PlacedCeph(image, {500, 500});
    ceph->SetScale(2.0); // the mark's distance is on the film, not on the scaled template
    // The click position (0, 0) has no effect: the mark lands where Enter puts it, measured from
    // the anchor.
    EXPECT_TRUE(ceph->OnLButtonDblClk(image, {0, 0}));
    EXPECT_TRUE(ceph->OnKeyDown(image, Ceph::kEnter, 1));
    ceph->SetColorSet(1);
    ceph->SetRotation(90.0);
    ceph->OnKeyDown(image, Ceph::kEnter, 1);
    ASSERT_EQ(image.annotations.Size(), 3u);
    std::vector<POINT> points;
    std::vector<int> colours;
    for (const auto& [type, mark] : image.annotations) {
        EXPECT_EQ(type, CAnnotationChiroNUCCACephMark::kTypeName);
        EXPECT_EQ(mark->GetState(), CTarnAnnotation::kStateIdle);
        points.push_back(mark->GetPoints().at(0));
        colours.push_back(mark->GetColorSet());
    }
    // 38.1 mm is 190.5 pixels at 0.2 mm: truncated to 190 above, and one pixel left; turned a quarter
    // turn clockwise, "above" is to the right.
    EXPECT_EQ(points, (std::vector<POINT>{{499, 310}, {499, 310}, {689, 500}}));
    EXPECT_EQ(colours, (std::vector<int>{1, 1, 0}));
    // Dropping marks must not occupy the template: it stays idle and links nothing, so the next
    // key press can drop another.
    EXPECT_EQ(ceph->GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_FALSE(ceph->GetLinkedAnnotation());
}

TEST(AnnotationChiroNUCCATemplateCeph, AnalysisKeyFitsTheFCLThroughTheMarksAndConsumesThem)
{
    // When the fit succeeds, first is the mean of the marks and second lies 1000 pixels further
    // along the line: marks at y 100, 300 and 500 give (100, 300) and (100, 1300). An image turned
    // upside down swaps the two ends. In the fallback, 500 - 635.75 = -135.75 loses its fraction
    // and becomes -135.
    struct Case {
        std::vector<std::vector<POINT>> marks;
        bool upsideDown;
        POINT first, second;
    };
    // Fewer than two usable marks: half the template height above the anchor (254 mm at 0.2 mm is 1270
    // pixels; (1270.5 / 2 + 0.5) = 635.75), then the anchor. Marks in one row give the row's line.
    const Case cases[] = {
        {{{{100, 100}}, {{100, 300}}, {{100, 500}}}, false, {100, 300}, {100, 1300}},
        {{{{100, 100}}, {{100, 300}}, {{100, 500}}}, true, {100, 1300}, {100, 300}},
        {{{{300, 200}}}, false, {500, -135}, {500, 500}},
        {{{{300, 200}}, {}}, false, {500, -135}, {500, 500}},
        {{{{100, 200}}, {{300, 200}}}, false, {200, 200}, {1200, 200}},
        {{}, false, {500, -135}, {500, 500}},
    };
    for (const Case& c : cases) {
        FakeImage image(2000, 2000);
        image.SetSquareSpacing(0.2);
        auto ceph = PlacedCeph(image, {500, 500});
        if (c.upsideDown) {
            // Turned only after the click, so the anchor is placed on an upright image in every
            // case.
            image.SetRotation(180);
        }
        for (const auto& points : c.marks) {
            AddMark(image, points);
        }
        // An annotation of another type, there to show that the key removes marks and nothing
        // else.
        auto other = CreateAnnotation("TA_ANNO_LINE");
        image.annotations.Insert("TA_ANNO_LINE", other);
        EXPECT_TRUE(ceph->OnKeyDown(image, kTemplateAnalysisKey, 1));
        const AnnotationPtr line = ceph->GetLinkedAnnotation();
        ASSERT_TRUE(line) << c.marks.size();
        EXPECT_EQ(line->GetType(), CAnnotationChiroAO_FCL::kTypeName);
        EXPECT_EQ(line->GetPoints(), (std::vector<POINT>{c.first, c.second})) << c.marks.size() << c.upsideDown;
        EXPECT_EQ(ceph->GetState(), CAnnotationBitmap::kStateLinkedReady);
        // The fallback cases count here as well: a lone mark or one without points is removed
        // although it did not shape the line. The new line is not among the annotations, as it is
        // still held by the template's link.
        ASSERT_EQ(image.annotations.Size(), 1u) << "every mark consumed, the rest kept";
        EXPECT_EQ(image.annotations.begin()->second, other);
    }
}

TEST(AnnotationChiroNUCCATemplateCeph, KeysTurnHalfATurnAndScaleInFinerSteps)
{
    FakeImage image;
    auto ceph = PlacedCeph(image, {500, 500});
    // Starts above 180 so that the half turn has to wrap: 190 + 180 = 370 becomes 10, and the next
    // press leads back to 190.
    ceph->SetRotation(190.0);
    EXPECT_TRUE(ceph->OnKeyDown(image, PictureKeys::kF, 1));
    EXPECT_EQ(ceph->GetRotation(), 10.0);
    EXPECT_TRUE(ceph->IsFlipped());
    EXPECT_TRUE(ceph->OnKeyDown(image, PictureKeys::kLowerF, 1));
    EXPECT_EQ(ceph->GetRotation(), 190.0);
    EXPECT_TRUE(ceph->OnKeyDown(image, PictureKeys::kPlus, 1));
    EXPECT_DOUBLE_EQ(ceph->GetScale(), 1.025);
    // Close enough to the limit that one press must stop exactly on the smallest scale. The key
    // still counts as handled.
    ceph->SetScale(0.06);
    EXPECT_TRUE(ceph->OnKeyDown(image, PictureKeys::kMinus, 1));
    EXPECT_EQ(ceph->GetScale(), CAnnotationBitmap::kSmallestScale);
}

TEST(AnnotationChiroNUCCATemplateCeph, PainterDrawsTheOutlineInHalfInchUnits)
{
    FakeImage image;
    image.SetSquareSpacing(0.5);
    auto ceph = PlacedCeph(image, {256, 256});
    g::RecordingCanvas canvas;
    ceph->PaintTemplate(image, canvas);
    EXPECT_TRUE(canvas.Texts().empty());
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    // 3 rows, the centre line, 9 x 2 side rungs, 4 x 2 and 2 x 2 uprights, 2 + 2 guide lines, the chin line
    // and 4 jaw lines.
    EXPECT_EQ(lines.size(), 3u + 1 + 18 + 8 + 4 + 4 + 1 + 4);
    // One unit is 25.4 pixels here. Painted coordinates start at the template's own corner, so the
    // anchor (256, 256) does not appear in them.
    const double u = 12.7 / 0.5;
    // The rows are drawn first, which puts the centre line at index 3. The sheet is 16 units wide
    // and 20 high, 406.4 by 508 pixels.
    EXPECT_NEAR(lines[0].points[1].x, 16 * u, 1e-3);
    EXPECT_NEAR(lines[3].points[1].y, 20 * u, 1e-3) << "the centre line runs the whole height";
    const auto arcs = canvas.CallsOf(g::CallKind::DrawArc);
    ASSERT_EQ(arcs.size(), 3u);
    // The first arc's box is wider than the sheet: it runs from -2 to 18 units, two beyond either
    // side.
    EXPECT_NEAR(arcs[0].rect.x, -2 * u, 1e-3);
    EXPECT_NEAR(arcs[0].rect.width, 20 * u, 1e-3);
    EXPECT_NEAR(arcs[0].start, 53.2, 1e-5);
    EXPECT_EQ(arcs[1].sweep, -246.0);
    EXPECT_NEAR(arcs[2].sweep, -223.0, 1e-9);
}

} // namespace

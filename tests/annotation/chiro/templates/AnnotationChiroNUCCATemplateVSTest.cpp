/*
 * Checks the VS template's analysis line, scale keys and painted grid, and the mark type that
 * belongs to the ceph template. The analysis key leaves a finished line linked to the template and
 * adds nothing to the image. The painter tests use 0.5 mm pixels, where a 12.7 mm column is 25.4
 * pixels, and compare recorded calls in drawing order, so reordering the painter breaks them even
 * if the picture looks the same.
 */
#include "annotation/chiro/templates/AnnotationChiroNUCCACephMark.h"
#include "annotation/chiro/templates/AnnotationChiroNUCCATemplateVS.h"
#include "annotation/chiro/templates/TemplateValueEntry.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;
using VS = CAnnotationChiroNUCCATemplateVS;

TEST(AnnotationChiroNUCCATemplateVS, AnalysisKeyHandsOverALineAlongTheHorizontalAxis)
{
    struct Case {
        double rotation;
        POINT start, end;
    };
    // Both ends lie 1000 pixels from the anchor (500, 300), and positive angles turn clockwise on
    // the screen. At 30 degrees the offsets are 866 across and 500 down, giving (1366, 800) and
    // (-366, -200). At 90 degrees the cosine is not exactly zero in floating point, so a sum just
    // short of 500 could be cut to 499.
    const Case cases[] = {
        {0.0, {1500, 300}, {-500, 300}},
        {90.0, {500, 1300}, {500, -700}}, // not 499: the sum is taken in single precision
        {180.0, {-500, 300}, {1500, 300}},
        {30.0, {1366, 800}, {-366, -200}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        auto vs = RestingTool<VS>({{500, 300}});
        vs->SetRotation(c.rotation);
        EXPECT_TRUE(vs->OnKeyDown(image, kTemplateAnalysisKey, 1));
        const AnnotationPtr line = vs->GetLinkedAnnotation();
        ASSERT_TRUE(line);
        EXPECT_EQ(line->GetType(), "TA_ANNO_LINE");
        // The line is already complete when handed over; the template, not the line, carries the
        // state that says it is ready.
        EXPECT_EQ(line->GetState(), CTarnAnnotation::kStateIdle);
        EXPECT_EQ(line->GetPoints(), (std::vector<POINT>{c.start, c.end})) << c.rotation;
        EXPECT_EQ(vs->GetState(), CAnnotationBitmap::kStateLinkedReady);
        EXPECT_TRUE(image.annotations.Empty()) << "the host files the line, not the template";
    }
}

TEST(AnnotationChiroNUCCATemplateVS, ScaleKeysStepByAFifthOfATenthDownToTheSmallest)
{
    FakeImage image;
    auto vs = RestingTool<VS>({{500, 300}});
    EXPECT_TRUE(vs->OnKeyDown(image, PictureKeys::kPlus, 1));
    EXPECT_DOUBLE_EQ(vs->GetScale(), 1.05);
    // With steps of 0.05, thirty presses would take 1.5 off 1.05, so the later ones push against
    // the limit and must still be handled.
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(vs->OnKeyDown(image, PictureKeys::kMinus, 1));
    }
    EXPECT_EQ(vs->GetScale(), CAnnotationBitmap::kSmallestScale);
}

TEST(AnnotationChiroNUCCATemplateVS, PainterRulesTheGridNotchAndScales)
{
    FakeImage image;
    image.SetSquareSpacing(0.5);
    auto vs = RestingTool<VS>({{256, 256}});
    double w = 0.0, h = 0.0;
    vs->GetTemplateSize(w, h);
    EXPECT_DOUBLE_EQ(w, 203.2);
    EXPECT_DOUBLE_EQ(h, 87.3125);
    g::RecordingCanvas canvas;
    // Texts arrive scale by scale, each name followed by its steps: 3 with 5, 10, 15, then 4 with
    // 5, 10, then 5 with 5, 10. The first of the two adjacent fives is therefore a name.
    vs->PaintTemplate(image, canvas);

    // Texts are plain (no shadow): the scale names and every fifth step of each scale.
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"3", "5", "10", "15", "4", "5", "10", "5", "5", "10"}));
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].pen->GetWidth(), 1.5 * 5.0 / 2.5) << "1.5 times the frame pen (2 at 0.5 mm)";
    // Column lines every 25.4 pixels (12.7 mm at 0.5 mm), rounded; row lines every 15.874.
    EXPECT_EQ(lines[0].points[0], g::PointF(25, 0));
    // The second column line is at 50.8 and rounds up to 51. Sixteen columns need 15 inner lines,
    // indices 0 to 14, so the first row line is at 15; ten row lines follow before the notch at
    // 25.
    EXPECT_EQ(lines[1].points[0], g::PointF(51, 0));
    EXPECT_EQ(lines[15].points[0], g::PointF(0, 16));
    // The notch's upper V meets the top edge at the centre column.
    EXPECT_EQ(lines[25].points[0], g::PointF(177, 37));
    EXPECT_EQ(lines[25].points[1], g::PointF(203, 0));
}

TEST(AnnotationChiroNUCCATemplateVS, ScaleFourDividesItsColumnInFifteenths)
{
    FakeImage image;
    image.SetSquareSpacing(0.5);
    auto vs = RestingTool<VS>({{256, 256}});
    g::RecordingCanvas canvas;
    vs->PaintTemplate(image, canvas);
    // At 0.5 mm a column u is 25.4 pixels; scale 4 starts at 13u = 330.2 and ends before the next column.
    const double u = 12.7 / 0.5;
    std::vector<std::pair<double, double>> ticks, expected;
    for (const g::DrawCall& line : canvas.CallsOf(g::CallKind::DrawLine)) {
        const g::PointF a = line.points[0], b = line.points[1];
        // Keeps vertical lines from the top edge strictly inside the column. The grid lines at its
        // borders drop out, since 330.2 is rounded to 330 and 355.6 to 356, both outside the
        // bounds.
        if (a.y == 0 && a.x == b.x && a.x > 13 * u && a.x < 14 * u) {
            ticks.emplace_back(a.x, b.y);
        }
    }
    // Stops at 14 because the fifteenth step is the next column's line. Step 1 is at 331.89, cut
    // to 331, with length 6; step 5 is at 338.67, cut to 338, with the longer length 10.
    for (int n = 1; n <= 14; ++n) {
        expected.emplace_back(std::trunc(13 * u + n * u / 15), std::trunc(n % 5 == 0 ? 5 * u / 12 : u / 4));
    }
    EXPECT_EQ(ticks, expected);
}

TEST(AnnotationChiroNUCCACephMark, IsAnXMarkUnderItsOwnNameSavedInTheBaseForm)
{
    const AnnotationPtr mark = FigureFromXml(CAnnotationChiroNUCCACephMark::kTypeName, {{120, 80}});
    // The type name alone would not prove that the factory built this class, so the object itself
    // is checked before the round trip through XML.
    ASSERT_TRUE(dynamic_cast<CAnnotationChiroNUCCACephMark*>(mark.get()));
    EXPECT_EQ(mark->GetType(), "TA_ANNO_CHIRO_NUCCA_CEPHMARK");
    EXPECT_TRUE(mark->IsSavable());
    EXPECT_EQ(WrittenXml(*mark), FigureXml("TA_ANNO_CHIRO_NUCCA_CEPHMARK", {{120, 80}}));
    FakeImage image;
    g::RecordingCanvas canvas;
    mark->Draw(image, canvas);
    EXPECT_EQ(CrossCentres(canvas), (std::vector<g::PointF>{{120, 80}}));
}

} // namespace

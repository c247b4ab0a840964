/*
 * Covers two rectangle tools that are dragged out between two corners: a magnifier, which shows
 * enlarged pixels if the image supplies them, and a window-level box. A test image with a known
 * checkerboard makes the enlarged picture predictable, so single pixels can be checked for
 * position and inversion. Other tests read recorded canvas calls or press keys and mouse buttons.
 * The tools differ after creation: the magnifier becomes idle and can be hit anywhere inside,
 * whereas the box becomes passive and is hit on its edges only.
 */
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/general/magnify/AnnotationMagnify.h"
#include "annotation/general/wlbox/AnnotationAutoWLROI.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// An image that supplies enlarged pixels: a checkerboard of 4-pixel white and black squares as large as
// the asked area, with the given format code.
class ZoomingImage : public FakeImage {
public:
    explicit ZoomingImage(int format) : FakeImage(200, 100), m_format(format) {}
    // The zoom factor is ignored, so the pattern depends only on the size of the area asked for.
    // Returning true with `out` filled is what gives the magnifier a picture to draw.
    bool GetZoomedPixels(POINT topLeft, POINT bottomRight, double, std::optional<g::Bitmap>& out) override
    {
        g::Bitmap pixels(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y, g::PixelFormat::Rgb24);
        for (int y = 0; y < pixels.Height(); ++y) {
            for (int x = 0; x < pixels.Width(); ++x) {
                // Squares whose two indices add up to an even number are white. (40, 40) gives 10
                // + 10 = 20 and is white; (44, 40) gives 11 + 10 = 21 and is black.
                pixels.SetPixel(x, y, (x / 4 + y / 4) % 2 ? g::Colors::Black : g::Colors::White);
            }
        }
        out = pixels;
        return true;
    }
    int GetZoomedPixelsFormat() override { return m_format; }

private:
    int m_format;
};

TEST(Magnifier, KeysKeepTheFactorBetweenTwoAndTen)
{
    FakeImage image;
    CAnnotationMagnify magnifier;
    EXPECT_EQ(magnifier.GetFactor(), 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(magnifier.OnKeyDown(image, CAnnotationMagnify::kKeyPlus, 1));
    }
    EXPECT_EQ(magnifier.GetFactor(), 7);
    // Five more steps from 7 would make 12, so the factor stops at 10, and the keypad key counts
    // the same as the main one.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(magnifier.OnKeyDown(image, CAnnotationMagnify::kKeyPadPlus, 1));
    }
    EXPECT_EQ(magnifier.GetFactor(), 10);
    // Alternates between the keypad and main minus keys. Twelve steps down from 10 would pass
    // zero, so the factor stops at 2.
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(
            magnifier.OnKeyDown(image, i % 2 ? CAnnotationMagnify::kKeyMinus : CAnnotationMagnify::kKeyPadMinus, 1));
    }
    EXPECT_EQ(magnifier.GetFactor(), 2);
    EXPECT_FALSE(magnifier.OnKeyDown(image, 65, 1));
    EXPECT_EQ(magnifier.GetFactor(), 2);

    CAnnotationMagnify stepped;
    // The last argument is a repeat count applied in one go: 3 + 3 = 6. A count of 50 must still
    // end at the limit rather than be refused.
    EXPECT_TRUE(stepped.OnKeyDown(image, CAnnotationMagnify::kKeyPlus, 3));
    EXPECT_EQ(stepped.GetFactor(), 6);
    EXPECT_TRUE(stepped.OnKeyDown(image, CAnnotationMagnify::kKeyPlus, 50));
    EXPECT_EQ(stepped.GetFactor(), 10);
    EXPECT_TRUE(stepped.OnKeyDown(image, CAnnotationMagnify::kKeyMinus, 50));
    EXPECT_EQ(stepped.GetFactor(), 2);

    stepped.OnKeyDown(image, CAnnotationMagnify::kKeyPlus, 3);
    const auto copy = std::dynamic_pointer_cast<CAnnotationMagnify>(
        CreateAnnotation("TA_ANNO_MAGNIFY", std::make_shared<CAnnotationMagnify>(stepped)));
    ASSERT_NE(copy, nullptr);
    // The copy takes over the changed factor, 2 + 3 = 5, and not the default of 3.
    EXPECT_EQ(copy->GetFactor(), 5);
    const auto fresh = std::dynamic_pointer_cast<CAnnotationMagnify>(CreateAnnotation("TA_ANNO_MAGNIFY"));
    EXPECT_EQ(fresh->GetFactor(), 3);
    EXPECT_EQ(fresh->GetDrawLayer(), 1);
    EXPECT_TRUE(fresh->IsDragSized());
    EXPECT_FALSE(fresh->IsSavable());
}

TEST(Magnifier, OnTheOverlayOnlyItsOutlineIsDrawn)
{
    // A plain FakeImage, unlike ZoomingImage, leads to no picture being drawn, and without a
    // picture the label is left out as well.
    FakeImage image(200, 100);
    const AnnotationPtr magnifier = FigureFromXml("TA_ANNO_MAGNIFY", {{10, 10}, {110, 60}});
    ASSERT_NE(magnifier, nullptr);
    g::RecordingCanvas canvas;
    magnifier->Draw(image, canvas);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty());
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawImage).empty());
    ASSERT_EQ(canvas.CallsOf(g::CallKind::DrawRectangle).size(), 1u);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawRectangle)[0].rect, g::RectF(10, 10, 100, 50));
    // Drawn a second time into real pixels: (10, 30) lies on the left edge and (60, 60) on the
    // bottom one, while (60, 30) is inside and must stay dark.
    magnifier->Draw(image, image.GetCanvas());
    EXPECT_TRUE(IsLit(image, 10, 30));
    EXPECT_TRUE(IsLit(image, 60, 60));
    EXPECT_FALSE(IsLit(image, 60, 30));
    EXPECT_FALSE(IsLit(image, 14, 14)) << "no label";
}

TEST(Magnifier, EnlargedPixelsAreShownAndInvertedForTheirFormat)
{
    struct Case {
        int format;
        bool inverted;
    };
    for (const Case& c : {Case{0, false}, Case{kZoomedPixelsInverted, true}}) {
        SCOPED_TRACE(c.format);
        ZoomingImage image(c.format);
        // The corners are given bottom right first, so the tool has to sort them before asking for
        // an area; otherwise its width and height would be negative.
        const auto magnifier = RestingTool<CAnnotationMagnify>({{110, 60}, {10, 10}});
        magnifier->Draw(image, image.GetCanvas());
        // (50, 50) is (40, 40) in the picture: a white square; (54, 50) a black one.
        EXPECT_EQ(IsLit(image, 50, 50), !c.inverted);
        EXPECT_EQ(IsLit(image, 54, 50), c.inverted);
        g::RecordingCanvas canvas;
        magnifier->Draw(image, canvas);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawImage).size(), 1u);
        EXPECT_EQ(LabelTexts(canvas), (std::vector<std::string>{"3x"}));
    }
    // Too narrow or too low for the label: the picture without it.
    for (const POINT corner : {POINT{16, 60}, POINT{60, 15}}) {
        ZoomingImage image(0);
        const auto small = RestingTool<CAnnotationMagnify>({{10, 10}, corner});
        g::RecordingCanvas canvas;
        small->Draw(image, canvas);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawImage).size(), 1u);
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty()) << corner.x << "," << corner.y;
    }
}

TEST(Magnifier, HitsAnywhereInsideAndIsCreatedByTwoClicks)
{
    FakeImage image;
    CAnnotationMagnify magnifier;
    EXPECT_FALSE(magnifier.OnLButtonDown(image, {110, 60}));
    EXPECT_TRUE(magnifier.OnMouseMove(image, {50, 50}));
    // This press replaces the provisional corner that the move to (50, 50) had set.
    EXPECT_TRUE(magnifier.OnLButtonDown(image, {10, 10}));
    EXPECT_EQ(magnifier.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(magnifier.HitTest(image, {60, 35}), 1);
    EXPECT_EQ(magnifier.HitTest(image, {111, 60}), 100);
    // Codes follow the stored points, not the screen. The first press was at the bottom right, so
    // that corner is 100, and the middle of the edge level with it is 102. On the window-level box
    // below, pressed from the top left, the bottom middle is 105.
    EXPECT_EQ(magnifier.HitTest(image, {60, 60}), 102);
    EXPECT_EQ(magnifier.HitTest(image, {200, 35}), 0);
    magnifier.BeginDrag(image, {60, 35}, 1);
    EXPECT_TRUE(magnifier.OnMouseDrag(image, {65, 30}));
    // The drag moved by (5, -5), and both corners shift by that, keeping their order and the size.
    EXPECT_EQ(magnifier.GetPoints(), (std::vector<POINT>{{115, 55}, {15, 5}}));
}

TEST(WindowLevelBox, ReadFromXmlItIsPassiveAndDrawsAHeavyOutlineWithItsLabel)
{
    FakeImage image;
    // Without spacing the pen width is a fixed 2.0, on which the outline and handle sizes below
    // are based.
    image.ClearSpacing();
    const AnnotationPtr box = FigureFromXml("TA_ANNO_AUTOWLROI", {{200, 150}, {100, 50}});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetState(), CTarnAnnotation::kStatePassive);
    EXPECT_TRUE(box->IsAnalysisMember());
    EXPECT_FALSE(box->IsSavable());
    g::RecordingCanvas canvas;
    box->Draw(image, canvas);
    const double p = 2.0; // the pen of an image without spacing
    const auto outlines = canvas.CallsOf(g::CallKind::DrawRectangle);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].rect, g::RectF(100, 50, 100, 100));
    EXPECT_EQ(outlines[0].pen->GetWidth(), 2 * p);
    const auto fills = canvas.CallsOf(g::CallKind::FillRectangle);
    ASSERT_EQ(fills.size(), 8u);
    // The handle is a square of side 8 centred on the first stored point, (200, 150), so it starts
    // at (196, 146).
    EXPECT_EQ(fills[0].rect, g::RectF(200 - 2 * p, 150 - 2 * p, 4 * p, 4 * p));
    const auto labels = LabelCalls(canvas);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "WL");
    EXPECT_EQ(labels[0].rect.x, 100);
    EXPECT_EQ(labels[0].rect.y, 50);
    EXPECT_FALSE(box->OnLButtonDown(image, {150, 50})) << "a press on a passive box does nothing";
    EXPECT_EQ(box->GetState(), CTarnAnnotation::kStatePassive);
}

TEST(WindowLevelBox, ShowsHandlesOnlyOnceCreated)
{
    FakeImage image;
    CAnnotationAutoWLROI box;
    EXPECT_FALSE(box.OnLButtonDown(image, {10, 10}));
    EXPECT_TRUE(box.OnMouseMove(image, {50, 40}));
    g::RecordingCanvas canvas;
    box.Draw(image, canvas);
    // No handles while the box is being pulled open, unlike the heart score figure, which shows
    // them during creation.
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty());
    EXPECT_TRUE(box.OnLButtonDown(image, {60, 50}));
    EXPECT_EQ(box.GetState(), CTarnAnnotation::kStatePassive);
    EXPECT_EQ(box.GetPoints(), (std::vector<POINT>{{10, 10}, {60, 50}}));
    // Drops the calls of the first draw, so that the count below covers the finished box alone.
    canvas.ForgetCalls();
    box.Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 8u);
    EXPECT_EQ(box.HitTest(image, {35, 50}), 105);
    EXPECT_EQ(box.HitTest(image, {35, 30}), 0) << "only the edges are the body";
    const auto copy = CreateAnnotation("TA_ANNO_AUTOWLROI", std::make_shared<CAnnotationAutoWLROI>(box));
    EXPECT_EQ(copy->GetPoints(), box.GetPoints());
    // The copy is passive like its source and does not start again in the creating state.
    EXPECT_EQ(copy->GetState(), CTarnAnnotation::kStatePassive);
}

} // namespace

/*
 * Draws a template that counts its own paintings onto fake images, and checks when its picture is
 * painted afresh, where it lands and how it is tinted. A test sets the image's spacing, places the
 * template by its anchor and calls Draw, then reads the result from a recording canvas, the cached
 * picture or the image's pixels. The picture outlives a Draw, so where one template is drawn
 * several times the order of the steps decides the expected count. The display settings are shared
 * state, so tests that fill the colour table do it under a scoped guard.
 */
#include "annotation/chiro/templates/AnnotationChiroTemplate.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/ToolTestSupport.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Yellow has no blue in it, so ink that kept the test block's own blue can be told from ink that
// took this tint.
constexpr ArgbColor kYellow = 0xFFFFFF00u;
constexpr ArgbColor kGreen = 0xFF00FF00u;
constexpr ArgbColor kRed = 0xFFFF0000u;

// A template of a settable size that counts its paintings and paints one opaque blue block in its upper
// left quarter, away from the anchor's handle and label.
class CountingTemplate : public CAnnotationChiroTemplate {
public:
    CountingTemplate() : CAnnotationChiroTemplate("TA_ANNO_TEST_TEMPLATE") {}

    // Counts the call before anything is painted, then notes the frame it was handed, so a test
    // can see both how often the picture was made and where the anchor fell inside it.
    void PaintTemplate(CTarnImage& image, g::Canvas& canvas) override
    {
        ++paintings;
        PaintInTemplateFrame(image, canvas, BoxEdges::Whole, [&](TemplatePaintFrame& f) {
            frame = {f.width, f.height, f.cx, f.cy};
            canvas.FillRectangle(g::Brush::Solid(g::Color::FromRgb(0x0000FF)), block);
        });
    }
    // The size is read from plain fields, so a test can change it between two draws and see
    // whether the kept picture is still used.
    void GetTemplateSize(double& width, double& height) const override
    {
        width = widthMm;
        height = heightMm;
    }
    bool IsMirroredX() const override { return mirrorX; }
    bool IsMirroredY() const override { return mirrorY; }
    bool CanLockAxis() const override { return axis; }
    bool IsScalable() const override { return scalable; }
    // Fails only when the set colour is asked for and the test has switched the failure on;
    // otherwise the base class answers.
    ArgbColor GetColor(bool useSetColor) const override
    {
        if (useSetColor && throwForSetColor) {
            throw std::runtime_error("colour table unavailable");
        }
        return CAnnotationChiroTemplate::GetColor(useSetColor);
    }

    int paintings = 0;
    // At 0.5 mm a pixel the default size comes to 152.4 + 1.5 = 153.9 pixels across and 304.8 +
    // 1.5 = 306.3 down.
    double widthMm = 76.2;
    double heightMm = 152.4;
    bool mirrorX = false;
    bool mirrorY = false;
    bool axis = false;
    bool scalable = true;
    bool throwForSetColor = false;
    // In the picture's own pixels: 10 to 30 across and 10 to 25 down.
    g::RectF block{10.0, 10.0, 20.0, 15.0};
    struct Box {
        double width, height, cx, cy;
    } frame{};
};

// A single point is enough to place a template. The idle state marks it as already placed, not
// still being created.
std::shared_ptr<CountingTemplate> PlacedTemplate(POINT anchor)
{
    auto t = std::make_shared<CountingTemplate>();
    t->SetPoints({anchor});
    t->SetState(CTarnAnnotation::kStateIdle);
    return t;
}

// The kept picture is used again while both sides stay within 5 pixels of the size now wanted, so
// small scale steps cost no painting.
TEST(AnnotationChiroTemplate, PictureIsSizedFromMillimetresAndRepaintedOnlyBeyondFivePixels)
{
    FakeImage image(512, 512);
    image.SetSquareSpacing(0.1);
    auto t = PlacedTemplate({256, 256});
    // Low enough that the scale steps below keep the height within 5 pixels too.
    t->heightMm = 20.0;
    g::RecordingCanvas canvas;
    t->Draw(image, canvas);
    ASSERT_TRUE(t->CachedPicture());
    EXPECT_EQ(t->CachedPicture()->Width(), 764) << "76.2 mm at 0.1 mm: trunc(763.5 + 1)";
    // 20 mm at 0.1 mm is 200 pixels, and 200 + 1.5 + 1 = 202.5 is cut to 202.
    EXPECT_EQ(t->CachedPicture()->Height(), 202);
    // The box's edges are truncated toward zero: 256 - 381.75 gives -125, so the anchor lies at 381.
    EXPECT_EQ(t->frame.cx, 381.0);

    // The count is the running total since the template was made, so the cases depend on their
    // order: the third one paints, and the fourth finds that new picture and leaves the total at
    // 2.
    struct Case {
        double scale;
        int paintings;
    };
    // 763.5 x 1.005 is 767.3 (within 5 of 764); 763.5 x 1.01 is 771.1.
    for (const Case c : {Case{1.005, 1}, Case{1.0, 1}, Case{1.01, 2}, Case{1.01, 2}}) {
        t->SetScale(c.scale);
        t->Draw(image, canvas);
        EXPECT_EQ(t->paintings, c.paintings) << c.scale;
    }
    // 763.5 x 1.01 is 771.1, and one more cut to a whole number gives 772.
    EXPECT_EQ(t->CachedPicture()->Width(), 772);

    // A copy shares the picture rather than painting its own.
    CountingTemplate copy(*t);
    EXPECT_EQ(copy.CachedPicture(), t->CachedPicture());
}

// Guards against comparing widths alone: a picture with the right width but an outdated height
// would be drawn stretched.
TEST(AnnotationChiroTemplate, ChangeOfHeightAloneRepaintsThePicture)
{
    FakeImage image(512, 512);
    image.SetSquareSpacing(0.1);
    auto t = PlacedTemplate({256, 256});
    g::RecordingCanvas canvas;
    t->Draw(image, canvas);
    ASSERT_EQ(t->paintings, 1);

    // Only the rows' spacing changes: the width stays, the height doubles.
    image.SetSpacing(0.1, 0.05);
    t->Draw(image, canvas);
    EXPECT_EQ(t->paintings, 2);
    EXPECT_EQ(t->CachedPicture()->Width(), 764);
    // 152.4 mm at 0.05 mm is 3048 rows, and 3048 + 1.5 + 1 = 3050.5 is cut to 3050.
    EXPECT_EQ(t->CachedPicture()->Height(), 3050);

    // Shrinking counts as a change too: 10 mm at 0.05 mm is 200 rows, far below the 3050 of the
    // kept picture.
    t->heightMm = 10.0;
    t->Draw(image, canvas);
    EXPECT_EQ(t->paintings, 3);
    EXPECT_EQ(t->CachedPicture()->Height(), 202);
}

// There are two separate limits, one on the length of a side and one on the total number of
// pixels. The second spacing passes the first limit and is stopped by the other.
TEST(AnnotationChiroTemplate, PictureTooLargeToPaintLeavesHandleAndLabel)
{
    // 76.2 x 152.4 mm: at 0.001 mm a side of 76,200 pixels; at 0.01 mm both sides fit (7,621 x 15,241) but
    // the picture would hold 116 million pixels.
    for (const double spacing : {0.001, 0.01}) {
        FakeImage image(512, 512);
        image.SetSquareSpacing(spacing);
        auto t = PlacedTemplate({256, 256});
        g::RecordingCanvas canvas;
        t->Draw(image, canvas);
        EXPECT_EQ(t->paintings, 0) << spacing;
        EXPECT_FALSE(t->CachedPicture());
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawImage).empty());
        // The one rectangle is the anchor's handle, so the template can still be seen and grabbed
        // without its picture.
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawRectangle).size(), 1u);
        EXPECT_FALSE(canvas.Texts().empty());
    }
}

// The recorded transform is applied to known points instead of comparing matrix entries, so the
// test holds however the matrix was put together.
TEST(AnnotationChiroTemplate, PictureTurnsAndMirrorsAboutTheAnchor)
{
    struct Case {
        double rotation;
        bool mirrorX, mirrorY;
        g::PointF right; // where the point 10 pixels right of the anchor is drawn
        g::PointF below; // and the point 10 pixels below it
    };
    // The last case fixes the order, mirror first and then turn: the point 10 to the right goes to
    // 10 left, and a quarter turn clockwise takes that to 10 above, (100, 190). Turning first
    // would leave it at (100, 210).
    const Case cases[] = {
        {0.0, false, false, {110, 200}, {100, 210}}, {90.0, false, false, {100, 210}, {90, 200}},
        {0.0, true, false, {90, 200}, {100, 210}},   {0.0, false, true, {110, 200}, {100, 190}},
        {90.0, true, false, {100, 190}, {90, 200}},
    };
    FakeImage image(512, 512);
    image.SetSquareSpacing(0.5);
    for (const Case& c : cases) {
        auto t = PlacedTemplate({100, 200});
        t->SetRotation(c.rotation);
        t->mirrorX = c.mirrorX;
        t->mirrorY = c.mirrorY;
        g::RecordingCanvas canvas;
        t->Draw(image, canvas);
        const auto images = canvas.CallsOf(g::CallKind::DrawImage);
        ASSERT_EQ(images.size(), 1u);
        const g::Matrix& m = images[0].transform;
        // A quarter turn's cosine is not exactly 0 in doubles, so the points are compared with a
        // small tolerance.
        const auto near = [](g::PointF a, g::PointF b) {
            return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9;
        };
        // The anchor is the fixed point of every turn and mirroring.
        EXPECT_TRUE(near(m.TransformPoint({100, 200}), {100, 200})) << c.rotation;
        EXPECT_TRUE(near(m.TransformPoint({110, 200}), c.right)) << c.rotation << c.mirrorX << c.mirrorY;
        EXPECT_TRUE(near(m.TransformPoint({100, 210}), c.below)) << c.rotation << c.mirrorX << c.mirrorY;
        // The picture's box is centred on the anchor: 76.2 mm at 0.5 mm is 152.4 + 1.5 pixels wide.
        EXPECT_NEAR(images[0].rect.x, 100 - 153.9 / 2, 1e-3);
        // Handle and label are not turned.
        const auto rects = canvas.CallsOf(g::CallKind::DrawRectangle);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_TRUE(rects[0].transform.IsIdentity());
        // The handle is 11 pixels square, 5 on either side of the anchor's own pixel.
        EXPECT_EQ(rects[0].rect, g::RectF(95, 195, 11, 11));
    }
}

// The turn is shown with one decimal and the scale with three. The label starts at (106, 206),
// just past the handle's far corner at 95 + 11 and 195 + 11.
TEST(AnnotationChiroTemplate, LabelShowsRotationAndScaleOnlyWhenScalable)
{
    FakeImage image(512, 512);
    image.SetSquareSpacing(0.5);
    for (const bool scalable : {true, false}) {
        auto t = PlacedTemplate({100, 200});
        t->scalable = scalable;
        t->SetRotation(12.345);
        t->SetScale(1.25);
        g::RecordingCanvas canvas;
        t->Draw(image, canvas);
        const auto texts = canvas.CallsOf(g::CallKind::DrawString);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().text, scalable ? "12.3 x 1.250" : "12.3");
        EXPECT_EQ(texts.back().rect.x, 106);
        EXPECT_EQ(texts.back().rect.y, 206);
    }
}

// The axis handle borrows another colour set by moving the template's index for a moment, so both
// the colour used and the index left behind are checked.
TEST(AnnotationChiroTemplate, AxisHandleTakesTheNextColourSetAndPutsTheIndexBack)
{
    struct Case {
        int tableSize;
        int index;
        bool locked;
        ArgbColor expected;
    };
    const Case cases[] = {
        {3, 0, false, kGreen},                              // one on
        {3, 0, true, kRed},                                 // two on when the axis is locked
        {3, 2, false, kYellow},                             // past the end: back to the first entry
        {3, 1, true, kYellow},  {0, 0, false, 0xFFFFFFFFu}, // no table: index 0, white
    };
    for (const Case& c : cases) {
        ScopedDisplaySettings settings;
        const ArgbColor table[] = {kYellow, kGreen, kRed};
        for (int i = 0; i < c.tableSize; ++i) {
            // Both colours of an entry are the same, so the result does not depend on which of the
            // two the pen takes.
            DisplaySettings().colorSets.push_back({table[i], table[i]});
        }
        FakeImage image(512, 512);
        image.SetSquareSpacing(0.5);
        auto t = PlacedTemplate({100, 200});
        t->axis = true;
        // The second point, 40 pixels below the anchor, is where the axis handle's circle is
        // expected.
        t->SetPoints({{100, 200}, {100, 240}});
        t->SetColorSet(c.index);
        if (c.locked) {
            t->OnKeyDown(image, PictureKeys::kA, 1);
        }
        g::RecordingCanvas canvas;
        t->Draw(image, canvas);
        const auto circles = canvas.CallsOf(g::CallKind::DrawEllipse);
        ASSERT_EQ(circles.size(), 1u);
        EXPECT_EQ(circles[0].pen->GetColor().argb, c.expected) << c.tableSize << c.index << c.locked;
        EXPECT_EQ(circles[0].rect, g::RectF(95, 235, 11, 11));
        // An index left moved would shift the template's colour a little further with each Draw.
        EXPECT_EQ(t->GetColorSet(), c.index);
    }
}

// The exception must not leave Draw, and the index must be restored on that path as well.
TEST(AnnotationChiroTemplate, ColourSetIndexIsPutBackWhenDrawingThrows)
{
    ScopedDisplaySettings settings;
    // Two entries are needed: with only one, the next index would wrap round to 0 and a forgotten
    // restore would go unnoticed.
    DisplaySettings().colorSets = {{kYellow, kYellow}, {kGreen, kGreen}};
    FakeImage image(512, 512);
    image.SetSquareSpacing(0.5);
    auto t = PlacedTemplate({100, 200});
    t->axis = true;
    t->SetPoints({{100, 200}, {100, 240}});
    t->throwForSetColor = true;
    g::RecordingCanvas canvas;
    EXPECT_NO_THROW(t->Draw(image, canvas));
    EXPECT_EQ(t->GetColorSet(), 0);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawEllipse).empty());
}

// The picture acts as a mask: its painted colour is dropped and the template's colour is written
// where it has ink.
TEST(AnnotationChiroTemplate, TintSetsOverlayBitsOnlyWherePictureHasInk)
{
    ScopedDisplaySettings settings;
    DisplaySettings().colorSets = {{kYellow, kYellow}};
    FakeImage image(512, 512);
    image.SetSquareSpacing(0.5);
    auto t = PlacedTemplate({256, 256});
    g::RecordingCanvas recorder;
    // A first draw on the recorder tells where the picture goes; the second draw, on the image's
    // own canvas, produces the pixels examined below.
    t->Draw(image, recorder);
    const auto placed = recorder.CallsOf(g::CallKind::DrawImage);
    ASSERT_EQ(placed.size(), 1u);
    const g::RectF dest = placed[0].rect;
    t->Draw(image, image.GetCanvas());
    ASSERT_TRUE(t->CachedPicture());

    // The picture's source rectangle starts one pixel before it, so it is stretched by (w + 1) / w.
    const double stretchX = (dest.width + 1.0) / dest.width, stretchY = (dest.height + 1.0) / dest.height;
    const g::RectF block = t->block;
    int inked = 0;
    // The scan stops short of the anchor at (256, 256), so the handle and label are not taken for
    // ink.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 250; ++x) {
            const g::Color c = image.GetBitmap().GetPixel(x, y);
            // Goes backwards from the centre of an image pixel to the place in the picture it was
            // sampled from.
            const double px = (x + 0.5 - dest.x) * stretchX - 1.0, py = (y + 0.5 - dest.y) * stretchY - 1.0;
            const auto within = [&](double margin) {
                return px > block.x + margin && px < block.x + block.width - margin && py > block.y + margin &&
                       py < block.y + block.height - margin;
            };
            // Resampling blurs the block's edges, so a band of 2 pixels either side of them is
            // left undecided: further in the tint is required, further out no overlay bit may be
            // set.
            if (within(2.0)) {
                ASSERT_EQ(c.Rgb(), 0xFFFF00u) << x << "," << y << ": the blue ink takes the tint";
                ++inked;
            } else if (!within(-2.0)) {
                ASSERT_FALSE(IsSet(image, x, y)) << x << "," << y;
            }
            if (IsSet(image, x, y)) {
                ASSERT_EQ(c.Rgb() & 0xFFu, 0u) << "no trace of the painted blue at " << x << "," << y;
            }
        }
    }
    // Keeps the loop from passing without testing anything: the inner part is about 16 by 11
    // pixels, some 170 in all.
    EXPECT_GT(inked, 150);
}

// Without a position there is no place for even the handle, so Draw stops before it paints the
// picture or touches the canvas.
TEST(AnnotationChiroTemplate, NothingIsDrawnWhenThePointsDoNotConvert)
{
    FakeImage image(512, 512);
    image.SetSquareSpacing(0.5);
    image.fail.imageToSource = true;
    auto t = PlacedTemplate({256, 256});
    g::RecordingCanvas canvas;
    t->Draw(image, canvas);
    EXPECT_TRUE(canvas.Calls().empty());
    EXPECT_EQ(t->paintings, 0);
}

} // namespace

/*
 * Exercises the base class for picture annotations through small subclasses that switch on an axis
 * or fix the size. Pictures come from files or from bytes registered under an id, must have two
 * colours, and are drawn around an anchor point with rotation, scale and flip changed by keys. An
 * optional second point forms an axis with the anchor, and locking decides which of the two is
 * moved to stay on it. The last tests cover the decoding of registered bytes, where each caller
 * must get a bitmap of its own.
 */
#include "annotation/general/picture/AnnotationBitmap.h"
#include "annotation/general/picture/PictureResources.h"
#include "annotation/support/ToolTestSupport.h"

#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"
#include "support/PictureFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;
namespace pf = picture_files;

constexpr const char* kType = "TA_ANNO_TEST_PICTURE";

class PlainPicture : public CAnnotationBitmap {
public:
    // Overrides nothing, so it shows the base defaults: scalable and without an axis.
    explicit PlainPicture(const std::string& path = {}) : CAnnotationBitmap(kType, path) {}
};

class AxisPicture : public CAnnotationBitmap {
public:
    // The explicit std::string picks the constructor that takes a path over the one that takes a
    // resource id.
    AxisPicture() : CAnnotationBitmap(kType, std::string()) {}
    // This override alone brings in the second point, its hit code and the A key.
    bool CanLockAxis() const override { return true; }
};

class FixedSizePicture : public CAnnotationBitmap {
public:
    explicit FixedSizePicture(const std::string& path = {}) : CAnnotationBitmap(kType, path) {}
    bool IsScalable() const override { return false; }
    g::SizeF GetPixelSize() const override { return {0.5, 0.25}; }
};

// A picture file in a temporary folder.
class PictureFolder {
public:
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        // The name is appended directly, with no separator added in between.
        const std::string path = m_dir.Str() + name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed out.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

private:
    TempDir m_dir;
};

// Registers picture bytes under an id for one test.
class ScopedPictureResource {
public:
    ScopedPictureResource(int id, std::vector<std::uint8_t> bytes) : m_id(id), m_bytes(std::move(bytes))
    {
        // Registers the member and not the parameter, which has been moved from by now. The member
        // keeps the bytes alive until the destructor runs.
        RegisterPictureResource(m_id, m_bytes);
    }
    // Puts an empty list in place of the bytes before the member is destroyed, so the id does not
    // carry over to a later test.
    ~ScopedPictureResource() { RegisterPictureResource(m_id, {}); }

private:
    int m_id;
    std::vector<std::uint8_t> m_bytes;
};

// Puts a picture at rest without a click. A new one starts in the creating state, or in the
// passive state if its load failed, so the state has to be set here.
template <class T>
std::shared_ptr<T> Placed(std::shared_ptr<T> picture, std::vector<POINT> points)
{
    picture->SetPoints(points);
    picture->SetState(CTarnAnnotation::kStateIdle);
    return picture;
}

TEST(AnnotationBitmap, DefaultsAndWhatACopyTakesOver)
{
    PictureFolder folder;
    const std::string path = folder.Write("board.png", pf::Png(pf::Checkerboard(0x112233, 0x445566), 1));
    PlainPicture empty;
    EXPECT_EQ(empty.GetType(), kType);
    EXPECT_EQ(empty.GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_EQ(empty.GetRotation(), 0.0);
    EXPECT_FALSE(empty.IsFlipped());
    EXPECT_EQ(empty.GetScale(), 1.0);
    EXPECT_FALSE(empty.IsAxisLocked());
    EXPECT_FALSE(empty.HasPicture());
    EXPECT_FALSE(empty.IsSavable());
    // Without a picture the size is 1 by 1 and not zero.
    EXPECT_EQ(empty.GetImageDimension(), (g::SizeF{1, 1}));
    EXPECT_EQ(empty.GetDisplaySize(), (g::SizeF{1, 1}));

    PlainPicture source(path);
    ASSERT_TRUE(source.HasPicture());
    EXPECT_EQ(source.GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_EQ(source.GetImageDimension(), (g::SizeF{8, 8}));
    // Rotation, scale and flip are moved off their defaults before copying. Otherwise a copy that
    // forgot one of them would still compare equal.
    source.SetRotation(30.0);
    source.SetScale(1.5);
    FakeImage image;
    source.OnKeyDown(image, PictureKeys::kF, 1);
    source.SetPoints({{3, 4}});
    source.SetId("picture-1");
    const PlainPicture copy(source);
    EXPECT_EQ(copy.GetRotation(), 30.0);
    EXPECT_EQ(copy.GetScale(), 1.5);
    EXPECT_TRUE(copy.IsFlipped());
    EXPECT_EQ(copy.GetPoints(), source.GetPoints());
    EXPECT_EQ(copy.GetId(), "picture-1");
    EXPECT_TRUE(copy.HasPicture());
    ASSERT_TRUE(copy.GetPalette());
    EXPECT_EQ(copy.GetPalette()->at(0), g::Color::FromRgb(0x112233));
    EXPECT_EQ(copy.GetPalette()->at(1), g::Color::FromRgb(0x445566));

    FixedSizePicture sized(path);
    EXPECT_EQ(sized.GetDisplaySize(), (g::SizeF{4, 2})) << "picture pixels times the pixel size";
}

TEST(AnnotationBitmap, OnlyTwoColourPicturesLoad)
{
    PictureFolder folder;
    // All 256 palette entries are the same grey, while the pixels use each index once. The picture
    // is refused although it shows a single colour, so visible colours are not what is counted.
    const pf::IndexedPixels many =
        pf::MakePixels(16, 16, std::vector<std::uint32_t>(256, 0x808080), [](int x, int y) { return y * 16 + x; });
    struct Case {
        std::string name;
        std::string path;
        bool loads;
    };
    // The 8-bit BMP with two colours loads, so the bit depth alone does not rule a picture out.
    const Case cases[] = {
        {"1-bit two-colour PNG", folder.Write("two.png", pf::Png(pf::Checkerboard(), 1)), true},
        {"8-bit two-colour BMP", folder.Write("two.bmp", pf::Bmp(pf::Checkerboard(), 8)), true},
        {"8-bit 256-colour PNG", folder.Write("many.png", pf::Png(many, 8)), false},
        {"a file that is no picture", folder.Write("notes.txt", {'n', 'o'}), false},
        {"a missing file", folder.Write("x", {}) + ".missing", false},
    };
    for (const Case& c : cases) {
        // The same file goes in by two routes. The constructor turns a failed load into the
        // passive state, while LoadImageFile only returns false.
        PlainPicture picture(c.path);
        EXPECT_EQ(picture.HasPicture(), c.loads) << c.name;
        EXPECT_EQ(picture.GetState(), c.loads ? CTarnAnnotation::kStateCreating : CTarnAnnotation::kStatePassive)
            << c.name;
        PlainPicture later;
        EXPECT_EQ(later.LoadImageFile(c.path), c.loads) << c.name;
        EXPECT_EQ(later.GetState(), CTarnAnnotation::kStateCreating) << c.name << ": loading leaves the state";
    }
    PlainPicture empty;
    EXPECT_FALSE(empty.LoadImageFile(""));
}

TEST(AnnotationBitmap, PicturesCompiledInLoadByTheirId)
{
    const ScopedPictureResource resource(9001, pf::Bmp(pf::Checkerboard(), 1));
    const CAnnotationBitmap known(kType, 9001);
    EXPECT_TRUE(known.HasPicture());
    EXPECT_EQ(known.GetState(), CTarnAnnotation::kStateCreating);
    // Nothing is registered under 9002. The constructor takes this quietly and leaves a passive
    // picture, whereas DecodePictureResource throws for such an id.
    const CAnnotationBitmap unknown(kType, 9002);
    EXPECT_FALSE(unknown.HasPicture());
    EXPECT_EQ(unknown.GetState(), CTarnAnnotation::kStatePassive);
}

TEST(AnnotationBitmap, KeysTurnScaleAndFlip)
{
    struct Case {
        const char* name;
        bool scalable;
        double rotation, scale;
        KeyCode key;
        int step, presses;
        double wantRotation, wantScale;
        bool result;
    };
    // A press turns by a tenth of a degree per step, so comma with step 5 takes 5 to 4.5. Past a
    // full turn 360 is taken off and the sign stays: -360.9 - 0.1 = -361 becomes -1. Plus takes a
    // scale of 1 to 1.05, and minus never goes below 0.05. That floor also holds for a picture
    // that is not scalable, where 0.03 is raised to 0.05.
    const Case cases[] = {
        {"ten periods of step 1 turn one degree", true, 0, 1, PictureKeys::kPeriod, 1, 10, 1.0, 1, true},
        {"comma turns back", true, 5, 1, PictureKeys::kComma, 5, 1, 4.5, 1, true},
        {"361 degrees become 1", true, 360.9, 1, PictureKeys::kPeriod, 1, 1, 1.0, 1, true},
        {"-361 degrees become -1", true, -360.9, 1, PictureKeys::kComma, 1, 1, -1.0, 1, true},
        {"0 turns back to 0", true, 123.4, 1, PictureKeys::kZero, 1, 1, 0.0, 1, true},
        {"plus grows", true, 0, 1, PictureKeys::kPlus, 1, 1, 0, 1.05, true},
        {"minus on 0.07 stops at 0.05", true, 0, 0.07, PictureKeys::kMinus, 1, 1, 0, 0.05, true},
        {"minus on 0.05 stays", true, 0, 0.05, PictureKeys::kMinus, 1, 1, 0, 0.05, true},
        {"plus refused when not scalable", false, 0, 1, PictureKeys::kPlus, 1, 1, 0, 1, false},
        {"minus lifts a small scale even when not scalable", false, 0, 0.03, PictureKeys::kMinus, 1, 1, 0, 0.05, true},
        {"minus leaves a fixed scale otherwise", false, 0, 1, PictureKeys::kMinus, 1, 1, 0, 1, true},
        {"A without an axis", true, 7, 1, PictureKeys::kA, 1, 1, 7, 1, false},
        {"another key", true, 7, 1, 13, 1, 1, 7, 1, false},
    };
    for (const Case& c : cases) {
        FakeImage image;
        std::shared_ptr<CAnnotationBitmap> picture;
        if (c.scalable) {
            picture = Placed(std::make_shared<PlainPicture>(), {{50, 50}});
        } else {
            picture = Placed(std::make_shared<FixedSizePicture>(), {{50, 50}});
        }
        picture->SetRotation(c.rotation);
        picture->SetScale(c.scale);
        bool result = false;
        for (int i = 0; i < c.presses; ++i) {
            // Only the result of the last press is kept and compared.
            result = picture->OnKeyDown(image, c.key, c.step);
        }
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_NEAR(picture->GetRotation(), c.wantRotation, 1e-9) << c.name;
        EXPECT_NEAR(picture->GetScale(), c.wantScale, 1e-12) << c.name;
        EXPECT_FALSE(picture->IsAxisLocked()) << c.name;
        // Turning and scaling work about the anchor, so it must not move.
        EXPECT_EQ(picture->GetPoints(), (std::vector<POINT>{{50, 50}})) << c.name;
    }

    FakeImage image;
    PlainPicture flip;
    EXPECT_TRUE(flip.OnKeyDown(image, PictureKeys::kF, 1));
    EXPECT_TRUE(flip.IsFlipped());
    // Both letter cases toggle the same flag, so the second press undoes the first.
    EXPECT_TRUE(flip.OnKeyDown(image, PictureKeys::kLowerF, 1));
    EXPECT_FALSE(flip.IsFlipped());
}

TEST(AnnotationBitmap, ArrowsMoveTheAnchorByScreenPixels)
{
    struct Case {
        KeyCode key;
        int dx, dy;
    };
    for (double zoom : {1.0, 2.0}) {
        for (const Case& c : {Case{PictureKeys::kLeft, -6, 0}, Case{PictureKeys::kRight, 6, 0},
                              Case{PictureKeys::kUp, 0, -6}, Case{PictureKeys::kDown, 0, 6}}) {
            FakeImage image;
            image.SetZoom(zoom, zoom);
            auto picture = Placed(std::make_shared<PlainPicture>(), {{50, 50}});
            POINT before = picture->GetPoints()[0];
            // ImageToScreen overwrites its argument, so before and after are screen positions when
            // they are compared. At zoom 2 a step of 6 screen pixels is 3 image pixels. An odd
            // step would need half a pixel, which the integer points cannot hold.
            ASSERT_TRUE(image.ImageToScreen(before));
            EXPECT_TRUE(picture->OnKeyDown(image, c.key, 6));
            POINT after = picture->GetPoints()[0];
            ASSERT_TRUE(image.ImageToScreen(after));
            EXPECT_EQ(after.x - before.x, c.dx) << zoom << " key " << c.key;
            EXPECT_EQ(after.y - before.y, c.dy) << zoom << " key " << c.key;
        }
    }
}

TEST(AnnotationBitmap, LabelShowsRotationAndScaleBesideTheHandle)
{
    FakeImage image;
    auto picture = Placed(std::make_shared<PlainPicture>(), {{100, 100}});
    picture->SetRotation(12.5);
    picture->SetScale(1.05);
    g::RecordingCanvas canvas;
    picture->Draw(image, canvas);
    // Rotation is written with two decimals and scale with three, and the text is drawn twice. The
    // position checks below use the second call.
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"12.50 x 1.050", "12.50 x 1.050"}));
    const std::vector<g::DrawCall> texts = canvas.CallsOf(g::CallKind::DrawString);
    EXPECT_EQ(texts[1].rect.x, 105);
    EXPECT_EQ(texts[1].rect.y, 105);
    EXPECT_TRUE(texts[1].transform.IsIdentity()) << "the label is not turned with the picture";
    const std::vector<g::DrawCall> handles = canvas.CallsOf(g::CallKind::DrawRectangle);
    ASSERT_EQ(handles.size(), 1u);
    // The handle runs from 94 to 105 in both directions, so the label at (105, 105) starts at its
    // lower right corner.
    EXPECT_EQ(handles[0].rect, (g::RectF{94, 94, 11, 11}));
    EXPECT_EQ(handles[0].pen->GetWidth(), 1.0);
    // The handle turns with the picture about the anchor.
    const g::PointF turned = handles[0].transform.TransformPoint({110, 100});
    // At 12.5 degrees the point 10 to the right of the anchor lands near (109.76, 102.16). Since y
    // grows downwards, a positive rotation turns clockwise on the screen.
    EXPECT_NEAR(turned.x, 100 + 10 * std::cos(12.5 * 3.141592653589793 / 180), 1e-9);
    EXPECT_NEAR(turned.y, 100 + 10 * std::sin(12.5 * 3.141592653589793 / 180), 1e-9);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawImage).empty()) << "no picture, nothing of it drawn";

    auto fixed = Placed(std::make_shared<FixedSizePicture>(), {{100, 100}});
    fixed->SetRotation(12.5);
    g::RecordingCanvas fixedCanvas;
    fixed->Draw(image, fixedCanvas);
    // A picture that cannot be scaled leaves the scale out of its label.
    EXPECT_EQ(fixedCanvas.Texts(), (std::vector<std::string>{"12.50", "12.50"}));
}

TEST(AnnotationBitmap, CheckerboardSetsItsFirstColourAndLeavesTheSecondClear)
{
    const ScopedPictureResource resource(9003, pf::Png(pf::Checkerboard(), 1));
    FakeImage image(200, 200);
    auto picture = Placed(std::make_shared<CAnnotationBitmap>(kType, 9003), {{100, 100}});
    picture->Draw(image, image.GetCanvas());
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            // The 8 by 8 picture is centred on the anchor, so its first pixel is at 100 - 4 = 96.
            // Pixels with an even i + j hold the first colour and are set, and the others leave
            // the image untouched.
            EXPECT_EQ(IsSet(image, 96 + i, 96 + j), (i + j) % 2 == 0) << i << "," << j;
        }
    }
    ASSERT_TRUE(picture->GetPalette());
    // Drawing has recoloured the palette: the first entry now holds the annotation's colour, and
    // the second has an alpha of 0.
    EXPECT_EQ(picture->GetPalette()->at(0), g::Color(picture->GetColor(false)));
    EXPECT_EQ(picture->GetPalette()->at(1).A(), 0);
}

TEST(AnnotationBitmap, PictureSizeFollowsScaleAndScreenSpacing)
{
    const ScopedPictureResource resource(9004, pf::Bmp(pf::Checkerboard(), 1));
    struct Case {
        const char* name;
        double spacing, zoom, scale;
        g::RectF dest;
    };
    // Each side is 8 * scale * zoom / spacing, centred on 100. For 0.5 mm pixels that is 8 / 0.5 =
    // 16, which starts at 100 - 8 = 92.
    const Case cases[] = {
        {"1:1", 1, 1, 1, {96, 96, 8, 8}},
        {"scale 2", 1, 1, 2, {92, 92, 16, 16}},
        {"0.5 mm screen pixels", 0.5, 1, 1, {92, 92, 16, 16}},
        {"zoom 2", 1, 2, 1, {92, 92, 16, 16}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetSpacing(c.spacing, c.spacing);
        image.SetZoom(c.zoom, c.zoom);
        // The point (0, 0) is only a placeholder. The real anchor is converted from screen to
        // image below, so that it appears at (100, 100) at either zoom.
        auto picture = Placed(std::make_shared<CAnnotationBitmap>(kType, 9004), {{0, 0}});
        POINT anchor{100, 100};
        ASSERT_TRUE(image.ScreenToImage(anchor));
        picture->SetPoints({anchor});
        picture->SetScale(c.scale);
        g::RecordingCanvas canvas;
        picture->Draw(image, canvas);
        const std::vector<g::DrawCall> images = canvas.CallsOf(g::CallKind::DrawImage);
        ASSERT_EQ(images.size(), 1u) << c.name;
        EXPECT_EQ(images[0].rect, c.dest) << c.name;
    }
    // A template's picture pixels have their own size in millimetres.
    struct HalfPixels : CAnnotationBitmap {
        HalfPixels() : CAnnotationBitmap(kType, 9004) {}
        g::SizeF GetPixelSize() const override { return {0.5, 0.25}; }
    };
    FakeImage image;
    g::RecordingCanvas sized;
    Placed(std::make_shared<HalfPixels>(), {{100, 100}})->Draw(image, sized);
    const std::vector<g::DrawCall> images = sized.CallsOf(g::CallKind::DrawImage);
    ASSERT_EQ(images.size(), 1u);
    // The 8 by 8 pixels become 4 wide and 2 high, so the rectangle starts at 100 - 2 and 100 - 1.
    EXPECT_EQ(images[0].rect, (g::RectF{98, 99, 4, 2}));

    // Without a pixel spacing the picture has no size on the screen: only the handle and label are drawn.
    FakeImage flat;
    flat.ClearSpacing();
    auto picture = Placed(std::make_shared<CAnnotationBitmap>(kType, 9004), {{100, 100}});
    g::RecordingCanvas canvas;
    picture->Draw(flat, canvas);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawImage).empty());
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawRectangle).size(), 1u);
}

TEST(AnnotationBitmap, PictureThatDidNotLoadStillDrawsItsHandle)
{
    FakeImage image(200, 200);
    PlainPicture missing("/nonexistent/picture.png");
    ASSERT_EQ(missing.GetState(), CTarnAnnotation::kStatePassive);
    // The copy takes over the failed picture, and Placed then moves it from passive to idle.
    auto read = Placed(std::make_shared<PlainPicture>(missing), {{100, 100}});
    read->Draw(image, image.GetCanvas());
    EXPECT_TRUE(IsSet(image, 94, 100)) << "the handle's left edge";
    // The centre stays clear, so the handle is an outline without a filling.
    EXPECT_FALSE(IsSet(image, 100, 100));
    // This region lies well away from the handle, yet it comes back empty: without a picture size
    // there is no exact area to take out, so everything goes.
    g::Region region(g::RectF(0, 0, 50, 50));
    read->AddUpdateRegion(image, region);
    EXPECT_TRUE(region.IsEmpty());
}

TEST(AnnotationBitmap, HitCodesTestTheAxisPointFirst)
{
    FakeImage image;
    // The two points are 5 pixels apart, so their hit circles overlap and the order of testing
    // decides.
    auto axis = Placed(std::make_shared<AxisPicture>(), {{100, 100}, {100, 105}});
    auto plain = Placed(std::make_shared<PlainPicture>(), {{100, 100}, {100, 105}});
    struct Case {
        POINT at;
        int axisCode, plainCode;
    };
    // The hit radius is 10. (100, 102) is within reach of both points, and the axis point wins if
    // the picture has an axis. (100, 115) is 10 from the axis point but 15 from the anchor. (107,
    // 93) is about 9.9 from the anchor and hits, while (108, 92) at about 11.3 misses, so the area
    // is round and not square.
    const Case cases[] = {
        {{100, 102}, CAnnotationBitmap::kHitAxisPoint, CAnnotationBitmap::kHitAnchor},
        {{100, 115}, CAnnotationBitmap::kHitAxisPoint, 0},
        {{100, 90}, CAnnotationBitmap::kHitAnchor, CAnnotationBitmap::kHitAnchor},
        {{107, 93}, CAnnotationBitmap::kHitAnchor, CAnnotationBitmap::kHitAnchor},
        {{108, 92}, 0, 0},
        {{100, 89}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(axis->HitTest(image, c.at), c.axisCode) << c.at.x << "," << c.at.y;
        EXPECT_EQ(plain->HitTest(image, c.at), c.plainCode) << c.at.x << "," << c.at.y;
    }
    // If the points cannot be converted to the screen there is no hit, even right on the anchor.
    image.fail.imageToScreen = true;
    EXPECT_EQ(axis->HitTest(image, {100, 100}), 0);
}

TEST(AnnotationBitmap, ClickCreatesTheAnchorAndAnAxisPointBelowIt)
{
    FakeImage image;
    AxisPicture axis;
    EXPECT_TRUE(axis.OnLButtonDown(image, {100, 100}));
    // One click makes both points, the axis point 40 below the anchor, so there is no second
    // creation click.
    EXPECT_EQ(axis.GetPoints(), (std::vector<POINT>{{100, 100}, {100, 140}}));
    EXPECT_EQ(axis.GetState(), CTarnAnnotation::kStateIdle);

    PlainPicture plain;
    EXPECT_TRUE(plain.OnLButtonDown(image, {100, 100}));
    EXPECT_EQ(plain.GetPoints(), (std::vector<POINT>{{100, 100}}));
}

TEST(AnnotationBitmap, AxisLockKeepsThePointsOnTheAxis)
{
    FakeImage image;
    auto picture = Placed(std::make_shared<AxisPicture>(), {{100, 100}, {110, 140}});
    EXPECT_TRUE(picture->OnKeyDown(image, PictureKeys::kA, 1));
    EXPECT_TRUE(picture->IsAxisLocked());
    // With rotation 0 the axis is vertical, so (110, 140) keeps its height and takes the anchor's
    // x of 100.
    EXPECT_EQ(picture->GetPoints()[1], (POINT{100, 140})) << "snapped onto the vertical axis through the anchor";

    // Locked: a turn moves the anchor onto the axis through the axis point (90 degrees: horizontal).
    EXPECT_TRUE(picture->OnKeyDown(image, PictureKeys::kPeriod, 900));
    // A step of 900 at a tenth of a degree each is 90 degrees.
    EXPECT_NEAR(picture->GetRotation(), 90.0, 1e-9);
    // The axis is now the horizontal line y = 140, and the anchor at (100, 100) drops straight
    // onto it, where the axis point already is.
    EXPECT_EQ(picture->GetPoints()[0], (POINT{100, 140}));

    // Locked: moving the picture moves only the anchor.
    picture->Offset(5, 7);
    // Offset does not project: (105, 147) is off the line y = 140. Turning and dragging are what
    // bring the anchor back onto the axis.
    EXPECT_EQ(picture->GetPoints(), (std::vector<POINT>{{105, 147}, {100, 140}}));

    // For an axis picture the A key returns whether the lock is now on, so false here means
    // unlocked and not that the key was ignored.
    EXPECT_FALSE(picture->OnKeyDown(image, PictureKeys::kA, 1)) << "the new lock state";
    picture->Offset(1, 1);
    EXPECT_EQ(picture->GetPoints(), (std::vector<POINT>{{106, 148}, {101, 141}}));

    // Unlocked: a turn moves the axis point onto the axis through the anchor (rotation 0: vertical).
    picture->OnKeyDown(image, PictureKeys::kZero, 1);
    // A step of 0 adds nothing to the rotation, so the axis stays vertical and (101, 141) moves
    // across to the anchor's x of 106 at the same height.
    picture->OnKeyDown(image, PictureKeys::kPeriod, 0);
    EXPECT_EQ(picture->GetPoints()[1], (POINT{106, 141}));

    // Setting the axis point from the screen snaps it too.
    picture->SetScreenPoint(image, 1, {130, 200});
    EXPECT_EQ(picture->GetPoints()[1], (POINT{106, 200}));
}

TEST(AnnotationBitmap, DraggingTheLockedAnchorKeepsItOnTheAxis)
{
    FakeImage image;
    auto picture = Placed(std::make_shared<AxisPicture>(), {{100, 100}, {100, 140}});
    // The lock must be on before the drag begins, since it decides that the anchor, and not the
    // axis point, is fitted to the axis.
    picture->OnKeyDown(image, PictureKeys::kA, 1);
    picture->BeginDrag(image, {100, 100}, CTarnAnnotation::kHitHandle);
    EXPECT_TRUE(picture->OnMouseDrag(image, {120, 90}));
    // The mouse at (120, 90) is projected onto the vertical line through the axis point, so only
    // the height is taken over.
    EXPECT_EQ(picture->GetPoints()[0], (POINT{100, 90}));
}

} // namespace

namespace {

TEST(PictureResources, EveryDecodeIsACopyOfItsOwnAndReplacedBytesDecodeAnew)
{
    const ScopedPictureResource first(9005, pf::Png(pf::Checkerboard(), 1));
    g::Bitmap a = DecodePictureResource(9005);
    const g::Bitmap b = DecodePictureResource(9005);
    // Two decodes of the same bytes must not share an implementation object, or recolouring one
    // would show in the other.
    EXPECT_NE(a.GetImpl(), b.GetImpl());
    ASSERT_EQ(b.GetPixel(0, 0), g::Color::FromRgb(0x000000));
    // A template colours its own copy before drawing; the next one must still see the stored colours.
    a.SetPalette({g::Color::FromRgb(0xFF0000), g::Color::FromRgb(0x0000FF)});
    // Checked on a bitmap decoded before the recolouring and on one decoded after it, so neither
    // an existing copy nor a later one may see the change.
    EXPECT_EQ(b.GetPixel(0, 0), g::Color::FromRgb(0x000000));
    EXPECT_EQ(DecodePictureResource(9005).GetPixel(0, 0), g::Color::FromRgb(0x000000));

    // Bytes of the same length in the same place can hold another picture.
    const ScopedPictureResource inverted(
        9005, pf::Png(pf::MakePixels(8, 8, {0x000000, 0xFFFFFF}, [](int x, int y) { return (x + y + 1) % 2; }), 1));
    // At (0, 0) the pattern gives (0 + 0 + 1) % 2 = 1, the white entry, where the first picture
    // had black. The first registration is still in scope, so the newer bytes must win.
    EXPECT_EQ(DecodePictureResource(9005).GetPixel(0, 0), g::Color::FromRgb(0xFFFFFF));
    const ScopedPictureResource wider(
        9005, pf::Png(pf::MakePixels(4, 2, {0x000000, 0xFFFFFF}, [](int, int) { return 1; }), 1));
    // The third picture is 4 wide where the earlier two were 8, so the size must be decoded anew
    // as well.
    EXPECT_EQ(DecodePictureResource(9005).Width(), 4);
}

TEST(PictureResources, IdWithoutBytesIsRefusedByName)
{
    // Written as try and catch because the text of the exception is checked, not just that one is
    // thrown. The message has to name the id, so that a missing resource can be found.
    try {
        DecodePictureResource(9006);
        FAIL() << "an id nobody registered decoded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("resource id 9006"), std::string::npos) << e.what();
    }
}

} // namespace

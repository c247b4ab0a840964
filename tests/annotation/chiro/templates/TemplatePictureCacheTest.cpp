#include "annotation/chiro/templates/AnnotationChiroNUCCATemplateVS.h"
#include "annotation/chiro/templates/AnnotationChiroTemplateCircumscale.h"
#include "annotation/chiro/templates/AnnotationChiroTemplateGR.h"
#include "annotation/chiro/templates/TemplatePictureCache.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/ToolTestSupport.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;
using Circumscale = CAnnotationChiroTemplateCircumscale;

// The shared pictures emptied before and after, so no test sees another's.
class TemplatePictureSharing : public ::testing::Test {
protected:
    TemplatePictureSharing() { TemplatePictureCache::Shared().Clear(); }
    ~TemplatePictureSharing() override { TemplatePictureCache::Shared().Clear(); }

    ScopedDisplaySettings m_settings;
};

// What a template is drawn under: the image's spacing, the anchor, the colour, the display scales and the
// template's own scale.
struct Scene {
    double spacingX = 0.5;
    double spacingY = 0.5;
    POINT anchor{256, 256};
    int colorSet = 0;
    // Held at the pen's 5-pixel ceiling, so that a change of spacing reaches the painting only as itself.
    double penScale = 10.0;
    double fontScale = 1.0;
    double scale = 1.0;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Picture&) const = default;
};

void PrintTo(const Picture& p, std::ostream* os)
{
    *os << p.width << " x " << p.height << " picture";
}

Picture PixelsOf(const g::Bitmap& bitmap)
{
    Picture p{bitmap.Width(), bitmap.Height(), {}};
    const g::LockedPixels pixels = bitmap.Lock(g::LockMode::Read);
    const std::size_t row = std::size_t(bitmap.Width()) * 4u;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* in = pixels.Row(y);
        p.bytes.insert(p.bytes.end(), in, in + row);
    }
    return p;
}

using MakeTemplate = std::function<std::shared_ptr<CAnnotationChiroTemplate>()>;

// A new template drawn under the scene, as an export draws each image's own objects.
std::shared_ptr<CAnnotationChiroTemplate> DrawNew(const MakeTemplate& make, const Scene& scene)
{
    DisplaySettings().colorSets = {{0xFFFFFFFFu, 0xFFFFFFFFu}, {0xFF00FF00u, 0xFF00FF00u}};
    DisplaySettings().penScale = scene.penScale;
    DisplaySettings().fontScale = scene.fontScale;
    FakeImage image(512, 512);
    image.SetSpacing(scene.spacingX, scene.spacingY);
    std::shared_ptr<CAnnotationChiroTemplate> t = make();
    t->SetPoints({scene.anchor});
    t->SetState(CTarnAnnotation::kStateIdle);
    t->SetColorSet(scene.colorSet);
    t->SetScale(scene.scale);
    g::RecordingCanvas canvas;
    t->Draw(image, canvas);
    return t;
}

template <typename T, typename... Args>
MakeTemplate Maker(Args... args)
{
    return [=] { return std::make_shared<T>(args...); };
}

TEST_F(TemplatePictureSharing, TemplateDrawnDifferentlyAfterAnotherGetsItsOwnPicture)
{
    const MakeTemplate nucca = Maker<Circumscale>(0.0, Circumscale::kNUCCANumbers);
    const MakeTemplate ao = Maker<Circumscale>(0.0, Circumscale::kAONumbers);
    const MakeTemplate gr = Maker<CAnnotationChiroTemplateGR>();
    struct Case {
        const char* name;
        MakeTemplate first;
        MakeTemplate second;
        Scene changed; // the second template's scene; the first is drawn under the default one
    };
    const Case cases[] = {
        // The same box size: only the spacing itself moves the rings.
        {"spacing across", nucca, nucca, Scene{.spacingX = 0.501}},
        {"spacing down", nucca, nucca, Scene{.spacingY = 0.5005}},
        // Left of the box edge the truncation turns the other way: the anchor lies a pixel further left.
        {"anchor", nucca, nucca, Scene{.anchor = {50, 256}}},
        {"colour", nucca, nucca, Scene{.colorSet = 1}},
        {"font", nucca, nucca, Scene{.fontScale = 1.5}},
        {"numbering", nucca, ao, Scene{}},
        {"pen width", gr, gr, Scene{.penScale = 1.0}},
        {"template scale", gr, gr, Scene{.scale = 1.002}},
        {"template class", Maker<CAnnotationChiroNUCCATemplateVS>(), gr, Scene{}},
    };
    for (const Case& c : cases) {
        TemplatePictureCache::Shared().Clear();
        const auto own = DrawNew(c.second, c.changed);
        ASSERT_TRUE(own->CachedPicture()) << c.name;
        const Picture expected = PixelsOf(*own->CachedPicture());

        TemplatePictureCache::Shared().Clear();
        const auto first = DrawNew(c.first, Scene{});
        const auto second = DrawNew(c.second, c.changed);
        ASSERT_TRUE(first->CachedPicture() && second->CachedPicture()) << c.name;
        EXPECT_NE(PixelsOf(*first->CachedPicture()), expected) << c.name << ": the case changes nothing";
        EXPECT_EQ(PixelsOf(*second->CachedPicture()), expected) << c.name;
    }
}

// A circumscale that counts its paintings.
class CountedScale : public Circumscale {
public:
    void PaintTemplate(CTarnImage& image, g::Canvas& canvas) override
    {
        ++paintings;
        Circumscale::PaintTemplate(image, canvas);
    }
    static inline int paintings = 0;
};

TEST_F(TemplatePictureSharing, TemplatesDrawnAlikeShareOnePicturePerThread)
{
    CountedScale::paintings = 0;
    const auto first = DrawNew(Maker<CountedScale>(), Scene{});
    const auto second = DrawNew(Maker<CountedScale>(), Scene{});
    EXPECT_EQ(CountedScale::paintings, 1);
    ASSERT_TRUE(first->CachedPicture() && second->CachedPicture());
    EXPECT_EQ(first->CachedPicture()->GetImpl(), second->CachedPicture()->GetImpl()) << "held, not copied";

    // Another thread paints a picture of its own: reading a picture flushes its pixel store, so no two threads
    // may hold the same one.
    std::shared_ptr<CAnnotationChiroTemplate> elsewhere;
    std::thread([&] { elsewhere = DrawNew(Maker<CountedScale>(), Scene{}); }).join();
    EXPECT_EQ(CountedScale::paintings, 2);
    ASSERT_TRUE(elsewhere->CachedPicture());
    EXPECT_NE(elsewhere->CachedPicture()->GetImpl(), first->CachedPicture()->GetImpl());
    EXPECT_EQ(PixelsOf(*elsewhere->CachedPicture()), PixelsOf(*first->CachedPicture()));
}

std::shared_ptr<const g::Bitmap> Square(int side)
{
    return std::make_shared<const g::Bitmap>(side, side, g::PixelFormat::Argb32);
}

TemplatePictureKey KeyOf(int n)
{
    TemplatePictureKey key;
    key.painter = "test";
    key.width = n;
    return key;
}

TEST(TemplatePictureCache, DropsTheLeastRecentlyUsedBeyondItsCountAndBytes)
{
    // Two pictures, or 3 x 400 bytes; a square of 10 is 400 bytes.
    TemplatePictureCache cache(2, 1200);
    cache.Keep(KeyOf(1), Square(10));
    cache.Keep(KeyOf(2), Square(10));
    ASSERT_TRUE(cache.Find(KeyOf(1))); // 1 is now the more recent
    cache.Keep(KeyOf(3), Square(10));
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_TRUE(cache.Find(KeyOf(1)));
    EXPECT_FALSE(cache.Find(KeyOf(2)));
    EXPECT_TRUE(cache.Find(KeyOf(3)));

    // 900 bytes more than 1200 holds with one of 400: both earlier ones go.
    cache.Keep(KeyOf(4), Square(15));
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Bytes(), 900u);
    EXPECT_TRUE(cache.Find(KeyOf(4)));

    // Larger than the whole bound: not kept, and nothing dropped for it.
    cache.Keep(KeyOf(5), Square(20));
    EXPECT_FALSE(cache.Find(KeyOf(5)));
    EXPECT_TRUE(cache.Find(KeyOf(4)));

    // Kept again under the same key: replaced, not held twice.
    cache.Keep(KeyOf(4), Square(15));
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Bytes(), 900u);
}

} // namespace

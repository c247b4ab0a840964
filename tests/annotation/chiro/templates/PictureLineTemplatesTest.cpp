/*
 * Checks the picture templates that yield a line: the analysis key turns the template's upright
 * axis into a linked line annotation running from the image's top edge to its bottom edge.
 * Templates are made by name through the factory, placed at one anchor and turned, and the key
 * press leaves the line to be fetched from the template. The pictures are checked too, for their
 * pixel size and dimensions and for the key that swaps one drawing for another.
 */
#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/templates/AnnotationChiroAOTemplateLines.h"
#include "annotation/chiro/templates/TemplateValueEntry.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/ToolTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Makes the annotation by name and gives it anchor, idle state and turn. The reference cast throws
// if the name yields something that is not a picture, so a wrong name fails at once.
AnnotationPtr Placed(const std::string& name, POINT anchor, double rotation)
{
    AnnotationPtr made = CreateAnnotation(name);
    auto& picture = dynamic_cast<CAnnotationBitmap&>(*made);
    picture.SetPoints({anchor});
    picture.SetState(CTarnAnnotation::kStateIdle);
    picture.SetRotation(rotation);
    return made;
}

// The line's ends depend on the anchor, the turn and the image's height, not on the size of the
// picture.
TEST(PictureLineTemplates, AnalysisKeyHandsOverTheLineThroughTheAnchorAcrossTheImage)
{
    struct Case {
        const char* name;
        const char* lineType;
        double rotation;
        POINT anchor;
        POINT top, bottom;
    };
    // Several names share one line type, so the type is checked along with the points. The last
    // case shows that the upper end comes first even when the template stands on its head.
    const Case cases[] = {
        {"TA_ANNO_CHIRO_AO_T_FCL", CAnnotationChiroAO_FCL::kTypeName, 0.0, {300, 400}, {300, 0}, {300, 2000}},
        {"TA_ANNO_CHIRO_EPIC_FCL", CAnnotationChiroAO_FCL::kTypeName, 0.0, {300, 400}, {300, 0}, {300, 2000}},
        {"TA_ANNO_CHIRO_AO_T_VSL", CAnnotationChiroAO_VSL::kTypeName, 0.0, {300, 400}, {300, 0}, {300, 2000}},
        {"TA_ANNO_CHIRO_EPIC_T_HCL", CAnnotationChiroAO_VSL::kTypeName, 0.0, {300, 400}, {300, 0}, {300, 2000}},
        // Turned 45 degrees clockwise, the upward axis leans right: 400 up is 400 right.
        {"TA_ANNO_CHIRO_AO_T_FCL",
         CAnnotationChiroAO_FCL::kTypeName,
         45.0,
         {300, 400},
         {700, 0},
         {-1299, 2000}}, // rounded half up: -1299.5 gives -1299
        {"TA_ANNO_CHIRO_AO_T_VSL", CAnnotationChiroAO_VSL::kTypeName, 180.0, {300, 400}, {300, 0}, {300, 2000}},
    };
    for (const Case& c : cases) {
        // The height of 2000 is the y of each lower end: the line reaches the edge itself, not the
        // last row at 1999. Sideways it is not cut off, as the x of -1299 shows.
        FakeImage image(1000, 2000);
        const AnnotationPtr t = Placed(c.name, c.anchor, c.rotation);
        EXPECT_TRUE(t->OnKeyDown(image, kTemplateAnalysisKey, 1)) << c.name;
        const AnnotationPtr line = t->GetLinkedAnnotation();
        ASSERT_TRUE(line) << c.name;
        EXPECT_EQ(line->GetType(), c.lineType);
        EXPECT_EQ(line->GetPoints(), (std::vector<POINT>{c.top, c.bottom})) << c.name << " " << c.rotation;
        // The state announces that a linked annotation is waiting to be taken over.
        EXPECT_EQ(t->GetState(), CAnnotationBitmap::kStateLinkedReady);
    }
}

// In doubles the cosine of 90 degrees is about 6e-17 instead of 0, so going 400 pixels up moves
// some 6.5e18 sideways, far more than an int can hold.
TEST(PictureLineTemplates, AxisAlmostAlongTheEdgesEndsAtTheEndsOfTheIntRange)
{
    // A quarter turn leaves the axis a hair off the horizontal, so it meets the edges far outside the image:
    // the ends are held at the ends of the int range instead of wrapping.
    struct Case {
        double rotation;
        std::int32_t topX, bottomX;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // The opposite turn leans the axis the other way, so the two limits change places.
    for (const Case c : {Case{90.0, kMax, kMin}, Case{-90.0, kMin, kMax}}) {
        FakeImage image(1000, 2000);
        const AnnotationPtr t = Placed("TA_ANNO_CHIRO_AO_T_FCL", {300, 400}, c.rotation);
        EXPECT_TRUE(t->OnKeyDown(image, kTemplateAnalysisKey, 1));
        ASSERT_TRUE(t->GetLinkedAnnotation());
        EXPECT_EQ(t->GetLinkedAnnotation()->GetPoints(), (std::vector<POINT>{{c.topX, 0}, {c.bottomX, 2000}}))
            << c.rotation;
    }
}

TEST(PictureLineTemplates, PicturesLoadAtTheirScaleAndTheFCLKeySwapsThem)
{
    struct Case {
        const char* name;
        g::SizeF pixel;
        g::SizeF dimension;
    };
    // The pixel sizes are floats widened to double. Writing 0.2536 as a plain double would give a
    // slightly different number, and the exact comparison would fail.
    const Case cases[] = {
        {"TA_ANNO_CHIRO_AO_T_FCL", {double(0.2536f), double(0.2538f)}, {320, 800}},
        {"TA_ANNO_CHIRO_AO_T_VSL", {double(0.27f), double(0.27f)}, {300, 700}},
    };
    for (const Case& c : cases) {
        const AnnotationPtr t = CreateAnnotation(c.name);
        const auto& picture = dynamic_cast<const CAnnotationBitmap&>(*t);
        EXPECT_TRUE(picture.HasPicture()) << c.name;
        EXPECT_TRUE(picture.IsTemplate());
        EXPECT_TRUE(picture.IsScalable());
        EXPECT_EQ(picture.GetState(), CTarnAnnotation::kStateCreating) << "not passive: the picture loaded";
        EXPECT_EQ(picture.GetPixelSize(), c.pixel);
        EXPECT_EQ(picture.GetImageDimension(), c.dimension);
    }

    FakeImage image;
    // The cast to the concrete class is needed to reach the picture key and the alternate flag.
    auto fcl = std::dynamic_pointer_cast<CAnnotationChiroAOTemplateFCL>(CreateAnnotation("TA_ANNO_CHIRO_AO_T_FCL"));
    EXPECT_TRUE(fcl->OnKeyDown(image, CAnnotationChiroAOTemplateFCL::kPictureKey, 1));
    EXPECT_TRUE(fcl->UsesAlternateBitmap());
    EXPECT_EQ(fcl->GetImageDimension(), (g::SizeF{300, 700})) << "the VSL drawing";
    // Copied while the other drawing is in use, so the copy has to carry the choice over instead
    // of starting from the default.
    const CAnnotationChiroAOTemplateFCL copy(*fcl);
    EXPECT_TRUE(copy.UsesAlternateBitmap());
    // The same key goes back again, and the dimensions must follow the drawing both times.
    EXPECT_TRUE(fcl->OnKeyDown(image, CAnnotationChiroAOTemplateFCL::kPictureKey, 1));
    EXPECT_FALSE(fcl->UsesAlternateBitmap());
    EXPECT_EQ(fcl->GetImageDimension(), (g::SizeF{320, 800}));
}

} // namespace

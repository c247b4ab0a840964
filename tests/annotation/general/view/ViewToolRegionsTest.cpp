/*
 * Checks what each annotation takes out of an update region. Despite its name, AddUpdateRegion
 * removes area: a point that is no longer visible in the region has been taken out by the
 * annotation. The expected area depends on the tool, from the whole plane to a thin outline, and
 * for text also on whether it has been drawn.
 */
#include "annotation/support/FigureTestSupport.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

TEST(ViewToolRegions, RedrawnToolsEmptyTheRegionOnlyWhenTheirPointsConvert)
{
    const std::vector<POINT> points{{0, 0}, {10, 0}, {0, 100}, {10, 100}, {50, 0}, {60, 0}};
    for (const char* type : {"TA_ANNO_IMANGLE", "TA_ANNO_VETVHS", "TA_ANNO_CUTLINE"}) {
        SCOPED_TRACE(type);
        const AnnotationPtr tool = FigureFromXml(type, points);
        FakeImage image;
        g::Region region;
        tool->AddUpdateRegion(image, region);
        EXPECT_TRUE(region.IsEmpty());
        // From here the conversion of image points to the screen fails, and the tool must leave
        // the region as it was. A new region is needed because the first one is already empty.
        image.fail.imageToScreen = true;
        g::Region untouched;
        tool->AddUpdateRegion(image, untouched);
        EXPECT_TRUE(untouched.IsInfinite());
    }
}

TEST(ViewToolRegions, ShutterTakesOutItsCoverAndOutlineButNotTheInside)
{
    const AnnotationPtr shutter = FigureFromXml("TA_ANNO_SHUTTER_BOX", {{100, 50}, {10, 10}});
    FakeImage image;
    g::Region region;
    shutter->AddUpdateRegion(image, region);
    EXPECT_FALSE(region.IsVisible({5, 5}));
    EXPECT_FALSE(region.IsVisible({300, 300}));
    EXPECT_FALSE(region.IsVisible({10, 30})) << "the widened outline";
    // The middle of the opening stays in the region, since the shutter draws nothing there.
    EXPECT_TRUE(region.IsVisible({55, 30}));
}

TEST(ViewToolRegions, MagnifierAndTextTakeOutTheirWholeArea)
{
    FakeImage image;
    const AnnotationPtr magnifier = FigureFromXml("TA_ANNO_MAGNIFY", {{10, 10}, {110, 60}});
    g::Region region;
    magnifier->AddUpdateRegion(image, region);
    EXPECT_FALSE(region.IsVisible({60, 35}));
    EXPECT_TRUE(region.IsVisible({200, 35}));

    // In contrast to the magnifier, this box takes out only its border.
    const AnnotationPtr box = FigureFromXml("TA_ANNO_AUTOWLROI", {{10, 10}, {110, 60}});
    g::Region wl;
    box->AddUpdateRegion(image, wl);
    EXPECT_TRUE(wl.IsVisible({60, 35})) << "the inside stays";
    EXPECT_FALSE(wl.IsVisible({10, 35}));

    const AnnotationPtr text =
        CreateAnnotationFromXml(ParseXml(R"(<annotation type="TA_ANNO_TEXT" colorset="0" id="INVALID"><text>abc</text>)"
                                         R"(<points count="1"><point x="20" y="20"/></points></annotation>)"));
    g::Region undrawn;
    text->AddUpdateRegion(image, undrawn);
    EXPECT_FALSE(undrawn.IsVisible({500, 500})) << "before drawing: 999 pixels from the anchor";
    g::RecordingCanvas canvas;
    // Drawing gives the text its real extent, so the order matters: (500, 500) is 480 pixels from
    // the anchor, within the 999 used before, and is released afterwards.
    text->Draw(image, canvas);
    g::Region drawn;
    text->AddUpdateRegion(image, drawn);
    EXPECT_FALSE(drawn.IsVisible({22, 22}));
    EXPECT_TRUE(drawn.IsVisible({500, 500}));
}

} // namespace

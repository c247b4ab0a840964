/*
 * Checks how a sphere annotation is drawn, hit, labelled, created and written to XML.
 * StatisticsImage supplies scripted sphere statistics and counts the requests, Sphere builds a
 * finished annotation, and DrawnText draws it and returns its label. Drawing is what makes the
 * annotation ask the image for statistics, so the tests change the scripted values, mark the
 * annotation stale and draw again. With 0.5 mm pixels, a position in millimetres is half its pixel
 * coordinate: the centre (10, 10) appears at pixel (20, 20) and 10 mm spans 20 pixels.
 */
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/general/space3d/AnnotationROI3D.h"
#include "annotation/support/FigureTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// A patient image with 0.5 mm pixels whose sphere statistics are scripted; it counts the requests.
class StatisticsImage : public FakePatientImage {
public:
    StatisticsImage() { SetSpacing(0.5, 0.5); }

    // Empty means that no statistics are available; GetSphereStatistics then returns false and
    // leaves its output argument as it was.
    std::optional<SphereStatistics> statistics;
    int requests = 0;

    bool GetSphereStatistics(const CVector3&, double, SphereStatistics& out) override
    {
        // Counted before the answer is decided, so a refused request counts as much as an answered
        // one.
        ++requests;
        if (statistics) {
            out = *statistics;
        }
        return statistics.has_value();
    }
};

SphereStatistics Statistics(double volume, std::int32_t voxels, std::int32_t slices = 12)
{
    SphereStatistics s;
    s.radius = 10.0;
    s.volume = volume;
    s.minimum = -3.0;
    s.maximum = 250.0;
    s.mean = 40.5;
    s.standardDeviation = 2.25;
    s.voxelCount = voxels;
    s.slicesUsed = slices;
    return s;
}

// A resting sphere of radius 10 mm about (10, 10, z); its label anchor is the centre.
std::shared_ptr<CAnnotationROI3D> Sphere(double z = 0.0)
{
    auto roi = std::make_shared<CAnnotationROI3D>();
    roi->SetPoints3D({{10, 10, z}, {10, 20, z}, {10, 10, z}});
    // Puts the sphere in the resting state directly, without the clicks that would otherwise
    // finish its creation.
    roi->SetState(CTarnAnnotation::kStateIdle);
    return roi;
}

std::string DrawnText(CAnnotationROI3D& roi, CTarnImage& image)
{
    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(roi, image, canvas);
    // A count other than one comes back as text such as "(2 labels)", so a failed comparison shows
    // how many labels were drawn.
    return labels.size() == 1 ? labels[0].text : "(" + std::to_string(labels.size()) + " labels)";
}

// Runs the sphere at several heights over the slice at z 0. The expected circle shrinks by the
// distance itself: at z 4 the radius is (10 - 4) / 0.5 = 12 pixels, giving the rectangle (8, 8,
// 24, 24). At z 10 nothing is left of the radius, and at -12 the slice is beyond the sphere on the
// other side.
TEST(ROI3D, CircleWhereTheSphereMeetsTheSliceWhicheverWayTheViewTurns)
{
    struct Case {
        double z;
        int rotation;
        std::optional<g::RectF> circle;
    };
    for (const Case& c : {Case{0.0, 0, g::RectF(0, 0, 40, 40)}, Case{4.0, 0, g::RectF(8, 8, 24, 24)},
                          Case{0.0, 90, std::nullopt}, Case{10.0, 0, std::nullopt}, Case{-12.0, 0, std::nullopt}}) {
        SCOPED_TRACE(::testing::Message() << "z " << c.z << " rotation " << c.rotation);
        StatisticsImage image;
        image.SetRotation(c.rotation);
        const auto roi = Sphere(c.z);
        g::RecordingCanvas canvas;
        roi->Draw(image, canvas);
        const auto circles = canvas.CallsOf(g::CallKind::DrawEllipse);
        // The turned view is checked on the circle's size alone, within 2.5 pixels, and leaves the
        // loop body here. The empty circle in that case is therefore never read as "nothing
        // drawn".
        if (c.rotation != 0) {
            ASSERT_EQ(circles.size(), 1u);
            EXPECT_NEAR(circles[0].rect.width, 40, 2.5) << "radius 20 on the turned view too";
            continue;
        }
        if (!c.circle) {
            EXPECT_TRUE(canvas.Calls().empty());
            continue;
        }
        ASSERT_EQ(circles.size(), 1u);
        EXPECT_EQ(circles[0].rect, *c.circle);
        const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
        ASSERT_EQ(lines.size(), 1u);
        // The radius line runs from the centre to the circle's right edge, which for z 0 is from
        // (20, 20) to (40, 20).
        EXPECT_EQ(lines[0].points.front(), (g::PointF{20, 20}));
        EXPECT_EQ(lines[0].points.back(), (g::PointF{20 + c.circle->width / 2, 20}));
        EXPECT_EQ(lines[0].pen->GetWidth(), circles[0].pen->GetWidth() / 2);
        EXPECT_EQ(lines[0].pen->GetCustomDashPattern(), (std::vector<double>{2.0, 4.0}));
        // Three pixels outside the right end of the radius line still grabs the surface point,
        // while four pixels inside the lowest point of the circle grabs the circle. For z 0 these
        // are the pixels (43, 20) and (20, 36). The centre itself grabs nothing.
        EXPECT_EQ(roi->HitTest(image, {int(20 + c.circle->width / 2) + 3, 20}), CAnnotationROI3D::kHitSurface);
        EXPECT_EQ(roi->HitTest(image, {20, int(20 + c.circle->width / 2) - 4}), CAnnotationROI3D::kHitCircle);
        EXPECT_EQ(roi->HitTest(image, {20, 20}), 0);
    }
}

TEST(ROI3D, StatisticsTextWithScaledCountsPrecisionAndItsExceptions)
{
    StatisticsImage image;
    // 2500 voxels in 1000 cubic millimetres are 2.5 per cubic millimetre; times 25.4 cubed
    // (16387.064) that is about 40968 per cubic inch, shown as 41k. The voxel count of exactly 2.5
    // thousand is shown as 2k.
    image.statistics = Statistics(1000.0, 2500);
    const auto roi = Sphere();
    EXPECT_EQ(DrawnText(*roi, image), "Spherical Interest (3D):\n"
                                      "Radius: 10.00mm\nVolume: 1.00cm\xC2\xB3\n"
                                      "Min: -3.00 \nMax: 250.00 \nMean: 40.50 \nStdDev: 2.25 \n"
                                      "Precision: 41k dpi\xC2\xB3 (2k pixels)\n"
                                      "Slices Used: 12");

    struct Case {
        double volume;
        std::int32_t voxels;
        std::int32_t slices;
        std::string part;
    };
    // The counts 999, 1000 and 1000000 stand at the edges where the k and m suffixes begin. In the
    // last case 100 voxels per cubic millimetre make about 1.64 million per cubic inch, which is
    // shown as 2m. A zero volume gives no precision, since there is nothing to divide by.
    for (const Case& c : {Case{4188.79, 5, 3, "Volume: 4.19cm\xC2\xB3\n"}, Case{1000.0, 1234, 3, "(1k pixels)"},
                          Case{1000.0, 999, 3, "(999 pixels)"}, Case{1000.0, 1000, 3, "(1k pixels)"},
                          Case{1000.0, 1000000, 3, "(1m pixels)"}, Case{0.0, 1234, 3, "Precision: N/A"},
                          // A volume so small that the precision overflows has none either, not the int range's end.
                          Case{1e-320, 1234, 3, "Precision: N/A"},
                          Case{1000.0, 100000, 3, "Precision: 2m dpi\xC2\xB3 (100k pixels)"}}) {
        SCOPED_TRACE(c.part);
        image.statistics = Statistics(c.volume, c.voxels, c.slices);
        // Without this the annotation would keep the text of the previous case, because fetched
        // statistics are reused until they are marked stale.
        roi->SetStatsDirty();
        EXPECT_NE(DrawnText(*roi, image).find(c.part), std::string::npos) << roi->GetStatisticsText();
    }
    // One used slice replaces the whole list of values by a single sentence, although the image
    // did report statistics.
    image.statistics = Statistics(1000.0, 2500, 1);
    roi->SetStatsDirty();
    EXPECT_EQ(DrawnText(*roi, image), "Spherical Interest (3D):\nNot available on standalone image");

    roi->SetShowRadiusAndVolume(false);
    image.statistics = Statistics(1000.0, 2500);
    roi->SetStatsDirty();
    // Finding the text at position 0 proves that Min follows the title directly, with the radius
    // and volume lines left out.
    EXPECT_EQ(DrawnText(*roi, image).rfind("Spherical Interest (3D):\nMin: -3.00", 0), 0u);
}

TEST(ROI3D, StatisticsAreAskedAgainOnlyWhenStaleOrUnavailable)
{
    StatisticsImage image;
    const auto roi = Sphere();
    EXPECT_EQ(DrawnText(*roi, image), "Spherical Interest (3D):\nRadius: N/A\nVolume: N/A\n"
                                      "Min: N/A\nMax: N/A\nMean: N/A\nStdDev: N/A\nPrecision: N/A\nSlices Used: N/A");
    // The second drawing without statistics raises the count to two. The annotation stays stale
    // and its stored text stays empty, although the label shows N/A in each row.
    DrawnText(*roi, image);
    EXPECT_EQ(image.requests, 2) << "unavailable statistics are asked for on every drawing";
    EXPECT_TRUE(roi->AreStatsStale());
    EXPECT_EQ(roi->GetStatisticsText(), "");

    // Once statistics exist, the first of the two drawings fetches them as request 3 and the
    // second reuses them.
    image.statistics = Statistics(1000.0, 2500);
    DrawnText(*roi, image);
    DrawnText(*roi, image);
    EXPECT_EQ(image.requests, 3);
    EXPECT_FALSE(roi->AreStatsStale());

    // Hovering keeps them; dragging the whole sphere makes them stale.
    roi->OnMouseMove(image, {20, 40});
    EXPECT_EQ(roi->GetState(), CTarnAnnotation::kStateHover);
    EXPECT_FALSE(roi->AreStatsStale());
    // Pixel (20, 40) is the lowest point of the circle. Dragging from there by 4 pixels moves the
    // sphere by 2 mm, so the centre's x goes from 10 to 12, and the next drawing makes request 4.
    EXPECT_TRUE(roi->OnLButtonDown(image, {20, 40}));
    EXPECT_EQ(roi->GetState(), CTarnAnnotation::kStateDragging);
    EXPECT_TRUE(roi->OnMouseDrag(image, {24, 40}));
    EXPECT_TRUE(roi->AreStatsStale());
    EXPECT_EQ(roi->GetPoints3D()[0].x, 12.0);
    DrawnText(*roi, image);
    EXPECT_EQ(image.requests, 4);
}

TEST(ROI3D, CreationPlacesCentreSurfaceAndLabelAnchor)
{
    StatisticsImage image;
    const AnnotationPtr created = CreateAnnotation("TA_ANNO_ROI3D");
    ASSERT_NE(created, nullptr);
    auto& roi = dynamic_cast<CAnnotationROI3D&>(*created);
    // The first click returns false because the sphere still needs its surface point, yet the
    // three points exist from here on and follow the mouse.
    EXPECT_FALSE(roi.OnLButtonDown(image, {20, 20}));
    ASSERT_EQ(roi.GetPoints3D().size(), 3u);
    EXPECT_TRUE(roi.OnMouseMove(image, {10, 40}));
    EXPECT_EQ(roi.GetPoints3D()[1].y, 20.0);
    EXPECT_EQ(roi.GetPoints3D()[2].x, 10.0) << "at the centre's x, the larger of the two";
    // The second click returns true and ends creation. Pixel (30, 10) is (15, 5) in millimetres;
    // the label anchor takes the larger x, 15, and keeps the centre's y, 10.
    EXPECT_TRUE(roi.OnLButtonDown(image, {30, 10}));
    EXPECT_EQ(roi.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(roi.GetPoints3D()[1].x, 15.0);
    EXPECT_EQ(roi.GetPoints3D()[2].x, 15.0);
    EXPECT_EQ(roi.GetPoints3D()[2].y, 10.0);
    EXPECT_FALSE(roi.IsSavable());

    auto element = std::make_shared<xmlcc::Element>("annotation");
    // ToXML still succeeds for an annotation that reports itself as not savable, and writes the
    // points as its one child element.
    ASSERT_EQ(roi.ToXML(element), 1);
    const xmlcc::ElementList children = element->GetChildren();
    ASSERT_EQ(children.size(), 1u) << element->ToString();
    EXPECT_EQ(children[0]->GetName(), "points3d");
    EXPECT_EQ(children[0]->GetChildren("point3d").size(), 3u);
}

TEST(ROI3D, NothingOnTheBurnOverlay)
{
    const auto roi = Sphere();
    CBurnAnnoOverlayImage overlay(CElementList(), 64, 64, OverlayGeometry(), nullptr);
    roi->Draw(overlay, overlay.GetCanvas());
    // Looks at each pixel of the overlay, since a circle of any size or place would be a failure.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_FALSE(IsLit(overlay, x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(roi->HitTest(overlay, {20, 20}), 0);
}

} // namespace

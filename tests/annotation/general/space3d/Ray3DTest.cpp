/*
 * Checks a ray that stands perpendicular to the plane of the slice it was created on. Ray builds a
 * finished one from a point and two plane directions, whose cross product is the ray's direction,
 * and AxialSlice supplies the image to view it on. A recording canvas then shows the outcome: a
 * dot when the ray is seen head-on, a line for the part inside the slice's thickness, or nothing.
 * The remaining tests cover the plane's XML form and images that lack what placing or drawing
 * needs.
 */
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/general/space3d/AnnotationRay3D.h"
#include "annotation/support/FigureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// A resting ray through the point, perpendicular to the plane of the two directions.
std::shared_ptr<CAnnotationRay3D> Ray(const CVector3& point, const CVector3& row, const CVector3& column)
{
    auto ray = std::make_shared<CAnnotationRay3D>();
    // The plane's position is left at zero; the expected drawings in these tests follow from the
    // point and the two directions.
    ray->SetPlane(row, column, {});
    ray->SetPoints3D({point});
    ray->SetState(CTarnAnnotation::kStateIdle);
    return ray;
}

// An axial slice at height z with the slice thickness.
std::unique_ptr<FakePatientImage> AxialSlice(double z, double thickness)
{
    auto image = std::make_unique<FakePatientImage>();
    image->origin = {0, 0, z};
    image->sliceThickness = thickness;
    return image;
}

TEST(Ray3D, PlacedOnOneAxialSliceItIsADotOnAnother)
{
    FakePatientImage placing;
    const AnnotationPtr created = CreateAnnotation("TA_ANNO_RAY3D");
    ASSERT_NE(created, nullptr);
    // One click finishes the ray. It takes the row and column directions of the clicked image,
    // here x and y, so the ray runs along z through (50, 60).
    EXPECT_TRUE(created->OnLButtonDown(placing, {50, 60}));
    EXPECT_EQ(created->GetState(), CTarnAnnotation::kStateIdle);
    const auto& ray = dynamic_cast<CAnnotationRay3D&>(*created);
    EXPECT_EQ(ray.GetPlaneRow().x, 1.0);
    EXPECT_EQ(ray.GetPlaneColumn().y, 1.0);

    // The viewed slice lies 20 mm from the clicked point, far outside its own 5 mm thickness. The
    // dot still appears, because the ray extends beyond its point and passes through this slice.
    const auto viewed = AxialSlice(20.0, 5.0);
    g::RecordingCanvas canvas;
    created->Draw(*viewed, canvas);
    const auto outlines = canvas.CallsOf(g::CallKind::DrawEllipse);
    const auto dots = canvas.CallsOf(g::CallKind::FillEllipse);
    ASSERT_EQ(outlines.size(), 1u);
    ASSERT_EQ(dots.size(), 1u);
    // An outline of radius 4 and a filled dot of radius 2 share the centre (50, 60).
    EXPECT_EQ(outlines[0].rect, g::RectF(46, 56, 8, 8));
    EXPECT_EQ(dots[0].rect, g::RectF(48, 58, 4, 4)) << "four pen widths across";
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty());

    // Pixel (54, 60) is exactly 4 pixels from the centre and still hits; one pixel further down
    // the distance is the root of 17, about 4.12, and misses.
    EXPECT_EQ(created->HitTest(*viewed, {54, 60}), 1);
    EXPECT_EQ(created->HitTest(*viewed, {54, 61}), 0) << "4.12 pixels away";
}

TEST(Ray3D, ARayMadeOnASliceFacingTheOtherWayIsStillADot)
{
    // Row and column make a plane whose normal points down: the ray runs against the axial normal, and is
    // still seen head-on.
    const auto ray = Ray({50, 60, 0}, {1, 0, 0}, {0, -1, 0});
    // Here the cross product of row and column is (0, 0, -1). A head-on check that kept the sign
    // of its dot product with the slice normal would take this ray for a slanted one.
    const auto viewed = AxialSlice(20.0, 5.0);
    g::RecordingCanvas canvas;
    ray->Draw(*viewed, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawEllipse).size(), 1u);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillEllipse).size(), 1u);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty());
}

TEST(Ray3D, AnObliqueRayIsTheSegmentInsideTheSlab)
{
    const double h = std::sqrt(0.5);
    // Perpendicular to a plane tilted by 45 degrees about x: the ray runs along (0, -1, 1) / sqrt(2).
    const auto ray = Ray({100, 100.2, 0}, {1, 0, 0}, {0, h, h});
    // The slab reaches from z -2.5 to 2.5. At 45 degrees y changes as much as z, so the ray enters
    // and leaves it near y 97.7 and 102.7, 5 mm apart. The test compares the difference, not the
    // two rounded ends.
    const auto slice = AxialSlice(0.0, 5.0);
    g::RecordingCanvas canvas;
    ray->Draw(*slice, canvas);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    const g::PointF a = lines[0].points.front(), b = lines[0].points.back();
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(std::fabs(a.y - b.y), 5.0) << "as long as the slab is thick";
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawEllipse).empty());
}

// Row y and column z give a ray along x, parallel to the slice. It never crosses the slab's faces,
// so its height alone decides whether it is visible, and the image edges decide where the line
// ends.
TEST(Ray3D, ARayAlongTheRowsCrossesTheImageOnlyInsideTheSlab)
{
    const auto slice = AxialSlice(0.0, 5.0);
    g::RecordingCanvas inside;
    Ray({100, 100, 1}, {0, 1, 0}, {0, 0, 1})->Draw(*slice, inside);
    const auto lines = inside.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    const g::PointF a = lines[0].points.front(), b = lines[0].points.back();
    // Takes the smaller and larger x because the order of the two ends is not part of the
    // expectation.
    EXPECT_EQ(std::min(a.x, b.x), 0);
    EXPECT_EQ(std::max(a.x, b.x), 512) << "across the whole width";
    EXPECT_EQ(a.y, 100);

    // The slab extends half the thickness to each side of the slice, so -2.6 is just past its
    // limit of -2.5.
    for (double z : {10.0, -2.6}) {
        SCOPED_TRACE(z);
        g::RecordingCanvas outside;
        Ray({100, 100, z}, {0, 1, 0}, {0, 0, 1})->Draw(*slice, outside);
        EXPECT_TRUE(outside.Calls().empty());
    }
    g::RecordingCanvas beside;
    Ray({100, 600, 0}, {0, 1, 0}, {0, 0, 1})->Draw(*slice, beside);
    EXPECT_TRUE(beside.Calls().empty()) << "in the slab's plane but below the image";
}

TEST(Ray3D, XmlWritesTheCreatingPlaneInFixedDecimalsAndReadsMissingPartsAsUnchanged)
{
    const auto ray = Ray({1, 2, 3}, {0.25, 0, -1}, {0, 1, 0});
    // Replaces the plane set by Ray, this time with a position. The values have exact binary
    // forms, so they survive six decimals unchanged and can be compared for equality after
    // reading.
    ray->SetPlane({0.25, 0, -1}, {0, 1, 0}, {-125.5, 7, 0});
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(ray->ToXML(element), 1);
    const std::string xml = element->ToString();
    EXPECT_NE(xml.find("<planeOX x=\"0.250000\" y=\"0.000000\" z=\"-1.000000\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<planeOY x=\"0.000000\" y=\"1.000000\" z=\"0.000000\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<planePos x=\"-125.500000\" y=\"7.000000\" z=\"0.000000\"/>"), std::string::npos) << xml;
    EXPECT_LT(xml.find("planeOX"), xml.find("planeOY"));
    EXPECT_LT(xml.find("planeOY"), xml.find("planePos"));

    const AnnotationPtr back = CreateAnnotationFromXml(ParseXml(xml));
    ASSERT_NE(back, nullptr);
    const auto& read = dynamic_cast<CAnnotationRay3D&>(*back);
    EXPECT_EQ(read.GetPlanePosition().x, -125.5);
    EXPECT_EQ(read.GetPlaneRow().z, -1.0);

    // Without the two directions the ray has none and draws nothing.
    const AnnotationPtr bare = CreateAnnotationFromXml(
        ParseXml("<annotation type=\"TA_ANNO_RAY3D\" colorset=\"0\" id=\"r\"><points3d count=\"1\">"
                 "<point3d x=\"1\" y=\"2\" z=\"0\"/></points3d><planePos y=\"4\"/></annotation>"));
    // The element has no planeOX or planeOY, and its planePos has only y. The missing directions
    // and coordinates keep their initial zeros, and two zero directions have no cross product to
    // follow.
    ASSERT_NE(bare, nullptr);
    const auto& partial = dynamic_cast<CAnnotationRay3D&>(*bare);
    EXPECT_EQ(partial.GetPlanePosition().y, 4.0);
    EXPECT_EQ(partial.GetPlanePosition().x, 0.0);
    // The slice passes through the ray's point, so an empty canvas is due to the missing direction
    // and not to the distance.
    const auto slice = AxialSlice(0.0, 5.0);
    g::RecordingCanvas canvas;
    bare->Draw(*slice, canvas);
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST(Ray3D, NothingOnImagesWithoutProjectionPlaneOrThickness)
{
    const auto ray = Ray({100, 100, 0}, {1, 0, 0}, {0, 1, 0});
    CBurnAnnoOverlayImage overlay(CElementList(), 200, 200, OverlayGeometry(), nullptr);
    ray->Draw(overlay, overlay.GetCanvas());
    // The window covers the place around (100, 100) where the head-on dot would be, with a few
    // pixels to spare.
    for (int y = 90; y < 110; ++y) {
        for (int x = 90; x < 110; ++x) {
            ASSERT_FALSE(IsLit(overlay, x, y)) << x << "," << y;
        }
    }
    // This image has the same axial plane but no thickness set. A ray can be placed on such an
    // image, as the first test does, but not drawn there.
    FakePatientImage noThickness;
    g::RecordingCanvas canvas;
    ray->Draw(noThickness, canvas);
    EXPECT_TRUE(canvas.Calls().empty());

    FakePatientImage placing;
    placing.fail.patient = true;
    const AnnotationPtr abandoned = CreateAnnotation("TA_ANNO_RAY3D");
    // A click returns true when it abandons the ray as well as when it places it, so the state has
    // to tell the two apart: passive here, idle after success. The second attempt fails for
    // another reason, an image without a patient plane.
    EXPECT_TRUE(abandoned->OnLButtonDown(placing, {1, 1}));
    EXPECT_EQ(abandoned->GetState(), CTarnAnnotation::kStatePassive);
    FakeImage flat;
    const AnnotationPtr noPlane = CreateAnnotation("TA_ANNO_RAY3D");
    EXPECT_TRUE(noPlane->OnLButtonDown(flat, {1, 1}));
    EXPECT_EQ(noPlane->GetState(), CTarnAnnotation::kStatePassive);
}

} // namespace

/*
 * Checks the 3D distance, angle and point tools on image planes through and beside their points.
 * Resting3D builds a finished tool from patient coordinates, while Points3DXml builds the XML for
 * tests that go through the factory. The distance and angle tests count labels and lines: an end
 * on the plane gets a label, an end off it gets a cross of two lines instead. The point tool shows
 * its distance from the plane by the size of its circle. Creation by clicks, XML and images
 * without a usable projection are covered as well.
 */
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/general/space3d/AnnotationAngle3D.h"
#include "annotation/general/space3d/AnnotationMeasure3D.h"
#include "annotation/general/space3d/AnnotationPoint3D.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ScopedDisplaySettings.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Sets the points and the resting state directly, so a test can put points off the image plane,
// where no click on that image would place them.
template <class T>
std::shared_ptr<T> Resting3D(const std::vector<CVector3>& points)
{
    auto tool = std::make_shared<T>();
    tool->SetPoints3D(points);
    tool->SetState(CTarnAnnotation::kStateIdle);
    return tool;
}

std::string Points3DXml(const std::string& type, const std::vector<CVector3>& points, const std::string& extra = "")
{
    // std::to_string writes six decimals, the same form the tools write. The extra text goes after
    // the point list, as a sibling element.
    std::string xml = "<annotation type=\"" + type + "\" colorset=\"0\" id=\"a1\"><points3d count=\"" +
                      std::to_string(points.size()) + "\">";
    for (const CVector3& p : points) {
        xml += "<point3d x=\"" + std::to_string(p.x) + "\" y=\"" + std::to_string(p.y) + "\" z=\"" +
               std::to_string(p.z) + "\"/>";
    }
    return xml + "</points3d>" + extra + "</annotation>";
}

TEST(Space3DTools, DistanceIsLabelledAtEachEndOnThePlaneAndCrossedOffIt)
{
    FakePatientImage axial;
    g::RecordingCanvas both;
    // The ends are 5 and 12 mm apart in x and y, so the length is 13. Pixels are 1 mm here, which
    // puts the second label at (5, 12).
    const auto flat = Resting3D<CAnnotationMeasure3D>({{0, 0, 0}, {5, 12, 0}});
    const auto labels = DrawnLabels(*flat, axial, both);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "13.00mm");
    EXPECT_EQ(labels[1].text, "13.00mm");
    EXPECT_EQ(labels[1].rect.x, 5);
    EXPECT_EQ(labels[1].rect.y, 12);
    EXPECT_EQ(both.CallsOf(g::CallKind::FillRectangle).size(), 2u);
    EXPECT_EQ(both.CallsOf(g::CallKind::DrawLine).size(), 1u) << "the segment only, no cross";

    // (0, 0, 0) to (3, 4, 12) on a slice through both ends, and on the axial slice through the first.
    FakePatientImage oblique;
    // With this row and column the far end (3, 4, 12) is 5 steps along the row and 12 along the
    // column, so both ends lie on the slice. The length is again 13, the root of 9 + 16 + 144.
    oblique.rowDirection = {0.6, 0.8, 0.0};
    oblique.columnDirection = {0.0, 0.0, 1.0};
    const auto steep = Resting3D<CAnnotationMeasure3D>({{0, 0, 0}, {3, 4, 12}});
    g::RecordingCanvas onSlice;
    // The comma expression draws first and then hands over the same canvas, so the labels are read
    // after the drawing.
    EXPECT_EQ(LabelTexts((steep->Draw(oblique, onSlice), onSlice)), (std::vector<std::string>{"13.00mm", "13.00mm"}));

    g::RecordingCanvas oneEnd;
    // The axial slice holds only the first end; the other is 12 mm above it. That end loses its
    // label and filled rectangle, and its cross adds two lines to the segment.
    const auto one = DrawnLabels(*steep, axial, oneEnd);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].rect.x, 0);
    EXPECT_EQ(oneEnd.CallsOf(g::CallKind::FillRectangle).size(), 1u);
    EXPECT_EQ(oneEnd.CallsOf(g::CallKind::DrawLine).size(), 3u) << "a cross at the far end and the segment";
    EXPECT_EQ(steep->HitTest(axial, {3, 4}), 0) << "the end off the plane cannot be grabbed";
    EXPECT_EQ(steep->HitTest(axial, {1, 1}), CTarnAnnotation::kHitHandle);

    // At z 5 the slice passes between the ends, 0 and 12, and holds neither. Two crosses of two
    // lines and the segment make five.
    axial.origin = {0, 0, 5};
    g::RecordingCanvas third;
    EXPECT_TRUE(DrawnLabels(*steep, axial, third).empty());
    EXPECT_EQ(third.CallsOf(g::CallKind::DrawLine).size(), 5u) << "two crosses and the segment";

    ScopedDisplaySettings settings;
    // The unit is a shared display setting, not a property of the tool, so the same object changes
    // its text: 13 / 25.4 is 0.51 inches.
    DisplaySettings().inchDisplay = true;
    g::RecordingCanvas inches;
    // One label is expected because the end (5, 12, 0) lies 3.2 mm off the oblique plane, while
    // the other end is its origin.
    EXPECT_EQ(DrawnLabels(*flat, oblique, inches).size(), 1u);
    EXPECT_EQ(LabelTexts(inches)[0], "0.51\"");
}

TEST(Space3DTools, DistanceOnTheBurnOverlaySetsNoBitAndItsXmlRoundTrips)
{
    const AnnotationPtr measure =
        CreateAnnotationFromXml(ParseXml(Points3DXml("TA_ANNO_MEASURE3D", {{0, 0, 0}, {3, 4, 12}})));
    ASSERT_NE(measure, nullptr);
    CBurnAnnoOverlayImage overlay(CElementList(), 64, 64, OverlayGeometry(), nullptr);
    measure->Draw(overlay, overlay.GetCanvas());
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_FALSE(IsLit(overlay, x, y)) << x << "," << y;
        }
    }
    // A newly made region is not empty. It must stay so, since the tool has nothing to add on an
    // overlay without a projection.
    g::Region region;
    measure->AddUpdateRegion(overlay, region);
    EXPECT_FALSE(region.IsEmpty()) << "left as it was where nothing projects";

    const std::string written = WrittenXml(*measure);
    EXPECT_NE(written.find("<point3d x=\"3.000000\" y=\"4.000000\" z=\"12.000000\"/>"), std::string::npos) << written;
    // Reads the tool's own output back and writes it again; the two texts must match exactly,
    // which shows that nothing is lost or altered on the way.
    const AnnotationPtr again = CreateAnnotationFromXml(ParseXml(written));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(WrittenXml(*again), written);
}

// The first point is the vertex and the other two end the arms. Opposite arms of lengths 1 and 2
// give 180 degrees, so the arm length does not influence the angle.
TEST(Space3DTools, AngleAtTheVertexNeverExceeds180)
{
    FakePatientImage axial;
    struct Case {
        CVector3 end1, end2;
        const char* label;
    };
    for (const Case& c : {Case{{1, 0, 0}, {0, 1, 0}, "90.0\xC2\xB0"}, Case{{1, 0, 0}, {-2, 0, 0}, "180.0\xC2\xB0"},
                          Case{{1, 0, 0}, {1, 1, 0}, "45.0\xC2\xB0"}}) {
        SCOPED_TRACE(c.label);
        const auto angle = Resting3D<CAnnotationAngle3D>({{0, 0, 0}, c.end1, c.end2});
        g::RecordingCanvas canvas;
        // The same text appears three times, once at the vertex and once at each arm's end, as the
        // three points lie on the slice.
        EXPECT_EQ(LabelTexts((angle->Draw(axial, canvas), canvas)), (std::vector<std::string>(3, c.label)));
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 2u);
    }
    // The third point is 4 mm above the slice, so it gets a cross in place of its label: two arms
    // and two strokes make four lines.
    const auto arms = Resting3D<CAnnotationAngle3D>({{0, 0, 0}, {10, 0, 0}, {0, 10, 4}});
    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(*arms, axial, canvas);
    EXPECT_EQ(labels.size(), 2u) << "no label at the end off the plane";
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 4u) << "the two arms and a cross";
}

// The point keeps its initial radius of 10 mm and lies 6 mm from the plane. The remaining 4 mm are
// 8 pixels, which gives a rectangle of 16 by 16 starting at (12, 12).
TEST(Space3DTools, PointCircleShrinksWithTheDistanceFromThePlane)
{
    FakePatientImage image;
    image.SetSpacing(0.5, 0.5);
    const auto point = Resting3D<CAnnotationPoint3D>({{10, 10, 6}});
    g::RecordingCanvas canvas;
    point->Draw(image, canvas);
    const auto fills = canvas.CallsOf(g::CallKind::FillEllipse);
    const auto outlines = canvas.CallsOf(g::CallKind::DrawEllipse);
    ASSERT_EQ(fills.size(), 1u);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].rect, g::RectF(12, 12, 16, 16)) << "radius (10 - 6) / 0.5 around (20, 20)";
    EXPECT_EQ(fills[0].rect, outlines[0].rect);
    // The fill and the outline are both white, but the fill's alpha is 0x1E, 30 of 255, so the
    // image shows through it.
    EXPECT_EQ(fills[0].brush->GetColor().argb, 0x1EFFFFFFu);
    EXPECT_EQ(outlines[0].pen->GetColor().argb, 0xFFFFFFFFu);
    // The hit area ends with the drawn circle: 8 pixels from the centre still counts, 9 does not.
    EXPECT_EQ(point->HitTest(image, {28, 20}), 1);
    EXPECT_EQ(point->HitTest(image, {29, 20}), 0);

    // At a distance equal to the radius nothing is left to draw, on either side of the plane. At
    // 25 the difference is negative and must not turn into a circle.
    for (double z : {10.0, -10.0, 25.0}) {
        SCOPED_TRACE(z);
        const auto far = Resting3D<CAnnotationPoint3D>({{10, 10, z}});
        g::RecordingCanvas nothing;
        far->Draw(image, nothing);
        EXPECT_TRUE(nothing.Calls().empty());
        EXPECT_EQ(far->HitTest(image, {20, 20}), 0);
    }
}

TEST(Space3DTools, PointRadiusIsWrittenAndAMissingOneKeepsTen)
{
    const AnnotationPtr plain = CreateAnnotationFromXml(ParseXml(Points3DXml("TA_ANNO_POINT3D", {{1, 2, 3}})));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<CAnnotationPoint3D&>(*plain).GetRadius(), 10.0f);
    // The radius is written even when it was absent from the XML that was read, so the written
    // form states the value in use.
    EXPECT_NE(WrittenXml(*plain).find("<radius value=\"10.000000\"/>"), std::string::npos);

    const AnnotationPtr sized =
        CreateAnnotationFromXml(ParseXml(Points3DXml("TA_ANNO_POINT3D", {{1, 2, 3}}, "<radius value=\"2.5\"/>")));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(dynamic_cast<CAnnotationPoint3D&>(*sized).GetRadius(), 2.5f);
    EXPECT_NE(WrittenXml(*sized).find("<radius value=\"2.500000\"/>"), std::string::npos);
}

TEST(Space3DTools, CreatingClicksAndAClickWithoutAPatientPosition)
{
    FakePatientImage image;
    const AnnotationPtr angle = CreateAnnotation("TA_ANNO_ANGLE3D");
    // The return value tells when the tool is complete: false for the vertex and the first end,
    // true for the third click.
    EXPECT_FALSE(angle->OnLButtonDown(image, {5, 5}));
    EXPECT_FALSE(angle->OnLButtonDown(image, {15, 5}));
    EXPECT_TRUE(angle->OnLButtonDown(image, {5, 25}));
    EXPECT_EQ(angle->GetState(), CTarnAnnotation::kStateIdle);
    const auto& points = dynamic_cast<CAnnotationAngle3D&>(*angle).GetPoints3D();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].x, 15.0);
    EXPECT_EQ(points[2].y, 25.0);

    const AnnotationPtr measure = CreateAnnotation("TA_ANNO_MEASURE3D");
    EXPECT_FALSE(measure->OnLButtonDown(image, {5, 5}));
    EXPECT_TRUE(measure->OnLButtonDown(image, {8, 9}));
    EXPECT_EQ(measure->GetState(), CTarnAnnotation::kStateIdle);
    // From (5, 5) to (8, 9) is 3 by 4 mm, so the length is exactly 5.
    EXPECT_EQ(dynamic_cast<CAnnotationMeasure3D&>(*measure).GetLength(), 5.0);

    const AnnotationPtr point = CreateAnnotation("TA_ANNO_POINT3D");
    EXPECT_TRUE(point->OnLButtonDown(image, {3, 4}));
    EXPECT_EQ(point->GetState(), CTarnAnnotation::kStateIdle);

    // From here on the same image, which served the clicks above, gives no patient position.
    image.fail.patient = true;
    for (const char* type :
         {"TA_ANNO_POINT3D", "TA_ANNO_MEASURE3D", "TA_ANNO_ANGLE3D", "TA_ANNO_RAY3D", "TA_ANNO_ROI3D"}) {
        SCOPED_TRACE(type);
        const AnnotationPtr tool = CreateAnnotation(type);
        // The first click already returns true, even for tools that need two or three, because
        // creation is over. The passive state marks it as abandoned, where a completed tool would
        // be idle.
        EXPECT_TRUE(tool->OnLButtonDown(image, {5, 5}));
        EXPECT_EQ(tool->GetState(), CTarnAnnotation::kStatePassive);
    }
}

} // namespace

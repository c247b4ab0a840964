/*
 * Checks how an annotation with patient-space points goes through XML, editing calls and the
 * mouse, using Test3DAnnotation as the concrete kind. Points enter by FromXML, by the 3D setters
 * or as screen points, and hit tests and drags then convert between screen and patient space.
 * FakeImage has no patient position to convert with, while FakePatientImage has an origin and a
 * spacing.
 */
#include "annotation/support/FakeImage.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/XmlText.h"
#include "common/TarnException.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

TEST(Annotation3D, PointsAreReadAndWrittenWithSixDecimals)
{
    Test3DAnnotation a;
    ASSERT_EQ(a.FromXML(ParseXml("<annotation id='p1'><points3d count='1'><point3d x='1.5' y='-2' z='10'/>"
                                 "</points3d></annotation>")),
              1);
    ASSERT_EQ(a.GetPoints3D().size(), 1u);
    EXPECT_DOUBLE_EQ(a.GetPoints3D()[0].x, 1.5);
    EXPECT_DOUBLE_EQ(a.GetPoints3D()[0].y, -2.0);
    EXPECT_DOUBLE_EQ(a.GetPoints3D()[0].z, 10.0);

    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(a.ToXML(element), 1);
    EXPECT_EQ(element->ToString(),
              "<annotation type=\"TA_ANNO_POINT3D\" colorset=\"0\" id=\"p1\"><points3d count=\"1\">"
              "<point3d x=\"1.500000\" y=\"-2.000000\" z=\"10.000000\"/></points3d></annotation>");
}

// NaN, a number beyond the range of double (1e999) and hexadecimal 0x10 each count as zero while
// the point itself is kept, so FromXML still answers 1 and the output holds plain decimals.
TEST(Annotation3D, CoordinatesThatAreNoFiniteDecimalNumberReadAsOriginAndAreNeverWrittenBack)
{
    Test3DAnnotation a;
    ASSERT_EQ(a.FromXML(ParseXml("<annotation id='p1'><points3d count='1'><point3d x='nan' y='1e999' z='0x10'/>"
                                 "</points3d></annotation>")),
              1);
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(a.ToXML(element), 1);
    EXPECT_EQ(element->ToString(),
              "<annotation type=\"TA_ANNO_POINT3D\" colorset=\"0\" id=\"p1\"><points3d count=\"1\">"
              "<point3d x=\"0.000000\" y=\"0.000000\" z=\"0.000000\"/></points3d></annotation>");
}

TEST(Annotation3D, IncompleteOrMissingPointsFailOrReadAsOrigin)
{
    Test3DAnnotation missingZ;
    ASSERT_EQ(missingZ.FromXML(ParseXml("<annotation id='p1'><points3d count='1'><point3d x='1' y='2'/></points3d>"
                                        "</annotation>")),
              1);
    // A point without z falls back to the origin as a whole: x reads 0 although the XML says 1.
    EXPECT_EQ(missingZ.GetPoints3D()[0].x, 0.0);
    EXPECT_EQ(missingZ.GetPoints3D()[0].z, 0.0);

    // A count of 0 or below, or no points3d element, makes the read fail and leaves no points,
    // even where a point element is present.
    for (const char* xml : {"<annotation id='p1'><points3d count='0'><point3d x='1' y='2' z='3'/></points3d>"
                            "</annotation>",
                            "<annotation id='p1'><points3d count='-5'/></annotation>", "<annotation id='p1'/>"}) {
        Test3DAnnotation a;
        EXPECT_EQ(a.FromXML(ParseXml(xml)), 0) << xml;
        EXPECT_TRUE(a.GetPoints3D().empty());
    }

    // The count is a claim by the file: memory must follow the one point found, not the
    // 99999999999 announced, or a short document could demand a huge reservation.
    Test3DAnnotation huge;
    ASSERT_EQ(huge.FromXML(ParseXml("<annotation id='p1'><points3d count='99999999999'><point3d x='1' y='2' z='3'/>"
                                    "</points3d></annotation>")),
              1);
    EXPECT_EQ(huge.GetPoints3D().size(), 1u);
    EXPECT_LE(huge.GetPoints3D().capacity(), 1u);
}

TEST(Annotation3D, TwoDimensionalSettersDoNothingAndSetPoint3DAppendsOnlyAtTheEnd)
{
    Test3DAnnotation a;
    a.AddPoint({1, 1});
    a.SetPoints({{1, 1}});
    a.SetPoint(0, {1, 1});
    EXPECT_TRUE(a.GetPoints().empty());
    EXPECT_TRUE(a.GetPoints3D().empty());
    EXPECT_TRUE(a.Is3D());

    a.SetPoint3D(0, {1, 2, 3});
    // Index 2 is past the end of a list holding one point, so the call is ignored; index 0 worked
    // on the empty list because it equalled the size.
    a.SetPoint3D(2, {7, 7, 7});
    ASSERT_EQ(a.GetPoints3D().size(), 1u);
    a.SetPoint3D(0, {4, 5, 6});
    EXPECT_EQ(a.GetPoints3D()[0].x, 4.0);
}

TEST(Annotation3D, OverlayImageCannotGiveOrShowPatientPoints)
{
    FakeImage image;
    Test3DAnnotation a;
    a.AddPoint3D({10, 10, 0});
    a.SetState(CTarnAnnotation::kStateIdle);
    EXPECT_EQ(a.HitTest(image, {10, 10}), 0);
    try {
        a.AddScreenPoint(image, 10, 10);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Not a 3D Point");
    }
    EXPECT_THROW(a.SetScreenPoints(image, {{1, 1}}), Exception);
    a.SetScreenPoint(image, 0, {5, 5});
    EXPECT_EQ(a.GetPoints3D()[0].x, 10.0);
}

TEST(Annotation3D, PatientImageHitTestsAndDragsInPatientSpace)
{
    FakePatientImage image;
    image.SetSpacing(0.5, 0.5);
    image.origin = {100.0, 200.0, 30.0};
    Test3DAnnotation a;
    a.AddScreenPoint(image, 20, 40); // (110, 220, 30)
    a.AddScreenPoint(image, 60, 40); // (130, 220, 30)
    a.SetState(CTarnAnnotation::kStateIdle);
    EXPECT_DOUBLE_EQ(a.GetPoints3D()[0].x, 110.0);
    EXPECT_DOUBLE_EQ(a.GetPoints3D()[1].y, 220.0);
    EXPECT_EQ(a.HitTest(image, {61, 42}), 101);
    // Halfway between the points there is no hit, unlike (61, 42), which lies within a few pixels
    // of the second point at (60, 40).
    EXPECT_EQ(a.HitTest(image, {40, 40}), 0);

    // The drag moves (+4, -6) pixels, which at 0.5 spacing is (+2, -3) in patient space: x goes
    // from 110 to 112, y from 220 to 217, and the second point follows from 130 to 132.
    a.BeginDrag(image, {40, 40}, 1);
    EXPECT_TRUE(a.OnMouseDrag(image, {44, 34}));
    EXPECT_DOUBLE_EQ(a.GetPoints3D()[0].x, 112.0);
    EXPECT_DOUBLE_EQ(a.GetPoints3D()[0].y, 217.0);
    EXPECT_DOUBLE_EQ(a.GetPoints3D()[1].x, 132.0);
    a.EndDrag(true);
    EXPECT_EQ(a.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(a.GetLastDragPoint3D().x, 0.0);
}

} // namespace

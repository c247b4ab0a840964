/*
 * Checks the factory's two ways of making a 3D tool: new from a type name, and as a copy of an
 * existing tool. A loop covers what the five types share, and the rest looks at the fields
 * particular to the point, the ray and the sphere. Before each copy the source gets values that
 * differ from the defaults, because a copy that dropped a field would otherwise still compare
 * equal.
 */
#include "annotation/general/space3d/AnnotationMeasure3D.h"
#include "annotation/general/space3d/AnnotationPoint3D.h"
#include "annotation/general/space3d/AnnotationROI3D.h"
#include "annotation/general/space3d/AnnotationRay3D.h"
#include "annotation/support/FakeImage.h"

#include "annotation/framework/AnnotationFactory.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

// Exact comparison is enough here, since the coordinates are set and copied but never computed.
bool SameVector(const CVector3& a, const CVector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(Space3DConstruction, NewToolsHaveTheirDefaultsAndCopiesKeepEverything)
{
    for (const char* type :
         {"TA_ANNO_POINT3D", "TA_ANNO_MEASURE3D", "TA_ANNO_ANGLE3D", "TA_ANNO_RAY3D", "TA_ANNO_ROI3D"}) {
        SCOPED_TRACE(type);
        const AnnotationPtr fresh = CreateAnnotation(type);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetType(), type);
        EXPECT_EQ(fresh->GetState(), CTarnAnnotation::kStateCreating);
        EXPECT_TRUE(fresh->Is3D());
        EXPECT_TRUE(dynamic_cast<CTarn3DAnnotation&>(*fresh).GetPoints3D().empty());

        auto& source = dynamic_cast<CTarn3DAnnotation&>(*fresh);
        // Two points are given to each type, whatever number its own creation needs; copying must
        // take the list as it stands.
        source.SetPoints3D({{1, 2, 3}, {4, 5, 6}});
        source.SetState(CTarnAnnotation::kStateHover);
        source.SetColorSet(3);
        source.SetId("copy-me");
        const AnnotationPtr copy = CreateAnnotation(type, fresh);
        ASSERT_NE(copy, nullptr);
        // The copy must be a separate object; returning the source itself would satisfy the
        // remaining checks.
        EXPECT_NE(copy.get(), fresh.get());
        const auto& copied = dynamic_cast<CTarn3DAnnotation&>(*copy);
        ASSERT_EQ(copied.GetPoints3D().size(), 2u);
        EXPECT_TRUE(SameVector(copied.GetPoints3D()[1], {4, 5, 6}));
        EXPECT_EQ(copy->GetState(), CTarnAnnotation::kStateHover);
        EXPECT_EQ(copy->GetColorSet(), 3);
        EXPECT_EQ(copy->GetId(), "copy-me");
    }

    const auto point = std::dynamic_pointer_cast<CAnnotationPoint3D>(CreateAnnotation("TA_ANNO_POINT3D"));
    EXPECT_EQ(point->GetRadius(), 10.0f);
    point->SetRadius(4.5f);
    // 4.5 has an exact float form, and the copy must not fall back to the initial 10.
    EXPECT_EQ(std::dynamic_pointer_cast<CAnnotationPoint3D>(CreateAnnotation("TA_ANNO_POINT3D", point))->GetRadius(),
              4.5f);

    const auto ray = std::dynamic_pointer_cast<CAnnotationRay3D>(CreateAnnotation("TA_ANNO_RAY3D"));
    EXPECT_TRUE(SameVector(ray->GetPlaneRow(), {}));
    EXPECT_TRUE(SameVector(ray->GetPlaneColumn(), {}));
    EXPECT_TRUE(SameVector(ray->GetPlanePosition(), {}));
    ray->SetPlane({1, 0, 0}, {0, 1, 0}, {-5, 6, 7});
    const auto rayCopy = std::dynamic_pointer_cast<CAnnotationRay3D>(CreateAnnotation("TA_ANNO_RAY3D", ray));
    EXPECT_TRUE(SameVector(rayCopy->GetPlaneRow(), {1, 0, 0}));
    EXPECT_TRUE(SameVector(rayCopy->GetPlaneColumn(), {0, 1, 0}));
    EXPECT_TRUE(SameVector(rayCopy->GetPlanePosition(), {-5, 6, 7}));

    const auto roi = std::dynamic_pointer_cast<CAnnotationROI3D>(CreateAnnotation("TA_ANNO_ROI3D"));
    EXPECT_TRUE(roi->ShowsRadiusAndVolume());
    // A new sphere is stale from the start, so its first drawing asks the image for statistics.
    EXPECT_TRUE(roi->AreStatsStale());
    EXPECT_EQ(roi->GetStatisticsText(), "");
    EXPECT_EQ(roi->GetLabelRect(), RECT{});
    // A drawn sphere with statistics: its copy takes the flag, the boxes, the text and the stale flag.
    class Image : public FakePatientImage {
    public:
        // Answers with a volume and two slices and leaves the other fields alone. One slice would
        // select the sentence for standalone images instead of the values.
        bool GetSphereStatistics(const CVector3&, double, SphereStatistics& out) override
        {
            out.volume = 1000.0;
            out.slicesUsed = 2;
            return true;
        }
    } image;
    roi->SetPoints3D({{10, 10, 0}, {20, 10, 0}, {10, 10, 0}});
    roi->SetState(CTarnAnnotation::kStateIdle);
    roi->SetShowRadiusAndVolume(false);
    mervok::tarn::graphics::RecordingCanvas canvas;
    roi->Draw(image, canvas);
    // Saved after drawing, so that the saved label box is the drawn one and not the empty box of a
    // new sphere.
    roi->SaveState();
    // Guards the copy checks below: had the drawing fetched nothing, a copy that lost the text or
    // the stale flag could pass unnoticed.
    ASSERT_FALSE(roi->AreStatsStale());
    ASSERT_FALSE(roi->GetStatisticsText().empty());
    const auto roiCopy = std::dynamic_pointer_cast<CAnnotationROI3D>(CreateAnnotation("TA_ANNO_ROI3D", roi));
    EXPECT_FALSE(roiCopy->ShowsRadiusAndVolume());
    EXPECT_FALSE(roiCopy->AreStatsStale());
    EXPECT_EQ(roiCopy->GetStatisticsText(), roi->GetStatisticsText());
    EXPECT_EQ(roiCopy->GetLabelRect(), roi->GetLabelRect());
    // Rules out that the two boxes were equal merely because both were empty.
    EXPECT_NE(roiCopy->GetLabelRect(), RECT{});
    // Restoring overwrites the copy's label box with its saved one. If the copy had taken the
    // current box but not the saved one, the box would change here.
    roiCopy->RestoreState();
    EXPECT_EQ(roiCopy->GetLabelRect(), roi->GetLabelRect()) << "the saved box came along";
}

} // namespace

/*
 * Checks what a podiatry tool made by type name holds before use and what the factory's copy takes
 * over from its source. Each type goes through the same round: a fresh tool is inspected, given
 * points, state, colour and id, then passed back to the factory as the source of a copy. The
 * report box needs one more step, because its text and label box come into being only when it is
 * drawn; it is therefore drawn before it is copied.
 */
#include "annotation/general/podiatry/AnnotationPodCALC.h"
#include "annotation/general/podiatry/AnnotationPodFF.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/ToolTestSupport.h"

#include "annotation/framework/AnnotationFactory.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

TEST(PodiatryConstruction, NewToolsStartEmptyAndCopiesKeepPointsStateColourAndId)
{
    for (const char* type : {"TA_ANNO_POD_CALTAL", "TA_ANNO_POD_TALOCALC", "TA_ANNO_POD_LT", "TA_ANNO_POD_CALC",
                             "TA_ANNO_POD_FF", "TA_ANNO_POD_MPAR"}) {
        SCOPED_TRACE(type);
        const AnnotationPtr fresh = CreateAnnotation(type);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetType(), type);
        EXPECT_EQ(fresh->GetAliasTypeName(), type);
        EXPECT_EQ(fresh->GetState(), CTarnAnnotation::kStateCreating);
        EXPECT_TRUE(fresh->GetPoints().empty());
        EXPECT_FALSE(fresh->Is3D());

        // Each value set here differs from what a fresh tool reports, at least for points and
        // state, so a copy that merely started anew would fail below.
        fresh->SetPoints({{1, 2}, {3, 4}});
        fresh->SetState(CTarnAnnotation::kStateHover);
        fresh->SetColorSet(2);
        fresh->SetId("pod-copy");
        const AnnotationPtr copy = CreateAnnotation(type, fresh);
        ASSERT_NE(copy, nullptr);
        // The copy must be an object of its own; returning the source would pass all the
        // comparisons that follow.
        EXPECT_NE(copy.get(), fresh.get());
        EXPECT_EQ(copy->GetPoints(), fresh->GetPoints());
        EXPECT_EQ(copy->GetState(), CTarnAnnotation::kStateHover);
        EXPECT_EQ(copy->GetColorSet(), 2);
        EXPECT_EQ(copy->GetId(), "pod-copy");
    }
    EXPECT_TRUE(CreateAnnotation("TA_ANNO_POD_FF")->IsAnalysisMember());
    EXPECT_FALSE(CreateAnnotation("TA_ANNO_POD_CALTAL")->IsAnalysisMember());

    // The report's copy takes its text and the boxes of every image it was drawn on.
    FakeImage image;
    const auto report = std::dynamic_pointer_cast<CAnnotationPodCALC>(CreateAnnotation("TA_ANNO_POD_CALC"));
    EXPECT_EQ(report->GetResultText(), "");
    // Null stands for an image the box was not yet drawn on.
    EXPECT_EQ(report->FindLabelRect(image), nullptr);
    report->SetPoints({{30, 40}});
    report->SetState(CTarnAnnotation::kStateIdle);
    mervok::tarn::graphics::RecordingCanvas canvas;
    report->Draw(image, canvas);
    const auto copy = std::dynamic_pointer_cast<CAnnotationPodCALC>(CreateAnnotation("TA_ANNO_POD_CALC", report));
    EXPECT_EQ(copy->GetResultText(), report->GetResultText());
    ASSERT_NE(copy->FindLabelRect(image), nullptr);
    EXPECT_EQ(*copy->FindLabelRect(image), *report->FindLabelRect(image));
    // The copy itself was not drawn. Its box begins 5 before the point, at (25, 35), so (27, 37)
    // hits it through the copied rectangle alone.
    EXPECT_EQ(copy->HitTest(image, {27, 37}), 1);
}

} // namespace

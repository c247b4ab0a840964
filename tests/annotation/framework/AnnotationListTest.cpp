#include "annotation/framework/AnnotationList.h"

#include "annotation/support/TestAnnotations.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

TEST(AnnotationList, FindFirstByTypeMatchesTheTypeOrTheAlias)
{
    // Filed under its own name, which sorts after the box: found by either of its names.
    AnnotationList list;
    const auto box = std::make_shared<TestAnnotation>("TA_ANNO_BOX");
    const auto aliased = std::make_shared<AliasedTestAnnotation>("TA_ANNO_ZLINE", "TA_ANNO_ANGLE");
    list.Add(aliased);
    list.Add(box);
    EXPECT_EQ(list.FindFirstByType("TA_ANNO_ANGLE"), aliased);
    EXPECT_EQ(list.FindFirstByType("TA_ANNO_ZLINE"), aliased);
    EXPECT_EQ(list.FindFirstByType("TA_ANNO_BOX"), box);
    EXPECT_EQ(list.FindFirstByType("TA_ANNO_LINE"), nullptr);
}

} // namespace

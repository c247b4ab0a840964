// Finding the first annotation of a type name or alias type name in an image's list, as the analyses find
// their sources.
#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/support/TestAnnotations.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

TEST(AnnotationTypeLookup, TheFirstMatchInTypeNameOrderWinsWhetherByTypeOrByAlias)
{
    AnnotationList empty;
    EXPECT_EQ(empty.FindFirstByType("TA_ANNO_CHIRO_AO_A"), nullptr);

    AnnotationList list;
    const auto circleA = std::make_shared<AliasedTestAnnotation>("TA_ANNO_CHIRO_AO_A_A", "TA_ANNO_CHIRO_AO_A");
    list.Add(circleA);
    EXPECT_EQ(list.FindFirstByType("TA_ANNO_CHIRO_AO_A"), circleA) << "found through its alias";
    EXPECT_EQ(list.FindFirstByType("TA_ANNO_CHIRO_AO_A_A"), circleA) << "and through its own type";

    const auto holderA = std::make_shared<CAnnotationChiroAO_A>(1.25);
    list.Add(holderA);
    EXPECT_EQ(list.FindFirstByType("TA_ANNO_CHIRO_AO_A"), holderA) << "its name sorts before the circle's";

    // Here the circle's name sorts first, so the circle is the source.
    const auto holderC = std::make_shared<CAnnotationChiroAO_C>(0.5);
    const auto circleC = std::make_shared<AliasedTestAnnotation>("TA_ANNO_CHIRO_AO_A_C", "TA_ANNO_CHIRO_AO_C");
    list.Add(holderC);
    list.Add(circleC);
    EXPECT_EQ(list.FindFirstByType("TA_ANNO_CHIRO_AO_C"), circleC);

    // Within one name the first added wins; names compare exactly.
    const auto secondHolderA = std::make_shared<CAnnotationChiroAO_A>(2.0);
    list.Add(secondHolderA);
    EXPECT_EQ(list.FindFirstByType("TA_ANNO_CHIRO_AO_A"), holderA);
    EXPECT_EQ(list.FindFirstByType("ta_anno_chiro_ao_a"), nullptr);
    EXPECT_EQ(list.FindFirstByType("TA_ANNO_CHIRO_AO"), nullptr);
}

TEST(AnnotationTypeLookup, FiledLookUpStartsAtTheNamesEntryAndTakesOnlyAnExactOwnType)
{
    const std::string iml = "TA_ANNO_CHIRO_NUCCA_IML";
    AnnotationList list;
    EXPECT_EQ(list.FindFirstFiledAs(iml), nullptr);

    // Filed before the name's entries: never reached, although its own type matches.
    const auto filedEarlier = std::make_shared<TestAnnotation>(iml);
    list.Insert("TA_ANNO_CHIRO_AO_FCL", filedEarlier);
    // Filed under the name but of another type, or answering only by its alias: skipped.
    list.Insert(iml, std::make_shared<TestAnnotation>("TA_ANNO_LINE"));
    list.Insert(iml, std::make_shared<AliasedTestAnnotation>("TA_ANNO_CHIRO_NUCCA_ACL", iml));
    EXPECT_EQ(list.FindFirstFiledAs(iml), nullptr);

    const auto first = std::make_shared<TestAnnotation>(iml);
    const auto second = std::make_shared<TestAnnotation>(iml);
    list.Add(first);
    list.Add(second);
    EXPECT_EQ(list.FindFirstFiledAs(iml), first);
}

} // namespace

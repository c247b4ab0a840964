/*
 * Checks that annotations survive the way to XML and back, and that their ids stay distinct and
 * findable. ToXML and FromXML report success as 1 and failure as 0. The reading tests feed in
 * incomplete, malformed and oversized documents to fix what is repaired, ignored or refused.
 * Reading also settles the id, which ties the XML tests to the registry tests at the end: an
 * annotation that arrives without an id receives one and is entered under it.
 */
#include "annotation/framework/AnnotationIds.h"
#include "annotation/framework/TarnAnnotation.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/XmlText.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

std::vector<std::string> AttributeNames(const xmlcc::Element& e)
{
    std::vector<std::string> names;
    for (const auto& a : e.GetAttributes()) {
        names.push_back(a->GetName());
    }
    return names;
}

// The text is compared as a whole, so the order of the attributes is part of the format.
TEST(AnnotationXml, IdleLineRoundTripsWithAttributesInOrder)
{
    auto line = IdleTestAnnotation({{10, 20}, {110, 20}});
    line->SetId("0123abcd");
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(line->ToXML(element), 1);

    EXPECT_EQ(element->ToString(),
              "<annotation type=\"TA_ANNO_LINE\" colorset=\"0\" id=\"0123abcd\"><points count=\"2\">"
              "<point x=\"10\" y=\"20\"/><point x=\"110\" y=\"20\"/></points></annotation>");
    EXPECT_EQ(AttributeNames(*element), (std::vector<std::string>{"type", "colorset", "id"}));

    TestAnnotation copy;
    ASSERT_EQ(copy.FromXML(ParseXml(element->ToString())), 1);
    EXPECT_EQ(copy.GetType(), "TA_ANNO_LINE");
    EXPECT_EQ(copy.GetId(), "0123abcd");
    EXPECT_EQ(copy.GetColorSet(), 0);
    EXPECT_EQ(copy.GetPoints(), (std::vector<POINT>{{10, 20}, {110, 20}}));
    EXPECT_EQ(copy.GetState(), CTarnAnnotation::kStateIdle);
}

TEST(AnnotationXml, BeingCreatedWritesNothingAndNoPointsWritesNoPointsChild)
{
    TestAnnotation creating;
    creating.AddPoint({1, 2});
    auto element = std::make_shared<xmlcc::Element>("annotation");
    // A refused write must leave the element untouched; the same element is used again below and
    // would otherwise carry leftovers into the next comparison.
    EXPECT_EQ(creating.ToXML(element), 0);
    EXPECT_TRUE(element->GetAttributes().empty());
    EXPECT_FALSE(creating.IsSavable());

    auto empty = IdleTestAnnotation({});
    ASSERT_EQ(empty->ToXML(element), 1);
    EXPECT_EQ(element->ToString(), "<annotation type=\"TA_ANNO_LINE\" colorset=\"0\" id=\"INVALID\"/>");

    xmlcc::ElementPtr none;
    EXPECT_EQ(empty->ToXML(none), 0);
}

// One input document with the points and colour set expected after reading it.
struct FromXmlCase {
    const char* name;
    const char* xml;
    std::vector<POINT> points;
    int colorSet;
};

// The count attribute is an upper limit, not a promise: with count 1 and two points only the first
// is read, and with a huge count reading ends at the last point present. Numbers are read from
// their leading digits, so 1abc is 1, 12px is 12, and x3, which has none, is 0.
TEST(AnnotationXml, FromXmlReadsTheTableOfCasesWithoutHugeAllocations)
{
    const FromXmlCase cases[] = {
        {"last points child with a count wins",
         "<annotation colorset='2' id='a1'><points count='3'><point x='1' y='1'/><point x='2' y='2'/>"
         "<point x='3' y='3'/></points><points count='1'><point x='7' y='8'/><point x='9' y='9'/></points>"
         "</annotation>",
         {{7, 8}},
         2},
        {"point with only x reads as the origin",
         "<annotation id='a1'><points count='2'><point x='5'/><point x='6' y='7'/></points></annotation>",
         {{0, 0}, {6, 7}},
         0},
        {"points child without count is skipped",
         "<annotation id='a1'><points><point x='5' y='5'/></points></annotation>",
         {},
         0},
        {"negative count reads no point",
         "<annotation id='a1'><points count='-1'><point x='5' y='5'/></points></annotation>",
         {},
         0},
        {"huge count reads the points present",
         "<annotation id='a1'><points count='99999999999'><point x='5' y='6'/></points></annotation>",
         {{5, 6}},
         0},
        {"count larger than int reads the points present",
         "<annotation id='a1'><points count='2000000000'><point x='1' y='2'/><point x='3' y='4'/></points>"
         "</annotation>",
         {{1, 2}, {3, 4}},
         0},
        {"malformed numbers read their leading digits",
         "<annotation id='a1' colorset='x3'><points count='1abc'><point x='12px' y=' -4'/></points></annotation>",
         {{12, -4}},
         0},
    };
    for (const FromXmlCase& c : cases) {
        TestAnnotation a;
        EXPECT_EQ(a.FromXML(ParseXml(c.xml)), 1) << c.name;
        EXPECT_EQ(a.GetPoints(), c.points) << c.name;
        // No case has more than three points in one child, so a larger capacity would mean that
        // memory was reserved from the count in the document.
        EXPECT_LE(a.GetPoints().capacity(), 3u) << c.name;
        EXPECT_EQ(a.GetColorSet(), c.colorSet) << c.name;
        EXPECT_EQ(a.GetState(), CTarnAnnotation::kStateIdle) << c.name;
    }
}

TEST(AnnotationXml, AnnotationsBeyondTheDrawingBoundsAreRefused)
{
    // Builds a zigzag: x switches between 0 and step while y stays below 500, so step sets the
    // line length almost alone and count sets the number of points.
    auto xmlOf = [](std::size_t count, int step) {
        std::string xml = "<annotation id='a1'><points count='" + std::to_string(count) + "'>";
        for (std::size_t i = 0; i < count; ++i)
            xml += "<point x='" + std::to_string(static_cast<int>(i % 2) * step) + "' y='" + std::to_string(i % 500) +
                   "'/>";
        return xml + "</points></annotation>";
    };
    struct Case {
        std::string xml;
        std::string refusal;
    };
    // Each limit is tried from both sides. A step of 10 keeps 2048 points far below the length
    // limit, so only the number of points matters there. One line of 999,999 pixels passes, while
    // three points at step 1,000,000 make two lines and 2,000,000 pixels.
    const Case cases[] = {
        {xmlOf(CTarnAnnotation::kMaxPoints, 10), ""},
        {xmlOf(CTarnAnnotation::kMaxPoints + 1, 10),
         "Annotation TA_ANNO_LINE of 2049 points refused: more than 2048 points"},
        {xmlOf(2, 999'999), ""},
        {xmlOf(3, 1'000'000), "Annotation TA_ANNO_LINE of 2000000 pixels of lines refused: more than 1000000 pixels"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        TestAnnotation a;
        EXPECT_EQ(a.FromXML(ParseXml(c.xml)), c.refusal.empty() ? 1 : 0) << c.refusal;
        if (c.refusal.empty()) {
            EXPECT_EQ(log.Count("ERROR"), 0);
        } else {
            // A refused annotation ends up without points, not with a part of them.
            EXPECT_TRUE(a.GetPoints().empty());
            EXPECT_EQ(log.Count("ERROR: Exception: [" + c.refusal + "]"), 1) << c.refusal;
        }
    }
}

// A missing attribute differs from an unreadable one: here 4 is kept, while the malformed x3 in
// the table of cases gives 0.
TEST(AnnotationXml, MissingColorSetKeepsTheCurrentOne)
{
    TestAnnotation a;
    a.SetColorSet(4);
    ASSERT_EQ(a.FromXML(ParseXml("<annotation id='a1'/>")), 1);
    EXPECT_EQ(a.GetColorSet(), 4);
}

TEST(AnnotationXml, EmptyOrMissingIdGetsANewIdAndPassiveAnnotationsRestInFive)
{
    const std::regex pattern("^[0-9a-f]{8,16}$");
    for (const char* xml : {"<annotation id=''/>", "<annotation/>"}) {
        auto a = std::make_shared<PassiveTestAnnotation>();
        ASSERT_EQ(a->FromXML(ParseXml(xml)), 1);
        EXPECT_TRUE(std::regex_match(a->GetId(), pattern)) << a->GetId();
        EXPECT_EQ(a->GetState(), CTarnAnnotation::kStatePassive);
        // The new id is already registered when FromXML returns. The annotation is held by a
        // shared_ptr, since Find hands back shared ownership of it.
        EXPECT_EQ(AnnotationIdRegistry::Find(a->GetId()), a);
    }
}

TEST(AnnotationXml, NullElementIsAFailure)
{
    TestAnnotation a;
    EXPECT_EQ(a.FromXML(nullptr), 0);
}

// Seeding twice with the same value makes std::rand repeat itself, so the final comparison fails
// if MakeAnnotationId drew from it or seeded it again. Repeated ids would fold together in the set
// and bring its size below 1000.
TEST(AnnotationIds, ManyIdsAreDistinctWellFormedAndLeaveRandAlone)
{
    std::srand(12345);
    const int first = std::rand();
    std::srand(12345);
    const std::regex pattern("^[0-9a-f]{8,16}$");
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = MakeAnnotationId();
        EXPECT_TRUE(std::regex_match(id, pattern)) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 1000u);
    EXPECT_EQ(std::rand(), first);
}

TEST(AnnotationIds, RegistryFollowsSetIdAndDestruction)
{
    auto source = std::make_shared<TestAnnotation>();
    source->SetId("reg-1");
    EXPECT_EQ(AnnotationIdRegistry::Find("reg-1"), source);

    // Setting a new id also removes the entry for the old one, so an annotation is not found under
    // a stale id.
    source->SetId("reg-2");
    EXPECT_FALSE(AnnotationIdRegistry::Contains("reg-1"));
    EXPECT_EQ(AnnotationIdRegistry::Find("reg-2"), source);

    {
        // A copy shares the id without entering the registry; its destruction removes the entry all the same.
        auto copy = std::make_shared<TestAnnotation>(*source);
        EXPECT_EQ(copy->GetId(), "reg-2");
        EXPECT_EQ(copy->GetType(), source->GetType());
        EXPECT_EQ(AnnotationIdRegistry::Find("reg-2"), source);
    }
    // The source is still alive and still has the id reg-2, but it can no longer be found by it.
    // The next SetId enters it again.
    EXPECT_FALSE(AnnotationIdRegistry::Contains("reg-2"));

    source->SetId("reg-3");
    // This releases the last owner, and the destructor takes the entry out of the registry.
    source.reset();
    EXPECT_FALSE(AnnotationIdRegistry::Contains("reg-3"));
    EXPECT_FALSE(AnnotationIdRegistry::Contains("INVALID"));
}

} // namespace

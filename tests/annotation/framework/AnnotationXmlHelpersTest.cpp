/*
 * Checks the small helpers that write and read annotation XML: child elements carrying one value
 * attribute, numbers with a fallback, and the repair of a damaged degree sign. Unusable input
 * leads to nullopt or the caller's fallback, while writing to a null element throws.
 */
#include "annotation/framework/AnnotationXmlHelpers.h"

#include "annotation/support/XmlText.h"
#include "common/TarnException.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

TEST(AnnotationXmlHelpers, ValueChildIsWrittenAndReadBack)
{
    auto element = std::make_shared<xmlcc::Element>("annotation");
    AddXmlValueChild(element, "flip", "1");
    AddXmlValueChild(element, "value", "-1.500000");
    EXPECT_EQ(element->ToString(), "<annotation><flip value=\"1\"/><value value=\"-1.500000\"/></annotation>");
    EXPECT_EQ(XmlValueChild(*element, "value"), "-1.500000");
    EXPECT_EQ(XmlValueChild(*element, "flip"), "1");

    const xmlcc::ElementPtr read = ParseXml("<annotation><value/><flip Value='1'/><text value=''/></annotation>");
    // An absent child and a child without the attribute both give nullopt, so a caller can tell
    // them from an empty value.
    EXPECT_EQ(XmlValueChild(*read, "value"), std::nullopt) << "a child without the attribute";
    EXPECT_EQ(XmlValueChild(*read, "flip"), std::nullopt) << "names are exact";
    EXPECT_EQ(XmlValueChild(*read, "missing"), std::nullopt);
    EXPECT_EQ(XmlValueChild(*read, "text"), "") << "an empty value is still a value";

    EXPECT_THROW(AddXmlValueChild(nullptr, "value", "1"), Exception);
}

// The words nan and inf and the hexadecimal 0x10 are refused although atof would accept them, and
// 1e999 is too large for a double. Text after a number does no harm: -3.25mm gives -3.25.
TEST(AnnotationXmlHelpers, DoublesThatAreNoFiniteDecimalNumberReadAsTheFallback)
{
    const xmlcc::ElementPtr e = ParseXml("<p a='2.5' b='nan' c='inf' d='1e999' e='0x10' f='abc' g='-3.25mm'/>");
    EXPECT_EQ(XmlDouble(*e, "a", 7.0), 2.5);
    for (const char* bad : {"b", "c", "d", "e", "f", "missing"}) {
        EXPECT_EQ(XmlDouble(*e, bad, 7.0), 7.0) << bad;
    }
    EXPECT_EQ(XmlDouble(*e, "g", 7.0), -3.25) << "a leading number is read as atof reads it";
}

TEST(AnnotationXmlHelpers, ATrailingQuestionMarkBecomesTheDegreeSign)
{
    struct Case {
        const char* text;
        const char* repaired;
    } cases[] = {{"S3@1.50?", "S3@1.50\u00B0"},
                 {"?", "\u00B0"},
                 {"1.5\u00B0", "1.5\u00B0"},
                 {"a?b", "a?b"},
                 {"??", "?\u00B0"},
                 {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(RepairDegreeSign(c.text), c.repaired) << c.text;
    }
}

} // namespace

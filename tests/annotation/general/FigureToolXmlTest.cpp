/*
 * Reads annotations from XML text and writes them back without drawing or editing them in between,
 * expecting the identical string, so attribute order and formatting count as well as the values.
 */
#include "annotation/support/FigureTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

TEST(FigureToolXml, EveryKindReadsAndWritesTheSameElement)
{
    struct Case {
        const char* type;
        std::vector<POINT> points;
    };
    // The femoral head kind appears with and without its label anchor. As nothing is drawn here,
    // four points must come back as four.
    const Case cases[] = {
        {"TA_ANNO_HAXIS", {{120, 300}}},
        {"TA_ANNO_MARKSPOT", {{50, 60}, {-70, 80}}},
        {"TA_ANNO_RADIALANGLE", {{200, 200}, {200, 100}, {200, 300}, {100, 200}, {300, 200}}},
        {"TA_ANNO_RADIALLENGTH", {{200, 100}, {200, 300}, {100, 150}, {300, 150}, {100, 170}, {300, 170}}},
        {"TA_ANNO_FEMORALHEADMEASUREMENT", {{100, 100}, {200, 100}, {100, 0}, {130, 60}}},
        {"TA_ANNO_FEMORALHEADMEASUREMENT", {{100, 100}, {200, 100}, {100, 0}, {130, 60}, {200, 100}}},
        {"TA_ANNO_CIRCLE", {{0, 100}, {100, 0}, {200, 100}}},
        {"TA_ANNO_RADIAL_CIRCLE", {{100, 100}, {130, 140}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string xml = FigureXml(c.type, c.points);
        // Colour set and id are changed from what FigureXml writes, so values that were not
        // carried through would show up in the comparison. The 25 is the length of the text
        // searched for; if that text were not found, replace would throw std::out_of_range.
        xml.replace(xml.find("colorset=\"0\" id=\"INVALID\""), 25, "colorset=\"3\" id=\"5a5a5a5a\"");
        const AnnotationPtr read = CreateAnnotationFromXml(ParseXml(xml));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetType(), c.type);
        EXPECT_EQ(read->GetState(), CTarnAnnotation::kStateIdle);
        auto element = std::make_shared<xmlcc::Element>("annotation");
        ASSERT_EQ(read->ToXML(element), 1);
        EXPECT_EQ(element->ToString(), xml);
        read->SetId("INVALID"); // frees the id for the next kind
    }
}

} // namespace

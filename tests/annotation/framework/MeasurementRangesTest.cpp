/*
 * Checks which numbers count as a measurement of a given kind and what becomes of saved text that
 * does not hold one. The ranges are tried directly first; then text is read against a range, and
 * at the end the text comes from the value attribute of an XML child. A number out of range comes
 * back as nullopt with one logged warning, while text with no number gives the caller's fallback
 * in silence, so the log counts matter as much as the results.
 */
#include "annotation/framework/MeasurementRanges.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/support/XmlText.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

const std::string kWarning = "WARNING: Saved value ";

TEST(MeasurementRanges, EachKindHoldsItsRealValuesBoundsIncluded)
{
    struct Case {
        const MeasurementRange& range;
        double inside;
        double outside;
    } cases[] = {{kDegreesRange, -360.0, 360.5}, {kDegreesRange, 360.0, -361.0}, {kMillimetresRange, -10000.0, 10000.1},
                 {kInchesRange, 393.7, 393.8},   {kInchesRange, -393.7, -393.8}, {kPixelsRange, 131070.0, -131071.0},
                 {kRatioRange, -1000.0, 1000.5}};
    for (const Case& c : cases) {
        EXPECT_TRUE(c.range.Holds(c.inside)) << c.range.kind << " " << c.inside;
        EXPECT_FALSE(c.range.Holds(c.outside)) << c.range.kind << " " << c.outside;
    }
    // NaN compares false with both bounds, so a test written as "neither below nor above" would
    // let it in; the range has to reject it.
    for (const MeasurementRange& range : {kDegreesRange, kMillimetresRange, kInchesRange, kPixelsRange, kRatioRange}) {
        EXPECT_TRUE(range.Holds(0.0)) << range.kind;
        EXPECT_FALSE(range.Holds(std::numeric_limits<double>::quiet_NaN())) << range.kind;
        EXPECT_FALSE(range.Holds(-std::numeric_limits<double>::infinity())) << range.kind;
    }
}

TEST(MeasurementRanges, ANumberBeyondItsKindReadsAsNotSetWithOneWarning)
{
    StartProcessLog();
    // 1e308 is a finite double far beyond 360 and 1e999 does not fit a double at all; both count
    // as numbers out of range. Text such as "nan", "inf" or "0x10" counts as no number and takes
    // the fallback 0.0 without a warning.
    struct Case {
        const char* text;
        std::optional<double> value; // withoutNumber is 0.0
        bool warned;
    } cases[] = {{"12.5", 12.5, false},
                 {"-359.999", -359.999, false},
                 {"1.5deg", 1.5, false},
                 {"1e308", std::nullopt, true},
                 {"-1e308", std::nullopt, true},
                 {"1e999", std::nullopt, true},
                 {"361", std::nullopt, true},
                 {"abc", 0.0, false},
                 {"nan", 0.0, false},
                 {"inf", 0.0, false},
                 {"0x10", 0.0, false},
                 {"", 0.0, false}};
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier case's warning out of this count.
        const LogCapture log;
        EXPECT_EQ(ReadMeasurement("preY", c.text, kDegreesRange, 0.0), c.value) << c.text;
        EXPECT_EQ(log.Count(kWarning), c.warned ? 1 : 0) << c.text << "\n" << log.Text();
    }

    const LogCapture log;
    EXPECT_EQ(ReadMeasurement("HT", "1e308", kInchesRange), std::nullopt);
    EXPECT_NE(log.Text().find("WARNING: Saved value HT = \"1e308\" is no length in inches"), std::string::npos)
        << log.Text();
    EXPECT_EQ(ReadMeasurement("HT", "no number", kInchesRange), std::nullopt) << "withoutNumber defaults to none";
    EXPECT_EQ(ReadMeasurement("HT", "0x10", kInchesRange), std::nullopt) << "a hexadecimal form is no number, not 0";
    EXPECT_EQ(ReadMeasurement("HT", "0x10", kInchesRange, 2.5), 2.5);
}

TEST(MeasurementRanges, AnXmlChildIsReadAsAMeasurementOfItsKind)
{
    StartProcessLog();
    const xmlcc::ElementPtr e =
        ParseXml("<annotation><C value='4.5'/><AT value='1e300'/><LAT value='x'/><M/></annotation>");
    const LogCapture log;
    EXPECT_EQ(XmlMeasurementChild(*e, "C", kInchesRange), 4.5);
    // The fallback 0.0 stands in for unreadable text, not for a number out of range, so AT gives
    // nullopt although a fallback was passed.
    EXPECT_EQ(XmlMeasurementChild(*e, "AT", kDegreesRange, 0.0), std::nullopt);
    EXPECT_EQ(XmlMeasurementChild(*e, "LAT", kDegreesRange, 0.0), 0.0) << "text with no number, as atof reads it";
    EXPECT_EQ(XmlMeasurementChild(*e, "M", kRatioRange, 0.0), std::nullopt) << "a child without its value";
    EXPECT_EQ(XmlMeasurementChild(*e, "missing", kRatioRange, 0.0), std::nullopt);
    EXPECT_EQ(log.Count(kWarning), 1) << log.Text();
    EXPECT_NE(log.Text().find("AT = \"1e300\""), std::string::npos) << log.Text();
}

} // namespace

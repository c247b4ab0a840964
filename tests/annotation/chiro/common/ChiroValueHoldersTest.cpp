/*
 * Exercises the invisible annotations that carry one computed number for other analyses to pick
 * up. It follows the value from construction through the factory, copying, XML writing and XML
 * reading. Constructing and reading treat signs differently, and reading also separates text that
 * yields zero, a missing value that leaves the old one, and an out-of-range value that rejects the
 * whole annotation.
 */
#include "annotation/chiro/common/ChiroValueHolders.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

const char* const kHolderNames[] = {"TA_ANNO_CHIRO_AO_C", "TA_ANNO_CHIRO_AO_A", "TA_ANNO_CHIRO_AO_CAB",
                                    "TA_ANNO_CHIRO_NUCCA_C", "TA_ANNO_CHIRO_NUCCA_A"};

// A holder takes no part in display or mouse handling: it draws nothing, hits nothing and refuses
// the click, yet still counts as an analysis member.
TEST(ChiroValueHolders, TheFactoryMakesEachIdleInvisibleAndHoldingZero)
{
    FakeImage image;
    for (const char* name : kHolderNames) {
        const AnnotationPtr holder = CreateAnnotation(name);
        ASSERT_TRUE(holder) << name;
        EXPECT_EQ(holder->GetType(), name);
        EXPECT_NE(dynamic_cast<CChiroValueHolder*>(holder.get()), nullptr) << name;
        EXPECT_EQ(holder->GetState(), CTarnAnnotation::kStateIdle) << name;
        EXPECT_TRUE(holder->IsAnalysisMember());
        EXPECT_EQ(holder->GetValue(image), 0.0);
        EXPECT_EQ(holder->HitTest(image, {0, 0}), 0);
        EXPECT_FALSE(holder->OnLButtonDown(image, {0, 0}));
        mervok::tarn::graphics::RecordingCanvas canvas;
        holder->Draw(image, canvas);
        EXPECT_TRUE(canvas.Calls().empty()) << name;
    }
}

// The sign is dropped by two of the constructors, so -0.25 becomes 0.25 there, while the other
// three kinds keep it because it carries meaning in the value.
TEST(ChiroValueHolders, OnlyTheAoCAndAValuesLoseTheirSignWhenConstructed)
{
    FakeImage image;
    EXPECT_EQ(CAnnotationChiroAO_C(-0.25).GetValue(image), 0.25);
    EXPECT_EQ(CAnnotationChiroAO_A(-0.25).GetValue(image), 0.25);
    EXPECT_EQ(CAnnotationChiroAO_CAB(-0.25).GetValue(image), -0.25);
    EXPECT_EQ(CAnnotationChiroNUCCA_C(-0.25).GetValue(image), -0.25);
    EXPECT_EQ(CAnnotationChiroNUCCA_A(-0.25).GetValue(image), -0.25);
}

TEST(ChiroValueHolders, TheValueIsWrittenAsAValueChildAfterTheBaseAttributesWithoutPoints)
{
    // The second argument supplies the value, so the new holder writes -1.5 with six decimals. Its
    // id is still unset and is written as INVALID.
    const AnnotationPtr copy = CreateAnnotation("TA_ANNO_CHIRO_AO_CAB", std::make_shared<CAnnotationChiroAO_CAB>(-1.5));
    ASSERT_TRUE(copy);
    EXPECT_EQ(WrittenXml(*copy), "<annotation type=\"TA_ANNO_CHIRO_AO_CAB\" colorset=\"0\" id=\"INVALID\">"
                                 "<value value=\"-1.500000\"/></annotation>");

    LogCapture log;
    // A null element makes writing return 0 and log one error instead of letting an exception
    // reach the caller.
    xmlcc::ElementPtr none;
    EXPECT_EQ(copy->ToXML(none), 0);
    EXPECT_EQ(log.Count("ERROR: Exception: [unable to convert annotation to XML]"), 1);
}

// Reading bypasses the constructor's sign rule: the same kind that turns -0.25 into 0.25 when
// built returns -0.75 from a file.
TEST(ChiroValueHolders, ReadingTakesTheValueAsWrittenAndKeepsItWhenNoneIsGiven)
{
    FakeImage image;
    struct Case {
        const char* xml;
        double value;
    } cases[] = {
        {"<annotation id='h1'><value value='-0.75'/></annotation>", -0.75},
        {"<annotation id='h1'><value value='abc'/></annotation>", 0.0},
        {"<annotation id='h1'><value value='nan'/></annotation>", 0.0},
        {"<annotation id='h1'><value value='2.5mm'/></annotation>", 2.5},
        {"<annotation id='h1'/>", 3.0},
        {"<annotation id='h1'><value/></annotation>", 3.0},
    };
    // Starting at 3.0 tells the outcomes apart: unreadable text gives 0.0, a leading number such
    // as 2.5mm gives 2.5, and a missing element or attribute leaves 3.0.
    for (const Case& c : cases) {
        CAnnotationChiroAO_C holder(3.0);
        EXPECT_EQ(holder.FromXML(ParseXml(c.xml)), 1) << c.xml;
        EXPECT_EQ(holder.GetValue(image), c.value) << c.xml;
        EXPECT_EQ(holder.GetId(), "h1");
        EXPECT_EQ(holder.GetState(), CTarnAnnotation::kStateIdle);
    }

    // A value no reading of its kind can have: the holder is not read, so no report takes it.
    StartProcessLog();
    for (const char* xml : {"<annotation type='TA_ANNO_CHIRO_AO_C' id='h2'><value value='1e999'/></annotation>",
                            "<annotation type='TA_ANNO_CHIRO_NUCCA_A' id='h2'><value value='-1e308'/></annotation>",
                            "<annotation type='TA_ANNO_CHIRO_AO_CAB' id='h2'><value value='400'/></annotation>"}) {
        // A fresh capture on every pass keeps the count at one warning per rejected annotation.
        const LogCapture log;
        EXPECT_EQ(CreateAnnotationFromXml(ParseXml(xml)), nullptr) << xml;
        EXPECT_EQ(log.Count("WARNING: Saved value "), 1) << xml << "\n" << log.Text();
    }
    // The accepted counterpart of the 400 above: -359.5 is still less than a full turn in size.
    EXPECT_NE(CreateAnnotationFromXml(ParseXml("<annotation type='TA_ANNO_CHIRO_AO_CAB' id='h3'>"
                                               "<value value='-359.5'/></annotation>")),
              nullptr)
        << "an angle within a turn";

    // Reading and writing back must reproduce the same type, id and value, with the minus sign
    // intact.
    const AnnotationPtr read = CreateAnnotationFromXml(
        ParseXml("<annotation type='TA_ANNO_CHIRO_NUCCA_A' colorset='0' id='n1'><value value='-2.000000'/>"
                 "</annotation>"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetValue(image), -2.0);
    EXPECT_EQ(WrittenXml(*read), "<annotation type=\"TA_ANNO_CHIRO_NUCCA_A\" colorset=\"0\" id=\"n1\">"
                                 "<value value=\"-2.000000\"/></annotation>");
}

} // namespace

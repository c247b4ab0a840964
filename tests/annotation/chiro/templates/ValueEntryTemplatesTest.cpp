/*
 * Checks the templates whose analysis key asks the user for a number and stores it in a linked
 * holder annotation. The factory makes a template by name, the test scripts the input box's
 * answer, and the key press runs the dialog and leaves the holder to be fetched. The script has to
 * be set up before the key is pressed, because the dialog is answered during that call. Which
 * holder results depends on the kind of template and, for some, on its turn, so the factory's
 * starting rotations are checked as well.
 */
#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/chiro/templates/AnnotationChiroAOTemplateCA.h"
#include "annotation/chiro/templates/AnnotationChiroAOTemplateCAB.h"
#include "annotation/chiro/templates/AnnotationChiroNUCCATemplateCA.h"
#include "annotation/chiro/templates/TemplateValueEntry.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/dialogs/InputDialogs.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/ScopedAnnotationUi.h"
#include "annotation/support/ToolTestSupport.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// NaN stands for no rotation given, so the turn the factory chose stays. It has to be tested with
// isnan, since NaN compares unequal even to itself. A null result or one that is not a picture is
// passed back untouched for the caller to check.
AnnotationPtr PlacedFromFactory(const std::string& name, double rotation)
{
    AnnotationPtr made = CreateAnnotation(name);
    if (auto* picture = dynamic_cast<CAnnotationBitmap*>(made.get())) {
        picture->SetPoints({{200, 200}});
        picture->SetState(CTarnAnnotation::kStateIdle);
        if (!std::isnan(rotation)) {
            picture->SetRotation(rotation);
        }
    }
    return made;
}

// The user types the text and presses OK.
void Types(ScriptedAnnotationUi& ui, const std::string& text)
{
    ui.ExpectDialog<CTarnInputBox>([text](CTarnInputBox& box) {
        EXPECT_EQ(box.GetDlgItemText(CTarnInputBox::kPromptControl), "Enter Discovered Value");
        EXPECT_EQ(box.GetDlgItemText(CTarnInputBox::kValueEdit), "");
        EXPECT_TRUE(box.EditText(CTarnInputBox::kValueEdit, text));
        return ScriptedAnnotationUi::DialogResult::Ok;
    });
}

// For the AO templates named C, A and CA, the turn picks the holder: at 0 and at 90 degrees the
// reading goes to A, at 180, 270 and -135 to C. These drop the sign, while the NUCCA and CAB
// holders keep it.
TEST(ValueEntryTemplates, ReadingBecomesTheHolderOfTheTemplatesTurn)
{
    const double kept = std::nan("");
    struct Case {
        const char* name;
        double rotation; // NaN: as the factory makes it
        const char* text;
        const char* holderType;
        double value;
    };
    // Text after the number is ignored, so "1.5 in" reads as 1.5. The text 1e999 is beyond the
    // range of a double and becomes 0, like text with no number in it. The other values are exact
    // in binary, so they can be compared without a tolerance.
    const Case cases[] = {
        {"TA_ANNO_CHIRO_AO_T_C", kept, "-3.25", CAnnotationChiroAO_C::kTypeName, 3.25}, // a diameter: no sign
        {"TA_ANNO_CHIRO_AO_T_CA", kept, "1.5 in", CAnnotationChiroAO_A::kTypeName, 1.5},
        {"TA_ANNO_CHIRO_AO_T_A", 90.0, "2", CAnnotationChiroAO_A::kTypeName, 2.0},
        {"TA_ANNO_CHIRO_AO_T_CA", -135.0, "2", CAnnotationChiroAO_C::kTypeName, 2.0},
        {"TA_ANNO_CHIRO_AO_T_CA", 270.0, "2", CAnnotationChiroAO_C::kTypeName, 2.0},
        {"TA_ANNO_CHIRO_NUCCA_T_C", kept, "-3.25", CAnnotationChiroNUCCA_C::kTypeName, -3.25},
        {"TA_ANNO_CHIRO_NUCCA_T_A", kept, "0.75", CAnnotationChiroNUCCA_A::kTypeName, 0.75},
        {"TA_ANNO_CHIRO_AO_T_CAB", kept, "-4.5", CAnnotationChiroAO_CAB::kTypeName, -4.5},
        {"TA_ANNO_CHIRO_EPIC_T_CAB", kept, "12", CAnnotationChiroAO_CAB::kTypeName, 12.0},
        // No number, or one no holder can keep: 0.
        {"TA_ANNO_CHIRO_AO_T_CAB", kept, "abc", CAnnotationChiroAO_CAB::kTypeName, 0.0},
        {"TA_ANNO_CHIRO_AO_T_CA", kept, "1e999", CAnnotationChiroAO_A::kTypeName, 0.0},
        {"TA_ANNO_CHIRO_AO_T_CA", kept, "nan", CAnnotationChiroAO_A::kTypeName, 0.0},
    };
    for (const Case& c : cases) {
        ScriptedAnnotationUi ui;
        // Declared after the scripted interface and so destroyed before it, which keeps the
        // interface alive for as long as this object refers to it.
        ScopedAnnotationUi scoped(ui);
        Types(ui, c.text);
        FakeImage image;
        const AnnotationPtr t = PlacedFromFactory(c.name, c.rotation);
        ASSERT_TRUE(t) << c.name;
        EXPECT_TRUE(t->OnKeyDown(image, kTemplateAnalysisKey, 1)) << c.name;
        const AnnotationPtr holder = t->GetLinkedAnnotation();
        ASSERT_TRUE(holder) << c.name;
        EXPECT_EQ(holder->GetType(), c.holderType) << c.name << " " << c.rotation;
        EXPECT_EQ(holder->GetValue(image), c.value) << c.name << " " << c.text;
        EXPECT_EQ(t->GetState(), CAnnotationBitmap::kStateLinkedReady);
    }
}

// A first reading is accepted so that there is something to lose: after the cancelled second
// dialog the same holder must still be linked, with its old value.
TEST(ValueEntryTemplates, CancelChangesNothingButIsHandled)
{
    for (const char* name : {"TA_ANNO_CHIRO_AO_T_CA", "TA_ANNO_CHIRO_NUCCA_T_CA", "TA_ANNO_CHIRO_AO_T_CAB"}) {
        ScriptedAnnotationUi ui;
        ScopedAnnotationUi scoped(ui);
        Types(ui, "1.25");
        // Types a new number before cancelling, to show that the text is discarded and not merely
        // absent.
        ui.ExpectDialog<CTarnInputBox>([](CTarnInputBox& box) {
            box.EditText(CTarnInputBox::kValueEdit, "9");
            return ScriptedAnnotationUi::DialogResult::Cancel;
        });
        FakeImage image;
        const AnnotationPtr t = PlacedFromFactory(name, std::nan(""));
        t->OnKeyDown(image, kTemplateAnalysisKey, 1);
        const AnnotationPtr first = t->GetLinkedAnnotation();
        ASSERT_TRUE(first);
        // Without this reset the state would still be the one left by the first reading, and the
        // check below could not tell whether the cancelled dialog had set it again.
        t->SetState(CTarnAnnotation::kStateIdle); // the host took it over
        // The key counts as used even when the user cancels.
        EXPECT_TRUE(t->OnKeyDown(image, kTemplateAnalysisKey, 1)) << name;
        EXPECT_EQ(t->GetLinkedAnnotation(), first) << name;
        EXPECT_EQ(t->GetState(), CTarnAnnotation::kStateIdle) << name;
        EXPECT_EQ(first->GetValue(image), 1.25);
    }
}

// The C names make the same class as the CA names, only turned by 180 degrees, so the type name
// alone does not tell them apart.
TEST(ValueEntryTemplates, FactoryTurnsTheCTemplatesAndKeepsTheirOwnTypeName)
{
    struct Case {
        const char* name;
        const char* type;
        double rotation;
        int kind;
    };
    const Case cases[] = {
        {"TA_ANNO_CHIRO_AO_T_CA", CAnnotationChiroAOTemplateCA::kTypeName, 0.0, 0},
        {"TA_ANNO_CHIRO_AO_T_A", CAnnotationChiroAOTemplateCA::kTypeName, 0.0, 0},
        {"TA_ANNO_CHIRO_AO_T_C", CAnnotationChiroAOTemplateCA::kTypeName, 180.0, 0},
        {"TA_ANNO_CHIRO_NUCCA_T_CA", CAnnotationChiroNUCCATemplateCA::kTypeName, 0.0, 1},
        {"TA_ANNO_CHIRO_NUCCA_T_A", CAnnotationChiroNUCCATemplateCA::kTypeName, 0.0, 1},
        {"TA_ANNO_CHIRO_NUCCA_T_C", CAnnotationChiroNUCCATemplateCA::kTypeName, 180.0, 1},
    };
    // A source turned by 45 degrees is copied by the CA and A names, never by the C names.
    auto source = std::make_shared<CAnnotationChiroAOTemplateCA>();
    source->SetRotation(45.0);
    auto nuccaSource = std::make_shared<CAnnotationChiroNUCCATemplateCA>();
    nuccaSource->SetRotation(45.0);
    for (const Case& c : cases) {
        // The owning pointer stays in scope because the cast below only yields a plain pointer
        // into the same object.
        const AnnotationPtr held = CreateAnnotation(c.name);
        const auto* made = dynamic_cast<const CAnnotationChiroTemplateCircumscale*>(held.get());
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ(made->GetType(), c.type);
        EXPECT_EQ(made->GetRotation(), c.rotation) << c.name;
        EXPECT_EQ(made->Kind(), c.kind) << c.name;
        EXPECT_FALSE(made->IsScalable());
        // Names ending in _CA do not match, so only the two templates turned by the factory are
        // picked out.
        const bool isC = std::string(c.name).ends_with("_C");
        // One arm is converted explicitly because pointers to two different template classes have
        // no common type for the conditional to yield.
        const AnnotationPtr copy = CreateAnnotation(c.name, c.kind == 0 ? AnnotationPtr(source) : nuccaSource);
        ASSERT_TRUE(copy);
        // The C names set the turn outright and do not add to it: a source at 45 degrees gives
        // 180, not 225.
        EXPECT_EQ(dynamic_cast<CAnnotationBitmap&>(*copy).GetRotation(), isC ? 180.0 : 45.0) << c.name;
    }
}

// The plus key is reported as not handled and the scale stays at 1, so the label has no scale part
// after the turn.
TEST(ValueEntryTemplates, CATemplatesDoNotScaleAndLabelTheirTurnAlone)
{
    FakeImage image;
    image.SetSquareSpacing(0.5);
    const AnnotationPtr t = PlacedFromFactory("TA_ANNO_CHIRO_AO_T_C", std::nan(""));
    EXPECT_FALSE(t->OnKeyDown(image, PictureKeys::kPlus, 1));
    EXPECT_EQ(dynamic_cast<CAnnotationBitmap&>(*t).GetScale(), 1.0);
    g::RecordingCanvas canvas;
    t->Draw(image, canvas);
    EXPECT_EQ(canvas.Texts().back(), "180.0");
}

// The creating state shows that the picture was found and loaded. The pixel sizes are floats
// widened to double, so the expected values are written the same way to match exactly.
TEST(ValueEntryTemplates, CabPictureLoadsAtItsPhysicalScale)
{
    const AnnotationPtr made = CreateAnnotation("TA_ANNO_CHIRO_AO_T_CAB");
    const auto* cab = dynamic_cast<const CAnnotationChiroAOTemplateCAB*>(made.get());
    ASSERT_TRUE(cab);
    EXPECT_EQ(cab->GetType(), CAnnotationChiroAOTemplateCAB::kTypeName);
    EXPECT_TRUE(cab->HasPicture());
    EXPECT_EQ(cab->GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_TRUE(cab->IsTemplate());
    EXPECT_FALSE(cab->IsScalable());
    EXPECT_EQ(cab->GetPixelSize(), (g::SizeF{double(0.2542f), double(0.2544f)}));
    EXPECT_EQ(cab->GetImageDimension(), (g::SizeF{400, 220}));
}

} // namespace

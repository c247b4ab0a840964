/*
 * Drives the calibration tool through its whole path: two clicks draw a line, the second click
 * opens a length dialog, and the entered millimetres divided by the line's pixel length become the
 * image spacing. A scripted user interface answers the dialog and the message boxes, so the
 * expected answers must be queued before the clicks. The fake image records each spacing call,
 * which lets the tests prove that refused, cancelled or unanswered calibrations set nothing.
 */
#include "annotation/general/measure/AnnotationCalibration.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/ScopedAnnotationUi.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

namespace {

// Draws a calibration line from (100, 100) to (300, 100) with the length dialog answered by the entry (or
// cancelled without one).
struct Calibrating {
    FakeImage image;
    ScriptedAnnotationUi ui;
    // Holds on to ui, so it must be declared after it: members are built in this order and
    // destroyed in reverse.
    ScopedAnnotationUi injected{ui};
    CAnnotationCalibration tool;

    void ExpectEntry(std::optional<std::string> entry)
    {
        // The entry is captured by copy because the handler runs later, during the second click,
        // when the parameter is gone.
        ui.ExpectDialog<CTarnInputBox>([entry](CTarnInputBox& box) {
            EXPECT_EQ(box.GetDlgItemText(CTarnInputBox::kPromptControl), "Enter Length in mm");
            EXPECT_EQ(box.GetDlgItemText(CTarnInputBox::kValueEdit), "");
            if (!entry) {
                return DialogResult::Cancel;
            }
            // The edit field takes texts such as "abc" as well, so an unusable length is refused
            // only after Ok.
            EXPECT_TRUE(box.EditText(CTarnInputBox::kValueEdit, *entry));
            return DialogResult::Ok;
        });
    }
    // The first press starts the line and returns false, and the second ends it and returns true.
    // The position from the move is replaced by the end point. The tool is passive afterwards
    // whatever the dialog gave.
    void Click(POINT end = {300, 100})
    {
        EXPECT_FALSE(tool.OnLButtonDown(image, {100, 100}));
        EXPECT_TRUE(tool.OnMouseMove(image, {250, 120}));
        EXPECT_TRUE(tool.OnLButtonDown(image, end));
        EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStatePassive);
    }
};

} // namespace

TEST(AnnotationCalibration, AnAcceptedLengthSetsTheSpacingOnBothAxes)
{
    // 50 mm over 200 pixels give 0.25 on both axes. Answering No still sets the spacing and
    // changes only the whole-series flag.
    for (const auto answer : {MessageBoxAnswer::Yes, MessageBoxAnswer::No}) {
        Calibrating c;
        c.ExpectEntry("50");
        c.ui.ExpectMessageBox(answer);
        c.Click();
        ASSERT_EQ(c.image.spacingCalls.size(), 1u);
        EXPECT_DOUBLE_EQ(c.image.spacingCalls[0].x, 0.25);
        EXPECT_DOUBLE_EQ(c.image.spacingCalls[0].y, 0.25);
        EXPECT_EQ(c.image.spacingCalls[0].wholeSeries, answer == MessageBoxAnswer::Yes);
        ASSERT_EQ(c.ui.Messages().size(), 1u);
        EXPECT_EQ(c.ui.Messages()[0].text, "Calibrate Whole Series ?");
        EXPECT_EQ(c.ui.Messages()[0].buttons, MessageBoxButtons::YesNo);
    }
}

TEST(AnnotationCalibration, UnreasonableLengthsAreRefusedAndLeaveTheSpacing)
{
    // Zero and a negative number are not positive, 100000 is the limit itself and already too
    // long, and "50abc" has text after the number. "nan" fails every ordered comparison, and
    // "1e999" is beyond the range of a double.
    for (const char* entry : {"0", "-5", "abc", "", "100000", "50abc", "nan", "1e999"}) {
        Calibrating c;
        c.ExpectEntry(entry);
        c.ui.ExpectMessageBox(MessageBoxAnswer::Ok);
        c.Click();
        EXPECT_TRUE(c.image.spacingCalls.empty()) << entry;
        // Exactly one message: after a refusal the question about the whole series is not asked.
        ASSERT_EQ(c.ui.Messages().size(), 1u);
        EXPECT_EQ(c.ui.Messages()[0].text, "Please try again using a reasonable value. Distance\n"
                                           "must be greater than zero and less than 100000mm (100 meters)");
        EXPECT_EQ(c.ui.Messages()[0].buttons, MessageBoxButtons::Ok);
    }
}

TEST(AnnotationCalibration, JustBelowTheLimitIsAccepted)
{
    Calibrating c;
    c.ExpectEntry("99999.9");
    c.ui.ExpectMessageBox(MessageBoxAnswer::No);
    c.Click();
    ASSERT_EQ(c.image.spacingCalls.size(), 1u);
    EXPECT_DOUBLE_EQ(c.image.spacingCalls[0].x, 99999.9 / 200.0);
}

TEST(AnnotationCalibration, ALineWithoutLengthIsRefused)
{
    Calibrating c;
    // The entry itself is fine, but dividing it by a line of zero pixels gives no finite spacing.
    c.ExpectEntry("50");
    c.ui.ExpectMessageBox(MessageBoxAnswer::Ok);
    c.Click({100, 100});
    EXPECT_TRUE(c.image.spacingCalls.empty());
}

TEST(AnnotationCalibration, CancellingChangesNothingAndTheToolStaysPassive)
{
    Calibrating c;
    c.ExpectEntry(std::nullopt);
    c.Click();
    EXPECT_TRUE(c.image.spacingCalls.empty());
    // Cancelling is silent: unlike an empty entry, it brings up no message.
    EXPECT_TRUE(c.ui.Messages().empty());
    // No further creation clicks: the base handler takes them.
    EXPECT_FALSE(c.tool.OnLButtonDown(c.image, {400, 400}));
    EXPECT_EQ(c.tool.GetPoints(), (std::vector<POINT>{{100, 100}, {300, 100}}));
}

TEST(AnnotationCalibration, WithoutADialogHostTheSpacingStays)
{
    // No scripted interface is installed here, so nothing can answer a dialog. The clicks must
    // still bring the tool to its passive state.
    FakeImage image;
    CAnnotationCalibration tool;
    tool.OnLButtonDown(image, {100, 100});
    tool.OnLButtonDown(image, {300, 100});
    EXPECT_TRUE(image.spacingCalls.empty());
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStatePassive);
}

TEST(AnnotationCalibration, HitTestsAndDrawsLikeTheLine)
{
    const AnnotationPtr tool = CreateAnnotation("TA_ANNO_CALIBRATE");
    ASSERT_NE(tool, nullptr);
    // Points and state are set directly, since finishing the line with clicks would ask for a
    // length.
    tool->SetPoints({{100, 100}, {200, 100}});
    tool->SetState(CTarnAnnotation::kStatePassive);
    FakeImage image;
    // Four pixels beside the line is a body hit, code 1. Past the end at (200, 100), a distance of
    // 3 still takes that end point, code 101, and a distance of 6 takes nothing.
    EXPECT_EQ(tool->HitTest(image, {150, 104}), 1);
    EXPECT_EQ(tool->HitTest(image, {206, 100}), 0);
    EXPECT_EQ(tool->HitTest(image, {203, 100}), 101);
    mervok::tarn::graphics::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(mervok::tarn::graphics::CallKind::DrawLine).size(), 1u);
    EXPECT_TRUE(canvas.CallsOf(mervok::tarn::graphics::CallKind::FillRectangle).empty());
}

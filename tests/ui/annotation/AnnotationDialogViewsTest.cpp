// The annotation dialogs' windows on the offscreen platform: typing, pasting, clicking and OK reach the
// models, and a run through QtAnnotationUi gives the caller what the user entered.
#include "ui/annotation/InputDialogViews.h"
#include "ui/annotation/QtAnnotationUi.h"
#include "ui/annotation/ReportDialogViews.h"

#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using namespace mervok::tarn::annotation;

namespace {

// Controls are named after their numeric id, so 1038 is looked up as "control1038". The temporary
// byte array lives until the end of the full expression, which keeps the name valid during the
// call.
template <typename T>
T* ControlOf(CAnnotationDialogView& view, int id)
{
    return Child<T>(view, QStringLiteral("control%1").arg(id).toLatin1().constData());
}

void Press(CAnnotationDialogView& view, const char* button)
{
    QTest::mouseClick(Child<QPushButton>(view, button), Qt::LeftButton);
}

// Acts on the modal annotation dialog once it is open.
void WhenDialogOpens(std::function<void(CAnnotationDialogView&)> act)
{
    // On the heap because this function returns before the dialog opens. Call it ahead of the
    // blocking DoModal; the timer then fires inside the dialog's event loop.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* view = qobject_cast<CAnnotationDialogView*>(QApplication::activeModalWidget());
        if (!view || !view->isVisible())
            return;
        // Stopped before acting, since the action may process events and a second tick would run
        // it again. Deletion is deferred because the timer is still emitting its signal.
        poll->stop();
        poll->deleteLater();
        act(*view);
    });
    poll->start();
}

} // namespace

TEST(AnnotationDialogViewsTest, ANumberEditKeepsOnlyWhatFormsANumber)
{
    CChiroNUCCAOUTDlg model;
    CChiroNUCCAOUTView view(model);
    view.show();
    auto* edit = ControlOf<QLineEdit>(view, 1038);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "0");

    edit->selectAll();
    // Each key is judged on its own: the x is refused and the 12.5 typed before it stays.
    QTest::keyClicks(edit, "12.5x");
    EXPECT_EQ(edit->text(), "12.5");
    EXPECT_EQ(model.GetDlgItemText(1038), "12.5");
    // Typing marks the entry as overridden; control 1038 feeds numbers[0].
    EXPECT_TRUE(model.numbers[0].overridden);

    QTest::keyClicks(edit, " ");
    EXPECT_EQ(edit->text(), "12.5");

    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    // With everything selected, a paste would replace the text. The refused paste must also leave
    // the selected 12.5 undeleted.
    edit->selectAll();
    edit->paste();
    EXPECT_EQ(edit->text(), "12.5");
    // Now the cursor is at the end with nothing selected, so the paste would make "12.5abc", which
    // is refused too.
    edit->end(false);
    edit->paste();
    EXPECT_EQ(edit->text(), "12.5");
    // Number parsers such as strtod accept "nan", so this guards against a check that relies on
    // parsing alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("nan"));
    edit->selectAll();
    edit->paste();
    EXPECT_EQ(edit->text(), "12.5");
    EXPECT_EQ(model.GetDlgItemText(1038), "12.5");

    QGuiApplication::clipboard()->setText(QStringLiteral("-3.75"));
    edit->selectAll();
    edit->paste();
    EXPECT_EQ(edit->text(), "-3.75");
    EXPECT_EQ(model.GetDlgItemText(1038), "-3.75");
}

TEST(AnnotationDialogViewsTest, RefusedInputIsReportedWhenTheEditAsksForIt)
{
    CChiroNUCCAOUTDlg model;
    // Set before the view is built. The previous test leaves it unset and its refused keys open no
    // box.
    model.NumEdit(1039)->SetReportErrors(1);
    CChiroNUCCAOUTView view(model);
    view.show();
    auto* edit = ControlOf<QLineEdit>(view, 1039);
    edit->selectAll();
    // The 7 is accepted silently and the q opens the box, so one message is expected for two keys.
    const std::vector<SeenMessageBox> seen = AnswerMessageBoxes([&] { QTest::keyClicks(edit, "7q"); });
    EXPECT_EQ(edit->text(), "7");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Characters must be a number.\n");
    EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
}

TEST(AnnotationDialogViewsTest, RestoreShowsTheComputedValueAndKeepsOtherEntries)
{
    CChiroNUCCAOUTDlg model;
    // The entry starts as overridden, showing 3.5, with 2.25 as the computed value that Restore
    // brings back.
    model.numbers[1] = {true, 3.5, 2.25};
    CChiroNUCCAOUTView view(model);
    view.show();
    auto* restored = ControlOf<QLineEdit>(view, 1039);
    auto* other = ControlOf<QLineEdit>(view, 1038);
    EXPECT_EQ(restored->text(), "3.5");
    // Nothing is selected, so the 9 goes behind the initial 0 and gives "09". That spelling shows
    // below whether Restore rewrote the other field.
    QTest::keyClicks(other, "9");
    QTest::mouseClick(ControlOf<QPushButton>(view, 1007), Qt::LeftButton);
    EXPECT_EQ(restored->text(), "2.25");
    EXPECT_EQ(other->text(), "09");
    EXPECT_FALSE(model.numbers[1].overridden);
}

TEST(AnnotationDialogViewsTest, OkWithATextThatIsNotANumberStaysOpenAndSaysWhy)
{
    CChiroAOOUTDlg model("preY");
    CChiroAOOUTView view(model);
    view.show();
    EXPECT_EQ(ControlOf<QLabel>(view, CChiroAOOUTDlg::kLabelControl)->text(), "preY");
    auto* edit = ControlOf<QLineEdit>(view, CChiroAOOUTDlg::kValueEdit);
    edit->selectAll();
    // This edit takes letters, unlike the number edits above; the text is checked only when OK is
    // pressed.
    QTest::keyClicks(edit, "abc");
    EXPECT_TRUE(model.overridden);
    const std::vector<SeenMessageBox> seen = AnswerMessageBoxes([&] { Press(view, "okButton"); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Please enter a number.");
    EXPECT_TRUE(view.isVisible());
    // Rejected is also the result a QDialog has before it is closed, so it is the visibility check
    // that shows the dialog stayed open.
    EXPECT_EQ(view.result(), QDialog::Rejected);
    EXPECT_EQ(view.focusWidget(), edit);

    edit->selectAll();
    QTest::keyClicks(edit, "-1.5");
    Press(view, "okButton");
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Accepted);
    // Exact comparison works here because -1.5 has an exact binary form.
    EXPECT_EQ(model.value, -1.5);
}

TEST(AnnotationDialogViewsTest, InputBoxPutsTheCursorIntoItsEdit)
{
    CTarnInputBox model("Enter Annotation Text", "");
    CTarnInputBoxView view(model);
    view.show();
    EXPECT_EQ(ControlOf<QLabel>(view, CTarnInputBox::kPromptControl)->text(), "Enter Annotation Text");
    EXPECT_EQ(view.focusWidget(), ControlOf<QLineEdit>(view, CTarnInputBox::kValueEdit));
}

TEST(AnnotationDialogViewsTest, InputBoxShowsAPromptThatWrapsWhole)
{
    CTarnInputBox model("Enter the length in mm of the marked distance, as read on the calibration ruler lying "
                        "beside the patient",
                        "");
    CTarnInputBoxView view(model);
    view.show();
    // The label gets its final width only when the layout has run, and the line count below
    // depends on that width.
    QApplication::processEvents();
    const QLabel* prompt = ControlOf<QLabel>(view, CTarnInputBox::kPromptControl);
    // Wrapped height divided by line spacing, rounded down: a height of 30 at a spacing of 15
    // gives 2 lines.
    const int lines = prompt->heightForWidth(prompt->width()) / prompt->fontMetrics().lineSpacing();
    // Fatal, because a prompt on one line would make the height check below prove nothing.
    ASSERT_GE(lines, 2) << "the prompt wraps";
    EXPECT_GE(prompt->height(), prompt->heightForWidth(prompt->width())) << "every line of the prompt is shown";
}

TEST(AnnotationDialogViewsTest, VertebraChosenWithTheKeyboardIsTheSelection)
{
    chiro_vertebra_selection_dlg model;
    ChiroVertebraSelectionView view(model);
    view.show();
    auto* combo = ControlOf<QComboBox>(view, chiro_vertebra_selection_dlg::kVertebraCombo);
    EXPECT_EQ(combo->currentText(), "C1");
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    Press(view, "okButton");
    // The selection counts from zero: C1 is 0, and two presses of Down lead to 2.
    EXPECT_EQ(model.selection, 2);
}

TEST(AnnotationDialogViewsTest, RunThroughTheInterfaceGivesWhatTheUserEntered)
{
    QtAnnotationUi ui;
    CChiroNUCCAOUTVDlg vertex;
    vertex.text = "L";
    vertex.valueB = 4.0;
    // Armed before DoModal, which blocks until the dialog closes.
    WhenDialogOpens([](CAnnotationDialogView& view) {
        auto* side = ControlOf<QComboBox>(view, CChiroNUCCAOUTVDlg::kSideCombo);
        EXPECT_EQ(side->currentText(), "L");
        // The side combo is editable, so the keys go to its inner line edit: Backspace removes the
        // "L", then "R" is typed.
        QTest::keyClick(side->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(side->lineEdit(), "R");
        auto* c = ControlOf<QLineEdit>(view, CChiroNUCCAOUTVDlg::kValueBEdit);
        c->selectAll();
        QTest::keyClicks(c, "5.2");
        Press(view, "okButton");
    });
    EXPECT_EQ(ui.DoModal(vertex), DialogResult::Ok);
    EXPECT_EQ(vertex.text, "R");
    EXPECT_EQ(vertex.valueB, 5.2);
}

TEST(AnnotationDialogViewsTest, ACancelledRunChangesNothing)
{
    QtAnnotationUi ui;
    CChiroEPICOUTDlg epic;
    epic.numbers[0] = {1.5, true};
    epic.texts[1] = {"PL", "PL", true};
    // Changes a number and presses two of the dialog's buttons before cancelling, so the checks
    // below would notice edits that reached the caller's object.
    WhenDialogOpens([](CAnnotationDialogView& view) {
        QTest::keyClicks(ControlOf<QLineEdit>(view, 1040), "7");
        QTest::mouseClick(ControlOf<QPushButton>(view, 1006), Qt::LeftButton);
        QTest::mouseClick(ControlOf<QPushButton>(view, 1011), Qt::LeftButton);
        Press(view, "cancelButton");
    });
    EXPECT_EQ(ui.DoModal(epic), DialogResult::Cancel);
    EXPECT_EQ(epic.numbers[0].value, 1.5);
    EXPECT_TRUE(epic.numbers[0].set);
    // This entry was unset at the start and must still be unset after the cancel.
    EXPECT_FALSE(epic.numbers[1].set);
    EXPECT_EQ(epic.texts[1].result, "PL");
    EXPECT_TRUE(epic.texts[1].set);
}

TEST(AnnotationDialogViewsTest, ADialogAskedForOnAnotherThreadOpensOnTheGuiThread)
{
    QtAnnotationUi ui;
    CTarnInputBox box("Enter Text", "");
    const QThread* viewThread = nullptr;
    WhenDialogOpens([&viewThread](CAnnotationDialogView& view) {
        viewThread = view.thread();
        QTest::keyClicks(ControlOf<QLineEdit>(view, CTarnInputBox::kValueEdit), "left knee");
        Press(view, "okButton");
    });
    // Atomic because the GUI thread reads it while the worker writes it. The plain result is read
    // only after the join, which orders the two accesses.
    std::atomic<bool> done = false;
    DialogResult result = DialogResult::Cancel;
    std::thread worker([&] {
        result = ui.DoModal(box);
        done = true;
    });
    // Waiting this way keeps the GUI thread's event loop running, which the dialog needs in order
    // to open. Joining the worker straight away would deadlock: the worker waits for the dialog,
    // and the dialog for this thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_EQ(viewThread, QApplication::instance()->thread());
    EXPECT_EQ(result, DialogResult::Ok);
    EXPECT_EQ(box.value, "left knee");
}

TEST(AnnotationDialogViewsTest, MessageBoxAnswersWithTheButtonPressed)
{
    QtAnnotationUi ui;
    // WhenDialogOpens accepts only annotation dialogs, and AnswerMessageBoxes would press OK, so
    // this test polls for the box itself and presses No.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QString shown;
    QObject::connect(poll, &QTimer::timeout, [poll, &shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        shown = box->text();
        box->button(QMessageBox::No)->click();
    });
    poll->start();
    EXPECT_EQ(ui.MessageBox("Calibrate Whole Series ?", MessageBoxButtons::YesNo, MessageBoxIcon::Question),
              MessageBoxAnswer::No);
    EXPECT_EQ(shown, "Calibrate Whole Series ?");
}

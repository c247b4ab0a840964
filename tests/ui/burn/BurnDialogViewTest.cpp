// The burn dialog in its window, driven by clicks: the window follows the dialog's logic through queued calls.
#include "BurnDialogSupport.h"
#include "support/HttpFixtureServer.h"
#include "ui/UiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>

namespace {

// A job whose images take seconds each to arrive, so that it stays running while the test looks.
class BurnDialogViewTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the dialog is already open with its job
    // loaded when the image files are written. The tests click START only after that.
    BurnDialogViewTest()
    {
        ClearProxyEnvironment();
        // These names are the image uids in the job that OpenBurnDialog writes, two in the first
        // study and one in the second. A uid changed there has to be changed here as well.
        for (const char* sop : {"1.2.1.1.1", "1.2.1.1.2", "1.2.2.1.1"}) {
            std::ofstream(www.Path() / sop) << "not yet";
            std::ofstream(www.Path() / (std::string(sop) + ".query")) << "delay=4";
        }
    }
    template <typename T>
    T* Control(int id)
    {
        return qobject_cast<T*>(window->Control(id));
    }
    // Keeps serving GUI events while it polls, which the queued calls from the burn thread need in
    // order to reach the window. Returns as soon as the condition holds, or false after ten
    // seconds.
    bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

    // The order of these four matters: the server serves www, the dialog needs the server's
    // address and the window comes from the dialog. Destruction runs backwards, so the burn thread
    // is joined before the server and its folder go.
    TempDir www;
    HttpFixtureServer server{www.Path()};
    OpenBurnDialog open{server.Url("/file/")};
    CBurnDialogWindow* window = open.WaitForWindow();
};

} // namespace

TEST_F(BurnDialogViewTest, ShowsTheLoadedJob)
{
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tarn CD Burning");
    EXPECT_EQ(Control<QLabel>(1009)->text(), "XML Loaded. Click Start to Intiate Burn Process");
    auto* list = Control<QTreeWidget>(1015);
    EXPECT_EQ(list->headerItem()->text(0), "PID");
    EXPECT_EQ(list->headerItem()->text(3), "DESCRIPTION");
    EXPECT_EQ(list->topLevelItem(0)->text(0), "PID-0001");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "ROE^JANE");
    EXPECT_EQ(list->topLevelItem(1)->text(3), "KNEE");
    EXPECT_EQ(Control<QComboBox>(1025)->currentText(), "JPEG 2000 Lossless");
    EXPECT_EQ(Control<QComboBox>(1019)->currentText(), "DoNotStore");
    EXPECT_FALSE(Control<QCheckBox>(1014)->isEnabled()) << "no viewer folder";
    EXPECT_FALSE(Control<QLineEdit>(1005)->isEnabled());
}

TEST_F(BurnDialogViewTest, AnonymisingDisablesTheReports)
{
    ASSERT_NE(window, nullptr);
    auto* reports = Control<QComboBox>(1019);
    reports->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit reports->activated(1);
    ASSERT_TRUE(WaitFor([&] { return open.Dialog().options.reports == 1; }));
    QTest::mouseClick(Control<QCheckBox>(1013), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return !reports->isEnabled(); }));
    EXPECT_EQ(reports->currentText(), "DoNotStore");
    QTest::mouseClick(Control<QCheckBox>(1013), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return reports->isEnabled(); }));
    // Turning anonymising off enables the list again but does not bring back the earlier choice:
    // entry 1 was selected before, and the list stays on DoNotStore.
    EXPECT_EQ(reports->currentText(), "DoNotStore");
}

TEST_F(BurnDialogViewTest, StartCancelAndCloseFollowTheJob)
{
    ASSERT_NE(window, nullptr);
    auto* start = Control<QPushButton>(3);
    auto* close = Control<QPushButton>(1);
    auto* cancel = Control<QPushButton>(2);
    EXPECT_TRUE(start->isEnabled() && close->isEnabled() && cancel->isEnabled());

    QTest::mouseClick(start, Qt::LeftButton);
    // The checks below read the controls once, without waiting, so this wait has to come first.
    ASSERT_TRUE(WaitFor([&] { return !start->isEnabled(); }));
    EXPECT_FALSE(close->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(1013)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(1025)->isEnabled());
    // Three steps for the three images of the job: two in the first study plus one in the second.
    EXPECT_EQ(Control<QProgressBar>(1008)->maximum(), 3);

    // The final messages come from the test here, while the images still load.
    open.Dialog().Notify(1029, 4, "No Disc Found - Please Insert Disc - Try Again");
    // After code 4 another try is possible: the start button is enabled again and reads BURN,
    // while Close stays disabled.
    ASSERT_TRUE(WaitFor([&] { return start->text() == "BURN"; }));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(close->isEnabled());

    // After code 100 the buttons swap roles: start and Cancel are disabled and Close is enabled,
    // so the click on Close is what ends DoModal with IDOK.
    open.Dialog().Notify(1029, 100, {});
    ASSERT_TRUE(WaitFor([&] { return start->text() == "BURN DUPLICATE"; }));
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(close->isEnabled());

    QTest::mouseClick(close, Qt::LeftButton);
    // The burn thread stores the result before it sets the ended flag, so Result() is final once
    // Ended() is true. An exception out of DoModal would show up as -1.
    EXPECT_TRUE(WaitFor([&] { return open.Ended(); }));
    EXPECT_EQ(open.Result(), CCDBurnDlg_IMAP2::IDOK);
    EXPECT_TRUE(WaitFor([&] { return !window || !window->isVisible(); }));
}

TEST_F(BurnDialogViewTest, CancelWhileImagesLoadEndsTheDialogAtOnce)
{
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(Control<QPushButton>(3), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !Control<QPushButton>(3)->isEnabled(); }));
    // The key goes to the window itself, which reports Escape as a Cancel event, and DoModal then
    // returns IDCANCEL.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return open.Ended(); }));
    EXPECT_EQ(open.Result(), CCDBurnDlg_IMAP2::IDCANCEL);
}

TEST_F(BurnDialogViewTest, AFailedDownloadIsShownInAModalMessageBox)
{
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(Control<QPushButton>(3), Qt::LeftButton);
    // The first image arrives after its delay as a text, not as an image.
    QMessageBox* box = nullptr;
    // Waits longer than WaitFor does, because the first answer alone is held back by its delay.
    // The assignment inside the condition leaves the box that was found in the variable for the
    // checks below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (box = window->findChild<QMessageBox*>(QStringLiteral("burnMessageBox"))) != nullptr; }, 20000));
    EXPECT_EQ(box->text().toStdString(),
              "One of the images needed for CD Burn failed to download Process will be canceled\nMore Info in Log");
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(box->isVisible());
    // Dismisses the box so that it is no longer up when the teardown posts its Cancel and joins
    // the burn thread.
    box->accept();
}

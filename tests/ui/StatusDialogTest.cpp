/*
 * Drives the status window with simulated keys and clicks and checks what its buttons do to the
 * three places a setting can live: the edit field, the running Option values and the viewer
 * settings file. Removed studies are likewise looked for in the list, the database rows and the
 * folders on disk. The fixture seeds three studies and builds a new window for each test. Clicks
 * that may open a message box go through a helper that answers it, because a modal box would
 * otherwise hold up the test. Removal finishes after the click has returned, so its results are
 * waited for.
 */
#include "ui/status/PreFetchInterface.h"

#include "UiTestSupport.h"
#include "service/status/StudyFixture.h"
#include "ui/status/AboutDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gmock/gmock.h>

using ::testing::UnorderedElementsAre;

namespace {

// Members are destroyed in reverse order, so the window goes before the settings and the seeded
// studies it was built on. Keep the dialog declared after those two.
class StatusDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with the null
        // control pointers below.
        ASSERT_TRUE(LoadViewerSettings(settings));
        // Seeding comes before the window is built, since the first test expects the three rows
        // without any refresh.
        fixture.Seed(StudyFixture::ThreeStudies());
        dialog = std::make_unique<PreFetchInterface>(settings, [this] { ++quitRequests; });
        list = Child<QTableWidget>(*dialog, "studyList");
        keepHours = Child<QLineEdit>(*dialog, "keepHours");
        onCallSeconds = Child<QLineEdit>(*dialog, "onCallSeconds");
        cacheUncompressed = Child<QCheckBox>(*dialog, "cacheUncompressed");
    }

    void Click(const char* button) { QTest::mouseClick(Child<QPushButton>(*dialog, button), Qt::LeftButton); }
    // The click does not return while a modal box is open; the polling timer closes the box from
    // inside that nested loop. An empty result means that no message box was seen.
    std::vector<SeenMessageBox> ClickAnswering(const char* button)
    {
        return AnswerMessageBoxes([&] { Click(button); });
    }
    // Clearing first replaces the old value instead of appending to it. The text then arrives key
    // by key, so the field can refuse single characters, which setText would not exercise.
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Gives column 0 in row order. Callers that don't rely on an order compare it unordered.
    std::vector<std::string> ListedPatientIds() const
    {
        std::vector<std::string> ids;
        for (int row = 0; row < list->rowCount(); ++row)
            ids.push_back(list->item(row, 0)->text().toStdString());
        return ids;
    }

    StudyFixture fixture;
    CTarnViewerLocalSettings settings;
    std::unique_ptr<PreFetchInterface> dialog;
    // Counts the calls of the callback given to the window, which stands for a request to end the
    // service.
    int quitRequests = 0;
    // This and the three pointers after it belong to the dialog's object tree; they are looked up
    // once in SetUp and dangle if a test replaces the dialog.
    QTableWidget* list = nullptr;
    QLineEdit* keepHours = nullptr;
    QLineEdit* onCallSeconds = nullptr;
    QCheckBox* cacheUncompressed = nullptr;
};

} // namespace

TEST_F(StatusDialogTest, HiddenAtStartWithTheRunningValuesAndTheStudies)
{
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "TarnPreFetchListener");
    EXPECT_EQ(keepHours->text(), "72");
    EXPECT_EQ(onCallSeconds->text(), "150");
    EXPECT_FALSE(cacheUncompressed->isChecked());
    EXPECT_EQ(cacheUncompressed->text(), "Cache Uncompressed");
    EXPECT_EQ(cacheUncompressed->layoutDirection(), Qt::RightToLeft);

    const std::vector<std::pair<QString, int>> columns = {
        {"PID", 120}, {"Name", 180}, {"Study Date", 150}, {"PreFetch Date", 150}, {"Progress", 80}};
    // Fatal on purpose: the loop below indexes five columns and dereferences their header items.
    ASSERT_EQ(list->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(list->horizontalHeaderItem(c)->text(), columns[c].first);
        EXPECT_EQ(list->columnWidth(c), columns[c].second) << columns[c].first.toStdString();
    }
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    EXPECT_THAT(ListedPatientIds(), UnorderedElementsAre("PID001", "PID002", "PID003"));
    // The row order is not assumed, so the row is found by its patient id. The check above proves
    // that PID002 is present, otherwise this loop could pass without comparing anything.
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->item(row, 0)->text() != "PID002")
            continue;
        EXPECT_EQ(list->item(row, 1)->text(), "ROE^RICHARD");
        EXPECT_EQ(list->item(row, 2)->text(), "20231130");
        EXPECT_EQ(list->item(row, 3)->text().size(), 19);
        EXPECT_EQ(list->item(row, 4)->text(), "50");
        EXPECT_EQ(list->item(row, 4)->textAlignment(), Qt::AlignCenter);
    }

    // Every caption of the window is there.
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    // QAbstractButton is the base of push buttons and check boxes, so one search collects both
    // kinds.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        texts << button->text();
    texts << dialog->findChild<QGroupBox*>()->title();
    for (const char* caption :
         {"Studies in PreFetched Database", "Session Properties", "Delete Studies After", "Hours", "Check OnCall Every",
          "Seconds", "(Affects only newly downloaded images)", "ReLoad", "Save", "Apply", "OK", "Refresh", "Remove"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(caption))) << caption;
    EXPECT_TRUE(Child<QPushButton>(*dialog, "okButton")->isDefault());
}

TEST_F(StatusDialogTest, EditsTakeDigitsOnly)
{
    // The letter, the minus and the space are dropped one at a time while the digits around them
    // stay, which leaves 48.
    Type(keepHours, "4a-8 ");
    EXPECT_EQ(keepHours->text(), "48");
}

TEST_F(StatusDialogTest, ApplyOutsideTheRangeShowsTheRangeMessageAndKeepsTheRunningValue)
{
    // These are the nearest values outside the accepted range of 1 to 240, one at each end.
    for (const char* hours : {"0", "241"}) {
        Type(keepHours, hours);
        const auto boxes = ClickAnswering("applyButton");
        ASSERT_EQ(boxes.size(), 1u) << hours;
        EXPECT_EQ(boxes[0].caption, "TarnPreFetchListener");
        EXPECT_EQ(boxes[0].text, "Please enter an integer between 1 and 240.");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(OptionKeepHours, 72) << hours;
    }
    Type(keepHours, "48");
    EXPECT_TRUE(ClickAnswering("applyButton").empty());
    EXPECT_EQ(OptionKeepHours, 48);
    // The whole file is compared with the seeded text, so even a rewrite with the same values but
    // another layout would fail.
    EXPECT_EQ(ReadWholeFile(fixture.SettingsFile()), kViewerSettingsText) << "Apply must not write the file";
}

TEST_F(StatusDialogTest, SaveWritesTheFileAndTheRunningValues)
{
    Type(keepHours, "48");
    Type(onCallSeconds, "300");
    QTest::mouseClick(cacheUncompressed, Qt::LeftButton);
    // Confirms that the simulated click really toggled the box; otherwise a failure further down
    // would point at Save.
    ASSERT_TRUE(cacheUncompressed->isChecked());
    EXPECT_TRUE(ClickAnswering("saveButton").empty());
    EXPECT_EQ(OptionKeepHours, 48);
    EXPECT_EQ(OptionOnCallSeconds, 300);
    EXPECT_TRUE(OptionCacheUncompressed);
    // A fresh object is filled from the file, so the values below come from disk and not from the
    // window's own settings.
    CTarnViewerLocalSettings saved;
    ASSERT_TRUE(LoadViewerSettings(saved));
    EXPECT_EQ(saved.KeepCache(), 48);
    EXPECT_EQ(saved.CheckOnCall(), 300);
    EXPECT_TRUE(saved.CacheUncompressed());
    const std::string text = ReadWholeFile(fixture.SettingsFile());
    // The window has no control for the hanging protocols, so finding them here shows that Save
    // keeps the parts of the file it does not edit.
    EXPECT_NE(text.find("<hangingprotocols>"), std::string::npos) << text;
    EXPECT_NE(text.find("layout=\"1x2\""), std::string::npos) << text;
}

TEST_F(StatusDialogTest, SaveThatCannotWriteSaysSo)
{
    // The XML breaks off inside a tag, which makes the save fail. The temporary stream is closed
    // at the end of this statement, so the broken text is on disk before the click.
    std::ofstream(fixture.SettingsFile(), std::ios::binary) << "<TarnViewer><opt";
    // A value within the range, so the one box that appears cannot be the range message.
    Type(keepHours, "48");
    const auto boxes = ClickAnswering("saveButton");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "TarnPreFetch");
    EXPECT_EQ(boxes[0].text, "Failed Saving Configuration");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
}

TEST_F(StatusDialogTest, SaveOutsideTheRangeWritesNothing)
{
    // 20 lies below the lower limit of 30, so neither the file nor the running value of 150 may
    // change.
    Type(onCallSeconds, "20");
    const auto boxes = ClickAnswering("saveButton");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please enter an integer between 30 and 600.");
    EXPECT_EQ(ReadWholeFile(fixture.SettingsFile()), kViewerSettingsText);
    EXPECT_EQ(OptionOnCallSeconds, 150);
}

TEST_F(StatusDialogTest, ReloadShowsTheFileEditedOutside)
{
    std::ofstream(fixture.SettingsFile(), std::ios::binary)
        << R"(<TarnViewer><options><keepcache value="24"/><checkoncall value="60"/>)"
           R"(<cacheuncompressed value="1"/></options></TarnViewer>)";
    Click("reloadButton");
    EXPECT_EQ(keepHours->text(), "24");
    EXPECT_EQ(onCallSeconds->text(), "60");
    EXPECT_TRUE(cacheUncompressed->isChecked());
    // Reload changes the running value as well as the field, unlike typing, which waits for Apply
    // or Save.
    EXPECT_EQ(OptionOnCallSeconds, 60);
}

TEST_F(StatusDialogTest, RemoveOfThreeSelectedStudiesEmptiesTheList)
{
    ASSERT_EQ(list->rowCount(), 3);
    dialog->ShowInterface();
    list->selectAll();
    Click("removeButton");
    // The click returns before the removal is done, so the row count is polled for up to 10
    // seconds while events are processed.
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 0, 10000);
    // The button is disabled during a removal and must come back afterwards, or a second removal
    // would be impossible.
    QTRY_VERIFY(Child<QPushButton>(*dialog, "removeButton")->isEnabled());
    for (const SeededStudy& study : StudyFixture::ThreeStudies()) {
        EXPECT_EQ(fixture.ImageRows(study.uid), 0);
        EXPECT_FALSE(std::filesystem::exists(fixture.StudyFolder(study.uid))) << study.uid;
    }
}

TEST_F(StatusDialogTest, RemoveTakesOnlyTheSelectedRows)
{
    dialog->ShowInterface();
    for (int row = 0; row < list->rowCount(); ++row) {
        // A click with Control adds a row to the selection; a plain click would drop the row
        // chosen before. The position is taken from the cell's rectangle in the viewport, which is
        // the widget that receives the mouse events.
        if (list->item(row, 0)->text() != "PID002")
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualRect(list->model()->index(row, 1)).center());
    }
    ASSERT_EQ(list->selectionModel()->selectedRows().size(), 2);
    Click("removeButton");
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 1, 10000);
    EXPECT_EQ(list->item(0, 0)->text(), "PID002");
    EXPECT_TRUE(std::filesystem::exists(fixture.StudyFolder("1.2.840.2")));

    // Without a selection Remove does nothing.
    list->clearSelection();
    Click("removeButton");
    // There is no event to wait for when nothing should happen, so this pause gives a wrongly
    // started removal time to show in the list.
    QTest::qWait(100);
    EXPECT_EQ(list->rowCount(), 1);
}

TEST_F(StatusDialogTest, RemoveWhileTheDatabaseIsBusyLeavesTheWindowResponsive)
{
    dialog->ShowInterface();
    list->selectAll();
    {
        // Held by the GUI thread itself. If the click handler waited for this lock on the same
        // thread, the test would hang here, so the click returning shows that the wait happens
        // elsewhere.
        std::unique_lock busy(DatabaseLock); // a transfer import holds it
        Click("removeButton");
        EXPECT_FALSE(Child<QPushButton>(*dialog, "removeButton")->isEnabled());
        // The window still answers while the removal waits.
        Type(keepHours, "12");
        EXPECT_EQ(keepHours->text(), "12");
    }
    // Only after the block above has released the lock can the removal run to its end.
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 0, 10000);
}

TEST_F(StatusDialogTest, RefreshShowsNewStudies)
{
    fixture.Seed({{"1.2.840.9", "PID009", "NEW^ONE", "20240301"}});
    // Still three: the list shows what was read last and does not follow the database by itself
    // between refreshes.
    EXPECT_EQ(list->rowCount(), 3);
    Click("refreshButton");
    EXPECT_EQ(list->rowCount(), 4);
}

TEST_F(StatusDialogTest, TheListKeepsRefreshingEachTimeTheWindowIsShownAgain)
{
    auto* timer = dialog->findChild<QTimer*>("refreshTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 30000);
    // Two rounds, because a timer started only at the first opening would pass a single one.
    for (int opening = 0; opening < 2; ++opening) {
        dialog->ShowInterface();
        EXPECT_TRUE(timer->isActive()) << "opening " << opening;
        EXPECT_TRUE(ClickAnswering("okButton").empty());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(timer->isActive());
    }
    // A study that arrived while the window was closed shows when it opens again.
    fixture.Seed({{"1.2.840.9", "PID009", "NEW^ONE", "20240301"}});
    dialog->ShowInterface();
    // The timer's first tick comes 30 seconds after opening, so the fourth row can only be here if
    // showing the window reads the list at once.
    EXPECT_EQ(list->rowCount(), 4);
}

TEST_F(StatusDialogTest, OkKeepsTheTypedValuesWithoutApplyingThemAndRefusesBadOnes)
{
    dialog->ShowInterface();
    Type(keepHours, "500");
    auto boxes = ClickAnswering("okButton");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please enter an integer between 1 and 240.");
    EXPECT_TRUE(dialog->isVisible()) << "a refused value keeps the window open";
    // The dialog's own focusWidget is asked, which remembers the focused child even when the
    // window is not the active one.
    EXPECT_EQ(dialog->focusWidget(), keepHours) << "the cursor goes to the refused field";

    Type(keepHours, "24");
    EXPECT_TRUE(ClickAnswering("okButton").empty());
    EXPECT_FALSE(dialog->isVisible());
    // OK accepted 24 and closed the window, yet the running value is still 72: applying is left to
    // Apply and Save.
    EXPECT_EQ(OptionKeepHours, 72);

    dialog->ShowInterface();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(quitRequests, 0) << "closing the window must not end the service";
}

TEST_F(StatusDialogTest, AboutBoxShowsTheVersion)
{
    std::vector<QString> seen;
    QTimer poll;
    poll.setInterval(10);
    // ShowAbout does not return until the box is closed, so this handler has to read and close it
    // from within the box's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (!about)
            return;
        seen.push_back(about->windowTitle());
        seen.push_back(about->findChild<QLabel*>("versionText")->text());
        QTest::mouseClick(about->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    poll.start();
    dialog->ShowAbout();
    // Two entries mean that the handler met the box exactly once; the indexing below depends on
    // it.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "About TarnPreFetchListener");
    EXPECT_EQ(seen[1], "TarnPreFetchListener Version 2.5.6.74 \n2.5.6.74  Built: May 29 2020 13:29:31");
}

TEST_F(StatusDialogTest, TabLeavesTheListForTheFieldsAndButtons)
{
    dialog->ShowInterface();
    // A widget reports keyboard focus only while its window is active, so this has to come before
    // the focus checks.
    QApplication::setActiveWindow(dialog.get());
    list->setFocus();
    // With a current cell set, a table that handled Tab itself would move on to the next cell and
    // keep the focus.
    list->setCurrentCell(0, 0);
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_FALSE(list->hasFocus()) << "Tab moved to cell " << list->currentColumn() << " of the list";
    EXPECT_NE(QApplication::focusWidget(), nullptr);
    dialog->hide();
}

TEST_F(StatusDialogTest, AWiderWindowWidensThePatientColumnsOnly)
{
    dialog->ShowInterface();
    // At any size the columns fill the list; only the patient's id and name take more than their own width.
    const auto widthsAt = [&](QSize size) {
        dialog->resize(size);
        // Lets the layout and the resize handling run, so the widths read below belong to the new
        // size.
        QApplication::processEvents();
        std::vector<int> seen;
        int sum = 0;
        for (int c = 0; c < list->columnCount(); ++c) {
            seen.push_back(list->columnWidth(c));
            sum += seen.back();
        }
        EXPECT_EQ(sum, list->viewport()->width()) << "the columns fill the list at " << size.width();
        EXPECT_EQ(std::vector<int>(seen.begin() + 2, seen.end()), (std::vector<int>{150, 150, 80}));
        return seen;
    };
    const std::vector<int> wide = widthsAt(QSize(1400, 600));
    // The columns' own widths add up to 120 + 180 + 150 + 150 + 80 = 680, which leaves at most 720
    // of 1400 to share out. The checks ask for over 200 of that for the id and over 300 for the
    // name.
    EXPECT_GT(wide[0], 120 + 200);
    EXPECT_GT(wide[1], 180 + 300);

    // Measured after the wide size, so it also shows that the columns shrink again, though not
    // below 120 and 180.
    const std::vector<int> narrow = widthsAt(dialog->minimumSizeHint());
    EXPECT_GE(narrow[0], 120);
    EXPECT_GE(narrow[1], 180);
    EXPECT_LT(narrow[0], wide[0]);
    EXPECT_LT(narrow[1], wide[1]);
    dialog->hide();
}

/*
 * Drives the burn window alone, with no dialog logic and no burn thread behind it. The fixture
 * gives the window two callbacks: one records each event the window sends, the other plays the
 * part of the file picker with a preset answer. The tests then work in both directions: Apply puts
 * a set of control values in and the widgets are read back, or clicks and keys go in and the
 * recorded events are compared. Widgets are looked up by the control ids of the burn namespace. A
 * last test checks the small device list dialog by itself.
 */
#include "ui/burn/BurnDialogWindow.h"

#include "ui/UiTestSupport.h"
#include "ui/burn/DeviceSelectDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using burn::BurnDialogEvent;
using Kind = burn::BurnDialogEvent::Kind;

namespace {

class BurnDialogWindowTest : public ::testing::Test {
protected:
    BurnDialogWindowTest()
        : window([this](BurnDialogEvent event) { events.push_back(std::move(event)); },
                 [this](QWidget*, std::vector<std::string>& items, std::string& folder) {
                     // The preset values are read at the moment of the click, through the captured
                     // fixture, so a test can change them between two clicks. They are filled in
                     // even when the answer is false.
                     items = pickedItems;
                     folder = pickedFolder;
                     return pickerAnswer;
                 })
    {}
    template <typename T>
    T* Control(int id)
    {
        auto* widget = qobject_cast<T*>(window.Control(id));
        // A wrong id or widget type is reported here with its number. This is an EXPECT because
        // the ASSERT macros cannot be used in a function that returns a value; the null pointer is
        // still returned.
        EXPECT_NE(widget, nullptr) << "control " << id;
        return widget;
    }
    // Collects the captions of all descendants whose class is the named one or derives from it. A
    // QToolButton is no QPushButton, so the browse button is not among the push buttons and has
    // its own check. The result is sorted, which makes the comparison independent of the order in
    // which the widgets were created.
    QStringList Texts(const char* type)
    {
        QStringList texts;
        for (QObject* child : window.findChildren<QObject*>()) {
            if (!child->inherits(type))
                continue;
            if (auto* label = qobject_cast<QLabel*>(child))
                texts << label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(child))
                texts << button->text();
            else if (auto* group = qobject_cast<QGroupBox*>(child))
                texts << group->title();
        }
        texts.sort();
        return texts;
    }

    std::vector<BurnDialogEvent> events;
    std::vector<std::string> pickedItems;
    std::string pickedFolder;
    bool pickerAnswer = true;
    // Declared last because its callbacks write to and read from the members above: it is built
    // after them and destroyed before them.
    CBurnDialogWindow window;
};

// Takes its list by value, so the expected captions can be written in any order and still compare
// equal to what Texts returns.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST_F(BurnDialogWindowTest, HasEveryControlAndTextOfTheDialog)
{
    EXPECT_EQ(window.windowTitle(), "Tarn CD Burning");
    // Whole lists are compared, so an extra, missing or doubled caption fails as well as a
    // misspelt one.
    EXPECT_EQ(Texts("QGroupBox"), Sorted({"Tarn CD Burning", "Options"}));
    EXPECT_EQ(Texts("QLabel"),
              Sorted({"Tarn CD Burning", "Current Step Progress", "Total Progress", "Path", "Compression", "Report"}));
    EXPECT_EQ(Texts("QCheckBox"),
              Sorted({"Include Viewer", "Write to Disk Only", "Cache Images", "Create Annotations Overlay",
                      "Anonimize DICOMS", "Remove Annotations", "Fix Split BTO", "Force SOP Class ID for all files"}));
    EXPECT_EQ(Texts("QPushButton"), Sorted({"Close", "Cancel", "START"}));
    EXPECT_EQ(Control<QToolButton>(burn::kBrowseButton)->text(), "...");
    EXPECT_EQ(Control<QLabel>(burn::kStatusLine)->alignment(), Qt::AlignCenter);

    auto* studies = Control<QTreeWidget>(burn::kStudyList);
    // Stops the test on a different count, since the loop below reads four header columns.
    ASSERT_EQ(studies->columnCount(), 4);
    const std::vector<std::pair<QString, int>> columns{
        {"PID", 150}, {"NAME", 250}, {"DATE", 150}, {"DESCRIPTION", 250}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(studies->headerItem()->text(i), columns[i].first);
        EXPECT_EQ(studies->columnWidth(i), columns[i].second);
    }
    const auto entries = [](QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    // Not sorted, unlike the captions: the window and the dialog exchange these entries by index,
    // so their order counts. Index 0 of the report list, for example, is DoNotStore.
    EXPECT_EQ(entries(Control<QComboBox>(burn::kCompressionList)),
              QStringList({"LittleEndianImplicit", "LittleEndianExplicit", "JPEG Lossless", "JPEG 2000 Lossless"}));
    EXPECT_EQ(entries(Control<QComboBox>(burn::kReportList)),
              QStringList({"DoNotStore", "AsPDF", "AsDICOM PDF", "AsDICOM IMAGE"}));
    for (int id : {burn::kTotalProgress, burn::kStepProgress})
        EXPECT_NE(Control<QProgressBar>(id), nullptr);
    EXPECT_NE(Control<QLineEdit>(burn::kDiskPathEdit), nullptr);
}

TEST_F(BurnDialogWindowTest, ShowsTheControlsItIsGiven)
{
    burn::BurnDialogControls controls;
    controls.status = "Downloading Image 0002 of 0003";
    controls.start = {false, "BURN DUPLICATE"};
    controls.close.enabled = false;
    // The last two numbers are the maximum and the current value: {0, 3, 1} is read back below as
    // 3 and 1.
    controls.step = {0, 3, 1};
    controls.total = {0, 100, 16};
    controls.anonymize = {true, true};
    controls.report = {false, 0};
    // An index of -1 is QComboBox's own value for no selection. It has to come back as -1 and not
    // turn into the first entry.
    controls.compression = {true, -1};
    controls.includeViewer = {false, false};
    controls.path = "/tmp/out";
    controls.pathEnabled = false;
    // The second study has neither date nor description and must still get its row, which makes
    // two.
    controls.studies = {{"P1", "DOE^JOHN", "2020-Jan-15 10:20:30", "CHEST"}, {"P2", "ROE^JANE", "", ""}};
    window.Apply(controls);

    EXPECT_EQ(Control<QLabel>(burn::kStatusLine)->text(), "Downloading Image 0002 of 0003");
    EXPECT_EQ(Control<QPushButton>(burn::kStartButton)->text(), "BURN DUPLICATE");
    EXPECT_FALSE(Control<QPushButton>(burn::kStartButton)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(burn::kCloseButton)->isEnabled());
    // Nothing above sets the Cancel button, so this checks that it is enabled by default.
    EXPECT_TRUE(Control<QPushButton>(burn::kCancelButton)->isEnabled());
    EXPECT_EQ(Control<QProgressBar>(burn::kStepProgress)->maximum(), 3);
    EXPECT_EQ(Control<QProgressBar>(burn::kStepProgress)->value(), 1);
    EXPECT_EQ(Control<QProgressBar>(burn::kTotalProgress)->value(), 16);
    EXPECT_TRUE(Control<QCheckBox>(burn::kAnonymizeCheck)->isChecked());
    EXPECT_FALSE(Control<QComboBox>(burn::kReportList)->isEnabled());
    EXPECT_EQ(Control<QComboBox>(burn::kReportList)->currentText(), "DoNotStore");
    EXPECT_EQ(Control<QComboBox>(burn::kCompressionList)->currentIndex(), -1);
    EXPECT_FALSE(Control<QCheckBox>(burn::kIncludeViewerCheck)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(burn::kDiskPathEdit)->text(), "/tmp/out");
    auto* studies = Control<QTreeWidget>(burn::kStudyList);
    ASSERT_EQ(studies->topLevelItemCount(), 2);
    EXPECT_EQ(studies->topLevelItem(0)->text(1), "DOE^JOHN");
    EXPECT_EQ(studies->topLevelItem(0)->text(2), "2020-Jan-15 10:20:30");
    // Filling in boxes, lists and the path changes their values from code. If the window reported
    // such changes, each Apply would send events back to the dialog that had just called it.
    EXPECT_TRUE(events.empty()) << "showing values is not a user action";
}

TEST_F(BurnDialogWindowTest, HandsEveryUserActionToTheDialogAndEndsNothingItself)
{
    // Shown first because the last check asks whether the window is still visible after Close,
    // Cancel, Escape and the close box.
    window.show();
    burn::BurnDialogControls controls;
    window.Apply(controls);
    QTest::mouseClick(Control<QCheckBox>(burn::kAnonymizeCheck), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(burn::kStartButton), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(burn::kCloseButton), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(burn::kCancelButton), Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_Escape);
    // Closing would normally hide a window; here it may only add another Cancel event.
    window.close();
    // Emits the signal directly, as a choice made by the user would.
    Control<QComboBox>(burn::kReportList)->activated(1);
    QTest::keyClicks(Control<QLineEdit>(burn::kDiskPathEdit), "/x");

    // Six events come from the box, the three buttons, Escape and the close box, and one from the
    // list. Typing "/x" adds two, one for each key, so events[7] belongs to "/" and events[8]
    // holds the full "/x".
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].kind, Kind::CheckClicked);
    EXPECT_EQ(events[0].control, burn::kAnonymizeCheck);
    EXPECT_EQ(events[0].code, 1);
    EXPECT_EQ(events[1].kind, Kind::Start);
    EXPECT_EQ(events[2].kind, Kind::Close);
    EXPECT_EQ(events[3].kind, Kind::Cancel);
    EXPECT_EQ(events[4].kind, Kind::Cancel) << "Escape";
    EXPECT_EQ(events[5].kind, Kind::Cancel) << "the close box";
    EXPECT_EQ(events[6].kind, Kind::ListSelected);
    EXPECT_EQ(events[6].control, burn::kReportList);
    EXPECT_EQ(events[6].code, 1);
    EXPECT_EQ(events[8].kind, Kind::PathEdited);
    EXPECT_EQ(events[8].text, "/x");
    EXPECT_TRUE(window.isVisible()) << "only the dialog's logic ends the window";
}

TEST_F(BurnDialogWindowTest, BrowseHandsOnWhatThePickerChoseAndNothingWhenCancelled)
{
    pickedItems = {"/data/out/Images"};
    pickedFolder = "/data/out";
    QTest::mouseClick(Control<QToolButton>(burn::kBrowseButton), Qt::LeftButton);
    // On this second click the picker still fills in the items and the folder but answers false.
    // That the count below stays at one shows that the answer alone decides whether an event is
    // sent.
    pickerAnswer = false;
    QTest::mouseClick(Control<QToolButton>(burn::kBrowseButton), Qt::LeftButton);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Browsed);
    EXPECT_EQ(events[0].items, pickedItems);
    EXPECT_EQ(events[0].text, "/data/out");
}

TEST(DeviceSelectDialog, HasItsCaptionListAndButtons)
{
    CDeviceSelectDialog dialog({"/dev/sr0", "/dev/sr1"});
    EXPECT_EQ(dialog.windowTitle(), "Please Select Device To Use");
    // Widgets of this dialog are found by object name, which is "control" followed by the control
    // id.
    auto* list = Child<QListWidget>(dialog, "control1016");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(Child<QPushButton>(dialog, "control1")->text(), "OK");
    EXPECT_EQ(Child<QPushButton>(dialog, "control2")->text(), "Cancel");
    list->setCurrentRow(1);
    // The selection is the row counted from zero, so 1 stands for /dev/sr1.
    EXPECT_EQ(dialog.Selection(), 1);
}

/*
 * Checks a picker that accepts folders as well as files and falls back to the folder it shows when
 * nothing is selected. The fixture fills a temporary folder with two folders and a file; Open
 * points the picker at it, Select marks rows in its view, and accept() leaves the outcome in
 * PickerChosenFolder and PickerChosenNames, which the tests read. Open has to come before Select,
 * because the listing arrives only after a while. The joining of folder and names is also tested
 * directly, without a window.
 */
#include "ui/burn/SelectDialog.h"

#include "service/ProcessState.h"
#include "support/ProcessWideState.h"
#include "support/TempDir.h"
#include "ui/UiTestSupport.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class SelectDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(temp.Path() / "Images");
        fs::create_directories(temp.Path() / "Reports");
        std::ofstream(temp.Path() / "notes.txt") << "x";
        // Resolves links in the temporary path, so that the paths the picker reports can be
        // compared with it as plain text.
        folder = fs::canonical(temp.Path()).string();
    }
    // Shows the picker on the temporary folder and waits until the folder is listed.
    QAbstractItemView* Open(CSelectDialog& picker)
    {
        picker.setDirectory(QString::fromStdString(folder));
        picker.show();
        auto* model = picker.findChild<QFileSystemModel*>();
        EXPECT_NE(model, nullptr);
        QAbstractItemView* view = nullptr;
        // Qt's file dialog holds both a list view and a detail view and shows one of them at a
        // time. The visible one is taken.
        for (const char* name : {"listView", "treeView"}) {
            auto* candidate = picker.findChild<QAbstractItemView*>(QString::fromLatin1(name));
            if (candidate && candidate->isVisible())
                view = candidate;
        }
        EXPECT_NE(view, nullptr);
        const QModelIndex root = model->index(QString::fromStdString(folder));
        // QFileSystemModel reads a folder in the background, so its rows appear only while events
        // are served. Three rows are Images, Reports and notes.txt, so files must be listed too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 3; }, 5000));
        return view;
    }
    void Select(CSelectDialog& picker, QAbstractItemView* view, const QStringList& names)
    {
        auto* model = picker.findChild<QFileSystemModel*>();
        // Drops whatever was selected before, so an empty list of names leaves nothing selected.
        view->clearSelection();
        for (const QString& name : names) {
            // Serves only to check that the name exists in the file model. It cannot be used for
            // selecting, because the view's selection takes indexes of the view's own model.
            const QModelIndex source = model->index(QString::fromStdString(folder) + "/" + name);
            // The view shows the model through the dialog's sorting proxy, row for row by name.
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row) {
                const QModelIndex index = view->model()->index(row, 0, root);
                if (index.data().toString() == name)
                    view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            EXPECT_TRUE(source.isValid()) << name.toStdString();
        }
    }

    ProcessWideStateReset reset;
    TempDir temp;
    std::string folder;
};

} // namespace

TEST(SelectDialogEntries, JoinTheFolderWithEachNameOrGiveTheFolderItself)
{
    struct Case {
        std::string folder;
        std::vector<std::string> names;
        std::vector<std::string> entries;
    };
    for (const Case& c : {
             // No names give the folder itself. A separator is added only where the folder does
             // not end in one: "/data/out" and "/data/out/" both lead to "/data/out/Images", and
             // "/" with "tmp" gives "/tmp".
             Case{"/data/out", {}, {"/data/out"}},
             Case{"/data/out", {"Images"}, {"/data/out/Images"}},
             Case{"/data/out/", {"Images"}, {"/data/out/Images"}},
             Case{"/", {"tmp"}, {"/tmp"}},
             Case{"/data/out", {"a", "b c"}, {"/data/out/a", "/data/out/b c"}},
         })
        EXPECT_EQ(CSelectDialog::SelectedEntries(c.folder, c.names), c.entries) << c.folder;
}

TEST_F(SelectDialogTest, IsRelabelledWithoutFileTypeControls)
{
    CSelectDialog picker;
    EXPECT_EQ(picker.labelText(QFileDialog::FileName), "Item name:");
    EXPECT_EQ(picker.labelText(QFileDialog::Accept), "Select");
    // Child widgets are never visible before their window is shown, so without this the checks on
    // the hidden controls would prove nothing.
    picker.show();
    for (const char* name : {"fileTypeCombo", "fileTypeLabel"}) {
        auto* control = picker.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_FALSE(control->isVisible()) << name;
    }
    auto* buttons = picker.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // The accept button is Save or Open depending on the dialog's mode, so the label is read from
    // whichever one exists.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save) ? buttons->button(QDialogButtonBox::Save)->text()
                                                      : buttons->button(QDialogButtonBox::Open)->text(),
              "Select");
}

TEST_F(SelectDialogTest, SelectGivesTheShownFolderWhenNothingIsSelected)
{
    CSelectDialog picker;
    QAbstractItemView* view = Open(picker);
    Select(picker, view, {});
    picker.accept();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(PickerChosenFolder, folder);
    // The names are full paths, so the fallback entry equals the folder itself.
    EXPECT_EQ(PickerChosenNames, std::vector<std::string>{folder});
}

TEST_F(SelectDialogTest, SelectGivesEachSelectedFolderOrFile)
{
    CSelectDialog picker;
    QAbstractItemView* view = Open(picker);
    Select(picker, view, {"Images"});
    picker.accept();
    EXPECT_EQ(PickerChosenNames, std::vector<std::string>{folder + "/Images"});

    // The second picker writes to the same two variables. The exact comparison below also shows
    // that Images from the first one is gone.
    CSelectDialog second;
    view = Open(second);
    Select(second, view, {"Reports", "notes.txt"});
    second.accept();
    std::vector<std::string> chosen = PickerChosenNames;
    // The order in which the entries are reported is left open. After sorting, Reports comes
    // before notes.txt because capitals sort before small letters.
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (std::vector<std::string>{folder + "/Reports", folder + "/notes.txt"}));
}

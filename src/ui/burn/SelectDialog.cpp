/*
 * Turns Qt's own file dialog into a picker for files and folders alike. The constructor adapts the
 * controls and keeps PickerChosenFolder in step with the folder shown; accept stores the result in
 * the two Picker variables, and Browse copies it from there to its caller.
 */
#include "ui/burn/SelectDialog.h"

#include "service/ProcessState.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>

CSelectDialog::CSelectDialog(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("selectDialog"));
    // Only Qt's own dialog lets its controls be relabelled and hidden, and reports folders as selections.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, false);
    setLabelText(QFileDialog::FileName, QStringLiteral("Item name:"));
    setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
    for (const char* name : {"fileTypeCombo", "fileTypeLabel"})
        if (auto* control = findChild<QWidget*>(QString::fromLatin1(name)))
            control->hide();
    PickerChosenFolder = directory().absolutePath().toStdString();
    connect(this, &QFileDialog::directoryEntered, this,
            [](const QString& folder) { PickerChosenFolder = folder.toStdString(); });
}

std::vector<std::string> CSelectDialog::SelectedEntries(const std::string& folder,
                                                        const std::vector<std::string>& names)
{
    if (names.empty())
        return {folder};
    std::string prefix = folder;
    // The slash is added only where it is missing: "/data" with "a" gives "/data/a", and "/" with
    // "a" gives "/a".
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    std::vector<std::string> entries;
    for (const std::string& name : names)
        entries.push_back(prefix + name);
    return entries;
}

std::vector<std::string> CSelectDialog::SelectedNames() const
{
    std::vector<std::string> names;
    // The dialog has a list view and a detail view; only the one on screen counts.
    for (const char* viewName : {"listView", "treeView"}) {
        auto* view = findChild<QAbstractItemView*>(QString::fromLatin1(viewName));
        if (!view || !view->isVisible() || !view->selectionModel())
            continue;
        for (const QModelIndex& index : view->selectionModel()->selectedRows())
            names.push_back(index.data().toString().toStdString());
        break;
    }
    return names;
}

void CSelectDialog::accept()
{
    PickerChosenFolder = directory().absolutePath().toStdString();
    PickerChosenNames = SelectedEntries(PickerChosenFolder, SelectedNames());
    // Skips QFileDialog::accept, which would check the typed name by its own rules for save mode
    // and could refuse or ask about an existing file.
    QDialog::accept();
}

bool CSelectDialog::Browse(QWidget* parent, std::vector<std::string>& items, std::string& folder)
{
    CSelectDialog picker(parent);
    if (picker.exec() != QDialog::Accepted)
        return false;
    // Reached only after accept has run, so both variables hold this picker's result.
    items = PickerChosenNames;
    folder = PickerChosenFolder;
    return true;
}

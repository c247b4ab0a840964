// The folder-and-file picker: a file dialog in which folders can be picked as well as files. The file-type
// controls are hidden, the name box reads "Item name:" and the OK button "Select", which gives the items
// selected in the list, or the folder shown when nothing is selected. The last folder shown and the last
// result stay in PickerChosenFolder and PickerChosenNames.
#pragma once

#include <QFileDialog>
#include <string>
#include <vector>

class CSelectDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit CSelectDialog(QWidget* parent = nullptr);

    // The entries "Select" gives: the folder joined with each selected name, or the folder itself when
    // nothing is selected.
    static std::vector<std::string> SelectedEntries(const std::string& folder, const std::vector<std::string>& names);

    // Runs a picker for the burn dialog's disk path; false when it was cancelled.
    static bool Browse(QWidget* parent, std::vector<std::string>& items, std::string& folder);

public slots:
    void accept() override;

private:
    std::vector<std::string> SelectedNames() const;
};

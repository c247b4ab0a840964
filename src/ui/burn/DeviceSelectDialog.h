// "Please Select Device To Use": a list of disc writers with OK and Cancel. The recording takes the first
// usable writer, so the program itself never opens it.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

class CDeviceSelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDeviceSelectDialog(const std::vector<std::string>& devices, QWidget* parent = nullptr);
    // The chosen row after OK; -1 when none is selected.
    int Selection() const;

private:
    QListWidget* m_devices = nullptr;
};

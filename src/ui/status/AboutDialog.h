// The about box: the service's icon, its version and build, and OK.
#pragma once

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kBuildInfo = "2.5.6.74  Built: May 29 2020 13:29:31";

    explicit CAboutDlg(QWidget* parent = nullptr);

    // "TarnPreFetchListener Version 2.5.6.74 ", a line break, and the build line.
    static QString VersionText();
};

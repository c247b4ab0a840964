// The service's windowing shell on Qt: main-thread posting, the error message box and the main window.
#pragma once

#include "service/app/ServiceShell.h"

#include <QObject>

class QtServiceShell : public QObject, public IServiceShell {
    Q_OBJECT
public:
    explicit QtServiceShell(bool headless);

    void ShowErrorMessageBox(const std::string& text) override;
    void CreateMainWindow() override;
    void DestroyMainWindow() override;
    void PostQuit() override;
    void PostShowInterface() override;

private:
    void ShowInterface();
    bool m_headless;
};

// The status window: the studies in prefetch.db with their progress, Remove, and the three session
// properties with ReLoad, Save and Apply. Modeless and hidden until asked for; OK, Cancel, Escape and the
// close box only hide it. It also carries out the tray menu's commands. The logic is CStatusController's;
// this class only shows it.
#pragma once

#include "service/status/StatusController.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

class PreFetchInterface : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRefreshIntervalMs = 30000;

    // quit ends the service (the tray menu's Close); settings are the service's viewer settings document.
    PreFetchInterface(CTarnViewerLocalSettings& settings, std::function<void()> quit, QWidget* parent = nullptr);
    ~PreFetchInterface() override;

    // The tray menu's commands: "Interface", "About" (modal) and "Close".
    void ShowInterface();
    void ShowAbout();
    void Close();

    // Reloads the list from the database, keeping the selected studies selected.
    void RefreshList();

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnRefresh();
    void OnRemove();
    void OnRemoveFinished();
    void OnApply();
    void OnSave();
    void OnReload();

    SessionPropertiesInput ControlValues() const;
    void PutValues(const SessionProperties& values);
    // Shows the range message of a failed check and puts the cursor into the field; false when it failed.
    bool Passed(const SessionCheck& check);
    void BuildControls();
    // Gives the list's width beyond the columns' own to the patient's id and name.
    void FitColumnsToList();

    CStatusController m_controller;
    std::function<void()> m_quit;
    QTimer* m_refreshTimer = nullptr;
    QTableWidget* m_list = nullptr;
    QLineEdit* m_keepHours = nullptr;
    QLineEdit* m_onCallSeconds = nullptr;
    QCheckBox* m_cacheUncompressed = nullptr;
    QPushButton* m_removeButton = nullptr;
};

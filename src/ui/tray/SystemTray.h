// The service's icon in the desktop's notification area: its tip, the start-up balloon, and the menu
// "Interface" (the default, also run by a click or double click on the icon), "About" and "Close".
#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

class QAction;

class CSystemTray : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTip = "TARN-RAD Prefetch";
    static constexpr const char* kBalloonText = "TARN-RAD Prefetch Starting";
    static constexpr const char* kBalloonTitle = "TARN-RAD Prefetch";
    static constexpr int kBalloonSeconds = 10;

    struct Commands {
        std::function<void()> showInterface;
        std::function<void()> showAbout;
        std::function<void()> close;
    };

    explicit CSystemTray(Commands commands, QObject* parent = nullptr);
    ~CSystemTray() override;

    // Shows the icon with the start-up balloon. False when the desktop has no notification area now (the
    // icon then appears by itself should one start later).
    bool Create();
    // Takes the icon away; a second call does nothing. True when the icon is not shown.
    bool RemoveIcon();
    bool IsShown() const { return m_icon.isVisible(); }

    QMenu& Menu() { return m_menu; }
    QAction* InterfaceAction() const { return m_interface; }
    QAction* AboutAction() const { return m_about; }
    QAction* CloseAction() const { return m_close; }

    // What a click on the icon does: a single click (the activation many Linux panels send) or a double
    // click runs the default item; the context menu is the panel's.
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

private:
    Commands m_commands;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
    QAction* m_interface = nullptr;
    QAction* m_about = nullptr;
    QAction* m_close = nullptr;
};

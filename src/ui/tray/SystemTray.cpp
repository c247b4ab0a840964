/*
 * Puts an icon in the notification area and turns clicks and menu choices into three callbacks
 * supplied by the owner. Construction wires everything but shows nothing; Create makes the icon
 * visible and RemoveIcon, also run on destruction, hides it. A click on the icon triggers the
 * menu's default action, so it takes the same queued path as choosing that item.
 */
#include "ui/tray/SystemTray.h"

#include "ui/UiResources.h"

#include <QAction>

CSystemTray::CSystemTray(Commands commands, QObject* parent)
    : QObject(parent),
      m_commands(std::move(commands)),
      m_menu(QStringLiteral("Listener"))
{
    m_interface = m_menu.addAction(QStringLiteral("Interface"));
    m_about = m_menu.addAction(QStringLiteral("About"));
    m_menu.addSeparator();
    m_close = m_menu.addAction(QStringLiteral("Close"));
    m_menu.setDefaultAction(m_interface);
    QFont bold = m_interface->font();
    bold.setBold(true);
    m_interface->setFont(bold);

    // The menu's actions are queued: a command that opens a modal box must not run inside the menu's own
    // event processing.
    connect(
        m_interface, &QAction::triggered, this,
        [this] {
            // Calling an empty std::function throws, so a command the owner left unset is skipped.
            if (m_commands.showInterface)
                m_commands.showInterface();
        },
        Qt::QueuedConnection);
    connect(
        m_about, &QAction::triggered, this,
        [this] {
            if (m_commands.showAbout)
                m_commands.showAbout();
        },
        Qt::QueuedConnection);
    connect(
        m_close, &QAction::triggered, this,
        [this] {
            if (m_commands.close)
                m_commands.close();
        },
        Qt::QueuedConnection);

    m_icon.setIcon(ServiceIcon());
    m_icon.setToolTip(QString::fromLatin1(kTip));
    // The icon does not own the menu. m_menu is declared before m_icon, so the icon is destroyed
    // first and never points to a dead menu.
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, &CSystemTray::OnActivated);
}

CSystemTray::~CSystemTray()
{
    RemoveIcon();
}

bool CSystemTray::Create()
{
    m_icon.show();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    // The balloon's time is passed in milliseconds: 10 * 1000 = 10000.
    if (QSystemTrayIcon::supportsMessages())
        m_icon.showMessage(QString::fromLatin1(kBalloonTitle), QString::fromLatin1(kBalloonText),
                           QSystemTrayIcon::NoIcon, kBalloonSeconds * 1000);
    return true;
}

bool CSystemTray::RemoveIcon()
{
    m_icon.hide();
    return !m_icon.isVisible();
}

void CSystemTray::OnActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
        m_menu.defaultAction()->trigger();
}

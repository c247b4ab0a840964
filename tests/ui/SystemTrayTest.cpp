/*
 * Checks the tray menu's layout, the command behind each item and how clicks on the icon map to
 * the default item. Each test hands the tray commands that only count their calls, then triggers
 * actions or activations directly, so no visible icon is needed.
 */
#include "ui/tray/SystemTray.h"

#include "UiTestSupport.h"

#include <QAction>
#include <QTest>

namespace {

struct Calls {
    int showInterface = 0;
    int showAbout = 0;
    int close = 0;
};

// The commands keep a reference to the counters, so the Calls object must outlive the tray; the
// tests declare it first for that reason.
CSystemTray::Commands Recording(Calls& calls)
{
    return {[&calls] { ++calls.showInterface; }, [&calls] { ++calls.showAbout; }, [&calls] { ++calls.close; }};
}

} // namespace

TEST(SystemTrayTest, MenuHasInterfaceAsBoldDefaultThenAboutSeparatorClose)
{
    Calls calls;
    CSystemTray tray(Recording(calls));
    const QList<QAction*> actions = tray.Menu().actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "Interface");
    EXPECT_EQ(actions[1]->text(), "About");
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), "Close");
    EXPECT_EQ(tray.Menu().title(), "Listener");
    EXPECT_EQ(tray.Menu().defaultAction(), actions[0]);
    EXPECT_TRUE(actions[0]->font().bold());
    EXPECT_FALSE(actions[1]->font().bold());
}

TEST(SystemTrayTest, EachMenuItemRunsItsCommand)
{
    Calls calls;
    CSystemTray tray(Recording(calls));
    tray.InterfaceAction()->trigger();
    tray.AboutAction()->trigger();
    tray.CloseAction()->trigger();
    // Waiting allows for a Close that runs from the event loop. The other two were triggered
    // earlier and are compared afterwards.
    QTRY_COMPARE(calls.close, 1);
    EXPECT_EQ(calls.showInterface, 1);
    EXPECT_EQ(calls.showAbout, 1);
}

TEST(SystemTrayTest, ClickAndDoubleClickRunTheDefaultItemOtherActivationsNothing)
{
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        int interfaceCalls;
    };
    for (const Case& c : {Case{QSystemTrayIcon::DoubleClick, 1}, Case{QSystemTrayIcon::Trigger, 1},
                          Case{QSystemTrayIcon::Context, 0}, Case{QSystemTrayIcon::MiddleClick, 0}}) {
        Calls calls;
        CSystemTray tray(Recording(calls));
        tray.OnActivated(c.reason);
        // Gives a delayed or doubled command time to arrive, which matters most where zero calls
        // are expected.
        QTest::qWait(20);
        EXPECT_EQ(calls.showInterface, c.interfaceCalls) << c.reason;
        EXPECT_EQ(calls.showAbout + calls.close, 0);
    }
}

TEST(SystemTrayTest, WithoutANotificationAreaCreateSaysSoAndRemoveIsHarmlessTwice)
{
    Calls calls;
    CSystemTray tray(Recording(calls));
    // The offscreen platform has no notification area.
    EXPECT_FALSE(tray.Create());
    // Succeeds although no icon was ever created, and again when repeated.
    EXPECT_TRUE(tray.RemoveIcon());
    EXPECT_TRUE(tray.RemoveIcon());
    EXPECT_FALSE(tray.IsShown());
}

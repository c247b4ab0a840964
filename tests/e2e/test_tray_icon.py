"""The tray icon of the real program in a desktop's notification area on a real X server (Xvfb): docked in an
area present at start or starting later, and docked again when the area restarts."""
import pytest

from harness import clean_env, pipe_command
from notification_area import NotificationArea


@pytest.mark.parametrize("area_at_start", [True, False], ids=["area-at-start", "area-starting-later"])
def test_the_icon_is_docked_again_when_the_notification_area_restarts(root, service, xserver, area_at_start):
    env = clean_env(root.path)
    env.pop("QT_QPA_PLATFORM")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)  # no notification area on a message bus: the X one is used
    env["DISPLAY"] = xserver
    area = NotificationArea(xserver) if area_at_start else None
    s = service(env=env).wait_ready()
    if area is None:
        assert root.wait_for_log("WARNING: No system tray available, running without a tray icon")
        area = NotificationArea(xserver)
    assert area.wait_for_icon(5) is not None, "the icon was not docked"

    area.close()
    restarted = NotificationArea(xserver)
    try:
        assert restarted.wait_for_icon(5) is not None, "the icon was not docked in the restarted area"
    finally:
        restarted.close()

    pipe_command(root, "quit", read_reply=False)
    assert s.proc.wait(timeout=10) == 0

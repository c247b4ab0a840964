"""The status window of the real program on a real X server (Xvfb, the server xvfb-run starts): hidden at
start, mapped by the pipe command "interface"; without a display the request is only logged."""
import time

from harness import clean_env, pipe_command, viewable_windows


def log_lines(root):
    return [line.split("]: ", 1)[-1] for line in root.log().splitlines() if "]: " in line]


def test_interface_maps_the_window_within_a_second(root, service, xserver):
    env = clean_env(root.path)
    env.pop("QT_QPA_PLATFORM")
    env["DISPLAY"] = xserver
    s = service(env=env).wait_ready()
    assert viewable_windows(xserver, "TarnPreFetchListener") == [], "the window must be hidden at start"
    # Plain Xvfb has no notification area: the service says so and runs on.
    assert "WARNING: No system tray available, running without a tray icon" in log_lines(root)

    asked = time.monotonic()
    pipe_command(root, "interface")
    while not viewable_windows(xserver, "TarnPreFetchListener"):
        assert time.monotonic() - asked < 1.0, "the status window was not mapped within 1 s"
        time.sleep(0.05)

    pipe_command(root, "quit", read_reply=False)
    assert s.proc.wait(timeout=10) == 0
    assert log_lines(root)[-1] == "INFO: TarnPreFetchListener END"


def test_interface_without_a_display_is_logged(root, service):
    s = service().wait_ready()
    pipe_command(root, "interface")
    assert root.wait_for_log("INFO: Interface requested, no display")
    pipe_command(root, "quit", read_reply=False)
    assert s.proc.wait(timeout=10) == 0

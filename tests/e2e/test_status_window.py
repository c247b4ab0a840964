"""The status window of the real program on a real X server (Xvfb, the server xvfb-run starts): hidden at
start, mapped by the pipe command "interface"; without a display the request is only logged."""
import os
import re
import subprocess
import time

import pytest

from harness import clean_env, pipe_command


@pytest.fixture
def xserver():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    assert number, "Xvfb did not start"
    yield ":" + number
    server.terminate()
    server.wait(timeout=10)


def viewable_windows(display, name):
    """Ids of the top-level windows named exactly `name` that are mapped and larger than a placeholder."""
    env = dict(os.environ, DISPLAY=display)
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
    ids = []
    for match in re.finditer(r'^\s+(0x[0-9a-f]+) "([^"]*)":.*?\s(\d+)x(\d+)\+', tree, re.M):
        window, title, width, height = match.group(1), match.group(2), int(match.group(3)), int(match.group(4))
        if title != name or width < 100 or height < 100:
            continue
        info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True).stdout
        if "Map State: IsViewable" in info:
            ids.append(window)
    return ids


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

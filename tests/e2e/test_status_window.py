"""The status window of the real program on a real X server (Xvfb, the server xvfb-run starts): hidden at
start, mapped by the pipe command "interface"; without a display the request is only logged."""
import sqlite3
import time

from harness import clean_env, click, pipe_command, press_keys, viewable_windows, wait_until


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


def test_tab_leaves_the_study_list_for_the_fields_and_buttons(root, service, xserver):
    """A keyboard user clicks into the list, tabs on to the hours field, types, and tabs on to Save."""
    env = clean_env(root.path)
    env.pop("QT_QPA_PLATFORM")
    env["DISPLAY"] = xserver
    s = service(env=env).wait_ready()
    with sqlite3.connect(root.db_path) as db:
        db.executemany("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                       "values(?,'SE','ST'||?,'20240101','PID'||?,'N','','',CURRENT_TIMESTAMP,50,0)",
                       [(f"1.{i}", i, i) for i in range(3)])
    pipe_command(root, "interface")
    assert wait_until(lambda: viewable_windows(xserver, "TarnPreFetchListener"), timeout=5)
    window = viewable_windows(xserver, "TarnPreFetchListener")[0]
    click(xserver, window, 0.3, 0.12)   # a row of the list
    # Tab from the list reaches the hours field, whose text a Tab selects; four more reach Save.
    press_keys(xserver, ["Tab", "4", "8", "Tab", "Tab", "Tab", "Tab", "space"])
    settings = root.path / "cfg" / "TarnViewer.xml"
    assert wait_until(lambda: '<keepcache value="48"' in settings.read_text(), timeout=5), settings.read_text()
    pipe_command(root, "quit", read_reply=False)
    assert s.proc.wait(timeout=10) == 0

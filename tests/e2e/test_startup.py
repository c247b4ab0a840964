"""Start-up, single instance, hand-over and shutdown of the real program."""
import os
import pathlib
import re
import signal
import subprocess
import time

import pytest

from harness import TARN_BIN, InstallRoot, Service, clean_env, pipe_command, strip_log_prefix

def log_messages(root):
    return [strip_log_prefix(line) for line in root.log().splitlines()]


def test_start_logs_arguments_banner_and_ends_cleanly_on_sigterm(root, service):
    s = service("-x", "/y").wait_ready()
    messages = log_messages(root)
    expected_start = [
        "TarnPreFetchListener startup",
        "INFO: TarnPreFetchListener Version: 2.5.6.74 ",
        "DEBUG: Argc 3",
        "Argv[1] = -x",
        "Argv[2] = /y",
        "------------------------------------------",
        "TarnPreFetchListener Version: 2.5.6.74 ",
        "BuldInfo 2.5.6.74  Built: May 29 2020 13:28:50",
        "------------------------------------------",
        "INFO: Loaded Viewer Configuration",
        "INFO: Opening DB",
    ]
    assert messages[: len(expected_start)] == expected_start
    assert oct(os.stat(root.socket_path).st_mode & 0o777) == "0o600"

    started = time.monotonic()
    assert s.stop(signal.SIGTERM) == 0
    assert time.monotonic() - started < 2.0
    messages = log_messages(root)
    assert messages[-1] == "INFO: TarnPreFetchListener END"
    # Every thread has ended (and said so) before the end line.
    for line in ("INFO: Communication Thread End", "INFO: CDBurnThread END", "INFO: ScanImageThread END"):
        assert line in messages[:-1]
    assert not root.socket_path.exists()


def test_start_without_arguments_logs_neither_version_nor_argc(root, service):
    s = service().wait_ready()
    s.stop()
    messages = log_messages(root)
    assert messages[0] == "TarnPreFetchListener startup"
    assert not any(m.startswith("DEBUG: Argc") for m in messages)
    assert "INFO: TarnPreFetchListener Version: 2.5.6.74 " not in messages


def test_sigint_sighup_and_quit_end_the_service_the_same_way(root, service):
    # SIGHUP is what a service started from a terminal gets when that terminal closes.
    for sig in (signal.SIGINT, signal.SIGHUP):
        s = service().wait_ready()
        assert s.stop(sig) == 0, sig
        assert log_messages(root)[-1] == "INFO: TarnPreFetchListener END", sig
        assert not root.socket_path.exists(), sig

    s = service().wait_ready()
    pipe_command(root, "quit", read_reply=False)
    assert s.proc.wait(timeout=5) == 0
    assert log_messages(root)[-1] == "INFO: TarnPreFetchListener END"


def test_second_start_hands_its_url_over_and_exits_zero(root, service):
    first = service().wait_ready()
    started_log = root.log()
    env = clean_env(root.path)
    result = subprocess.run([TARN_BIN, "-x", "tarnpl://cdburn:https@h.example/job%7Cx?a=1"], env=env,
                            capture_output=True, text=True, timeout=10)
    assert result.returncode == 0
    assert root.wait_for_log("INFO: CDBurn [https://h.example:443/job|x?a=1]")
    assert first.proc.poll() is None
    assert "Argv[2] = tarnpl://cdburn:https@h.example/job%7Cx?a=1" in result.stdout

    # Without a URL the second start finds the pipe taken, says so on its terminal and fails; the first runs on.
    result = subprocess.run([TARN_BIN], env=env, capture_output=True, text=True, timeout=10)
    assert result.returncode != 0
    assert "ERROR: Named Pipe Already Created" in result.stdout
    assert pipe_command(root, "test") == b"Hello"

    # Neither start wrote into the running service's log: it still has one start, and no end while it runs.
    log = root.log()
    assert log.startswith(started_log)
    for other in ("TarnPreFetchListener startup", "Argv[", "Named Pipe Already Created", "TarnPreFetchListener END"):
        assert other not in log[len(started_log):], other
    first.stop()
    assert log_messages(root)[-1] == "INFO: TarnPreFetchListener END"


def test_a_display_that_cannot_be_opened_stops_neither_the_hand_over_nor_the_service(root, service, server):
    broken = dict(clean_env(root.path), DISPLAY=":4711")
    broken.pop("QT_QPA_PLATFORM")
    broken.pop("XDG_SESSION_TYPE", None)  # an X display, whatever session the tests run in
    server.bodies["/list.xml"] = b"<tarnprefetch/>"

    # The hand-over needs no display at all.
    first = service().wait_ready()
    result = subprocess.run([TARN_BIN, server.url("/list.xml")], env=broken, capture_output=True, timeout=10)
    assert result.returncode == 0, result.stderr
    assert root.wait_for_log("INFO: Adding URL " + server.url("/list.xml")), root.log()
    assert first.stop() == 0

    # The service runs as it does without a display, and says why.
    second = service(env=broken).wait_ready()
    assert "WARNING: The display [:4711] cannot be opened (platform xcb); running without a tray icon or windows" \
        in log_messages(root)
    assert second.stop() == 0
    assert log_messages(root)[-1] == "INFO: TarnPreFetchListener END"


def test_a_service_without_a_display_loads_none_of_the_libraries_it_does_not_use_yet(root, service):
    # The windows, disc recording and PDF pages come from modules loaded when first needed.
    s = service().wait_ready()
    maps = pathlib.Path(f"/proc/{s.proc.pid}/maps").read_text()
    for library in ("libQt6", "libpoppler", "libburn", "libisofs", "tarn-windows.so", "tarn-disc.so", "tarn-pdf.so"):
        assert library not in maps, library
    assert s.stop() == 0


def test_start_after_a_crash_replaces_the_stale_socket(root, service):
    first = service().wait_ready()
    first.proc.send_signal(signal.SIGKILL)
    first.proc.wait()
    assert root.socket_path.exists()
    second = service().wait_ready()
    assert "WARNING: Removing stale pipe socket" in root.log()
    assert second.stop() == 0


@pytest.mark.parametrize("text, problem", [
    (None, "] not found"),
    ("<TarnViewer><options>", "] is not well-formed XML: "),
])
def test_unreadable_settings_fail_the_start_naming_the_file_and_what_is_wrong(tmp_path, text, problem):
    root = InstallRoot(tmp_path / "bare", settings=False)
    if text is not None:
        root.write_settings(text)
    s = Service(root)
    assert s.proc.wait(timeout=10) != 0
    said = s.proc.stderr.read().decode()
    path = str(root.path / "cfg" / "TarnViewer.xml")
    for shown in (said, root.log()):
        assert "ERROR Reading TarnViewer Configuration." in shown
        assert "This is Required for proper function !!!" in shown
        assert f"Viewer settings file [{path}{problem}" in shown
    if text is not None:
        # the parser's reason follows the colon
        assert re.search(re.escape(problem) + r"\S", said), said
    assert not root.db_path.exists()


def test_help_and_version_answer_without_starting_anything(root):
    cases = [(args, "Usage: TarnPreFetchListener [URL]")
             for args in (["--help"], ["-h"], ["-x", "-h", "https://h.example/a"])]
    cases += [(args, "TarnPreFetchListener 2.5.6.74\n") for args in (["--version"], ["-v"])]
    for args, expected in cases:
        result = subprocess.run([TARN_BIN, *args], env=clean_env(root.path), capture_output=True, text=True, timeout=10)
        assert result.returncode == 0, args
        assert result.stdout.startswith(expected), (args, result.stdout)
        if expected.startswith("Usage"):
            for named in (str(root.socket_path), str(root.path / "cfg" / "TarnViewer.xml"), "--version"):
                assert named in result.stdout, (args, named)
        # Nothing was started: no log, no socket, no database.
        assert not (root.path / "log").exists() and not (root.path / "data").exists(), args


def test_settings_that_are_no_number_are_named_and_their_defaults_used(root, service):
    root.write_settings(options={"checkoncall": "abc", "cacheuncompressed": "yes", "keepcache": "0"})
    service().wait_ready().stop()
    messages = log_messages(root)
    assert "WARNING: Viewer setting checkoncall [abc] is not a number; 150 is used" in messages
    assert "WARNING: Viewer setting cacheuncompressed [yes] is not a number; 0 is used" in messages
    assert "WARNING: Viewer setting keepcache [0] is outside 1..240; 1 is used" in messages
    assert not any("[0] is outside 30..600" in m for m in messages)

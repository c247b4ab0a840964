"""The burn dialog as a window on a real X server (Xvfb): whatever it shows, "quit" ends the service, and a
dialog that only waits for its user holds the prefetch back no longer than a user's pause would."""
import time

import pytest

from harness import Service, clean_env, click, db_rows, pipe_command, prefetch_document, publish_study, \
    viewable_windows, wait_until
from test_burn_jobs import job, options_file, slow_down

CAPTION = "Tarn CD Burning"
# START's centre in the dialog's own units: (193 + 98 / 2, 273 + 14 / 2) of 485 x 295.
START = (242 / 485, 280 / 295)
PREFETCH_IMAGE = "/img/P5/5.1/5.1.1/5.1.1.1"


def window_env(root, xserver, **extra):
    env = clean_env(root.path)
    env.pop("QT_QPA_PLATFORM")
    env["DISPLAY"] = xserver
    env.update(extra)
    return env


def open_dialog(root, server, xserver, tmp_path, state, **extra_env):
    """Starts the service under the display and brings one burn job's dialog into the state named."""
    sops = ["7.1.1.1"]
    if state == "retry":
        # Recording onto a drive that does not exist: "No CD/DVD Writer Found", BURN to try again.
        (root.path / "cfg" / "TarnCDBurn.xml").write_text(
            "<tarncdburn><diskonly>0</diskonly><format>1</format></tarncdburn>")
        extra_env["TARN_BURN_DRIVE"] = "/dev/no-such-recorder"
    else:
        options_file(root, tmp_path / "out")
    if state == "running":
        sops = [f"7.1.1.{n}" for n in range(1, 30)]
    url = job(server, "job", "P1", "7.1", sops)
    if state == "running":
        slow_down(server, "P1", "7.1", sops, 0.5)
    s = Service(root, (), env=window_env(root, xserver, **extra_env)).wait_ready()
    pipe_command(root, f"cdburn {url}")
    assert root.wait_for_log("DEBUG: LoadJobXML Succesfull", timeout=30), root.log()
    assert wait_until(lambda: viewable_windows(xserver, CAPTION), timeout=10), "the burn dialog was not shown"
    if state == "ready":
        return s
    window = viewable_windows(xserver, CAPTION)[0]
    click(xserver, window, *START)
    if state == "running":
        assert wait_until(lambda: server.count("/img/P1/7.1/7.1.1/7.1.1.2") == 1, timeout=30), root.log()
    elif state == "finished":
        image = tmp_path / "out" / "0001" / "01" / "I0010001"
        assert wait_until(lambda: image.is_file(), timeout=30), root.log()
        time.sleep(1)  # the rest of the job: the set's sync and the dialog's last state
    elif state == "retry":
        # The drive is looked for and not found; the dialog then asks for a retry.
        assert wait_until(lambda: "Failed to initialize recorder" in root.log() or "libburn" in root.log(),
                          timeout=30), root.log()
        time.sleep(1)
    return s


@pytest.mark.parametrize("state", ["ready", "running", "retry", "finished"])
def test_quit_ends_the_service_whatever_the_dialog_shows(root, server, xserver, tmp_path, state):
    s = open_dialog(root, server, xserver, tmp_path, state)
    try:
        pipe_command(root, "quit", read_reply=False)
        try:
            code = s.proc.wait(timeout=20)
        except Exception:
            answered = pipe_command(root, "test", timeout=2.0)
            raise AssertionError(f"still running after quit; its pipe answers {answered!r}:\n{root.log()}")
        assert code == 0
        lines = [line.split("]: ", 1)[-1] for line in root.log().splitlines() if "]: " in line]
        assert "INFO: CDBurnThread END" in lines
        assert "INFO: Communication Thread End" in lines
        assert lines[-1] == "INFO: TarnPreFetchListener END"
    finally:
        s.kill()


@pytest.mark.parametrize("state", ["ready", "retry", "finished"])
def test_a_waiting_dialog_holds_the_prefetch_back_only_as_long_as_a_users_pause(
        root, server, xserver, tmp_path, state):
    # Passes of 100 ms instead of a second: a pause's 180 passes last about 18 s instead of 3 minutes.
    s = open_dialog(root, server, xserver, tmp_path, state, TARN_TEST_SECOND_MS="100")
    waiting_since = time.monotonic()
    try:
        study = publish_study(server, "P5", "5.1", {"5.1.1": ["5.1.1.1"]})
        server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), [study])
        pipe_command(root, server.url("/list.xml"))
        assert wait_until(lambda: db_rows(root, "select count(*) from tarn_images")[0][0] == 1, timeout=15)
        # Held at first, as the job's pause is...
        assert server.count(PREFETCH_IMAGE) == 0 and time.monotonic() - waiting_since < 15
        # ... but not for as long as the dialog stays open.
        assert wait_until(lambda: db_rows(root, "select progress from tarn_images") == [(100,)], timeout=90), \
            root.log()
        assert viewable_windows(xserver, CAPTION), "the dialog is still open"
    finally:
        s.kill()


def test_a_job_shown_in_a_window_logs_its_course_and_outcome_as_without_one(root, server, xserver, tmp_path):
    s = open_dialog(root, server, xserver, tmp_path, "finished")
    try:
        assert root.wait_for_log("INFO: CDBurn status: Storing to Disk Done", timeout=30), root.log()
        log = root.log()
        assert "INFO: CDBurn status: Downloading Image 0001 of 0001" in log
        assert "INFO: CDBurn total progress: 100%" in log
    finally:
        s.kill()

"""Faults seen from outside: a stop or a kill in the middle of a transfer import, a study removal the database
refuses, a study UID the cache stores under another name, and a prefetch list whose server failed for a moment."""
import os
import pathlib
import random
import signal
import sqlite3
import subprocess
import sys
import threading
import time

import pytest

from harness import (InstallRoot, Service, clean_env, db_rows, free_port, make_dicom, pipe_command, prefetch_document,
                     publish_study, wait_until)

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "fixtures"))
import tarnfile  # noqa: E402
import tarnxfer_sender as sender  # noqa: E402

KEY = "0123456789abcdefghijklmn"
STUDY = "1.2.826.0.1.3680043.8.498.7"


class Listening:
    """An install root with a transfer key, and its service started on a free transfer port."""

    def __init__(self, tmp_path):
        self.root = InstallRoot(tmp_path / "root", settings=False)
        self.root.write_settings(options={"xferkey": KEY})
        self.port = free_port()
        self.service = None

    def start(self):
        env = clean_env(self.root.path)
        env["TARN_XFER_PORT"] = str(self.port)
        self.service = Service(self.root, env=env).wait_ready()
        # The pipe answers before the transfer listener has its port (after any leftover import).
        assert self.root.wait_for_log("INFO: TarnXFERv2 Listener on [0.0.0.0:%d]" % self.port, timeout=120)
        return self.service

    @property
    def transfer_folder(self):
        return self.root.path / "cache"


@pytest.fixture
def listening(tmp_path):
    setup = Listening(tmp_path)
    yield setup
    if setup.service:
        setup.service.kill()


def many_images(count):
    """count images of one study; one made by pydicom, the others the same bytes under SOP UIDs of equal length."""
    template_sop = f"{STUDY}.1.{0:05d}"
    template = tarnfile.dicom_image(STUDY, template_sop)
    images = []
    for i in range(1, count + 1):
        sop = f"{STUDY}.1.{i:05d}"
        images.append(("PID9", STUDY, STUDY + ".1", sop, template.replace(template_sop.encode(), sop.encode())))
    return images


def push(port, name, data):
    report = sender.send_file("127.0.0.1", port, KEY.encode(), name, data)
    assert report["closed"] and set(report["replies"]) == {160}


def cache_state(root):
    """The study's files in the viewer cache and its rows, by SOP UID."""
    folder = root.cache / STUDY
    files = {p.name: p.read_bytes() for p in folder.iterdir()} if folder.exists() else {}
    rows = dict(db_rows(root, "select uid, progress from tarn_images where stuid = ?", (STUDY,)))
    return files, rows


def assert_no_file_without_its_row(root):
    files, rows = cache_state(root)
    assert sorted(set(files) - set(rows)) == []


def assert_every_image_complete(root, images):
    files, rows = cache_state(root)
    assert rows == {sop: 100 for _, _, _, sop, _ in images}
    assert files == {sop: data for _, _, _, sop, data in images}


@pytest.mark.parametrize("stop", ["SIGTERM", "SIGINT", "quit"])
def test_a_stop_during_an_import_ends_cleanly_and_the_next_start_imports_the_file(listening, stop):
    images = many_images(2000)
    service = listening.start()
    push(listening.port, "big.tarn", tarnfile.transfer_file(images))
    assert listening.root.wait_for_log("INFO: Parsing File")
    if stop == "quit":
        pipe_command(listening.root, "quit", read_reply=False)
    else:
        service.proc.send_signal(getattr(signal, stop))
    assert service.proc.wait(timeout=60) == 0
    log = listening.root.log()
    assert log.index("INFO: TarnXFERv2 Listener END") < log.index("INFO: TarnPreFetchListener END")
    assert_no_file_without_its_row(listening.root)
    left = list(listening.transfer_folder.iterdir())
    # Stopped in time: rolled back, the file stays; or finished first: every image is in.
    if left:
        assert [p.name for p in left] == ["127.0.0.1.big.tarn"]
        assert cache_state(listening.root)[1] == {}
        assert "stopped, the file stays for the next start" in log
    listening.start()
    assert wait_until(lambda: not any(listening.transfer_folder.iterdir()), timeout=120)
    if left:
        assert "INFO: Importing transfer file left from an earlier run" in listening.root.log()
    assert_every_image_complete(listening.root, images)


def test_a_stop_during_a_stalled_receive_does_not_wait_for_the_sender(listening):
    service = listening.start()
    data = bytes(range(256)) * 1024
    outcome = {}

    def send():
        try:
            outcome["report"] = sender.send_file("127.0.0.1", listening.port, KEY.encode(), "stalled.bin", data,
                                                 stall_after_blocks=2, stall_seconds=60.0, timeout=90.0)
        except OSError as error:
            outcome["error"] = error

    thread = threading.Thread(target=send, daemon=True)
    thread.start()
    part = listening.transfer_folder / "127.0.0.1.stalled.bin.incoming"
    assert wait_until(lambda: part.exists() and part.stat().st_size > 0, timeout=30), outcome
    received = part.stat().st_size
    started = time.monotonic()
    service.proc.send_signal(signal.SIGTERM)
    assert service.proc.wait(timeout=30) == 0
    assert time.monotonic() - started < 15
    # The part received so far stays for the sender's resume.
    assert part.stat().st_size == received


def test_a_kill_at_a_random_moment_of_an_import_loses_nothing_after_a_restart(listening):
    images = many_images(4000)
    service = listening.start()
    push(listening.port, "kill.tarn", tarnfile.transfer_file(images))
    assert listening.root.wait_for_log("INFO: Parsing File")
    moment = random.uniform(0.0, 3.0)
    wait_until(lambda: False, timeout=moment)
    service.kill()
    listening.start()
    assert wait_until(lambda: not any(listening.transfer_folder.iterdir()), timeout=120), f"killed after {moment:.2f} s"
    assert_every_image_complete(listening.root, images)


def seed_study(root, uid, folder_name=None):
    folder = root.cache / (folder_name or uid)
    folder.mkdir(parents=True)
    (folder / "img").write_bytes(b"DICM")
    with sqlite3.connect(root.db_path) as db:
        db.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                   "values(?,?,?,'20200101','p','n','http://h/x','',datetime('now'),100,0)",
                   (uid + ".img", uid + ".s", uid))
    return folder


def test_remove_keeps_a_study_whose_rows_cannot_be_deleted_and_finds_a_mapped_folder(root, service):
    service().wait_ready().stop()
    kept = seed_study(root, "5.1")
    starred = seed_study(root, "7*1", "7&1")
    with sqlite3.connect(root.db_path) as db:
        db.execute("create trigger refuse_delete before delete on tarn_images when old.stuid = '5.1' "
                   "begin select raise(fail, 'database or disk is full'); end")
    s = service().wait_ready()
    pipe_command(root, "remove 5.1")
    assert (kept / "img").exists()
    assert pipe_command(root, "status 5.1") == b"100\x00"
    assert "ERROR: Unable to remove study [5.1]: database or disk is full, its files stay" in root.log()

    pipe_command(root, "remove 7*1")
    assert not starred.exists()
    assert db_rows(root, "select count(*) from tarn_images where stuid = '7*1'") == [(0,)]

    with sqlite3.connect(root.db_path) as db:
        db.execute("drop trigger refuse_delete")
    pipe_command(root, "remove 5.1")
    assert not kept.exists()
    assert db_rows(root, "select count(*) from tarn_images where stuid = '5.1'") == [(0,)]
    s.stop()


def test_a_prefetch_list_whose_server_failed_is_fetched_again(root, service, server):
    study = publish_study(server, "P1", "8.1", {"8.1.1": ["8.1.1.1", "8.1.1.2"]})
    document = prefetch_document(server.url("/img/"), [study])
    answers = iter([503])
    server.bodies["/list.xml"] = lambda: next(answers, document)
    s = service().wait_ready()
    pipe_command(root, server.url("/list.xml"))
    assert wait_until(lambda: db_rows(root, "select count(*) from tarn_images where progress = 100") == [(2,)],
                      timeout=90), root.log()
    assert server.count("/list.xml") == 2
    assert db_rows(root, "select count(*) from tarn_urllist") == [(0,)]
    log = root.log()
    assert f"ERROR: Loading URL {server.url('/list.xml')} [HTTP status 503]" in log
    assert "failed 1 times, trying again later" in log
    s.stop()


def test_patient_files_are_owner_only_whatever_the_umask(listening, server, tmp_path):
    """Downloaded, rewritten, pushed and half-received images are readable by the service's user alone, like the
    log and the database, even when the service starts with the usual umask 022."""
    listening.root.write_settings(options={"xferkey": KEY, "cacheuncompressed": 1})
    source = tmp_path / "native.dcm"
    source.write_bytes(make_dicom("S.8", "SE.8", "1.8.1", rows=32, columns=32))
    rle = tmp_path / "rle.dcm"
    subprocess.run(["dcmcrle", str(source), str(rle)], check=True, capture_output=True)
    server.bodies["/img/P/S.8/SE.8/1.8.1"] = rle.read_bytes()
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), [("P", "S.8", "N", "20200101", None,
                                                                          {"SE.8": ["1.8.1"]})])
    previous = os.umask(0o022)
    try:
        listening.start()
    finally:
        os.umask(previous)
    root = listening.root
    pipe_command(root, server.url("/list.xml"))
    push(listening.port, "pushed.tarn", tarnfile.transfer_file(many_images(2)))
    stalled = threading.Thread(target=lambda: sender.send_file(
        "127.0.0.1", listening.port, KEY.encode(), "stalled.bin", bytes(64 * 1024), stall_after_blocks=1,
        stall_seconds=30.0, timeout=40.0), daemon=True)
    stalled.start()
    part = listening.transfer_folder / "127.0.0.1.stalled.bin.incoming"
    assert wait_until(lambda: part.exists(), timeout=30)
    assert wait_until(lambda: db_rows(root, "select count(*) from tarn_images where progress = 100") == [(3,)],
                      timeout=30), db_rows(root, "select uid, progress from tarn_images")
    rewritten = root.cache / "S.8" / "1.8.1"
    assert wait_until(lambda: b"1.2.840.10008.1.2.5" not in rewritten.read_bytes()[:400], timeout=30)

    modes = {str(p.relative_to(root.path)): oct(p.stat().st_mode & 0o777)
             for top in (root.cache, listening.transfer_folder) for p in [top, *top.rglob("*")]}
    assert "viewer-cache/S.8/1.8.1" in modes and "cache/127.0.0.1.stalled.bin.incoming" in modes, modes
    assert f"viewer-cache/{STUDY}/{STUDY}.1.00001" in modes, modes
    wrong = {path: mode for path, mode in modes.items()
             if mode != ("0o700" if (root.path / path).is_dir() else "0o600")}
    assert wrong == {}
    for private in (root.log_file, root.db_path):
        assert oct(private.stat().st_mode & 0o777) == "0o600"

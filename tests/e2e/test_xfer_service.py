"""The transfer listener inside the real program: key from the viewer settings, the port from
TARN_XFER_PORT, transfers from an independent sender, a taken port, and shutdown."""
import pathlib
import socket
import sys
import time

from harness import InstallRoot, Service, clean_env, free_port, pipe_command, wait_until

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "fixtures"))
import tarnxfer_sender as sender  # noqa: E402

KEY = "0123456789abcdefghijklmn"



def start(tmp_path, key=KEY, port=None):
    root = InstallRoot(tmp_path / "root", settings=False)
    root.write_settings(options={"xferkey": key} if key is not None else None)
    env = clean_env(root.path)
    port = port or free_port()
    env["TARN_XFER_PORT"] = str(port)
    service = Service(root, env=env).wait_ready()
    # The listener is the last thread the service starts: it may not listen yet when the pipe answers.
    assert wait_until(lambda: any(text in root.log() for text in (
        "INFO: TarnXFERv2 Listener on", "Unable to initalize TarnRad Prefetch Listener Thread",
        "TarnXFERv2 Listener not started")), timeout=10)
    return root, service, port


def test_pushed_file_arrives_in_the_cache_folder(tmp_path):
    root, service, port = start(tmp_path)
    try:
        assert root.wait_for_log("INFO: TarnXFERv2 Listener on [0.0.0.0:%d]" % port)
        data = bytes((i * 7 + 3) & 0xFF for i in range(100000))
        report = sender.send_file("127.0.0.1", port, KEY.encode(), "push.bin", data)
        assert report["replies"] == [160] * 4 and report["closed"]
        assert root.received_bytes("127.0.0.1.push.bin") == data
        assert not (root.path / "cache" / "127.0.0.1.push.bin.incoming").exists()
        assert KEY not in root.log()
    finally:
        started = time.monotonic()
        assert service.stop() == 0
    assert time.monotonic() - started < 3
    log = root.log()
    assert "INFO: TarnXFERv2 Listener END" in log
    assert log.index("INFO: TarnXFERv2 Listener END") < log.index("INFO: TarnPreFetchListener END")


def test_taken_port_is_logged_and_the_service_runs_on(tmp_path):
    with socket.socket() as taken:
        taken.bind(("0.0.0.0", 0))
        taken.listen()
        root, service, port = start(tmp_path, port=taken.getsockname()[1])
        try:
            assert root.wait_for_log("Unable to initalize TarnRad Prefetch Listener Thread [Bind: EADDRINUSE]")
            assert pipe_command(root, "test") == b"Hello"
        finally:
            assert service.stop() == 0


def test_without_a_key_the_listener_does_not_start(tmp_path):
    for key, reason in ((None, "No transfer key (xferkey)"), ("short", "must be 24 characters")):
        root, service, port = start(tmp_path / (key or "none"), key=key)
        try:
            assert root.wait_for_log(reason)
            assert "TarnXFERv2 Listener not started" in root.log()
            with socket.socket() as probe:
                assert probe.connect_ex(("127.0.0.1", port)) != 0
            assert pipe_command(root, "test") == b"Hello"
        finally:
            assert service.stop() == 0


sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "fixtures"))
import sqlite3  # noqa: E402

import tarnfile  # noqa: E402

STUDY = "1.2.826.0.1.3680043.8.498.1"


def images(count):
    return [("PID42", STUDY, STUDY + ".1", f"{STUDY}.1.{i}", tarnfile.dicom_image(STUDY, f"{STUDY}.1.{i}"))
            for i in range(1, count + 1)]


def rows(root):
    with sqlite3.connect(root.db_path) as db:
        return db.execute("select uid, suid, stuid, sdate, pid, pname, progress from tarn_images order by uid").fetchall()


def push(root, port, name, data):
    # The pipe answers before the listener thread has bound its port.
    assert root.wait_for_log("INFO: TarnXFERv2 Listener on [0.0.0.0:%d]" % port)
    report = sender.send_file("127.0.0.1", port, KEY.encode(), name, data)
    assert report["closed"] and set(report["replies"]) == {160}


def test_pushed_transfer_file_with_three_images_is_imported_and_deleted(tmp_path):
    root, service, port = start(tmp_path)
    try:
        push(root, port, "study.tarn", tarnfile.transfer_file(images(3), extra_texts=(b"report", b"more")))
        assert root.wait_for_log("INFO: Processed [3]/[3] of [3] images in file")
        assert sorted(p.name for p in (root.cache / STUDY).iterdir()) == [f"{STUDY}.1.{i}" for i in (1, 2, 3)]
        assert (root.cache / STUDY / f"{STUDY}.1.2").read_bytes() == images(3)[1][4]
        assert rows(root) == [(f"{STUDY}.1.{i}", STUDY + ".1", STUDY, "01/31/2020", "PID42", "Fam, Given Mid", 100)
                              for i in (1, 2, 3)]
        assert list((root.path / "cache").iterdir()) == []
        assert f"INFO: Parsing File [{root.path}/cache/127.0.0.1.study.tarn]" in root.log()
    finally:
        assert service.stop() == 0


def test_transfer_file_missing_an_image_is_kept_as_error(tmp_path):
    root, service, port = start(tmp_path)
    try:
        push(root, port, "short.tarn", tarnfile.transfer_file(images(2), expected=3))
        assert root.wait_for_log("INFO: Processed [2]/[2] of [3] images in file")
        assert [p.name for p in (root.path / "cache").iterdir()] == ["127.0.0.1.short.tarn.error"]
        assert len(rows(root)) == 2
        assert len(list((root.cache / STUDY).iterdir())) == 2
    finally:
        assert service.stop() == 0


def test_broken_transfer_files_are_rolled_back_and_the_service_serves_on(tmp_path):
    root, service, port = start(tmp_path)
    try:
        bad = [
            ("magic.tarn", tarnfile.transfer_file(images(1), magic=b"NRAT"), "BAD MAGIC IN FILE !!!"),
            ("version.tarn", tarnfile.transfer_file(images(1), version=3), "BAD TARNFILE VERSION !!!"),
            ("short.tarn", b"TARN\x02" + b"\0" * 100, "BAD FILE HEADER"),
        ]
        for name, data, error in bad:
            push(root, port, name, data)
            assert root.wait_for_log(error)
            # The file is kept as it arrived (padded by the sender to whole cipher blocks), marked as failed.
            kept = root.path / "cache" / f"127.0.0.1.{name}.error"
            assert wait_until(kept.exists, timeout=5)
            assert kept.read_bytes().rstrip(b"\0") == data.rstrip(b"\0")
        # A hostile study UID and a length past the end of the file.
        escape = [("PID", "..", "x", "1.2.3", tarnfile.dicom_image("..", "1.2.3"))]
        push(root, port, "escape.tarn", tarnfile.transfer_file(escape))
        assert root.wait_for_log("INFO: Processed [1]/[0] of [1] images in file")
        overlong = tarnfile.transfer_file(images(1), expected=2) + tarnfile.record(2, "P", "1", "2", "3") + \
            (0xFFFFFFF0).to_bytes(4, "little")
        push(root, port, "overlong.tarn", overlong)
        assert root.wait_for_log("INFO: Processed [1]/[1] of [2] images in file")
        assert rows(root) == [(f"{STUDY}.1.1", STUDY + ".1", STUDY, "01/31/2020", "PID42", "Fam, Given Mid", 100)]
        assert sorted(p.relative_to(root.cache).as_posix() for p in root.cache.rglob("*")) == [STUDY, f"{STUDY}/{STUDY}.1.1"]
        assert pipe_command(root, "test") == b"Hello"
    finally:
        assert service.stop() == 0


def test_a_file_that_is_no_transfer_file_is_marked_failed_and_not_parsed_again_at_the_next_start(tmp_path):
    # What a peer enciphering with another key leaves: bytes that do not start as a transfer file.
    junk = bytes((i * 131 + 7) & 0xFF for i in range(64 * 1024))
    root, service, port = start(tmp_path)
    try:
        push(root, port, "keyless.tarn", junk)
        assert root.wait_for_log("BAD MAGIC IN FILE !!!")
        assert wait_until(lambda: [p.name for p in (root.path / "cache").iterdir()] == ["127.0.0.1.keyless.tarn.error"],
                          timeout=5), list((root.path / "cache").iterdir())
    finally:
        assert service.stop() == 0

    env = clean_env(root.path)
    env["TARN_XFER_PORT"] = str(port)
    again = Service(root, env=env).wait_ready()
    try:
        assert root.wait_for_log("INFO: TarnXFERv2 Listener on [0.0.0.0:%d]" % port)
        assert root.log().count(f"INFO: Parsing File [{root.path}/cache/127.0.0.1.keyless.tarn") == 1
        assert [p.name for p in (root.path / "cache").iterdir()] == ["127.0.0.1.keyless.tarn.error"]
    finally:
        assert again.stop() == 0


def test_an_image_its_record_names_otherwise_is_not_stored_and_remove_leaves_nothing(tmp_path):
    other = "1.2.826.0.1.3680043.8.498.2"
    good = images(1)[0]
    # The record files the image under STUDY, the image itself says it belongs to another study.
    stray = ("PID42", STUDY, STUDY + ".1", f"{STUDY}.1.2", tarnfile.dicom_image(other, f"{other}.1.1"))
    root, service, port = start(tmp_path)
    try:
        push(root, port, "mixed.tarn", tarnfile.transfer_file([good, stray]))
        assert root.wait_for_log("INFO: Processed [2]/[1] of [2] images in file")
        assert (f"ERROR: Image [{other}.1.1] of study [{other}] not stored: the transfer record names image "
                f"[{STUDY}.1.2] of study [{STUDY}]") in root.log()
        assert [r[0] for r in rows(root)] == [f"{STUDY}.1.1"]
        assert sorted(p.relative_to(root.cache).as_posix() for p in root.cache.rglob("*")) == [STUDY, f"{STUDY}/{STUDY}.1.1"]
        assert [p.name for p in (root.path / "cache").iterdir()] == ["127.0.0.1.mixed.tarn.error"]

        pipe_command(root, "remove " + STUDY)
        assert rows(root) == []
        assert list(root.cache.rglob("*")) == []
    finally:
        assert service.stop() == 0

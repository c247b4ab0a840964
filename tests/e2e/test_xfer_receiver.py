"""The transfer receiver and listener against an independent sender (tests/fixtures/tarnxfer_sender.py),
driven through tarn-devtool over real loopback sockets."""
import os
import pathlib
import socket
import subprocess
import sys
import threading
import time

import pytest

from harness import TARN_DEVTOOL, clean_env, free_port, wait_until

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "fixtures"))
import tarnxfer_sender as sender  # noqa: E402

KEY = b"0123456789abcdefghijklmn"


def data_of(size, seed=1):
    return bytes((i * 131 + seed * 7 + (i >> 9)) & 0xFF for i in range(size))


class Receiver:
    """tarn-devtool xfer-receive: one transfer into a folder, on a port it chooses."""

    def __init__(self, root, folder, timeout=30):
        env = clean_env(root)
        env["TARN_XFER_KEY"] = KEY.decode()
        self.proc = subprocess.Popen([TARN_DEVTOOL, "xfer-receive", str(folder), str(timeout)], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines = []
        while True:
            line = self.proc.stdout.readline()
            assert line, self.proc.stderr.read()
            if line.startswith("port "):
                self.port = int(line.split()[1])
                break

    def finish(self, timeout=30):
        out, _ = self.proc.communicate(timeout=timeout)
        self.output = out
        return self.proc.returncode


@pytest.fixture
def place(tmp_path):
    root = tmp_path / "root"
    folder = root / "cache"
    folder.mkdir(parents=True)
    return root, folder


def files_in(path):
    return sorted(p.relative_to(path).as_posix() for p in path.rglob("*") if p.is_file())


def test_version_25_file_arrives_byte_identical_with_every_block_confirmed(place):
    root, folder = place
    data = data_of(100000)
    r = Receiver(root, folder)
    report = sender.send_file("127.0.0.1", r.port, KEY, "study.tarn", data)
    assert r.finish() == 0
    assert report["status"] == [16]
    assert report["replies"] == [160] * 4
    assert report["closed"]
    assert (folder / "127.0.0.1.study.tarn").read_bytes() == data
    assert files_in(folder) == ["127.0.0.1.study.tarn"]
    assert "INFO: Receiving V2.50 File [127.0.0.1.study.tarn]" in r.output
    assert "INFO: Tarn Connection from [127.0.0.1]" in r.output
    assert KEY.decode() not in r.output


@pytest.mark.parametrize("version,label", [("2", "V2.00"), ("3", "V3.00")])
def test_versions_without_block_checks(place, version, label):
    root, folder = place
    data = data_of(70000, 3)
    r = Receiver(root, folder)
    report = sender.send_file("127.0.0.1", r.port, KEY, "v.tarn", data, version=version)
    assert r.finish() == 0
    assert report["status"] == [0] and report["replies"] == []
    assert (folder / "127.0.0.1.v.tarn").read_bytes() == data
    assert f"Receiving {label} File" in r.output


@pytest.mark.parametrize("intact", [True, False])
def test_resume_continues_an_intact_part_and_restarts_a_corrupted_one(place, intact):
    root, folder = place
    data = data_of(100000, 5)
    part = bytearray(data[:65536])
    if not intact:
        part[1000] ^= 0xFF
    (folder / "127.0.0.1.r.tarn.incoming").write_bytes(bytes(part))
    r = Receiver(root, folder)
    report = sender.send_file("127.0.0.1", r.port, KEY, "r.tarn", data)
    assert r.finish() == 0
    assert report["resume_count"] == 65536
    assert report["status"] == ([17, 17] if intact else [17, 16])
    assert report["start"] == (65536 if intact else 0)
    assert (folder / "127.0.0.1.r.tarn").read_bytes() == data
    assert "INFO: Checking Existing File" in r.output
    assert ("WARNING: Checksum Failed Restarting" in r.output) != intact


def test_block_with_a_wrong_crc_is_refused_resent_and_stored_once(place):
    root, folder = place
    data = data_of(100000, 7)
    r = Receiver(root, folder)
    report = sender.send_file("127.0.0.1", r.port, KEY, "c.tarn", data, bad_crc_blocks={1})
    assert r.finish() == 0
    assert report["replies"] == [160, 239, 160, 160, 160]
    assert (folder / "127.0.0.1.c.tarn").read_bytes() == data


def test_interrupted_transfer_keeps_its_part_and_the_next_one_resumes_it(place):
    root, folder = place
    data = data_of(200000, 9)
    r = Receiver(root, folder)
    sender.send_file("127.0.0.1", r.port, KEY, "i.tarn", data, stop_after_blocks=3)
    assert r.finish() != 0
    assert "ERROR: Exception: [" in r.output
    part = folder / "127.0.0.1.i.tarn.incoming"
    assert part.read_bytes() == data[: 3 * 32768]

    r = Receiver(root, folder)
    report = sender.send_file("127.0.0.1", r.port, KEY, "i.tarn", data)
    assert r.finish() == 0
    assert report["start"] == 3 * 32768
    assert (folder / "127.0.0.1.i.tarn").read_bytes() == data
    assert not part.exists()


def test_stalled_peer_times_out_and_keeps_what_arrived(place):
    root, folder = place
    data = data_of(100000, 2)
    r = Receiver(root, folder, timeout=1)
    with pytest.raises(OSError):
        sender.send_file("127.0.0.1", r.port, KEY, "s.tarn", data, stall_after_blocks=2, stall_seconds=3)
    assert r.finish() != 0
    assert "Receive timeout" in r.output
    assert (folder / "127.0.0.1.s.tarn.incoming").read_bytes() == data[:65536]


@pytest.mark.parametrize("name,stored", [
    ("..\\..\\evil.tarn", "127.0.0.1.evil.tarn"),
    ("../../../etc/evil.tarn", "127.0.0.1.evil.tarn"),
    ("..\\..\\", None),
    ("bad\x01name", None),
])
def test_names_with_path_parts_never_leave_the_folder(place, name, stored):
    root, folder = place
    data = data_of(4096, 4)
    r = Receiver(root, folder)
    try:
        sender.send_file("127.0.0.1", r.port, KEY, name, data)
    except OSError:
        pass
    r.finish()
    written = [p for p in files_in(root) if not p.startswith("log/")]
    if stored:
        assert written == ["cache/" + stored]
    else:
        assert "Refused file name [" in r.output
        assert written == []
    assert files_in(root.parent) == [f"root/{p}" for p in files_in(root)]


@pytest.mark.parametrize("lengths,error", [
    ([12], "Received Illegal Number of Bytes"),
    ([40000], "Received Illegal Number of Bytes"),
    ([0xFFFFFFF8], "Received Illegal Number of Bytes"),
])
def test_hostile_block_lengths_end_the_transfer(place, lengths, error):
    root, folder = place
    r = Receiver(root, folder)
    try:
        sender.send_file("127.0.0.1", r.port, KEY, "h.tarn", data_of(4096), lengths=lengths)
    except OSError:
        pass
    assert r.finish() != 0
    assert error in r.output
    assert not (folder / "127.0.0.1.h.tarn").exists()


def test_huge_name_length_is_refused_before_any_allocation(place):
    root, folder = place
    r = Receiver(root, folder)
    with socket.create_connection(("127.0.0.1", r.port)) as s:
        s.sendall((100).to_bytes(4, "little") + (0xFFFFFFF0).to_bytes(4, "little"))
        assert s.recv(4) == b""
    assert r.finish() != 0
    assert "Received name length 4294967280 exceeds 1024 bytes" in r.output


class Listener:
    def __init__(self, root, folder, port, max_receivers=16, timeout=30):
        env = clean_env(root)
        env["TARN_XFER_KEY"] = KEY.decode()
        self.proc = subprocess.Popen(
            [TARN_DEVTOOL, "xfer-listen", str(folder), str(port), str(max_receivers), str(timeout)], env=env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.port = port
        self.log_file = pathlib.Path(root) / "log" / "tarn-devtool.log"

    def log(self):
        return self.log_file.read_text(errors="replace") if self.log_file.exists() else ""

    def wait_for(self, text, timeout=10):
        return wait_until(lambda: text in self.log(), timeout=timeout, interval=0.05)

    def stop(self):
        out, _ = self.proc.communicate("", timeout=10)
        return out


def test_listener_runs_transfers_side_by_side_and_stops_at_once(place):
    root, folder = place
    listener = Listener(root, folder, free_port())
    assert listener.wait_for("INFO: TarnXFERv2 Listener on")
    data = [data_of(300000, 10 + i) for i in range(2)]
    reports = [None, None]

    def push(i):
        # Both stall between blocks so the two transfers overlap.
        reports[i] = sender.send_file("127.0.0.1", listener.port, KEY, f"p{i}.tarn", data[i],
                                      stall_after_blocks=2, stall_seconds=1.0)

    threads = [threading.Thread(target=push, args=(i,)) for i in range(2)]
    started = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert time.monotonic() - started < 1.9
    for i in range(2):
        assert (folder / f"127.0.0.1.p{i}.tarn").read_bytes() == data[i]
        assert set(reports[i]["replies"]) == {160}
    stopped = time.monotonic()
    out = listener.stop()
    assert time.monotonic() - stopped < 3
    assert "stopped" in out
    assert "INFO: TarnXFERv2 Listener END" in listener.log()
    # The stop made no file.
    assert files_in(folder) == ["127.0.0.1.p0.tarn", "127.0.0.1.p1.tarn"]


def test_listener_refuses_connections_beyond_its_bound_and_serves_on(place):
    root, folder = place
    listener = Listener(root, folder, free_port(), max_receivers=1, timeout=5)
    assert listener.wait_for("INFO: TarnXFERv2 Listener on")
    # Holds the one receiver: it has announced a file and then sends nothing (a peer that has not announced
    # anything yet would be closed to make room instead).
    idle = socket.create_connection(("127.0.0.1", listener.port))
    idle.sendall((64).to_bytes(4, "little") + (7).to_bytes(4, "little") + b"held.b\x02")
    idle.settimeout(5)
    assert idle.recv(4) == (16).to_bytes(4, "little")
    with socket.create_connection(("127.0.0.1", listener.port)) as refused:
        refused.settimeout(5)
        assert refused.recv(4) == b""
    assert listener.wait_for("WARNING: Refusing TarnXFERv2 connection from [127.0.0.1], 1 transfers running")
    idle.close()
    assert listener.wait_for("ERROR: Exception: [")
    report = sender.send_file("127.0.0.1", listener.port, KEY, "after.tarn", data_of(5000))
    assert report["closed"]
    assert (folder / "127.0.0.1.after.tarn").exists()
    listener.stop()


def test_listener_on_a_taken_port_says_so(place):
    root, folder = place
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        listener = Listener(root, folder, taken.getsockname()[1])
        assert listener.wait_for("Unable to initalize TarnRad Prefetch Listener Thread [Bind: EADDRINUSE]")
        assert "stopped" in listener.stop()

#!/usr/bin/env python3
"""Start-up and shutdown times of the real program: exec until the first reply to `test` on the pipe (not the
first accepted connection: the service accepts before it answers), on an empty database and on one that holds
10,000 studies of 10 images; and SIGTERM until the process has exited. Prints the median and worst of several
runs, with the load average."""
import os
import pathlib
import shutil
import signal
import socket
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from harness import InstallRoot, clean_env  # noqa: E402

RUNS = 10
STUDIES = 10000
IMAGES_PER_STUDY = 10
binary = os.environ["TARN_BIN"]


def first_reply(path, proc):
    """Connects as soon as the socket takes a connection, sends `test` and waits for the reply."""
    while True:
        if proc.poll() is not None:
            sys.exit("the service exited during start-up")
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as s:
                s.settimeout(30)
                s.connect(str(path))
                s.send(b"test")
                reply = s.recv(4096)
            if reply:
                return reply
        except OSError:
            pass
        time.sleep(0.001)


def seeded_database(tmp):
    """A prefetch.db made by the service itself, then filled with finished studies."""
    root = InstallRoot(tmp / "seed")
    proc = subprocess.Popen([binary], env=clean_env(root.path), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    first_reply(root.socket_path, proc)
    proc.send_signal(signal.SIGTERM)
    proc.wait(timeout=10)
    with sqlite3.connect(root.db_path) as db:
        db.executemany(
            "insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
            "values(?,?,?,'20200101',?,'Patient^Name',?,'',CURRENT_TIMESTAMP,100,0)",
            ((f"1.2.840.99.{s}.1.{i}", f"1.2.840.99.{s}.1", f"1.2.840.99.{s}", f"P{s % 3000}",
              f"https://pacs.example/wado?requestType=WADO&studyUID=1.2.840.99.{s}&objectUID=1.2.840.99.{s}.1.{i}")
             for s in range(STUDIES) for i in range(IMAGES_PER_STUDY)))
    return root.db_path


def measure(database):
    start_times, stop_times = [], []
    for _ in range(RUNS):
        with tempfile.TemporaryDirectory() as tmp:
            root = InstallRoot(pathlib.Path(tmp) / "root")
            if database is not None:
                root.db_path.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(database, root.db_path)
            t0 = time.perf_counter()
            proc = subprocess.Popen([binary], env=clean_env(root.path), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            first_reply(root.socket_path, proc)
            start_times.append(time.perf_counter() - t0)
            t1 = time.perf_counter()
            proc.send_signal(signal.SIGTERM)
            proc.wait(timeout=10)
            stop_times.append(time.perf_counter() - t1)
    return start_times, stop_times


print("load average: %.2f %.2f %.2f" % os.getloadavg())
with tempfile.TemporaryDirectory() as tmp:
    seeded = seeded_database(pathlib.Path(tmp))
    size = seeded.stat().st_size / 1e6
    for label, database in (("empty database", None),
                            (f"{STUDIES:,} studies ({STUDIES * IMAGES_PER_STUDY:,} images, {size:.0f} MB)", seeded)):
        start_times, stop_times = measure(database)
        print(f"{label}: exec until the first reply to test: median {statistics.median(start_times) * 1000:.1f} ms, "
              f"worst {max(start_times) * 1000:.1f} ms over {RUNS} runs (target <= 100 ms)")
        print(f"{label}: SIGTERM until exit: median {statistics.median(stop_times) * 1000:.1f} ms, "
              f"worst {max(stop_times) * 1000:.1f} ms over {RUNS} runs (target < 1000 ms)")
print("load average: %.2f %.2f %.2f" % os.getloadavg())

#!/usr/bin/env python3
"""Start-up and shutdown times of the real program: exec until its pipe socket accepts a connection,
and SIGTERM until the process has exited. Prints the median and worst of several runs."""
import os
import pathlib
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from harness import InstallRoot, clean_env  # noqa: E402

RUNS = 10
binary = os.environ["TARN_BIN"]


def accepts(path):
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as s:
            s.connect(str(path))
        return True
    except OSError:
        return False


start_times, stop_times = [], []
for _ in range(RUNS):
    with tempfile.TemporaryDirectory() as tmp:
        root = InstallRoot(pathlib.Path(tmp) / "root")
        t0 = time.perf_counter()
        proc = subprocess.Popen([binary], env=clean_env(root.path), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        while not accepts(root.socket_path):
            if proc.poll() is not None:
                sys.exit("the service exited during start-up")
            time.sleep(0.001)
        start_times.append(time.perf_counter() - t0)
        t1 = time.perf_counter()
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=10)
        stop_times.append(time.perf_counter() - t1)

print(f"exec until the pipe accepts: median {statistics.median(start_times) * 1000:.1f} ms, "
      f"worst {max(start_times) * 1000:.1f} ms over {RUNS} runs (target < 300 ms)")
print(f"SIGTERM until exit:          median {statistics.median(stop_times) * 1000:.1f} ms, "
      f"worst {max(stop_times) * 1000:.1f} ms over {RUNS} runs (target < 1000 ms)")

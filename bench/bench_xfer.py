#!/usr/bin/python3
"""TarnXFERv2 receiving speed: a 1 GB file pushed over loopback by the C++ sender (bench/xfer) into the
receiver (tarn-devtool xfer-receive), against a plain TCP copy of the same bytes with socat, in one run. The
receiver syncs its file before naming it, so the copy is timed both until it has arrived and until it is
synced too; the target holds against the second, where both sides do the same work. Each round also shows the
receiver's CPU time and how busy the machine was meanwhile (the load, and the share of the round in which some task
waited for a CPU or for the disk, from the kernel's pressure counters), so that a slow round can be told from a
slow receiver."""
import hashlib
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = pathlib.Path(os.environ.get("TARN_BUILD_DIR", pathlib.Path(__file__).resolve().parents[1] / "build"))
DEVTOOL = build / "tests" / "devtool" / "tarn-devtool"
SENDER = build / "bench" / "xfer_send"
SIZE = int(os.environ.get("TARN_BENCH_XFER_MB", "1024")) << 20
KEY = "0123456789abcdefghijklmn"
ROUNDS = int(os.environ.get("TARN_BENCH_ROUNDS", "3"))


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 22):
            h.update(chunk)
    return h.hexdigest()


def pressure_totals():
    """Microseconds in which some task waited for a CPU, and for the disk, since the start; nothing without the
    kernel's pressure counters."""
    totals = []
    for kind in ("cpu", "io"):
        try:
            with open(f"/proc/pressure/{kind}") as f:
                some = next(line for line in f if line.startswith("some"))
        except (OSError, StopIteration):
            return None
        totals.append(int(some.split("total=")[1]))
    return totals


def cpu_seconds(usage):
    return usage.ru_utime + usage.ru_stime


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def plain_copy(work, source):
    """Seconds until the copy has arrived, and until it is also on the disk: the receiver makes its file
    durable before naming it, so only the second does the same work."""
    port = free_port()
    copy = work / "copy.bin"
    # A fresh file, as the receiver's is: truncating the last round's gigabyte would count against socat.
    copy.unlink(missing_ok=True)
    listener = subprocess.Popen(["socat", "-u", f"TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr",
                                 f"OPEN:{copy},creat,trunc"])
    time.sleep(0.3)
    started = time.monotonic()
    subprocess.run(["socat", "-u", f"OPEN:{source}", f"TCP:127.0.0.1:{port}"], check=True)
    _, _, usage = os.wait4(listener.pid, 0)
    listener.returncode = 0
    arrived = time.monotonic() - started
    descriptor = os.open(copy, os.O_RDONLY)
    try:
        os.fsync(descriptor)
    finally:
        os.close(descriptor)
    return arrived, time.monotonic() - started, cpu_seconds(usage)


def xfer_receive(work, source, round_number):
    folder = work / f"cache{round_number}"
    folder.mkdir()
    env = dict(os.environ, TARN_XFER_KEY=KEY, TARN_INSTALL_ROOT=str(work))
    receiver = subprocess.Popen([str(DEVTOOL), "xfer-receive", str(folder)], env=env, stdout=subprocess.PIPE,
                                text=True)
    line = receiver.stdout.readline()
    port = int(line.split()[1])
    push = subprocess.Popen([str(SENDER), "127.0.0.1", str(port), "bench.bin", str(source)], env=env,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    assert push.stdout.readline().strip() == "ready"
    started = time.monotonic()
    push.stdin.write("go\n")
    push.stdin.flush()
    assert push.wait(timeout=600) == 0
    receiver.stdout.read()
    _, _, usage = os.wait4(receiver.pid, 0)
    receiver.returncode = 0
    return time.monotonic() - started, folder / "127.0.0.1.bench.bin", cpu_seconds(usage)


def main():
    for tool in (DEVTOOL, SENDER):
        if not tool.exists():
            print(f"missing {tool}; build the bench target")
            return 1
    if not shutil.which("socat"):
        print("socat is not installed")
        return 1
    work = pathlib.Path(tempfile.mkdtemp(prefix="tarn-bench-xfer-"))
    try:
        source = work / "source.bin"
        with open(source, "wb") as f:
            block = os.urandom(1 << 20)
            for i in range(SIZE >> 20):
                f.write(block[i % 7:] + block[: i % 7])
        megabytes = SIZE / 1e6

        # Alternating rounds, medians: the machine's other work touches both the same way.
        plain_times, synced_times, xfer_times, same, rounds = [], [], [], True, []
        for round_number in range(ROUNDS):
            # Each starts with nothing of the other's left to write back to the disk.
            os.sync()
            before = pressure_totals()
            arrived, synced, copy_cpu = plain_copy(work, source)
            plain_times.append(arrived)
            synced_times.append(synced)
            os.sync()
            between = pressure_totals()
            seconds, received, receive_cpu = xfer_receive(work, source, round_number)
            after = pressure_totals()
            xfer_times.append(seconds)
            waits = ""
            if before and between and after:
                def share(start, end, index, wall):
                    return f"{100 * (end[index] - start[index]) / 1e6 / wall:.0f}%"
                waits = (f"; waiting for a CPU {share(before, between, 0, synced)}"
                         f" / {share(between, after, 0, seconds)},"
                         f" for the disk {share(before, between, 1, synced)} / {share(between, after, 1, seconds)}")
            rounds.append(f"round {round_number + 1}: copy synced {synced:.2f} s (socat CPU {copy_cpu:.2f} s), "
                          f"receive {seconds:.2f} s (CPU {receive_cpu:.2f} s), ratio {synced / seconds:.2f}; "
                          f"load {os.getloadavg()[0]:.2f}{waits}")
            copy = work / "copy.bin"
            same = same and received.exists() and digest(received) == digest(source) == digest(copy)
            received.unlink(missing_ok=True)
        plain = megabytes / statistics.median(plain_times)
        synced = megabytes / statistics.median(synced_times)
        xfer = megabytes / statistics.median(xfer_times)
        print(f"file size: {megabytes:.0f} MB, received byte-identical: {same}, load average {os.getloadavg()[0]:.2f}")
        print(f"plain TCP copy (socat):  {plain:8.1f} MB/s (median of {ROUNDS}: "
              + ", ".join(f"{t:.2f}" for t in plain_times) + " s)")
        print(f"the copy, then synced:   {synced:8.1f} MB/s (median of {ROUNDS}: "
              + ", ".join(f"{t:.2f}" for t in synced_times) + " s)")
        print(f"TarnXFERv2 2.5 receive:  {xfer:8.1f} MB/s (median of {ROUNDS}: "
              + ", ".join(f"{t:.2f}" for t in xfer_times) + " s; its file synced before it is named)")
        print(f"ratio receive / plain:   {xfer / plain:8.2f} (the copy left unsynced)")
        print(f"ratio receive / synced:  {xfer / synced:8.2f} (target at least 0.50; both end with the file on disk)")
        for line in rounds:
            print(f"  {line} (copy / receive)" if "waiting" in line else f"  {line}")
        return 0 if same else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

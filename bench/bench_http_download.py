#!/usr/bin/env python3
"""Download speed and memory of the HTTP layer: a 200 MB file from nginx over loopback into a file with
tarn-devtool http-get (the service's streamed download), against curl -o of the same URL in the same run.
The two alternate, ROUNDS times (default 5); printed are the median of each one's times, the median of the
per-round ratios and every round's ratio, and the peak memory of each download (target: flat, the same for a
20 MB and a 200 MB file). tarn-devtool loads the whole program's libraries when it starts, which takes about a
tenth of a second that the running service never spends on a download: each round also times both on a file of one
byte, and the ratio without that start is the one held to the target (within 1.25 of curl)."""
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here))
from static_nginx import StaticNginx  # noqa: E402

build = pathlib.Path(os.environ.get("TARN_BUILD_DIR", here.parent / "build"))
devtool = build / "tests" / "devtool" / "tarn-devtool"
ROUNDS = int(os.environ.get("TARN_BENCH_ROUNDS", "5"))


def timed(args, env):
    """Runs a program; gives (seconds, peak resident memory in MiB, exit status)."""
    start = time.perf_counter()
    process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    return time.perf_counter() - start, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def main():
    if not devtool.exists():
        print(f"bench_http_download: {devtool} is not built (configure with tests on)")
        return 1
    if not shutil.which("curl"):
        print("bench_http_download: curl is not installed")
        return 1
    print(f"load average before: {' '.join(f'{x:.2f}' for x in os.getloadavg())}", flush=True)
    with tempfile.TemporaryDirectory(prefix="tarn-bench-http-") as folder:
        folder = pathlib.Path(folder)
        os.chmod(folder, 0o755)  # nginx's workers run as another user
        www = folder / "www"
        www.mkdir()
        block = os.urandom(1 << 20)
        for name, megabytes in (("small.bin", 20), ("large.bin", 200)):
            with open(www / name, "wb") as f:
                for _ in range(megabytes):
                    f.write(block)
        (www / "start.bin").write_bytes(b"S")
        env = {k: v for k, v in os.environ.items() if k.lower() not in ("http_proxy", "https_proxy", "all_proxy")}
        env["no_proxy"] = "*"
        env["TARN_INSTALL_ROOT"] = str(folder / "root")
        results = {}
        with StaticNginx(www, folder) as nginx:
            for name in ("start.bin", "small.bin", "large.bin"):
                url = nginx.url(f"/{name}")
                out = folder / "out.bin"
                runs = {"tarn": [], "curl": []}
                for round_no in range(ROUNDS):
                    # The order turns each round, so that neither always runs on a warmer (or busier) machine.
                    for tool in ("tarn", "curl") if round_no % 2 == 0 else ("curl", "tarn"):
                        args = [str(devtool), "http-get", url, str(out)] if tool == "tarn" else \
                            ["curl", "-s", "-o", str(out), url]
                        os.sync()  # each starts with nothing of the other's file left to write back to the disk
                        runs[tool].append(timed(args, env))
                        size = out.stat().st_size if out.exists() else -1
                        if size != (www / name).stat().st_size:
                            print(f"bench_http_download: {tool} wrote {size} bytes of {name}")
                            return 1
                        out.unlink()
                results[name] = runs

    def median(runs):
        return statistics.median(t for t, _, _ in runs)

    def peak(runs):
        return max(m for _, m, _ in runs)

    large = results["large.bin"]
    small = results["small.bin"]
    start = results["start.bin"]

    def ratios(minus_start):
        return [(t[0] - (ts[0] if minus_start else 0)) / (c[0] - (cs[0] if minus_start else 0))
                for t, c, ts, cs in zip(large["tarn"], large["curl"], start["tarn"], start["curl"])]

    tarn_time, curl_time = median(large["tarn"]), median(large["curl"])
    tarn_start, curl_start = median(start["tarn"]), median(start["curl"])
    print(f"200 MB from nginx over loopback into a file (median of {ROUNDS}):")
    print(f"  tarn http-get  {tarn_time:7.3f} s  {200 / tarn_time:8.1f} MB/s"
          f"  peak memory {peak(large['tarn']):6.1f} MiB  (of which starting: {tarn_start:.3f} s)")
    print(f"  curl -o        {curl_time:7.3f} s  {200 / curl_time:8.1f} MB/s"
          f"  peak memory {peak(large['curl']):6.1f} MiB  (of which starting: {curl_start:.3f} s)")
    for label, minus_start, target in (("the download alone", True, " (target <= 1.25)"), ("with starting", False, "")):
        by_round = ratios(minus_start)
        print(f"  ratio tarn/curl, {label}: {statistics.median(by_round):.2f}{target}; by round "
              + " ".join(f"{r:.2f}" for r in by_round))
    print(f"peak memory of http-get: {peak(small['tarn']):.1f} MiB for 20 MB, {peak(large['tarn']):.1f} MiB for 200 MB"
          " (target: flat)")
    print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

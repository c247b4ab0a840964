#!/usr/bin/env python3
"""Download speed and memory of the HTTP layer: a 200 MB file over loopback into a file with
tarn-devtool http-get (the service's streamed download), against curl -o of the same URL in the same run.
Prints both times, their ratio (target: within 1.25 of curl) and the peak memory of each download
(target: flat, the same for a 20 MB and a 200 MB file)."""
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time

here = pathlib.Path(__file__).resolve().parent
build = pathlib.Path(os.environ.get("TARN_BUILD_DIR", here.parent / "build"))
devtool = build / "tests" / "devtool" / "tarn-devtool"
ROUNDS = 3


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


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
    with tempfile.TemporaryDirectory(prefix="tarn-bench-http-") as folder:
        folder = pathlib.Path(folder)
        www = folder / "www"
        www.mkdir()
        block = os.urandom(1 << 20)
        for name, megabytes in (("small.bin", 20), ("large.bin", 200)):
            with open(www / name, "wb") as f:
                for _ in range(megabytes):
                    f.write(block)
        env = {k: v for k, v in os.environ.items() if k.lower() not in ("http_proxy", "https_proxy", "all_proxy")}
        env["no_proxy"] = "*"
        env["TARN_INSTALL_ROOT"] = str(folder / "root")
        port = free_port()
        server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1"],
                                  cwd=www, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.time() + 15
            while time.time() < deadline:
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=0.5).close()
                    break
                except OSError:
                    time.sleep(0.1)
            results = {}
            for name in ("small.bin", "large.bin"):
                url = f"http://127.0.0.1:{port}/{name}"
                out = folder / "out.bin"
                runs = {"tarn": [], "curl": []}
                for _ in range(ROUNDS):  # alternate, so both see the same machine state
                    runs["curl"].append(timed(["curl", "-s", "-o", str(out), url], env))
                    out.unlink(missing_ok=True)
                    runs["tarn"].append(timed([str(devtool), "http-get", url, str(out)], env))
                    size = out.stat().st_size if out.exists() else -1
                    if size != (www / name).stat().st_size:
                        print(f"bench_http_download: http-get wrote {size} bytes of {name}")
                        return 1
                    out.unlink()
                results[name] = runs
        finally:
            server.kill()
            server.wait()

    def best(runs):
        return min(t for t, _, _ in runs)

    def peak(runs):
        return max(m for _, m, _ in runs)

    large = results["large.bin"]
    small = results["small.bin"]
    tarn_time, curl_time = best(large["tarn"]), best(large["curl"])
    print(f"200 MB over loopback into a file (best of {ROUNDS}):")
    print(f"  tarn http-get  {tarn_time:7.3f} s  {200 / tarn_time:8.1f} MB/s  peak memory {peak(large['tarn']):6.1f} MiB")
    print(f"  curl -o        {curl_time:7.3f} s  {200 / curl_time:8.1f} MB/s  peak memory {peak(large['curl']):6.1f} MiB")
    print(f"  ratio tarn/curl {tarn_time / curl_time:.2f} (target <= 1.25)")
    print(f"peak memory of http-get: {peak(small['tarn']):.1f} MiB for 20 MB, {peak(large['tarn']):.1f} MiB for 200 MB"
          " (target: flat)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

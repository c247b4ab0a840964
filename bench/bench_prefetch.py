#!/usr/bin/env python3
"""End-to-end prefetch against nginx on 127.0.0.1, beside curl and aria2c fetching the same files at the same
limit of 4 connections: 2,000 images of 256 KB, 2,000 and 20,000 of 8 KB over HTTP, 2,000 of 8 KB over HTTPS.
The service is timed from the pipe command until the last row reaches 100 (the prefetch list included).
The three run alternately, ROUNDS times (default 5); printed are each one's median time and CPU, the median of the
per-round ratios to curl and to aria2c, every round's ratio to curl (a target holds in every round) with the load
average when the service's run ended (a round's ratio rises with the load that other work puts on the cores), the
service's per-image time and its peak memory.
TARN_BENCH_ROUNDS and TARN_BENCH_CASES (e.g. "2000x8") narrow a run by hand."""
import os
import pathlib
import resource
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from harness import InstallRoot, Service, clean_env, make_dicom, pipe_command, prefetch_document  # noqa: E402
from static_nginx import StaticNginx  # noqa: E402

ROUNDS = int(os.environ.get("TARN_BENCH_ROUNDS", "5"))
CASES = [  # (images, rows, columns, secure)
    (2000, 256, 512, False),
    (2000, 64, 64, False),
    (20000, 64, 64, False),
    (2000, 64, 64, True),
]
STUDY, SERIES = "1.2.826.0.1.3680043.9.7433.99", "1.2.826.0.1.3680043.9.7433.99.1"
NO_PROXY = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def process_cpu(pid):
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run_tool(args, out_dir):
    shutil.rmtree(out_dir, ignore_errors=True)
    out_dir.mkdir()
    cpu0, t0 = children_cpu(), time.perf_counter()
    subprocess.run(args, check=True, env=NO_PROXY, stdout=subprocess.DEVNULL)
    return time.perf_counter() - t0, children_cpu() - cpu0


def run_service(tmp, list_url, images, cert, round_no):
    root = InstallRoot(tmp / f"root-{round_no}")
    env = clean_env(root.path)
    if cert:
        env["SSL_CERT_FILE"] = str(cert)
    service = Service(root, env=env).wait_ready()
    try:
        cpu0, t0 = process_cpu(service.proc.pid), time.perf_counter()
        pipe_command(root, list_url)
        with sqlite3.connect(root.db_path, timeout=30) as db:
            while True:
                done = db.execute("select count(*) from tarn_images where progress = 100").fetchone()[0]
                if done == images:
                    break
                if time.perf_counter() - t0 > 900:
                    sys.exit(f"only {done} of {images} images arrived within 900 s:\n{root.log()[-3000:]}")
                time.sleep(0.01)
        elapsed, cpu = time.perf_counter() - t0, process_cpu(service.proc.pid) - cpu0
        status = pathlib.Path(f"/proc/{service.proc.pid}/status").read_text()
        peak_mb = int(next(line.split()[1] for line in status.splitlines() if line.startswith("VmHWM"))) / 1024
    finally:
        service.stop(timeout=60)
    shutil.rmtree(root.path, ignore_errors=True)
    return elapsed, cpu, peak_mb


def bench_case(images, rows, columns, secure):
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        os.chmod(tmp, 0o755)  # nginx's workers run as another user
        www = tmp / "www"
        image_dir = www / "img" / "P1" / STUDY / SERIES
        image_dir.mkdir(parents=True)
        sops = [f"{SERIES}.{i}" for i in range(images)]
        template = make_dicom(STUDY, SERIES, sops[0], rows=rows, columns=columns)
        for sop in sops:
            (image_dir / sop).write_bytes(template)  # the same bytes under each name: the service checks DICOM only
        cert = key = None
        if secure:
            cert, key = tmp / "cert.pem", tmp / "key.pem"
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", str(key),
                            "-out", str(cert)], check=True, capture_output=True)
        with StaticNginx(www, tmp, cert, key) as nginx:
            base = nginx.url("/img/")
            (www / "list.xml").write_bytes(prefetch_document(base, [("P1", STUDY, "Bench^Patient", "20240101", None,
                                                                    {SERIES: sops})]))
            urls = [f"{base}P1/{STUDY}/{SERIES}/{sop}" for sop in sops]
            curl_list, aria_list = tmp / "curl.txt", tmp / "aria2.txt"
            curl_list.write_text("".join(f'url = "{u}"\noutput = "{sop}"\n' for u, sop in zip(urls, sops)))
            aria_list.write_text("".join(f"{u}\n  out={sop}\n" for u, sop in zip(urls, sops)))
            out = tmp / "out"
            curl = ["curl", "--fail", "-sS", "--no-progress-meter", "--parallel", "--parallel-max", "4", "--output-dir", str(out),
                    "-K", str(curl_list)]
            aria = ["aria2c", "-q", "-j", "4", "--max-connection-per-server=1", "--file-allocation=none",
                    "--allow-overwrite=true", "--auto-file-renaming=false", "--enable-http-keep-alive=true",
                    "--summary-interval=0", "--async-dns=false", "-d", str(out), "-i", str(aria_list)]
            if secure:
                curl[1:1] = ["--cacert", str(cert)]
                aria[1:1] = [f"--ca-certificate={cert}"]
            figures = {"service": [], "curl": [], "aria2c": []}
            peak = 0.0
            loads = []
            for round_no in range(ROUNDS):
                # The order turns each round, so that no tool always runs on a warmer (or busier) machine.
                order = ["service", "curl", "aria2c"]
                order = order[round_no % 3:] + order[:round_no % 3]
                for tool in order:
                    # Each starts with nothing of another's files left to write back to the disk.
                    os.sync()
                    if tool == "service":
                        elapsed, cpu, peak_mb = run_service(tmp, nginx.url("/list.xml"), images, cert, round_no)
                        peak = max(peak, peak_mb)
                        loads.append(os.getloadavg()[0])
                    else:
                        elapsed, cpu = run_tool(curl if tool == "curl" else aria, out)
                    figures[tool].append((elapsed, cpu))
            shutil.rmtree(out, ignore_errors=True)

    def median(tool, index):
        return statistics.median(run[index] for run in figures[tool])

    def ratio(peer, index=0):
        return statistics.median(s[index] / p[index] for s, p in zip(figures["service"], figures[peer]))

    # Large images are held to curl's time, 2,000 small ones over HTTP to 1.2 times it (and to 2.5 times its CPU);
    # the others to 1.5 times its time.
    large = rows * columns * 2 >= 128 * 1024
    small_http = images == 2000 and not large and not secure
    target = 1.0 if large else 1.2 if small_http else 1.5
    cpu_target = " (target <= 2.5)" if small_http else ""
    size_kb = round(len(template) / 1024)
    rounds = ", ".join(f"{s[0] / c[0]:.2f} (load {load:.1f})"
                       for s, c, load in zip(figures["service"], figures["curl"], loads))
    print(f"prefetch {images} x {size_kb} KB over {'HTTPS' if secure else 'HTTP'}, {ROUNDS} rounds: "
          f"service {median('service', 0):.2f} s (CPU {median('service', 1):.2f} s, "
          f"{1000 * median('service', 0) / images:.3f} ms per image), "
          f"curl {median('curl', 0):.2f} s (CPU {median('curl', 1):.2f} s), "
          f"aria2c {median('aria2c', 0):.2f} s (CPU {median('aria2c', 1):.2f} s); "
          f"median ratio to curl {ratio('curl'):.2f} (target <= {target}; by round {rounds}), "
          f"to aria2c {ratio('aria2c'):.2f}; "
          f"CPU ratio to curl {ratio('curl', 1):.2f}{cpu_target}; "
          f"service peak memory {peak:.0f} MB (target < 100 MB)", flush=True)
    return median("service", 0) / images


def main():
    wanted = os.environ.get("TARN_BENCH_CASES")
    print(f"load average before: {' '.join(f'{x:.2f}' for x in os.getloadavg())}", flush=True)
    per_image = {}
    for images, rows, columns, secure in CASES:
        name = f"{images}x{round(rows * columns * 2 / 1024)}{'s' if secure else ''}"
        if wanted and name not in wanted.split(","):
            continue
        per_image[(images, rows, columns, secure)] = bench_case(images, rows, columns, secure)
    small, large = per_image.get((2000, 64, 64, False)), per_image.get((20000, 64, 64, False))
    if small and large:
        print(f"per-image time of 20,000 images against 2,000: {large / small:.2f} (target within 1.10)")
    print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}", flush=True)


if __name__ == "__main__":
    main()

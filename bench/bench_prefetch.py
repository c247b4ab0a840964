#!/usr/bin/env python3
"""End-to-end prefetch: 2,000 images of 256 KB served by nginx on 127.0.0.1, from the pipe command until the
last row reaches 100, against curl fetching the same URLs with at most 4 connections in the same run.
Prints both times, their ratio and the service's peak memory."""
import os
import pathlib
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from harness import InstallRoot, Service, free_port, make_dicom, pipe_command, prefetch_document  # noqa: E402

IMAGES = 2000
NGINX = shutil.which("nginx") or "/usr/sbin/nginx"


with tempfile.TemporaryDirectory() as tmp:
    tmp = pathlib.Path(tmp)
    os.chmod(tmp, 0o755)  # nginx's workers run as another user
    www = tmp / "www"
    study, series = "1.2.826.0.1.3680043.9.7433.99", "1.2.826.0.1.3680043.9.7433.99.1"
    image_dir = www / "img" / "P1" / study / series
    image_dir.mkdir(parents=True)
    sops = [f"{series}.{i}" for i in range(IMAGES)]
    template = make_dicom(study, series, sops[0], rows=256, columns=512)
    for sop in sops:
        (image_dir / sop).write_bytes(template)  # the same bytes under each name: the service checks DICOM only
    port = free_port()
    base = f"http://127.0.0.1:{port}/img/"
    (www / "list.xml").write_bytes(prefetch_document(base, [("P1", study, "Bench^Patient", "20240101", None,
                                                            {series: sops})]))
    (tmp / "logs").mkdir()
    conf = tmp / "nginx.conf"
    conf.write_text(f"""
daemon off; worker_processes 2; error_log {tmp}/logs/error.log; pid {tmp}/nginx.pid;
events {{ worker_connections 1024; }}
http {{ access_log off; sendfile on; keepalive_requests 100000;
  client_body_temp_path {tmp}/logs; proxy_temp_path {tmp}/logs; fastcgi_temp_path {tmp}/logs;
  uwsgi_temp_path {tmp}/logs; scgi_temp_path {tmp}/logs;
  server {{ listen 127.0.0.1:{port}; root {www}; default_type application/octet-stream; }} }}
""")
    nginx = subprocess.Popen([NGINX, "-c", str(conf), "-p", str(tmp)], stderr=subprocess.DEVNULL)
    try:
        time.sleep(0.5)
        urls = tmp / "urls.txt"
        urls.write_text("".join(f'url = "{base}P1/{study}/{series}/{sop}"\noutput = "{tmp}/curl/{sop}"\n'
                                for sop in sops))
        (tmp / "curl").mkdir()
        t0 = time.perf_counter()
        subprocess.run(["curl", "--fail", "-sS", "--no-progress-meter", "--parallel", "--parallel-max", "4", "-K", str(urls)], check=True,
                       env={k: v for k, v in os.environ.items() if "proxy" not in k.lower()})
        curl_time = time.perf_counter() - t0

        root = InstallRoot(tmp / "root")
        service = Service(root).wait_ready()
        try:
            t0 = time.perf_counter()
            pipe_command(root, f"http://127.0.0.1:{port}/list.xml")
            while True:
                with sqlite3.connect(root.db_path) as db:
                    done = db.execute("select count(*) from tarn_images where progress = 100").fetchone()[0]
                if os.environ.get("TARN_BENCH_TRACE"):
                    print(f"{time.perf_counter() - t0:6.2f} s: {done}", flush=True)
                if done == IMAGES:
                    break
                if time.perf_counter() - t0 > 600:
                    sys.exit(f"only {done} of {IMAGES} images arrived within 600 s")
                time.sleep(0.05)
            service_time = time.perf_counter() - t0
            status = pathlib.Path(f"/proc/{service.proc.pid}/status").read_text()
            peak_kb = int(next(line.split()[1] for line in status.splitlines() if line.startswith("VmHWM")))
        finally:
            service.stop()
    finally:
        nginx.terminate()
        nginx.wait()

print(f"prefetch of {IMAGES} images of {len(template) // 1024} KB: service {service_time:.2f} s, "
      f"curl --parallel-max 4 {curl_time:.2f} s, ratio {service_time / curl_time:.2f} (target < 1.5); "
      f"service peak memory {peak_kb / 1024:.0f} MB (target < 200 MB)")

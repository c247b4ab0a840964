#!/usr/bin/env python3
"""Sequential "test" round trips over the command socket of the real program (connect, send, read the
reply to the end of the connection), per second."""
import pathlib
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from harness import InstallRoot, Service, pipe_command  # noqa: E402

ROUND_TRIPS = 5000

with tempfile.TemporaryDirectory() as tmp:
    root = InstallRoot(pathlib.Path(tmp) / "root")
    service = Service(root).wait_ready()
    try:
        started = time.perf_counter()
        for _ in range(ROUND_TRIPS):
            if pipe_command(root, "test") != b"Hello":
                sys.exit("unexpected reply")
        elapsed = time.perf_counter() - started
    finally:
        service.stop()
print(f"pipe 'test' round trips: {ROUND_TRIPS / elapsed:.0f}/s sequential "
      f"({elapsed * 1e6 / ROUND_TRIPS:.0f} us each, {ROUND_TRIPS} runs; target >= 2000/s)")

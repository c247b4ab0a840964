#!/usr/bin/env python3
"""Runs every benchmark: the bench_*.py scripts beside this file and the bench_* programs built
into <build>/bench. Each prints its own figures; nothing here passes or fails on time."""
import os
import pathlib
import subprocess
import sys

here = pathlib.Path(__file__).resolve().parent
build = pathlib.Path(os.environ.get("TARN_BUILD_DIR", here.parent / "build"))

status = 0
for script in sorted(here.glob("bench_*.py")):
    print(f"== {script.name}", flush=True)
    status |= subprocess.call([sys.executable, str(script)])
for program in sorted((build / "bench").glob("bench_*")):
    if program.is_file() and os.access(program, os.X_OK):
        print(f"== {program.name}", flush=True)
        status |= subprocess.call([str(program)])
sys.exit(status)

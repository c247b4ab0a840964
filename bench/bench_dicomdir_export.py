#!/usr/bin/env python3
"""DICOM file-set export against DCMTK and GDCM on the same files in the same run: N CT slices (512x512x16,
default 1,000, TARN_BENCH_EXPORT_IMAGES overrides) exported with format 2 (lossless JPEG) and format 3 (lossless
JPEG 2000), against converting each file with dcmcjpeg (format 2) or gdcmconv --j2k (format 3) and then dcmmkdir
over the result. Also how much of our time goes to rewriting the DICOMDIR after every image, and how that
rewrite grows with the size of the set. When our encoders are missing, format 0 is timed against dcmmkdir alone."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent / "tests" / "e2e"))
from export_fixtures import ct_dataset, write  # noqa: E402

build = pathlib.Path(os.environ.get("TARN_BUILD_DIR", here.parent / "build"))
devtool = build / "tests" / "devtool" / "tarn-devtool"
COUNT = int(os.environ.get("TARN_BENCH_EXPORT_IMAGES", "1000"))


def ct_slices(folder, count):
    """A body-shaped disc of noisy tissue values on air, one slice per file, as a CT series looks."""
    rows = cols = 512
    y, x = np.mgrid[0:rows, 0:cols]
    inside = (x - cols / 2) ** 2 + (y - rows / 2) ** 2 < (rows * 0.45) ** 2
    rng = np.random.default_rng(7)
    files = []
    for i in range(count):
        noise = rng.integers(-20, 21, size=(rows, cols))
        pixels = np.where(inside, 1024 + 40 + noise + (i % 50), 0).astype(np.uint16)
        ds = ct_dataset("BENCH", study=1, series=1, instance=i + 1, rows=rows, cols=cols, bits_stored=12, pixels=pixels)
        files.append(write(ds, folder / ("ct%04d.dcm" % i)))
    return files


def timed(args, cwd=None):
    started = time.perf_counter()
    result = subprocess.run([str(a) for a in args], cwd=cwd, capture_output=True, text=True)
    elapsed = time.perf_counter() - started
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s%s" % (args[0], result.stdout[-2000:], result.stderr[-2000:]))
    return elapsed, result.stdout


def ours(files, out, fmt):
    elapsed, stdout = timed([devtool, "export", "--timing", "--format", fmt, "--out", out, *files])
    figures = {}
    for line in stdout.splitlines():
        key, _, rest = line.partition(" ")
        figures[key] = rest
    return elapsed, float(figures["dicomdir-seconds"]), [float(v) for v in figures["dicomdir-per-tenth"].split()]


def theirs(files, out, fmt):
    images = out / "IMAGES"
    images.mkdir(parents=True)
    started = time.perf_counter()
    for i, path in enumerate(files):
        target = images / ("I%07d" % (i + 1))
        if fmt == 2:
            timed(["dcmcjpeg", path, target])
        elif fmt == 3:
            timed(["gdcmconv", "--j2k", path, target])
        else:
            shutil.copyfile(path, target)
    convert = time.perf_counter() - started
    mkdir, _ = timed(["dcmmkdir", "-q", "-Nxc", "+r", "+id", ".", "+D", "DICOMDIR"], cwd=out)
    return convert + mkdir, mkdir


def main():
    with tempfile.TemporaryDirectory(prefix="tarn-bench-export-") as tmp:
        tmp = pathlib.Path(tmp)
        source = tmp / "src"
        source.mkdir()
        started = time.perf_counter()
        files = ct_slices(source, COUNT)
        print("fixture: %d CT slices 512x512x16 made in %.1f s" % (COUNT, time.perf_counter() - started))
        formats = [2, 3]
        probe = subprocess.run([str(devtool), "export", "--format", "3", "--out", str(tmp / "probe"), str(files[0])],
                               capture_output=True, text=True)
        if probe.returncode != 0:
            print("our JPEG and JPEG 2000 encoders are not built in: format 0 against dcmmkdir alone")
            formats = [0]
        for fmt in formats:
            ours_total, ours_dir, per_tenth = ours(files, tmp / ("ours%d" % fmt), fmt)
            other = {2: "dcmcjpeg + dcmmkdir", 3: "gdcmconv --j2k + dcmmkdir", 0: "dcmmkdir"}[fmt]
            their_total, their_mkdir = theirs(files, tmp / ("theirs%d" % fmt), fmt)
            print("format %d: ours %.1f images/s (%.2f s), %s %.1f images/s (%.2f s, of which dcmmkdir %.2f s), "
                  "ratio ours/theirs %.2f" % (fmt, COUNT / ours_total, ours_total, other, COUNT / their_total,
                                              their_total, their_mkdir, their_total / ours_total))
            print("format %d: DICOMDIR rewritten after every image: %.2f s in all, %.1f%% of our time" %
                  (fmt, ours_dir, 100.0 * ours_dir / ours_total))
            print("format %d: mean rewrite per tenth of the run (ms): %s" %
                  (fmt, " ".join("%.2f" % (v * 1000) for v in per_tenth)))
            if len(per_tenth) >= 2 and per_tenth[0] > 0:
                growth = per_tenth[-1] / per_tenth[0]
                if growth > 1.5:
                    print("format %d: each rewrite grows with the set (last tenth %.1f times the first), so the total "
                          "rewrite time grows faster than linearly (quadratically) with the number of images" %
                          (fmt, growth))
                else:
                    print("format %d: each rewrite costs about the same (last tenth %.1f times the first): the total "
                          "rewrite time grows linearly" % (fmt, growth))
            shutil.rmtree(tmp / ("ours%d" % fmt))
            shutil.rmtree(tmp / ("theirs%d" % fmt))


if __name__ == "__main__":
    main()

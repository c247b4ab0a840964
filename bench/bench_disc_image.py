#!/usr/bin/env python3
"""The disc image of a burn job's output folder against xorriso on the same folder in the same run: a file set
of TARN_BENCH_DISC_MB megabytes (default 2048; 512 KiB image files under 0001/01.. plus a DICOMDIR and a
lite-viewer folder) made into an ISO 9660 + Joliet image by `tarn-devtool disc-image` and by
`xorriso -as mkisofs -J`, alternating, median of TARN_BENCH_REPEATS runs (default 3). Both images go to
/dev/null, so the figures are the image building, not the writing of a second copy; the file set itself needs
that much free space in the temporary folder (TMPDIR). The ratio is ours/theirs: below 1 we are faster."""
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = pathlib.Path(__file__).resolve().parent
build = pathlib.Path(os.environ.get("TARN_BUILD_DIR", here.parent / "build"))
devtool = build / "tests" / "devtool" / "tarn-devtool"
SIZE_MB = int(os.environ.get("TARN_BENCH_DISC_MB", "2048"))
REPEATS = max(3, int(os.environ.get("TARN_BENCH_REPEATS", "3")))
FILE_BYTES = 512 * 1024


def make_file_set(folder, size_mb):
    """Image files in the export's layout, 100 per series folder, with the same random block in each file
    but the first bytes changed, so that nothing can be shared between files."""
    block = bytearray(os.urandom(FILE_BYTES))
    count = max(1, size_mb * 1024 * 1024 // FILE_BYTES)
    for index in range(count):
        series = folder / ("%04d" % (index // 1000 + 1)) / ("%02d" % (index // 100 % 10 + 1))
        series.mkdir(parents=True, exist_ok=True)
        block[:8] = index.to_bytes(8, "little")
        (series / ("I%03d%04d" % (index // 100 % 1000 + 1, index % 100 + 1))).write_bytes(block)
    (folder / "DICOMDIR").write_bytes(os.urandom(200 * 1024))
    viewer = folder / "rereruze"
    viewer.mkdir()
    for name in ("TarnLiteViewer.exe", "Viewer Library.dll", "readme.txt"):
        (viewer / name).write_bytes(os.urandom(300 * 1024))
    return count


def timed(args):
    started = time.perf_counter()
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    elapsed = time.perf_counter() - started
    if result.returncode != 0:
        sys.exit("%s failed:\n%s%s" % (args[0], result.stdout, result.stderr))
    return elapsed


def main():
    if not devtool.exists():
        print("disc image: tarn-devtool not built, skipped")
        return 0
    if shutil.which("xorriso") is None:
        print("disc image: xorriso missing, skipped")
        return 0
    with tempfile.TemporaryDirectory(prefix="tarn-bench-disc-") as tmp:
        folder = pathlib.Path(tmp) / "out"
        folder.mkdir()
        files = make_file_set(folder, SIZE_MB)
        ours_args = [devtool, "disc-image", folder, "/dev/null"]
        theirs_args = ["xorriso", "-as", "mkisofs", "-quiet", "-J", "-o", "/dev/null", folder]
        # One untimed pass each, so both start from the same warm page cache.
        timed(ours_args)
        timed(theirs_args)
        ours, theirs = [], []
        for _ in range(REPEATS):
            ours.append(timed(ours_args))
            theirs.append(timed(theirs_args))
        ours_median, theirs_median = statistics.median(ours), statistics.median(theirs)
        print("disc image of %d MB (%d files), median of %d: ours %.2f s, xorriso -as mkisofs -J %.2f s, "
              "ratio %.2f (%.0f MB/s against %.0f MB/s)" % (
                  SIZE_MB, files + 4, REPEATS, ours_median, theirs_median, ours_median / theirs_median,
                  SIZE_MB / ours_median, SIZE_MB / theirs_median))
    return 0


if __name__ == "__main__":
    sys.exit(main())

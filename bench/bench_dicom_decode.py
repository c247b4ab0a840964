#!/usr/bin/env python3
"""Frame decoding of our DICOM layer against DCMTK's own tools on the same files in the same run:
an RLE CT series (512x512x16, dcmcrle-encoded, each frame with noise of its own) against dcmdrle, and native
2048x2048x16 frames against dcmdump.
Each tool runs as a whole process, best of 9 runs. Both sides of a comparison do the same work: either both
write the decoded pixels to a new file (ours the raw frames, dcmdrle a DICOM file, dcmdump +W the raw pixel
value), or, for native frames, neither does (ours writes to /dev/null, dcmdump +M loads every value and prints a
shortened dump). Every output file is removed before each run, so no run pays for replacing the last one's."""
import os
import pathlib
import random
import resource
import struct
import subprocess
import sys
import tempfile
import time

import numpy as np

build = pathlib.Path(os.environ.get("TARN_BUILD_DIR", pathlib.Path(__file__).resolve().parent.parent / "build"))
devtool = build / "tests" / "devtool" / "tarn-devtool"


def element(group, elem, vr, value):
    if isinstance(value, str):
        value = value.encode()
        if len(value) % 2:
            value += b"\0" if vr == "UI" else b" "
    if vr in ("OB", "OW", "SQ", "UN", "UT"):
        return struct.pack("<HH2sHI", group, elem, vr.encode(), 0, len(value)) + value
    return struct.pack("<HH2sH", group, elem, vr.encode(), len(value)) + value


def write_native(path, rows, cols, frames, pixels):
    uid = "1.2.826.0.1.3680043.9.7433.98.%d.%d" % (cols, frames)
    meta = (element(2, 1, "OB", b"\0\1") + element(2, 2, "UI", "1.2.840.10008.5.1.4.1.1.7") +
            element(2, 3, "UI", uid) + element(2, 0x10, "UI", "1.2.840.10008.1.2.1"))
    meta = element(2, 0, "UL", struct.pack("<I", len(meta))) + meta
    data = (element(8, 0x16, "UI", "1.2.840.10008.5.1.4.1.1.7") + element(8, 0x18, "UI", uid) +
            element(0x28, 2, "US", struct.pack("<H", 1)) + element(0x28, 4, "CS", "MONOCHROME2") +
            element(0x28, 8, "IS", str(frames)) + element(0x28, 0x10, "US", struct.pack("<H", rows)) +
            element(0x28, 0x11, "US", struct.pack("<H", cols)) + element(0x28, 0x100, "US", struct.pack("<H", 16)) +
            element(0x28, 0x101, "US", struct.pack("<H", 16)) + element(0x28, 0x102, "US", struct.pack("<H", 15)) +
            element(0x28, 0x103, "US", struct.pack("<H", 0)) + element(0x7FE0, 0x10, "OW", pixels))
    path.write_bytes(b"\0" * 128 + b"DICM" + meta + data)


def ct_frames(rows, cols, frames):
    """Body-shaped discs of noisy tissue values on air, as CT frames look to a run-length coder; each frame has noise
    of its own, as the slices of a series do, so no frame's runs repeat another's."""
    y, x = np.mgrid[0:rows, 0:cols]
    inside = (x - cols / 2) ** 2 + (y - rows / 2) ** 2 < (rows * 0.45) ** 2
    rng = np.random.default_rng(7)
    return [np.where(inside, 1024 + 40 + rng.integers(-20, 21, size=(rows, cols)), 0).astype("<u2").tobytes()
            for _ in range(frames)]


def best_of(command, repeat=9, env=None, before=None):
    """Best wall time and best CPU time (user + system) of the program over `repeat` runs; `before` runs ahead of
    each one, untimed."""
    walls, cpus = [], []
    for _ in range(repeat):
        if before:
            before()
        usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        walls.append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus.append(after.ru_utime - usage.ru_utime + after.ru_stime - usage.ru_stime)
    return min(walls), min(cpus)


def removing(*paths):
    """A `before` hook that removes the outputs of the last run."""
    return lambda: [pathlib.Path(p).unlink(missing_ok=True) for p in paths]


def per_frame(make, frames, ours, theirs):
    """Per-frame wall and CPU cost as the difference between an N-frame and a 1-frame file, so that each
    program's start-up (dictionary loading, shared libraries) counts for neither; whole-run wall times are
    printed beside it. `ours` and `theirs` give (command, before hook) for a file."""
    one, many = make(1), make(frames)
    result = {}
    for side, command in (("ours", ours), ("theirs", theirs)):
        (command_one, before_one), (command_many, before_many) = command(one), command(many)
        wall_one, cpu_one = best_of(command_one, before=before_one)
        wall_many, cpu_many = best_of(command_many, before=before_many)
        result[side] = ((wall_many - wall_one) / (frames - 1), (cpu_many - cpu_one) / (frames - 1), wall_many)
    return result


def report(name, tool, frames, result):
    ours_wall, ours_cpu, ours_all = result["ours"]
    their_wall, their_cpu, their_all = result["theirs"]
    print("%s: ours %.2f ms/frame, %s %.2f ms/frame (ratio wall %.2f, CPU %.2f); whole run of %d frames: ours %.1f "
          "ms, %s %.1f ms" % (name, ours_wall * 1000, tool, their_wall * 1000, ours_wall / their_wall,
                              ours_cpu / their_cpu, frames, ours_all * 1000, tool, their_all * 1000))


def main():
    if not devtool.exists():
        print("tarn-devtool not built at %s" % devtool)
        return 1
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        os.environ["TARN_INSTALL_ROOT"] = str(folder)

        frames = 100
        ct = ct_frames(512, 512, frames)

        def make_rle(frames):
            native = folder / ("ct_native_%d.dcm" % frames)
            write_native(native, 512, 512, frames, b"".join(ct[:frames]))
            rle = folder / ("ct_rle_%d.dcm" % frames)
            subprocess.run(["dcmcrle", str(native), str(rle)], check=True)
            return rle

        ours_raw, drle = folder / "ours.raw", folder / "drle.dcm"
        report("RLE 512x512x16, both writing", "dcmdrle", frames, per_frame(
            make_rle, frames,
            lambda f: ([str(devtool), "decode", str(f), "all", str(ours_raw)], removing(ours_raw)),
            lambda f: (["dcmdrle", str(f), str(drle)], removing(drle))))

        rng = random.Random(3)
        big_frame = bytes(rng.getrandbits(8) for _ in range(2048 * 2048 * 2))

        def make_native(frames):
            native = folder / ("dx_native_%d.dcm" % frames)
            write_native(native, 2048, 2048, frames, big_frame * frames)
            return native

        frames = 12
        ours_big = folder / "ours_big.raw"
        written = folder / "written"
        written.mkdir()

        def dumped(f):
            return written / (f.name + ".0.raw")  # where dcmdump +W puts the pixel value

        report("native 2048x2048x16, both writing", "dcmdump +W", frames, per_frame(
            make_native, frames,
            lambda f: ([str(devtool), "decode", str(f), "all", str(ours_big)], removing(ours_big)),
            lambda f: (["dcmdump", "-q", "+W", str(written), str(f)], removing(dumped(f)))))
        report("native 2048x2048x16, neither writing", "dcmdump +M", frames, per_frame(
            make_native, frames,
            lambda f: ([str(devtool), "decode", str(f), "all", os.devnull], None),
            lambda f: (["dcmdump", "-q", "+M", str(f)], None)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Frame decoding of our DICOM layer against DCMTK's own tools on the same files in the same run:
an RLE CT series (512x512x16, dcmcrle-encoded) against dcmdrle, and native 2048x2048x16 frames against
dcmdump +W. Each tool runs as a whole process (read, decode, write); figures are per frame, best of 5."""
import os
import pathlib
import random
import struct
import subprocess
import sys
import tempfile
import time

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


def ct_like(rows, cols, frames):
    """A body-shaped disc of noisy tissue values on air, as CT frames look to a run-length coder."""
    rng = random.Random(7)
    row_bytes = []
    for y in range(rows):
        row = bytearray()
        for x in range(cols):
            inside = (x - cols / 2) ** 2 + (y - rows / 2) ** 2 < (rows * 0.45) ** 2
            value = 1024 + 40 + rng.randint(-20, 20) if inside else 0
            row += struct.pack("<H", value)
        row_bytes.append(bytes(row))
    frame = b"".join(row_bytes)
    return frame * frames


def best_of(command, repeat=5):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    if not devtool.exists():
        print("tarn-devtool not built at %s" % devtool)
        return 1
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        env_root = {"TARN_INSTALL_ROOT": str(folder)}
        os.environ.update(env_root)

        frames = 20
        native_ct = folder / "ct_native.dcm"
        write_native(native_ct, 512, 512, frames, ct_like(512, 512, 1) * frames)
        rle = folder / "ct_rle.dcm"
        subprocess.run(["dcmcrle", str(native_ct), str(rle)], check=True)
        ours = best_of([str(devtool), "decode", str(rle), "all", str(folder / "ours.raw")])
        theirs = best_of(["dcmdrle", str(rle), str(folder / "drle.dcm")])
        print("RLE 512x512x16, %d frames: ours %.2f ms/frame, dcmdrle %.2f ms/frame (ratio %.2f)"
              % (frames, ours * 1000 / frames, theirs * 1000 / frames, ours / theirs))

        big_frames = 4
        rng = random.Random(3)
        frame = bytes(rng.getrandbits(8) for _ in range(2048 * 2048 * 2))
        native = folder / "dx_native.dcm"
        write_native(native, 2048, 2048, big_frames, frame * big_frames)
        ours = best_of([str(devtool), "decode", str(native), "all", str(folder / "ours_big.raw")])
        theirs = best_of(["dcmdump", "-q", "+W", str(folder), str(native)])
        print("native 2048x2048x16, %d frames: ours %.2f ms/frame, dcmdump +W %.2f ms/frame (ratio %.2f)"
              % (big_frames, ours * 1000 / big_frames, theirs * 1000 / big_frames, ours / theirs))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""JPEG lossless and JPEG 2000 lossless coding and JPEG-LS lossless decoding of 100 CT frames (512x512x16) by our
DICOM layer against DCMTK's dcmcjpeg/dcmdjpeg/dcmdjpls and OpenJPEG's opj_compress/opj_decompress on the same
pixels in the same run. Each program runs as a whole process (read, code, write); the per-frame cost is the
difference between a 100-frame and a 1-frame run, so that start-up counts for neither side. Both decoders of
JPEG 2000 decode the same codestreams, opj_compress's: ours from a DICOM file that holds them as its frames. Our
files reach the disk before they take their name; the tools' files are synced after each run, so both sides' wall
time includes the flush. Best of 5 runs."""
import functools
import os
import pathlib
import random
import shlex
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from bench_dicom_decode import best_of as timed_best_of, element, write_native  # noqa: E402

build = pathlib.Path(os.environ.get("TARN_BUILD_DIR", pathlib.Path(__file__).resolve().parent.parent / "build"))
devtool = build / "tests" / "devtool" / "tarn-devtool"
ROWS = COLS = 512
FRAMES = 100
best_of = functools.partial(timed_best_of, repeat=5)


def ct_frames(count):
    """Body-shaped discs of noisy tissue on air; each frame a little different, as the slices of a series are."""
    rng = random.Random(11)
    base = []
    for y in range(ROWS):
        for x in range(COLS):
            inside = (x - COLS / 2) ** 2 + (y - ROWS / 2) ** 2 < (ROWS * 0.45) ** 2
            base.append(1024 + 40 + rng.randint(-30, 30) if inside else 0)
    frames = []
    for f in range(count):
        shift = f % 7
        frames.append(struct.pack("<%dH" % len(base), *[v + shift if v else 0 for v in base]))
    return frames


def write_encapsulated(path, rows, cols, codestreams, transfer_syntax):
    """A DICOM file holding the codestreams as the frames of its encapsulated pixel data (an empty offset table)."""
    uid = "1.2.826.0.1.3680043.9.7433.97.%d.%d" % (cols, len(codestreams))
    meta = (element(2, 1, "OB", b"\0\1") + element(2, 2, "UI", "1.2.840.10008.5.1.4.1.1.7") +
            element(2, 3, "UI", uid) + element(2, 0x10, "UI", transfer_syntax))
    meta = element(2, 0, "UL", struct.pack("<I", len(meta))) + meta
    data = (element(8, 0x16, "UI", "1.2.840.10008.5.1.4.1.1.7") + element(8, 0x18, "UI", uid) +
            element(0x28, 2, "US", struct.pack("<H", 1)) + element(0x28, 4, "CS", "MONOCHROME2") +
            element(0x28, 8, "IS", str(len(codestreams))) + element(0x28, 0x10, "US", struct.pack("<H", rows)) +
            element(0x28, 0x11, "US", struct.pack("<H", cols)) + element(0x28, 0x100, "US", struct.pack("<H", 16)) +
            element(0x28, 0x101, "US", struct.pack("<H", 16)) + element(0x28, 0x102, "US", struct.pack("<H", 15)) +
            element(0x28, 0x103, "US", struct.pack("<H", 0)))

    def item(value):
        return struct.pack("<HHI", 0xFFFE, 0xE000, len(value)) + value
    pixels = struct.pack("<HH2sHI", 0x7FE0, 0x10, b"OB", 0, 0xFFFFFFFF) + item(b"")
    for codestream in codestreams:
        pixels += item(codestream + b"\0" * (len(codestream) % 2))
    pixels += struct.pack("<HHI", 0xFFFE, 0xE0DD, 0)
    path.write_bytes(b"\0" * 128 + b"DICM" + meta + data + pixels)


def then_synced(args, written):
    """The tool's run followed by a flush of what it wrote (`written`: a path, or a folder and a pattern)."""
    if isinstance(written, tuple):
        target = shlex.quote(str(written[0])) + "/" + written[1]
    else:
        target = shlex.quote(str(written))
    return ["sh", "-c", '"$@" && sync -- ' + target, "sh", *[str(a) for a in args]]


def per_frame(one, many, which):
    return (many[which] - one[which]) / (FRAMES - 1)


def report(name, one, many, tool):
    ours_wall = per_frame(one[0], many[0], 0)
    theirs_wall = per_frame(one[1], many[1], 0)
    ours_cpu = per_frame(one[0], many[0], 1)
    theirs_cpu = per_frame(one[1], many[1], 1)
    print("%-26s ours %6.1f frames/s  %-14s %6.1f frames/s  ratio ours/theirs: wall %.2f, CPU %.2f"
          % (name, 1 / ours_wall, tool, 1 / theirs_wall, ours_wall / theirs_wall, ours_cpu / theirs_cpu))


def main():
    if not devtool.exists():
        print("tarn-devtool not built at %s" % devtool)
        return 1
    env = dict(os.environ)
    env.pop("OPJ_NUM_THREADS", None)  # both sides decode on one thread
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        env["TARN_INSTALL_ROOT"] = str(tmp)
        frames = ct_frames(FRAMES)
        times = {}
        for count in (1, FRAMES):
            d = tmp / str(count)
            d.mkdir()
            native = d / "native.dcm"
            write_native(native, ROWS, COLS, count, b"".join(frames[:count]))
            pgm = d / "pgm"
            pgm.mkdir()
            for i in range(count):
                header = b"P5\n%d %d\n65535\n" % (COLS, ROWS)
                samples = struct.unpack("<%dH" % (ROWS * COLS), frames[i])
                (pgm / ("f%03d.pgm" % i)).write_bytes(header + struct.pack(">%dH" % len(samples), *samples))
            j2k_dir = d / "j2k"
            j2k_dir.mkdir()
            ours_jpeg, theirs_jpeg = d / "ours-jpeg.dcm", d / "dcmtk-jpeg.dcm"
            ours_j2k = d / "ours-j2k.dcm"
            t = times.setdefault(count, {})
            t["jpeg-enc-ours"] = best_of([devtool, "convert", "--to", "jpeg-lossless", native, ours_jpeg], env=env)
            t["jpeg-enc-theirs"] = best_of(then_synced(["dcmcjpeg", native, theirs_jpeg], theirs_jpeg), env=env)
            t["jpeg-dec-ours"] = best_of([devtool, "convert", theirs_jpeg, d / "o.dcm"], env=env)
            t["jpeg-dec-theirs"] = best_of(then_synced(["dcmdjpeg", theirs_jpeg, d / "t.dcm"], d / "t.dcm"), env=env)
            jls = d / "dcmtk-jls.dcm"
            subprocess.run(["dcmcjpls", native, jls], check=True)
            t["jls-dec-ours"] = best_of([devtool, "convert", jls, d / "o-jls.dcm"], env=env)
            t["jls-dec-theirs"] = best_of(then_synced(["dcmdjpls", jls, d / "t-jls.dcm"], d / "t-jls.dcm"), env=env)
            t["j2k-enc-ours"] = best_of([devtool, "convert", "--to", "j2k-lossless", native, ours_j2k], env=env)
            # With -ImgDir the OpenJPEG tools write each result beside its source (the decoder names its grey
            # pictures .ppm), so each run starts clean.
            def clean(folder, suffix):
                return lambda: [p.unlink() for p in folder.glob("*" + suffix)]
            t["j2k-enc-theirs"] = best_of(
                then_synced(["opj_compress", "-ImgDir", pgm, "-OutFor", "j2k"], (pgm, "*.j2k")), env=env,
                before=clean(pgm, ".j2k"))
            for p in pgm.glob("*.j2k"):
                p.rename(j2k_dir / p.name)
            # Both decoders read the tool's codestreams.
            tool_j2k = d / "opj-j2k.dcm"
            write_encapsulated(tool_j2k, ROWS, COLS, [p.read_bytes() for p in sorted(j2k_dir.glob("*.j2k"))],
                               "1.2.840.10008.1.2.4.90")
            t["j2k-dec-ours"] = best_of([devtool, "convert", tool_j2k, d / "o2.dcm"], env=env)
            t["j2k-dec-theirs"] = best_of(
                then_synced(["opj_decompress", "-ImgDir", j2k_dir, "-OutFor", "pgm"], (j2k_dir, "*.ppm")), env=env,
                before=clean(j2k_dir, ".ppm"))
        print("%d frames of %dx%d x 16 bit, per-frame cost (100-frame run minus 1-frame run)" % (FRAMES, COLS, ROWS))
        print("(wall includes the flush to disk on both sides: ours before each file takes its name, the tools' after)")
        for key, tool in (("jpeg-enc", "dcmcjpeg"), ("jpeg-dec", "dcmdjpeg"), ("jls-dec", "dcmdjpls"),
                          ("j2k-enc", "opj_compress"), ("j2k-dec", "opj_decompress")):
            report({"jpeg-enc": "JPEG lossless encode", "jpeg-dec": "JPEG lossless decode",
                    "jls-dec": "JPEG-LS lossless decode", "j2k-enc": "JPEG 2000 lossless encode",
                    "j2k-dec": "JPEG 2000 lossless decode"}[key],
                   (times[1][key + "-ours"], times[1][key + "-theirs"]),
                   (times[FRAMES][key + "-ours"], times[FRAMES][key + "-theirs"]), tool)
        print("whole 100-frame runs, wall s: " + ", ".join("%s %.2f" % (k, v[0]) for k, v in times[FRAMES].items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""DICOM file-set export against DCMTK and GDCM on the same files in the same run, on 512x512x16 CT slices.
Format 1 (images kept as they are): 100, 1,000, 2,000 and 3,000 images exported by us against copying the same
files and running dcmmkdir over the copies, alternating, median of TARN_BENCH_REPEATS rounds (default 5); with how
long one DICOMDIR update takes in the first and in the last tenth of the export, which stays flat when each
update costs the same whatever the size of the set. Both sides end with their own files on disk, each file and
folder synced on its own, 16 at a time (our export does that itself; the copy's are synced after dcmmkdir), and
every round starts with nothing of another's left to write back. Formats 2 (lossless JPEG) and 3 (lossless JPEG
2000): one run of TARN_BENCH_EXPORT_IMAGES images (default 1,000) against dcmcjpeg or gdcmconv --j2k on each file
and then dcmmkdir; the tools start once per file, so they are also shown without that start-up (the median time
of the tool on a 16 x 16 image, taken once for each file). Overlays: 1,000 slices carrying 20 general annotations,
and 500 carrying 20 chiropractic ones (a mix holding 3 templates, and one holding 8), exported with their overlay
drawn, against the same slices exported without annotations. Ratios are ours/theirs: below 1 we are faster. The
load average is printed with each figure. When our encoders are missing, formats 2 and 3 are left out."""
import os
import pathlib
import shutil
from concurrent.futures import ThreadPoolExecutor
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent / "tests" / "e2e"))
from every_kind import CHIRO_KINDS, document, kind_elements  # noqa: E402
from export_fixtures import ct_dataset, write  # noqa: E402

build = pathlib.Path(os.environ.get("TARN_BUILD_DIR", here.parent / "build"))
devtool = build / "tests" / "devtool" / "tarn-devtool"
COUNT = int(os.environ.get("TARN_BENCH_EXPORT_IMAGES", "1000"))
REPEATS = max(5, int(os.environ.get("TARN_BENCH_REPEATS", "5")))
FORMAT1_SIZES = [100, 1000, 2000, 3000]
SYNCS_AT_ONCE = 16  # as many as our export syncs at a time


def load():
    return "load %.2f" % os.getloadavg()[0]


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


def ours(files, out, fmt, *options):
    elapsed, stdout = timed([devtool, "export", "--timing", "--format", fmt, "--out", out, *options, *files])
    figures = {}
    for line in stdout.splitlines():
        key, _, rest = line.partition(" ")
        figures[key] = rest
    return {"total": elapsed, "dicomdir": float(figures["dicomdir-seconds"]), "sync": float(figures["sync-seconds"]),
            "per_tenth": [float(v) for v in figures["dicomdir-per-tenth"].split()]}


def sync_tree(folder):
    """Each file and folder under folder on disk, each synced on its own, SYNCS_AT_ONCE at a time, as our export
    syncs its set."""
    paths = [folder]
    for root, dirs, names in os.walk(folder):
        paths += [pathlib.Path(root) / name for name in dirs + names]

    def sync(path):
        descriptor = os.open(path, os.O_RDONLY)
        try:
            os.fsync(descriptor)
        finally:
            os.close(descriptor)
    with ThreadPoolExecutor(SYNCS_AT_ONCE) as pool:
        list(pool.map(sync, paths))


def theirs(files, out, fmt):
    """Converts or copies the files, runs dcmmkdir and syncs what they wrote: (whole time, dcmmkdir, sync)."""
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
    started = time.perf_counter()
    sync_tree(out)
    synced = time.perf_counter() - started
    return convert + mkdir + synced, mkdir, synced


def tool_start_up(tmp, fmt):
    """The median time the tool takes on a 16 x 16 image: what each of its runs costs before it converts anything
    (loading its dictionaries, above all). gdcmconv's JPEG 2000 encoder crashes on images narrower than 16 pixels."""
    tiny = write(ct_dataset("TINY", rows=16, cols=16), tmp / "tiny.dcm")
    runs = []
    for _ in range(9):
        target = tmp / "tiny-out.dcm"
        runs.append(timed(["dcmcjpeg", tiny, target] if fmt == 2 else ["gdcmconv", "--j2k", tiny, target])[0])
        target.unlink()
    return statistics.median(runs)


def format1(files, tmp):
    print("format 1 (images as they are) against copying the files + dcmmkdir, both synced; median of %d "
          "alternating rounds" % REPEATS)
    for count in [n for n in FORMAT1_SIZES if n <= len(files)]:
        subset = files[:count]
        our_runs, their_runs, ratios = [], [], []
        for _ in range(REPEATS):
            os.sync()
            our_runs.append(ours(subset, tmp / "ours1", 1))
            shutil.rmtree(tmp / "ours1")
            os.sync()
            their_runs.append(theirs(subset, tmp / "theirs1", 1))
            shutil.rmtree(tmp / "theirs1")
            ratios.append(our_runs[-1]["total"] / their_runs[-1][0])
        our_total = statistics.median(r["total"] for r in our_runs)
        their_total = statistics.median(r[0] for r in their_runs)
        first = statistics.median(r["per_tenth"][0] for r in our_runs)
        last = statistics.median(r["per_tenth"][-1] for r in our_runs)
        print("format 1, %5d images: ours %.2f s (DICOMDIR updates %.2f s, final sync %.2f s), copy + dcmmkdir + sync "
              "%.2f s (dcmmkdir %.2f s, sync %.2f s), ratio ours/theirs %.2f%s (rounds %s; %s)" %
              (count, our_total, statistics.median(r["dicomdir"] for r in our_runs),
               statistics.median(r["sync"] for r in our_runs), their_total,
               statistics.median(r[1] for r in their_runs), statistics.median(r[2] for r in their_runs),
               our_total / their_total, " (target at most 0.50)" if count == 1000 else "",
               " ".join("%.2f" % r for r in ratios), load()))
        print("format 1, %5d images: one DICOMDIR update, first tenth %.3f ms, last tenth %.3f ms, last/first %.2f" %
              (count, first * 1000, last * 1000, last / first if first > 0 else float("nan")))


def general_annotations():
    """Twenty general annotations as a reader leaves them on a slice: lines, measures, angles, boxes, ellipses,
    arrows, circles, a text, two elliptical ROIs with statistics and a Cobb angle."""
    kinds = [("TA_ANNO_LINE", 2), ("TA_ANNO_MEASURE", 2), ("TA_ANNO_ANGLE", 3), ("TA_ANNO_BOX", 2),
             ("TA_ANNO_ELLIPSE", 2), ("TA_ANNO_ARROW", 2), ("TA_ANNO_CIRCLE", 2), ("TA_ANNO_TEXT", 1)]
    shapes = []
    for k in range(17):
        kind, count = kinds[k % len(kinds)]
        x, y = 40 + (k * 97) % 400, 40 + (k * 181) % 400
        shapes.append((kind, [(x, y), (x + 60 + k * 3, y + 40 + k * 2), (x + 20, y + 90)][:count]))
    shapes += [("TA_ANNO_ROI", [(100, 120), (260, 240)]), ("TA_ANNO_ROI", [(300, 300), (420, 460)]),
               ("TA_ANNO_COBBANGLE", [(100, 100), (300, 130), (120, 380), (310, 340), (420, 240)])]
    return "<annotations>%s</annotations>" % "".join(
        '<annotation type="%s" colorset="0" id="b%d"><points count="%d">%s</points></annotation>' %
        (kind, i, len(points), "".join('<point x="%d" y="%d"/>' % p for p in points))
        for i, (kind, points) in enumerate(shapes))


def chiropractic_annotations():
    """Twenty chiropractic annotations spread evenly over the chiropractic kinds (lines, angles, curves, the
    upper-cervical tools, templates and report boxes), each with the points and children it has once placed,
    on a 5 x 5 grid of the slice. Three of them are templates."""
    chosen = [CHIRO_KINDS[i * len(CHIRO_KINDS) // 20] for i in range(20)]
    return document(kind_elements(512, kinds=chosen, grid=5)), [kind[0] for kind in chosen]


def template_heavy_annotations():
    """Twenty chiropractic annotations of which 8 are templates (every other template kind) and 12 are spread
    evenly over the other kinds, from the first to the last (the relative-angle table), on a 5 x 5 grid."""
    templates = [kind for kind in CHIRO_KINDS if "_T_" in kind[0] or kind[0].endswith("CEPHMARK")]
    others = [kind for kind in CHIRO_KINDS if kind not in templates]
    chosen = templates[::2][:8] + [others[round(i * (len(others) - 1) / 11)] for i in range(12)]
    return document(kind_elements(512, kinds=chosen, grid=5)), [kind[0] for kind in chosen]


def overlays(files, tmp, label, xml):
    """The same slices exported with their annotations drawn into an overlay, against exporting them bare."""
    import pydicom
    folder = tmp / "annotated"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    annotated = []
    for path in files:
        ds = pydicom.dcmread(str(path))
        ds.add_new(0x21110010, "LO", "TARN PRIVATE")
        ds.add_new(0x21111010, "UT", xml)
        annotated.append(folder / path.name)
        ds.save_as(str(annotated[-1]))
    bare, drawn = [], []
    for _ in range(REPEATS):
        # Each starts with nothing of an earlier export left to write back to the disk.
        os.sync()
        bare.append(ours(files, tmp / "bare", 1)["total"])
        shutil.rmtree(tmp / "bare")
        os.sync()
        drawn.append(ours(annotated, tmp / "drawn", 1, "--annotation-overlay")["total"])
        shutil.rmtree(tmp / "drawn")
    drawn_ms = statistics.median(drawn) * 1000 / len(files)
    bare_ms = statistics.median(bare) * 1000 / len(files)
    print("overlays, %d images 512x512 with %s: %.2f ms an image, without annotations %.2f ms, overlay cost "
          "%.2f ms an image, ratio %.2f (target at most 2.00; median of %d alternating rounds, rounds %s; %s)" %
          (len(files), label, drawn_ms, bare_ms, drawn_ms - bare_ms, drawn_ms / bare_ms, REPEATS,
           " ".join("%.2f" % (d / b) for d, b in zip(drawn, bare)), load()))


def main():
    print("load average: %.2f %.2f %.2f" % os.getloadavg())
    with tempfile.TemporaryDirectory(prefix="tarn-bench-export-") as tmp:
        tmp = pathlib.Path(tmp)
        source = tmp / "src"
        source.mkdir()
        started = time.perf_counter()
        files = ct_slices(source, max(COUNT, max(FORMAT1_SIZES)))
        print("fixture: %d CT slices 512x512x16 made in %.1f s" % (len(files), time.perf_counter() - started))
        format1(files, tmp)
        overlays(files[:1000], tmp, "20 general annotations", general_annotations())
        chiro_xml, chiro_kinds = chiropractic_annotations()
        print("chiropractic overlay kinds: %s" % " ".join(chiro_kinds))
        overlays(files[:500], tmp, "20 chiropractic annotations (3 templates)", chiro_xml)
        heavy_xml, heavy_kinds = template_heavy_annotations()
        print("chiropractic overlay kinds, 8 templates: %s" % " ".join(heavy_kinds))
        overlays(files[:500], tmp, "20 chiropractic annotations (8 templates)", heavy_xml)
        probe = subprocess.run([str(devtool), "export", "--format", "3", "--out", str(tmp / "probe"), str(files[0])],
                               capture_output=True, text=True)
        if probe.returncode != 0:
            print("our JPEG and JPEG 2000 encoders are not built in: formats 2 and 3 left out")
            return
        files = files[:COUNT]
        for fmt in [2, 3]:
            os.sync()
            run = ours(files, tmp / ("ours%d" % fmt), fmt)
            other = {2: "dcmcjpeg + dcmmkdir + sync", 3: "gdcmconv --j2k + dcmmkdir + sync"}[fmt]
            os.sync()
            their_total, their_mkdir, their_sync = theirs(files, tmp / ("theirs%d" % fmt), fmt)
            start_up = tool_start_up(tmp, fmt)
            # The tool starts once for each file; dcmmkdir once.
            their_work = their_total - COUNT * start_up
            print("format %d, %d images: ours %.1f images/s (%.2f s, DICOMDIR updates %.2f s, final sync %.2f s), "
                  "%s %.1f images/s (%.2f s, of which dcmmkdir %.2f s, sync %.2f s), ratio ours/theirs %.2f; "
                  "the tool starts in %.1f ms, %d times: without its start-up %.2f s, ratio %.2f (%s)" %
                  (fmt, COUNT, COUNT / run["total"], run["total"], run["dicomdir"], run["sync"], other,
                   COUNT / their_total, their_total, their_mkdir, their_sync, run["total"] / their_total,
                   start_up * 1000, COUNT, their_work, run["total"] / their_work, load()))
            print("format %d: one DICOMDIR update per tenth of the run (ms): %s" %
                  (fmt, " ".join("%.3f" % (v * 1000) for v in run["per_tenth"])))
            shutil.rmtree(tmp / ("ours%d" % fmt))
            shutil.rmtree(tmp / ("theirs%d" % fmt))
    print("load average: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()

"""Uncompressed caching against hostile and long rewrites, seen from outside: JPEG-LS images whose scans end
without their end marker (the kept fuzz inputs, each declaring a 16 x 16 frame) are refused at once instead of
keeping a core busy for many seconds each; `quit`, SIGTERM and SIGINT end the service within 2 seconds whatever
rewrites are under way; and a rewrite that a shutdown stopped is done after the next start."""
import io
import pathlib
import signal
import subprocess
import time

import numpy
import pydicom

from dicom_fixtures import encapsulated, file_transfer_syntax
from harness import db_rows, make_dicom, pipe_command, prefetch_document, run_devtool, wait_until

STOP_BOUND = 2.0
EXPLICIT = "1.2.840.10008.1.2.1"
JPEG_LS_LOSSLESS = "1.2.840.10008.1.2.4.80"
KEPT = pathlib.Path(__file__).resolve().parents[2] / "fuzz" / "regressions" / "fuzz_jpegls"


def frame_header(stream):
    """(rows, columns, components, precision) of a JPEG-LS stream's frame header."""
    at = stream.index(b"\xff\xf7")
    precision = stream[at + 4]
    rows = int.from_bytes(stream[at + 5:at + 7], "big")
    columns = int.from_bytes(stream[at + 7:at + 9], "big")
    return rows, columns, stream[at + 9], precision


def jpeg_ls_image(folder, sop, stream):
    """The bytes of a Part 10 file whose one frame is `stream`, described as the stream's header describes it."""
    rows, columns, components, precision = frame_header(stream)
    path = encapsulated(folder / (sop + ".dcm"), rows, columns, components, precision,
                        "RGB" if components == 3 else "MONOCHROME2", JPEG_LS_LOSSLESS, [stream], sop=sop)
    return path.read_bytes()


def serve_study(server, study, images):
    for sop, data in images.items():
        server.bodies["/img/P/%s/SE/%s" % (study, sop)] = data
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"),
                                                   [("P", study, "N", "20200101", None, {"SE": list(images)})])


def all_stored(root, count):
    return wait_until(lambda: db_rows(root, "select count(*) from tarn_images where progress = 100") == [(count,)],
                      timeout=60)


def stop_time(s, root, how):
    """Seconds from the stop request until the process has ended; its exit status must be 0."""
    started = time.monotonic()
    if how == "quit":
        pipe_command(root, "quit", read_reply=False)
    else:
        s.proc.send_signal(how)
    assert s.proc.wait(timeout=120) == 0
    return time.monotonic() - started


def test_cut_jpeg_ls_scans_are_refused_at_once_and_the_service_stops_at_once(root, service, server, tmp_path):
    streams = sorted(KEPT.iterdir())
    assert len(streams) >= 6
    sops = ["1.2.826.0.1.3680043.9.7433.66.%d" % n for n in range(len(streams))]
    images = {sop: jpeg_ls_image(tmp_path, sop, p.read_bytes()) for sop, p in zip(sops, streams)}
    root.write_settings(options={"cacheuncompressed": 1})
    serve_study(server, "S.66", images)

    s = service().wait_ready()
    pipe_command(root, server.url("/list.xml"))
    assert all_stored(root, len(images))
    # Stopped while the rewrites of the hostile images start: they must not hold the stop.
    elapsed = stop_time(s, root, "quit")
    assert elapsed < STOP_BOUND, elapsed

    # The next start rewrites what the stop left; each hostile frame is refused at once.
    s = service().wait_ready()
    assert wait_until(lambda: root.log().count("JPEG-LS stream refused") >= len(images), timeout=5), root.log()
    elapsed = stop_time(s, root, signal.SIGINT)
    assert elapsed < STOP_BOUND, elapsed
    for sop, data in images.items():
        assert (root.cache / "S.66" / sop).read_bytes() == data  # left as served: compressed, valid
    assert not [p for p in root.cache.rglob("*") if p.name.endswith("tmp")]


def native_image(path, sop, rows, columns, frames=1, seed=0):
    """12-bit samples of a gradient with a little noise, as a radiograph has, in native frames."""
    ds = pydicom.dcmread(io.BytesIO(make_dicom("S.67", "SE", sop)))
    y, x = numpy.mgrid[0:rows, 0:columns]
    noise = numpy.random.default_rng(seed).integers(0, 8, size=(frames, rows, columns))
    ds.Rows, ds.Columns = rows, columns
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.PixelData = (((x + y) % 4096 + noise) & 0xFFF).astype("<u2").tobytes()
    ds.save_as(str(path))
    return path


def test_a_rewrite_stopped_by_a_shutdown_is_done_after_the_next_start(root, service, server, tmp_path):
    # JPEG 2000, the slowest frames to decode: many frames of 256 x 256, whose rewrites are still under way at the
    # stop and end at their next frame, and one frame of 4096 x 4096 that takes seconds to decode and is not
    # waited for.
    natives = {}
    for n in range(8):
        sop = "1.2.826.0.1.3680043.9.7433.67.%d" % n
        natives[sop] = native_image(tmp_path / ("native-%d.dcm" % n), sop, 256, 256, frames=60, seed=n)
    big = "1.2.826.0.1.3680043.9.7433.67.99"
    natives[big] = native_image(tmp_path / "native-big.dcm", big, 4096, 4096)
    images = {}
    for sop, native in natives.items():
        j2k = tmp_path / ("j2k-%s.dcm" % sop)
        run_devtool("convert", "--to", "j2k-lossless", native, j2k, root=tmp_path)
        images[sop] = j2k.read_bytes()
    root.write_settings(options={"cacheuncompressed": 1})
    serve_study(server, "S.67", images)
    cached = {sop: root.cache / "S.67" / sop for sop in images}

    s = service().wait_ready()
    pipe_command(root, server.url("/list.xml"))
    assert all_stored(root, len(images))
    elapsed = stop_time(s, root, signal.SIGTERM)
    assert elapsed < STOP_BOUND, elapsed
    left = [sop for sop, path in cached.items() if file_transfer_syntax(path) != EXPLICIT]
    assert left, "every rewrite ended before the stop: nothing was left for the next start"
    for sop in left:
        assert cached[sop].read_bytes() == images[sop]  # the compressed file, as served

    s = service().wait_ready()
    assert wait_until(lambda: all(file_transfer_syntax(p) == EXPLICIT for p in cached.values()), timeout=120), \
        {sop: file_transfer_syntax(p) for sop, p in cached.items()}
    assert "INFO: Rewriting %d cached images uncompressed that the last run left unfinished" % len(left) in root.log()
    for sop, path in cached.items():
        assert pydicom.dcmread(str(path)).PixelData == pydicom.dcmread(str(natives[sop])).PixelData, sop
        assert "yes" in subprocess.run(["dcmftest", str(path)], capture_output=True, text=True).stdout
    assert stop_time(s, root, "quit") < STOP_BOUND
    assert not [p for p in root.cache.rglob("*") if p.name.endswith("tmp")]
    assert not (root.path / "data" / "unfinished-rewrites").exists()

"""Uncompressed caching seen from outside: with cacheuncompressed 1, compressed images prefetched over HTTP end
in the viewer cache as explicit VR little endian with the same pixels, the cache file never goes missing while it
is rewritten, and nothing temporary is left behind."""
import os
import subprocess
import threading

from dicom_fixtures import dcmdump_pixels
from harness import db_rows, make_dicom, pipe_command, prefetch_document, wait_until


def transfer_syntax(path):
    out = subprocess.run(["dcmdump", "-q", "-M", "-Un", "+P", "0002,0010", str(path)], capture_output=True,
                         text=True).stdout
    return out.split("[", 1)[1].split("]", 1)[0] if "[" in out else ""


def compressed(tmp_path, name, tool, options, rows=256, columns=256):
    source = tmp_path / (name + "-native.dcm")
    source.write_bytes(make_dicom("1.2.826.0.1.3680043.9.7433.95.1", "1.2.826.0.1.3680043.9.7433.95.2", name,
                                  rows=rows, columns=columns, seed=7))
    # every bit of the samples is pixel data, so the comparison covers all 16 of them
    subprocess.run(["dcmodify", "-nb", "-m", "(0028,0101)=16", "-m", "(0028,0102)=15", str(source)], check=True,
                   capture_output=True)
    out = tmp_path / (name + ".dcm")
    subprocess.run([tool, *options, str(source), str(out)], check=True, capture_output=True)
    return source, out


def test_compressed_downloads_are_cached_native_and_never_missing(root, service, server, tmp_path):
    root.write_settings(options={"cacheuncompressed": 1})
    images = {
        "1.9.1": compressed(tmp_path, "1.9.1", "dcmcjpeg", []),            # JPEG lossless, first-order prediction
        "1.9.2": compressed(tmp_path, "1.9.2", "dcmcrle", []),             # RLE
        "1.9.3": compressed(tmp_path, "1.9.3", "dcmconv", ["+ti"]),        # already native, implicit VR
    }
    for sop, (_, path) in images.items():
        server.bodies[f"/img/P/S.1/SE.1/{sop}"] = path.read_bytes()
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"),
                                                   [("P", "S.1", "N", "20200101", None, {"SE.1": list(images)})])
    assert transfer_syntax(images["1.9.1"][1]) == "1.2.840.10008.1.2.4.70"

    watched = root.cache / "S.1" / "1.9.1"
    stop = threading.Event()
    seen, missing = [0], [0]

    def watch():
        while not stop.is_set():
            if os.path.exists(watched):
                seen[0] += 1
            elif seen[0]:
                missing[0] += 1

    watcher = threading.Thread(target=watch, daemon=True)
    watcher.start()
    s = service().wait_ready()
    try:
        pipe_command(root, server.url("/list.xml"))
        assert wait_until(lambda: db_rows(root, "select count(*) from tarn_images where progress = 100") == [(3,)],
                          timeout=30), db_rows(root, "select uid, progress from tarn_images")
        cached = {sop: root.cache / "S.1" / sop for sop in images}
        assert wait_until(lambda: all(transfer_syntax(p) == "1.2.840.10008.1.2.1" for p in cached.values()),
                          timeout=30), {sop: transfer_syntax(p) for sop, p in cached.items()}
    finally:
        stop.set()
        watcher.join()
    assert seen[0] > 0 and missing[0] == 0
    for sop, (source, _) in images.items():
        folder = tmp_path / ("px-" + sop)
        folder.mkdir()
        (folder / "a").mkdir()
        (folder / "b").mkdir()
        assert dcmdump_pixels(cached[sop], folder / "a") == dcmdump_pixels(source, folder / "b"), sop
        assert "yes" in subprocess.run(["dcmftest", str(cached[sop])], capture_output=True, text=True).stdout
    leftovers = [p.name for p in root.cache.rglob("*") if p.name.endswith(("tmp", ".download")) or ".download-" in p.name]
    assert leftovers == []
    s.stop()
    log = root.log()
    assert "Failed to uncompress" not in log and "ERROR: Exception" not in log, log
    assert not [p for p in root.cache.rglob("*") if p.name.endswith("tmp")]


def test_without_the_option_the_download_stays_as_served(root, service, server, tmp_path):
    _, path = compressed(tmp_path, "1.9.9", "dcmcjpeg", [], rows=32, columns=32)
    server.bodies["/img/P/S.2/SE.2/1.9.9"] = path.read_bytes()
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"),
                                                   [("P", "S.2", "N", "20200101", None, {"SE.2": ["1.9.9"]})])
    s = service().wait_ready()
    pipe_command(root, server.url("/list.xml"))
    assert wait_until(lambda: db_rows(root, "select progress from tarn_images") == [(100,)], timeout=30)
    assert (root.cache / "S.2" / "1.9.9").read_bytes() == path.read_bytes()
    s.stop()

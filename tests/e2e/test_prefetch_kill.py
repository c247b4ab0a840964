"""A prefetch killed with SIGKILL at a random moment, then started again: every image ends at 100 with its
whole file (fetched again when it was not finished), the cache never holds a file that is not whole under an
image's name, and nothing temporary or without its row is left."""
import random

import pytest

from harness import db_rows, make_dicom, pipe_command, prefetch_document, wait_until

STUDY, SERIES = "7.1", "7.1.1"


def distinct_images(count):
    """count valid DICOM files that differ in their last bytes (pixel data), so each file can be checked whole."""
    template = make_dicom(STUDY, SERIES, f"{SERIES}.0", rows=32, columns=32)
    return {f"{SERIES}.{i}": template[:-8] + i.to_bytes(8, "little") for i in range(count)}


def cached_files(root):
    folder = root.cache / STUDY
    return {p.name: p.read_bytes() for p in folder.iterdir()} if folder.exists() else {}


@pytest.mark.parametrize("count", [2000, 20000])
def test_kill_during_a_prefetch_then_a_restart_ends_with_every_image_whole(root, service, server, count):
    images = distinct_images(count)
    for sop, data in images.items():
        server.bodies[f"/img/P1/{STUDY}/{SERIES}/{sop}"] = data
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"),
                                                   [("P1", STUDY, "N", "20200101", None, {SERIES: list(images)})])
    seed = random.randrange(1 << 30)
    kill_after = random.Random(seed).randrange(1, count)  # images at 100 when the service is killed
    first = service().wait_ready()
    pipe_command(root, "add " + server.url("/list.xml"))

    def done():
        rows = db_rows(root, "select count(*) from tarn_images where progress = 100")
        return rows[0][0] if rows else 0

    assert wait_until(lambda: done() >= kill_after, timeout=300, interval=0.01), (seed, done())
    first.kill()

    # Right after the kill: a row at 100 has its whole file, and an image's name only ever holds a whole file.
    at_100 = {uid for (uid,) in db_rows(root, "select uid from tarn_images where progress = 100")}
    files = cached_files(root)
    assert at_100 <= set(files), (seed, sorted(at_100 - set(files))[:5])
    broken = [name for name, data in files.items() if name in images and data != images[name]]
    assert broken == [], (seed, broken[:5])
    strangers = [name for name in files if name not in images and ".part" not in name]
    assert strangers == [], (seed, strangers[:5])

    second = service().wait_ready()
    assert wait_until(lambda: done() == count, timeout=600, interval=0.2), (seed, done())
    assert db_rows(root, "select count(*) from tarn_images") == [(count,)]
    files = cached_files(root)
    assert set(files) == set(images), (seed, sorted(set(files) ^ set(images))[:5])
    broken = [name for name, data in files.items() if data != images[name]]
    assert broken == [], (seed, broken[:5])
    second.stop()

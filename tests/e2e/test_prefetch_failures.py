"""Images that fail are counted down and given up; outcomes that could not be recorded are recorded later."""
import struct
import time

from harness import clean_env, db_rows, make_dicom, pipe_command, prefetch_document, publish_study, wait_until


def test_missing_image_counts_down_to_minus_25_and_is_not_asked_again(root, service, server):
    study = publish_study(server, "P1", "9.1", {"9.1.1": ["9.1.1.1", "9.1.1.2"]}, missing=("9.1.1.2",))
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), [study])
    # Load-thread passes of 100 ms instead of a second: 25 attempts take seconds.
    env = clean_env(root.path)
    env["TARN_TEST_SECOND_MS"] = "100"
    s = service(env=env).wait_ready()
    pipe_command(root, "add " + server.url("/list.xml"))
    missing_path = "/img/P1/9.1/9.1.1/9.1.1.2"
    assert wait_until(lambda: db_rows(root, "select progress from tarn_images where uid='9.1.1.2'") == [(-25,)],
                      timeout=30)
    asked = server.count(missing_path)
    assert asked == 25
    time.sleep(1)  # ten passes
    assert server.count(missing_path) == asked
    log = root.log()
    assert "ERROR: Loading Failed 9.1.1.2 attempts 1" in log
    assert "ERROR: Loading Failed 9.1.1.2 attempts 25" in log
    assert "INFO: Download Data Dump START:" in log and "404 Not Found" in log
    assert not (root.cache / "9.1" / "9.1.1.2").exists()
    assert (root.cache / "9.1" / "9.1.1.1").exists()
    assert pipe_command(root, "status 9.1") == b"37\x00"  # (100 + -25) / 2, as an integer mean
    s.stop()


def nested_sequences(levels):
    """Undefined-length sequences nested `levels` deep (explicit VR little endian), closed again."""
    opening = (struct.pack("<HH", 0xFFFA, 0xFFFA) + b"SQ\0\0" + struct.pack("<I", 0xFFFFFFFF)
               + struct.pack("<HHI", 0xFFFE, 0xE000, 0xFFFFFFFF))
    closing = struct.pack("<HHI", 0xFFFE, 0xE00D, 0) + struct.pack("<HHI", 0xFFFE, 0xE0DD, 0)
    return opening * levels + closing * levels


def test_an_image_nested_too_deep_is_a_failed_attempt_and_the_service_goes_on(root, service, server):
    study = publish_study(server, "P1", "9.2", {"9.2.1": ["9.2.1.1", "9.2.1.2"]})
    nested_path = "/img/P1/9.2/9.2.1/9.2.1.2"
    server.bodies[nested_path] += nested_sequences(10000)  # about 360 KB
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), [study])
    s = service().wait_ready()
    pipe_command(root, "add " + server.url("/list.xml"))

    def progress(uid):
        rows = db_rows(root, "select progress from tarn_images where uid=?", (uid,))
        return rows[0][0] if rows else None

    # Counted down attempt after attempt by the same process: the first did not take it down.
    assert wait_until(lambda: (progress("9.2.1.2") or 0) <= -2, timeout=60), root.log()
    assert s.proc.poll() is None
    assert progress("9.2.1.1") == 100
    log = root.log()
    assert "nested deeper than 64 levels" in log
    assert "ERROR: Loading Failed 9.2.1.2 attempts 1" in log
    assert "ERROR: Loading Failed 9.2.1.2 attempts 2" in log
    assert not (root.cache / "9.2" / "9.2.1.2").exists()
    s.stop()


def test_progress_that_could_not_be_written_is_written_once_the_database_takes_writes_again(root, service, server):
    """While another program holds the database's write lock for longer than the service waits, finished
    downloads cannot be recorded; once the lock is gone every image still reaches 100, without a restart."""
    import sqlite3

    sops = [f"9.2.1.{i}" for i in range(8)]
    study = publish_study(server, "P1", "9.2", {"9.2.1": sops})
    for sop in sops:
        path = f"/img/P1/9.2/9.2.1/{sop}"
        body = server.bodies[path]
        server.bodies[path] = lambda body=body: time.sleep(1.5) or body
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), [study])
    s = service().wait_ready()
    pipe_command(root, "add " + server.url("/list.xml"))
    assert wait_until(lambda: db_rows(root, "select count(*) from tarn_images where progress = 1") == [(8,)],
                      timeout=30, interval=0.02), db_rows(root, "select uid, progress from tarn_images")
    blocker = sqlite3.connect(root.db_path, isolation_level=None)
    blocker.execute("BEGIN IMMEDIATE")
    time.sleep(8)  # every download ends, and every write of its outcome gives up, within this time
    blocker.execute("ROLLBACK")
    blocker.close()
    assert wait_until(lambda: db_rows(root, "select count(*) from tarn_images where progress = 100") == [(8,)],
                      timeout=60), db_rows(root, "select uid, progress from tarn_images")
    for sop in sops:
        assert (root.cache / "9.2" / sop).read_bytes() == make_dicom("9.2", "9.2.1", sop, seed=sops.index(sop))
    s.stop()

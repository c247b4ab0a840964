"""The user's pause of the prefetch road, seen from outside."""
import time

from harness import db_rows, pipe_command, prefetch_document, publish_study, wait_until


def test_pause_holds_downloads_until_resume(root, service, server):
    study = publish_study(server, "P1", "7.1", {"7.1.1": ["7.1.1.1"]})
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), [study])
    s = service().wait_ready()
    pipe_command(root, "pause")
    pipe_command(root, server.url("/list.xml"))
    assert wait_until(lambda: db_rows(root, "select count(*) from tarn_images")[0][0] == 1, timeout=15)
    time.sleep(60)
    assert server.count("/img/P1/7.1/7.1.1/7.1.1.1") == 0
    assert db_rows(root, "select progress from tarn_images") == [(0,)]
    pipe_command(root, "resume")
    assert wait_until(lambda: db_rows(root, "select progress from tarn_images") == [(100,)], timeout=3)
    s.stop()

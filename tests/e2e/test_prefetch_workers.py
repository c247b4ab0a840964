"""The download workers seen from outside: one download per image at a time, a study removed while its image
downloads, and rows a previous run left behind."""
import sqlite3
import threading
import time

import pytest

from harness import db_rows, pipe_command, prefetch_document, publish_study, wait_until


def one_image_downloading(root, service, server, study):
    """Lists a study of one image whose download the server holds until the returned event is set; returns
    the service, the image's path on the server and the event."""
    published = publish_study(server, "P1", study, {study + ".1": [study + ".1.1"]})
    path = f"/img/P1/{study}/{study}.1/{study}.1.1"
    body = server.bodies[path]
    release, arrived = threading.Event(), threading.Event()

    def held():
        arrived.set()
        release.wait(30)
        return body
    server.bodies[path] = held
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), [published])
    s = service().wait_ready()
    pipe_command(root, server.url("/list.xml"))
    assert arrived.wait(20)
    return s, path, release


def test_an_image_downloading_over_several_passes_is_asked_for_once(root, service, server):
    s, path, release = one_image_downloading(root, service, server, "9.1")
    time.sleep(3.5)  # the load thread queues the pending rows every second meanwhile
    release.set()
    assert wait_until(lambda: db_rows(root, "select progress from tarn_images") == [(100,)], timeout=10)
    assert server.count(path) == 1
    s.stop()


def remove_by_command(root):
    pipe_command(root, "remove 9.2")


def delete_rows_from_outside(root):
    # Another program on the same database (the viewer) drops the study's rows; its folder stays.
    with sqlite3.connect(root.db_path) as db:
        db.execute("delete from tarn_images where stuid = '9.2'")


@pytest.mark.parametrize("remove", [remove_by_command, delete_rows_from_outside], ids=["command", "rows"])
def test_a_study_removed_while_its_image_downloads_leaves_no_file(root, service, server, remove):
    s, _, release = one_image_downloading(root, service, server, "9.2")
    remove(root)
    assert db_rows(root, "select count(*) from tarn_images") == [(0,)]
    release.set()
    time.sleep(2)  # the worker stores, or drops, the finished download
    assert [p for p in root.cache.rglob("*") if p.is_file()] == []
    assert "ERROR: Loading Failed" not in root.log()
    s.stop()


def test_rows_left_taken_or_given_up_by_an_earlier_run_start_again(root, service, server):
    service().wait_ready().stop()  # makes prefetch.db
    study = publish_study(server, "P1", "9.3", {"9.3.1": ["9.3.1.1", "9.3.1.2"]})
    with sqlite3.connect(root.db_path) as db:
        for sop, progress in (("9.3.1.1", 1), ("9.3.1.2", -25)):
            db.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                       "values(?,'9.3.1','9.3','20200101','P1','n',?,'',datetime('now'),?,0)",
                       (sop, server.url(f"/img/P1/9.3/9.3.1/{sop}"), progress))
    s = service().wait_ready()
    assert wait_until(lambda: db_rows(root, "select uid, progress from tarn_images order by uid") ==
                      [("9.3.1.1", 100), ("9.3.1.2", 100)], timeout=20), db_rows(root, "select * from tarn_images")
    s.stop()

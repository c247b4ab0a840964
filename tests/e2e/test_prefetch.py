"""The prefetch road seen from outside: a prefetch document over the pipe, images from a real HTTP server into
the viewer cache, progress in prefetch.db, clean-up, and bad documents."""
import sqlite3
import subprocess
import time

import pytest

from harness import db_rows, make_dicom, pipe_command, prefetch_document, publish_study, wait_until


def test_two_studies_land_in_the_cache_byte_identical(root, service, server):
    studies = [
        publish_study(server, "P1", "1.2.3.1", {"1.2.3.1.1": ["1.2.3.1.1.1", "1.2.3.1.1.2"],
                                               "1.2.3.1.2": ["1.2.3.1.2.1"]}),
        publish_study(server, "P2", "1.2.3.2", {"1.2.3.2.1": [f"1.2.3.2.1.{i}" for i in range(1, 6)]}, stat="1"),
    ]
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), studies)
    s = service().wait_ready()
    pipe_command(root, server.url("/list.xml"))

    def all_done():
        return db_rows(root, "select count(*) from tarn_images where progress = 100")[0][0] == 8
    assert wait_until(all_done, timeout=30), db_rows(root, "select uid, progress from tarn_images")

    for pid, study, _, _, _, series_map in studies:
        for series, sops in series_map.items():
            for sop in sops:
                cached = root.cache / study / sop
                assert cached.read_bytes() == server.bodies[f"/img/{pid}/{study}/{series}/{sop}"]
                out = subprocess.run(["dcmdump", "+P", "0008,0018", str(cached)], capture_output=True, text=True)
                assert sop in out.stdout
        assert pipe_command(root, f"status {study}") == b"100\x00"
    assert db_rows(root, "select count(*) from tarn_urllist")[0][0] == 0
    assert {r[0] for r in db_rows(root, "select distinct pname from tarn_images")} == {"O`Brien^Pat"}
    assert db_rows(root, "select distinct priority from tarn_images where stuid = '1.2.3.2'") == [(1,)]
    assert not [p for p in root.cache.rglob("*") if p.is_file() and p.parent.name not in ("1.2.3.1", "1.2.3.2")]
    assert not [p for p in root.cache.rglob("*.download*")]
    s.stop()


def test_old_studies_leave_and_remove_takes_one_at_once(root, service):
    service().wait_ready().stop()
    for study, hours in (("old.1", 100), ("young.1", 1), ("young.2", 2)):
        (root.cache / study).mkdir(parents=True)
        (root.cache / study / "img").write_bytes(b"x")
        with sqlite3.connect(root.db_path) as db:
            db.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                       "values(?,?,?,'20200101','p','n','http://h/x','',datetime('now', ?),100,0)",
                       (study + ".img", study + ".s", study, f"-{hours} hours"))
    s = service().wait_ready()
    assert wait_until(lambda: not (root.cache / "old.1").exists(), timeout=10)
    assert db_rows(root, "select count(*) from tarn_images where stuid = 'old.1'") == [(0,)]
    assert (root.cache / "young.1" / "img").exists()

    pipe_command(root, "remove young.1")
    assert not (root.cache / "young.1").exists()
    assert (root.cache / "young.2").exists()
    for hostile in ("remove ..", "remove /", "remove .", "remove young.2/.."):
        pipe_command(root, hostile)
    assert (root.cache / "young.2" / "img").exists() and root.cache.exists() and (root.path / "cfg").exists()
    s.stop()


@pytest.mark.parametrize("document", [
    b"off",
    b"not xml at all <<<",
    b'<other url="http://h/"><study pid="p" uid="u" pname="n" sdate="d"/></other>',
    b'<tarnprefetch><study pid="p" uid="u" pname="n" sdate="d"/></tarnprefetch>',
    b'<tarnprefetch url="http://127.0.0.1:9/"><study uid="u" pname="n" sdate="d"/></tarnprefetch>',
], ids=["off", "not-xml", "wrong-root", "no-url", "no-pid"])
def test_bad_documents_insert_nothing_and_leave_the_list(root, service, server, document):
    server.bodies["/bad.xml"] = document
    s = service().wait_ready()
    pipe_command(root, server.url("/bad.xml"))
    assert wait_until(lambda: server.count("/bad.xml") == 1, timeout=15)
    assert wait_until(lambda: db_rows(root, "select count(*) from tarn_urllist") == [(0,)], timeout=10)
    assert db_rows(root, "select count(*) from tarn_images") == [(0,)]
    assert pipe_command(root, "test") == b"Hello"
    s.stop()


def test_path_characters_in_uids_write_nothing_outside_the_cache(root, service, server):
    studies = [("P1", "..", "n", "d", None, {"s": ["../../../escape"]}),
               ("P1", "ok.1", "n", "d", None, {"s": ["a/b", "..", "ok.1.img"]})]
    server.bodies["/img/P1/ok.1/s/ok.1.img"] = make_dicom("ok.1", "s", "ok.1.img")
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), studies)
    s = service().wait_ready()
    pipe_command(root, server.url("/list.xml"))
    assert wait_until(lambda: (root.cache / "ok.1" / "ok.1.img").exists(), timeout=20)
    time.sleep(2)
    files = sorted(str(p.relative_to(root.path)) for p in root.path.rglob("*") if p.is_file())
    assert [f for f in files if not f.startswith(("viewer-cache/", "log/", "data/", "cfg/"))] == []
    assert [f for f in files if f.startswith("viewer-cache/")] == ["viewer-cache/ok.1/ok.1.img"]
    assert "not a plain name" in root.log()
    s.stop()

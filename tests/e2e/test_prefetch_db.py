"""prefetch.db from outside: tarn-devtool check-db creates or upgrades a file, sqlite3 reads what it made."""
import os
import pathlib
import shutil
import stat
import subprocess
import tempfile

import pytest

from harness import TARN_DEVTOOL, run_devtool


URLLIST_SQL = "CREATE TABLE tarn_urllist(id integer primary key autoincrement not null,url url TEXT unique)"
IMAGES_SQL = ("CREATE TABLE tarn_images(id integer primary key autoincrement not null,uid TEXT UNIQUE,suid TEXT,"
              "stuid TEXT,sdate TEXT,pid TEXT,pname TEXT,url TEXT,crc TEXT,dt TIMESTAMP,progress INT,"
              "priority INT default 0)")
VIEW_SQL = ("CREATE VIEW tarn_studies as select stuid,sdate,pid,pname,datetime(min(dt),'localtime') as dt,"
            "(sum(progress)/count(*)) as progress, max(priority) as priority from tarn_images group by stuid "
            "order by priority, dt")
OLD_IMAGES_SQL = ("create table tarn_images(id integer primary key autoincrement not null,uid TEXT UNIQUE,suid TEXT,"
                  "stuid TEXT,sdate TEXT,pid TEXT,pname TEXT,url TEXT,crc TEXT,dt TIMESTAMP,progress INT)")


def sqlite(db, *statements):
    result = subprocess.run(["sqlite3", str(db), *statements], capture_output=True, text=True, check=True)
    return result.stdout.splitlines()


def check_db(root, db, user=None):
    command = [TARN_DEVTOOL, "check-db", str(db)]
    if user is not None:
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] + command
    env = dict(os.environ, TARN_INSTALL_ROOT=str(root) + "/")
    return subprocess.run(command, capture_output=True, text=True, env=env, timeout=60)


def test_a_new_file_holds_exactly_the_schema(tmp_path):
    db = tmp_path / "prefetch.db"
    run = check_db(tmp_path, db)
    assert run.returncode == 0, run.stdout + run.stderr
    assert sqlite(db, "select type, name, sql from sqlite_master where type in ('table','view') "
                      "and name like 'tarn%' order by name") == [
        "table|tarn_images|" + IMAGES_SQL,
        "view|tarn_studies|" + VIEW_SQL,
        "table|tarn_urllist|" + URLLIST_SQL,
        "table|tarn_version|CREATE TABLE tarn_version (version TEXT)",
    ]
    columns = sqlite(db, "select name, type from pragma_table_info('tarn_images')")
    assert columns == ["id|INTEGER", "uid|TEXT", "suid|TEXT", "stuid|TEXT", "sdate|TEXT", "pid|TEXT", "pname|TEXT",
                       "url|TEXT", "crc|TEXT", "dt|TIMESTAMP", "progress|INT", "priority|INT"]
    assert sqlite(db, "select name, type from pragma_table_info('tarn_urllist')") == ["id|INTEGER", "url|url TEXT"]
    assert sqlite(db, "select name from pragma_table_info('tarn_studies')") == [
        "stuid", "sdate", "pid", "pname", "dt", "progress", "priority"]
    assert sqlite(db, "select * from tarn_version") == ["2.1.0.0"]
    assert sqlite(db, "pragma integrity_check") == ["ok"]
    assert stat.S_IMODE(os.stat(db).st_mode) == 0o600

    # A second start changes nothing that is seen.
    before = sqlite(db, "select type, name, sql from sqlite_master order by name")
    assert check_db(tmp_path, db).returncode == 0
    assert sqlite(db, "select type, name, sql from sqlite_master order by name") == before
    assert sqlite(db, "select count(*) from tarn_version") == ["1"]


def test_an_images_table_without_priority_is_upgraded_and_keeps_its_rows(tmp_path):
    db = tmp_path / "prefetch.db"
    sqlite(db, OLD_IMAGES_SQL,
           "insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress) values "
           "('1.2.3.1','1.2.3','1.2','20240101','P1','DOE^JANE','http://pacs/1','',datetime('now','-2 hours'),100),"
           "('1.2.3.2','1.2.3','1.2','20240101','P1','DOE^JANE','http://pacs/2','',datetime('now','-1 hours'),-4),"
           "('1.2.3.3','1.2.3','1.2','20240101','P1','DOE^JANE','http://pacs/3','',datetime('now'),0)")
    run = check_db(tmp_path, db)
    assert run.returncode == 0, run.stdout + run.stderr
    assert sqlite(db, "select name, type, dflt_value from pragma_table_info('tarn_images') where name='priority'") == [
        "priority|INT|0"]
    assert sqlite(db, "select uid, url, progress, priority from tarn_images order by id") == [
        "1.2.3.1|http://pacs/1|100|0", "1.2.3.2|http://pacs/2|-4|0", "1.2.3.3|http://pacs/3|0|0"]
    assert sqlite(db, "select stuid, pid, pname, progress, priority from tarn_studies") == ["1.2|P1|DOE^JANE|32|0"]
    assert sqlite(db, "pragma integrity_check") == ["ok"]


def test_values_are_stored_literally(tmp_path):
    db = tmp_path / "prefetch.db"
    assert check_db(tmp_path, db).returncode == 0
    hostile = "x'); drop table tarn_urllist; --"
    run = run_devtool("sql-exec", db, "insert into tarn_urllist(url) values(?)", hostile, check=False)
    assert run.returncode == 0, run.stderr
    assert sqlite(db, "select url from tarn_urllist") == [hostile]
    # The unique url refuses the same text twice, and says so on standard error only.
    run = run_devtool("sql-exec", db, "insert into tarn_urllist(url) values(?)", hostile, check=False)
    assert run.returncode == 1
    assert "UNIQUE constraint failed: tarn_urllist.url(19)" in run.stderr
    assert ' (QUERY: "insert into tarn_urllist(url) values(?)")' in run.stderr


def test_a_file_that_is_not_a_database_is_refused_untouched(tmp_path):
    db = tmp_path / "prefetch.db"
    content = b"these are not the bytes of a database\n" * 200
    db.write_bytes(content)
    run = check_db(tmp_path, db)
    assert run.returncode == 1
    assert "ERROR: Exception: [" in run.stdout
    assert "file is not a database" in run.stdout
    assert db.read_bytes() == content


@pytest.mark.skipif(shutil.which("setpriv") is None or os.geteuid() != 0,
                    reason="needs root to run the check as another user")
def test_a_read_only_database_is_refused_untouched():
    # The folders must be open to the other user all the way down; pytest's own are not.
    folder = pathlib.Path(tempfile.mkdtemp(prefix="tarn-readonly-"))
    try:
        os.chmod(folder, 0o755)
        db = folder / "prefetch.db"
        assert check_db(folder, db).returncode == 0
        os.chmod(db, 0o644)
        before = db.read_bytes()
        log_root = folder / "nobody"
        log_root.mkdir()
        os.chmod(log_root, 0o777)
        run = check_db(log_root, db, user=65534)
        assert run.returncode == 1, run.stdout + run.stderr
        assert f"the database [{db}] is read-only" in run.stdout
        assert db.read_bytes() == before
    finally:
        shutil.rmtree(folder)

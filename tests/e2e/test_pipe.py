"""The command socket of the real program, talked to from outside; results judged with sqlite3."""
import concurrent.futures
import socket
import sqlite3
import subprocess
import time

import pytest

from harness import TARN_BIN, clean_env, pipe_command, strip_log_prefix, wait_until

INVALID = b"invalid command\x00"


@pytest.fixture
def running(root, service):
    s = service().wait_ready()
    yield s
    s.stop()


def urls(root):
    with sqlite3.connect(root.db_path) as db:
        return sorted(row[0] for row in db.execute("select url from tarn_urllist"))


@pytest.mark.parametrize("message,reply", [
    (b"test", b"Hello"),
    (b"status 9.9", b"-1\x00"),
    (b"fullstatus", b"\x00"),
    (b"frobnicate", INVALID),
    (b"QUIT", INVALID),
    (b"cdburn http://h/job.xml\n", INVALID),
    (b"\x01\x02\xff\xfe", INVALID),
    (b" ".join([b"t"] * 1000), INVALID),
    (b"x" * (150 * 1024), INVALID),  # only the first 2049 bytes are read
    (b"pause", b""),
    (b"resume", b""),
], ids=["test", "status", "fullstatus", "unknown", "upper-quit", "three-tokens", "binary", "1000-tokens",
        "150KB", "pause", "resume"])
def test_replies(running, root, message, reply):
    assert pipe_command(root, message) == reply
    assert pipe_command(root, "test") == b"Hello"


def test_message_larger_than_a_socket_message_never_reaches_the_service(running, root):
    with pytest.raises(OSError):
        pipe_command(root, b"x" * (1 << 20))
    assert pipe_command(root, "test") == b"Hello"


def test_tarnpl_urls(running, root):
    pipe_command(root, "tarnpl://cdburn:https@h.example/job?a=1")
    assert root.wait_for_log("INFO: CDBurn [https://h.example:443/job?a=1]")
    pipe_command(root, "tarnpl://x:http@h:8080/p.xml")
    assert root.wait_for_log("INFO: Adding URL http://h:8080/p.xml")
    assert pipe_command(root, "tarnpl://h/p") == b""
    assert root.wait_for_log("Invalid URL [tarnpl://h/p]")
    assert pipe_command(root, "test") == b"Hello"


def test_twenty_parallel_clients_each_add_a_url(running, root, server):
    paths = [f"/study-{i}.xml" for i in range(20)]
    for path in paths:
        server.bodies[path] = b"off"
    with concurrent.futures.ThreadPoolExecutor(20) as pool:
        list(pool.map(lambda p: pipe_command(root, "add " + server.url(p)), paths))
    # Each URL was listed once and fetched once by the prefetch thread, which then empties the list.
    assert wait_until(lambda: all(server.count(p) == 1 for p in paths) and urls(root) == [], timeout=20)
    assert root.log().count("INFO: Adding URL ") == 20
    assert pipe_command(root, "test") == b"Hello"


def test_silent_client_does_not_stall_the_server(running, root):
    silent = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    silent.connect(str(root.socket_path))
    try:
        started = time.monotonic()
        assert pipe_command(root, "test", timeout=10) == b"Hello"
        assert time.monotonic() - started < 4
    finally:
        silent.close()
    # A client that leaves before its reply costs nothing either.
    with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as early:
        early.connect(str(root.socket_path))
        early.send(b"fullstatus")
    assert pipe_command(root, "test") == b"Hello"


def test_long_fullstatus_arrives_whole(root, service):
    # Seed a database with 12,000 studies before the start: the reply is several socket messages long.
    service().wait_ready().stop()
    with sqlite3.connect(root.db_path) as db:
        db.executemany(
            "insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
            "values(?,?,?,'20200101','p','n','http://h/x','',CURRENT_TIMESTAMP,100,0)",
            [(f"1.2.840.99.{i}.1", f"1.2.840.99.{i}.2", f"1.2.840.99.{i}.{'7' * 30}") for i in range(12000)])
    s = service().wait_ready()
    reply = pipe_command(root, "fullstatus", timeout=20)
    assert reply.endswith(b"\x00")
    fields = reply[:-1].decode().split("@")
    assert len(fields) == 2 * 12000 + 1 and fields[-1] == ""
    assert fields[1] == "100"
    assert len(reply) > 416 * 1024
    s.stop()


def test_second_start_adds_its_url_and_quit_ends_the_service(running, root, server):
    server.bodies["/handed-over.xml"] = b"off"
    url = server.url("/handed-over.xml")
    result = subprocess.run([TARN_BIN, url], env=clean_env(root.path), capture_output=True, timeout=10)
    assert result.returncode == 0
    assert root.wait_for_log(f"INFO: Adding URL {url}")
    assert wait_until(lambda: server.count("/handed-over.xml") == 1, timeout=10)
    pipe_command(root, "quit", read_reply=False)
    assert running.proc.wait(timeout=5) == 0
    assert root.log().rstrip().endswith("INFO: TarnPreFetchListener END")
    # Every thread is stopped by the shutdown, the pipe's too: it serves on after quit until then.
    for line in ("INFO: StudyManagementThread End", "INFO: OnCall Thread END", "INFO: CDBurnThread END",
                 "INFO: ScanImageThread END", "INFO: Communication Thread End"):
        assert line in root.log()


def test_text_from_clients_is_logged_escaped_and_forges_no_lines(root, service):
    forged = "[00000001 @ 01-01-2020 00:00:00.000]: INFO: TarnPreFetchListener END"
    s = service("-x\n" + forged).wait_ready()
    messages = [
        ("frob\n" + forged).encode(),                      # an invalid command is logged whole
        b"cdburn http://127.0.0.1:9/job\x1b[2J",           # a terminal escape in a burn job's URL
        b"scanquick 1.2\x1b]0;title\x07",
        b"remove 1.2\x7f.3",
        b"http://127.0.0.1:9/list\x1b[31m",                # a prefetch URL, logged again when it fails to load
        b"tarnpl://cdburn:http\x1b@h.example/x",
    ]
    for message in messages:
        pipe_command(root, message)
    assert root.wait_for_log("Loading URL http://127.0.0.1:9/list\\x1b[31m", timeout=30), root.log()
    s.stop()
    log = root.log()
    # No line begins with the client's text; the last is the service's real end.
    lines = log.splitlines()
    assert not [line for line in lines if line.startswith("[00000001 @") or not line.strip()]
    assert strip_log_prefix(lines[-1]) == "INFO: TarnPreFetchListener END"
    assert "\x1b" not in log and "\x07" not in log
    for shown in ("Argv[1] = -x\\x0a[00000001 @", "Invalid Command [frob\\x0a[00000001 @",
                  "CDBurn [http://127.0.0.1:9/job\\x1b[2J]",
                  "QuickScan [1.2\\x1b]0;title\\x07]", "Remove Study from PreFetch QUEUE 1.2\\x7f.3",
                  "Adding URL http://127.0.0.1:9/list\\x1b[31m", "Invalid URL [tarnpl://cdburn:http\\x1b@h.example/x]"):
        assert shown in log, shown

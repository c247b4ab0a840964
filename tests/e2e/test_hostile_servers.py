"""Web servers that send without end, trickle, or answer with huge junk: each is cut off at its bound, and the
service goes on with its other work. The short time limits come from the test-only environment variables."""
import json
import time
import urllib.request

from harness import clean_env, db_rows, make_dicom, pipe_command, prefetch_document, publish_study, wait_until

DOCUMENT_LIMIT = 64 * 1024 * 1024


def env_with(root, **values):
    env = clean_env(root.path)
    env.update({name: str(value) for name, value in values.items()})
    return env


def progress(root, uid):
    rows = db_rows(root, "select progress from tarn_images where uid=?", (uid,))
    return rows[0][0] if rows else None


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


def test_endless_document_ends_at_the_size_limit_and_the_next_prefetch_completes(root, service, server,
                                                                                   fixture_server):
    study = publish_study(server, "P1", "7.1", {"7.1.1": ["7.1.1.1", "7.1.1.2"]})
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), [study])
    s = service().wait_ready()
    endless = fixture_server.url("/file/list.xml?fault=endless")
    pipe_command(root, "add " + endless)
    pipe_command(root, "add " + server.url("/list.xml"))

    assert wait_until(lambda: [progress(root, u) for u in ("7.1.1.1", "7.1.1.2")] == [100, 100], timeout=90)
    log = root.log()
    assert f"ERROR: Document larger than {DOCUMENT_LIMIT} bytes refused [{endless}]" in log
    # Refused once and done with: the same server would only send the same again.
    assert db_rows(root, "select url from tarn_urllist") == []
    assert f"Loading XML from URL [{endless}] failed" not in log
    # The buffer stops at the limit: the endless body did not grow the service without bound.
    assert peak_memory_kib(s.proc.pid) < 512 * 1024
    assert pipe_command(root, "test") == b"Hello"
    s.stop()


def test_trickling_images_fail_and_the_rest_of_the_study_arrives(root, service, fixture_server):
    trickling = [f"8.1.1.{i}" for i in range(1, 5)]
    normal = [f"8.1.1.{i}" for i in range(5, 13)]
    for n, sop in enumerate(trickling + normal):
        (fixture_server.folder / sop).write_bytes(make_dicom("8.1", "8.1.1", sop, seed=n))
    for sop in trickling:
        (fixture_server.folder / (sop + ".query")).write_text("fault=trickle&rate=1&every=0.5")
    # The trickling images come first, so they are the first to take the host's four connections.
    study = ("P1", "8.1", "Slow^Server", "20200101", None, {"8.1.1": trickling + normal})
    (fixture_server.folder / "list.xml").write_bytes(prefetch_document(fixture_server.url("/file/"), [study]))
    s = service(env=env_with(root, TARN_TEST_HTTP_LOW_SPEED_SECONDS=2)).wait_ready()
    pipe_command(root, "add " + fixture_server.url("/file/list.xml"))

    assert wait_until(lambda: all(progress(root, sop) == 100 for sop in normal), timeout=90), \
        [progress(root, sop) for sop in trickling + normal]
    for sop in normal:
        assert (root.cache / "8.1" / sop).read_bytes() == (fixture_server.folder / sop).read_bytes()
    # Each trickle was cut off and counted as a failed attempt of its image (which is tried again later).
    assert wait_until(lambda: all(f"ERROR: Loading Failed {sop} attempts 1\n" in root.log() for sop in trickling),
                      timeout=30)
    assert "too slow: fewer than 1024 bytes in 2 seconds" in root.log()
    assert not any((root.cache / "8.1" / sop).exists() for sop in trickling)
    s.stop()


def active_requests(fixture_server):
    direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with direct.open(fixture_server.url("/stats"), timeout=5) as answer:
        return json.load(answer)["active"]


def test_images_that_trickle_hold_no_more_than_three_of_the_four_connections(root, service, fixture_server):
    """Four images trickle at 40 bytes a second: fast enough for the low-speed bound, so they hold their
    connections for half a minute. Once they hold all four, the rest of their study and the server's next
    prefetch document still arrive at once, and the trickling images complete as well."""
    trickling = [f"8.2.1.{i}" for i in range(1, 5)]
    normal = [f"8.2.2.{i}" for i in range(1, 21)]
    for n, sop in enumerate(trickling):
        (fixture_server.folder / sop).write_bytes(make_dicom("8.2", "8.2.1", sop, rows=24, columns=24, seed=n))
        (fixture_server.folder / (sop + ".query")).write_text("fault=trickle&rate=20&every=0.5")
    for n, sop in enumerate(normal):
        (fixture_server.folder / sop).write_bytes(make_dicom("8.2", "8.2.2", sop, seed=n))
    base = fixture_server.url("/file/")
    (fixture_server.folder / "first.xml").write_bytes(
        prefetch_document(base, [("P1", "8.2", "Slow^Images", "20200101", None, {"8.2.1": trickling})]))
    (fixture_server.folder / "next.xml").write_bytes(
        prefetch_document(base, [("P1", "8.2", "Slow^Images", "20200101", None, {"8.2.2": normal})]))
    s = service().wait_ready()
    pipe_command(root, "add " + fixture_server.url("/file/first.xml"))
    assert wait_until(lambda: active_requests(fixture_server) == 4, timeout=30)

    started = time.monotonic()
    pipe_command(root, "add " + fixture_server.url("/file/next.xml"))
    assert wait_until(lambda: all(progress(root, sop) == 100 for sop in normal), timeout=90), \
        [progress(root, sop) for sop in trickling + normal]
    # Each trickling image needs about 37 s; the others wait for one slow window (2 s), not for those.
    assert time.monotonic() - started < 10
    for sop in normal:
        assert (root.cache / "8.2" / sop).read_bytes() == (fixture_server.folder / sop).read_bytes()
    assert "gave way: fewer than 4096 bytes in 2 seconds while every connection to 127.0.0.1:" in root.log()

    # The one that gave way queued again; once nothing else waits, all four complete.
    assert wait_until(lambda: all(progress(root, sop) == 100 for sop in trickling), timeout=120), \
        [progress(root, sop) for sop in trickling]
    for sop in trickling:
        assert (root.cache / "8.2" / sop).read_bytes() == (fixture_server.folder / sop).read_bytes()
    s.stop()


def test_oncall_check_ends_at_its_deadline_and_checking_goes_on(root, service, server, fixture_server):
    study = publish_study(server, "P1", "6.1", {"6.1.1": ["6.1.1.1"]})
    server.bodies["/study.xml"] = prefetch_document(server.url("/img/"), [study])
    server.bodies["/oncall"] = f'<tarnoncall><study url="{server.url("/study.xml")}"/></tarnoncall>'.encode()
    s = service(env=env_with(root, TARN_TEST_ONCALL_DEADLINE_SECONDS=3)).wait_ready()

    # Fast enough for the low-speed bound, but without end: only the deadline stops it.
    slow = fixture_server.url("/file/oncall?fault=endless&rate=4096&every=0.25")
    started = time.monotonic()
    pipe_command(root, "oncall " + slow)
    assert root.wait_for_log(f"ERROR: SendRequest [{slow}]: deadline passed", timeout=30)
    assert root.wait_for_log("DEBUG: OnCall Check DONE", timeout=5)
    assert time.monotonic() - started < 20
    assert "WARNING: SendRequest Retrying" not in root.log()

    pipe_command(root, "oncall " + server.url("/oncall"))
    assert wait_until(lambda: progress(root, "6.1.1.1") == 100, timeout=30)
    s.stop()


def test_huge_junk_replies_reach_the_log_as_their_first_kilobyte(root, service, server):
    junk = b"J" * (8 * 1024 * 1024)
    server.bodies["/oncall"] = junk
    server.bodies["/wrong-root"] = b"<other>" + b"<a/>" * (256 * 1024) + b"</other>"
    server.bodies["/bad.xml"] = b"<tarnprefetch" + b"K" * (8 * 1024 * 1024)
    s = service().wait_ready()
    size_at_start = root.log_file.stat().st_size

    pipe_command(root, "oncall " + server.url("/oncall"))
    assert root.wait_for_log("ERROR: Parsing OnCall Return\n" + "J" * 1024 + "\n[... 8387584 more bytes not logged]",
                             timeout=20)
    pipe_command(root, "oncall " + server.url("/wrong-root"))
    assert root.wait_for_log("ERROR: Invalid XML Returned By OnCall Modules\n<other><a/>", timeout=20)
    pipe_command(root, "oncall")
    pipe_command(root, "add " + server.url("/bad.xml"))
    assert root.wait_for_log("ERROR: BAD XML\n<tarnprefetch" + "K" * 1011 + "\n[... ", timeout=20)

    log = root.log()
    assert "J" * 1025 not in log and "K" * 1012 not in log and "<a/>" * 300 not in log
    # Three documents of 8 MiB each left a few kilobytes of log.
    assert root.log_file.stat().st_size - size_at_start < 32 * 1024
    s.stop()


def test_redirects_to_other_schemes_fail_alone_and_the_server_serves_on(root, service, fixture_server):
    """A redirect the client does not follow (file://, ftp://) fails that one request; the lists and images
    fetched from the same server after it arrive."""
    sops = [f"5.1.1.{i}" for i in range(1, 7)]
    for n, sop in enumerate(sops):
        (fixture_server.folder / sop).write_bytes(make_dicom("5.1", "5.1.1", sop, seed=n))
    (fixture_server.folder / (sops[0] + ".query")).write_text("fault=redirect&to=file:///etc/passwd")
    study = ("P1", "5.1", "Redirected^Pat", "20200101", None, {"5.1.1": sops})
    (fixture_server.folder / "list.xml").write_bytes(prefetch_document(fixture_server.url("/file/"), [study]))
    s = service().wait_ready()
    to_file = fixture_server.url("/file/a.xml?fault=redirect&to=file:///etc/passwd")
    to_ftp = fixture_server.url("/file/b.xml?fault=redirect&to=ftp://127.0.0.1:1/list.xml")
    pipe_command(root, "add " + to_file)
    pipe_command(root, "add " + to_ftp)
    pipe_command(root, "add " + fixture_server.url("/file/list.xml"))

    assert wait_until(lambda: all(progress(root, sop) == 100 for sop in sops[1:]), timeout=60), \
        [progress(root, sop) for sop in sops]
    for sop in sops[1:]:
        assert (root.cache / "5.1" / sop).read_bytes() == (fixture_server.folder / sop).read_bytes()
    assert wait_until(lambda: (progress(root, sops[0]) or 0) < 0, timeout=30)
    assert not (root.cache / "5.1" / sops[0]).exists()
    log = root.log()
    assert f"ERROR: Loading URL {to_file}" in log and f"ERROR: Loading URL {to_ftp}" in log
    assert "bad argument" not in log
    s.stop()

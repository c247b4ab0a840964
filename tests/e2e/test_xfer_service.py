"""The transfer listener inside the real program: key from the viewer settings, the port from
TARN_XFER_PORT, transfers from an independent sender, a taken port, and shutdown."""
import pathlib
import socket
import sys
import time

from harness import InstallRoot, Service, clean_env, pipe_command

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "fixtures"))
import tarnxfer_sender as sender  # noqa: E402

KEY = "0123456789abcdefghijklmn"

SETTINGS = """<?xml version="1.0"?>
<TarnViewer>
\t<options>
\t\t<keepcache value="72" />
\t\t<checkoncall value="150" />
\t\t<cacheuncompressed value="0" />
\t\t<cache value="{cache}" />
{key}\t</options>
</TarnViewer>
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start(tmp_path, key=KEY, port=None):
    root = InstallRoot(tmp_path / "root", settings=False)
    key_line = f'\t\t<xferkey value="{key}" />\n' if key is not None else ""
    root.write_settings(SETTINGS.format(cache=str(root.cache) + "/", key=key_line))
    env = clean_env(root.path)
    port = port or free_port()
    env["TARN_XFER_PORT"] = str(port)
    service = Service(root, env=env).wait_ready()
    return root, service, port


def test_pushed_file_arrives_in_the_cache_folder(tmp_path):
    root, service, port = start(tmp_path)
    try:
        assert root.wait_for_log("INFO: TarnXFERv2 Listener on [0.0.0.0:%d]" % port)
        data = bytes((i * 7 + 3) & 0xFF for i in range(100000))
        report = sender.send_file("127.0.0.1", port, KEY.encode(), "push.bin", data)
        assert report["replies"] == [160] * 4 and report["closed"]
        assert (root.path / "cache" / "127.0.0.1.push.bin").read_bytes() == data
        assert not (root.path / "cache" / "127.0.0.1.push.bin.incoming").exists()
        assert KEY not in root.log()
    finally:
        started = time.monotonic()
        assert service.stop() == 0
    assert time.monotonic() - started < 3
    log = root.log()
    assert "INFO: TarnXFERv2 Listener END" in log
    assert log.index("INFO: TarnXFERv2 Listener END") < log.index("INFO: TarnPreFetchListener END")


def test_taken_port_is_logged_and_the_service_runs_on(tmp_path):
    with socket.socket() as taken:
        taken.bind(("0.0.0.0", 0))
        taken.listen()
        root, service, port = start(tmp_path, port=taken.getsockname()[1])
        try:
            assert root.wait_for_log("Unable to initalize TarnRad Prefetch Listener Thread [Bind: EADDRINUSE]")
            assert pipe_command(root, "test") == b"Hello"
        finally:
            assert service.stop() == 0


def test_without_a_key_the_listener_does_not_start(tmp_path):
    for key, reason in ((None, "No transfer key (xferkey)"), ("short", "must be 24 characters")):
        root, service, port = start(tmp_path / (key or "none"), key=key)
        try:
            assert root.wait_for_log(reason)
            assert "TarnXFERv2 Listener not started" in root.log()
            with socket.socket() as probe:
                assert probe.connect_ex(("127.0.0.1", port)) != 0
            assert pipe_command(root, "test") == b"Hello"
        finally:
            assert service.stop() == 0

"""Local and pushing peers that connect and stay silent, and files they leave: the pipe serves its other
clients, the transfer listener keeps room for real senders, and old failed transfer files go."""
import os
import pathlib
import socket
import sys
import time

from harness import InstallRoot, Service, clean_env, free_port, pipe_command, wait_until

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "fixtures"))
import tarnxfer_sender as sender  # noqa: E402

KEY = "0123456789abcdefghijklmn"


def start(tmp_path, **env_values):
    root = InstallRoot(tmp_path / "root", settings=False)
    root.write_settings(options={"xferkey": KEY})
    env = clean_env(root.path)
    port = free_port()
    env["TARN_XFER_PORT"] = str(port)
    env.update({name: str(value) for name, value in env_values.items()})
    service = Service(root, env=env).wait_ready()
    assert root.wait_for_log("INFO: TarnXFERv2 Listener on")
    return root, service, port


def idle_peer(port, address="127.0.0.1"):
    peer = socket.socket()
    peer.bind((address, 0))
    peer.connect(("127.0.0.1", port))
    return peer


def closed_by_service(peer, timeout):
    """True when the service closes the connection within the timeout (it sends nothing to a silent peer)."""
    peer.settimeout(timeout)
    try:
        return peer.recv(1) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def data_of(size):
    return bytes((i * 131 + (i >> 9)) & 0xFF for i in range(size))


def test_sixty_four_silent_pipe_clients_do_not_hold_up_the_next_command(root, service):
    s = service().wait_ready()
    silent = []
    for _ in range(64):
        client = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        client.connect(str(root.socket_path))
        silent.append(client)
    started = time.monotonic()
    assert pipe_command(root, "test", timeout=20) == b"Hello"
    assert pipe_command(root, "status 1.2.3", timeout=20) == b"-1\x00"
    assert time.monotonic() - started < 10  # served one after another, the silent ones would take 128 s
    # Each silent client is dropped after its own short wait.
    assert all(closed_by_service(client, 15) for client in silent)
    for client in silent:
        client.close()
    s.stop()


def test_a_real_sender_gets_through_while_sixteen_idle_peers_are_connected(tmp_path):
    root, service, port = start(tmp_path)
    try:
        # Sixteen addresses, one silent connection each: every receiver is taken.
        idle = [idle_peer(port, f"127.0.0.{2 + i}") for i in range(16)]
        assert wait_until(lambda: root.log().count("INFO: Tarn Connection from [127.0.0.") >= 16, timeout=10)
        data = data_of(100000)
        report = sender.send_file("127.0.0.1", port, KEY.encode(), "real.bin", data)
        assert report["replies"] == [160] * 4 and report["closed"]
        assert root.received_bytes("127.0.0.1.real.bin") == data
        # The oldest silent peer made room; the others are still connected.
        assert "WARNING: Closing idle TarnXFERv2 connection from [127.0.0.2] to make room" in root.log()
        assert closed_by_service(idle[0], 5)
        assert not any(closed_by_service(peer, 0.2) for peer in idle[1:])
        for peer in idle:
            peer.close()
    finally:
        assert service.stop() == 0


def test_a_peer_that_does_not_announce_its_file_in_time_is_closed(tmp_path):
    root, service, port = start(tmp_path, TARN_TEST_XFER_HEADER_SECONDS=2)
    try:
        silent = idle_peer(port)
        trickling = idle_peer(port)
        started = time.monotonic()
        # Four bytes of the size, one every 0.5 s, then the name length just as slowly: never a whole announcement.
        for byte in b"\x10\x00\x00\x00\x08\x00":
            try:
                trickling.send(bytes([byte]))
            except OSError:
                break
            time.sleep(0.5)
        assert closed_by_service(silent, 10) and closed_by_service(trickling, 10)
        assert time.monotonic() - started < 8
        assert root.log().count("No file announced within 2 seconds") + root.log().count("Receive timeout") >= 2
        report = sender.send_file("127.0.0.1", port, KEY.encode(), "after.bin", data_of(5000))
        assert report["closed"] and root.received_bytes("127.0.0.1.after.bin") is not None
    finally:
        assert service.stop() == 0


def test_one_address_holds_at_most_eight_receivers_and_crowds_out_nobody_else(tmp_path):
    root, service, port = start(tmp_path)
    try:
        others = [idle_peer(port, "127.0.0.2") for _ in range(4)]
        assert wait_until(lambda: root.log().count("INFO: Tarn Connection from [127.0.0.2]") == 4, timeout=10)
        crowd = []
        for _ in range(16):
            crowd.append(idle_peer(port, "127.0.0.3"))
            time.sleep(0.05)  # in order, so the oldest are the ones closed
        assert wait_until(lambda: root.log().count("Closing idle TarnXFERv2 connection from [127.0.0.3]") == 8,
                          timeout=10)
        assert all(closed_by_service(peer, 5) for peer in crowd[:8])
        assert not any(closed_by_service(peer, 0.2) for peer in crowd[8:] + others)
        for peer in crowd + others:
            peer.close()
    finally:
        assert service.stop() == 0


def test_failed_transfer_files_older_than_the_keep_time_are_removed(tmp_path):
    root = InstallRoot(tmp_path / "root", settings=False)
    root.write_settings(options={"keepcache": 24})
    folder = root.path / "cache"
    folder.mkdir()
    now = time.time()
    # The plain names are files left by an earlier run that no import can read: each start would parse them.
    ages = {"10.0.0.9.old.tarn.error": 25, "10.0.0.9.recent.tarn.error": 23, "10.0.0.9.junk.tarn": 25,
            "10.0.0.9.fresh.tarn": 1, "10.0.0.9.old.tarn.incoming": 25}
    for name, hours in ages.items():
        (folder / name).write_bytes(b"NOT A TRANSFER FILE" + os.urandom(4096))
        os.utime(folder / name, (now - hours * 3600, now - hours * 3600))
    s = Service(root).wait_ready()
    try:
        assert root.wait_for_log(f"INFO: Removed old transfer file [{folder}/10.0.0.9.old.tarn.error]")
        # Read once and marked as failed, keeping their age.
        assert wait_until(lambda: not (folder / "10.0.0.9.junk.tarn").exists(), timeout=10)
        assert (folder / "10.0.0.9.fresh.tarn.error").exists()
    finally:
        s.stop()
    # The next start's clean-up removes the old one; the recent ones stay for inspection.
    s = Service(root).wait_ready()
    try:
        assert root.wait_for_log(f"INFO: Removed old transfer file [{folder}/10.0.0.9.junk.tarn.error]")
        assert sorted(p.name for p in folder.iterdir()) == ["10.0.0.9.fresh.tarn.error", "10.0.0.9.old.tarn.incoming",
                                                            "10.0.0.9.recent.tarn.error"]
        assert root.log().count(f"INFO: Parsing File [{folder}/10.0.0.9.fresh.tarn]") == 1
    finally:
        s.stop()

"""tarn-devtool http-get and load-uri against real servers on 127.0.0.1: python3's http.server, the
fixture server with its faults, and a TLS server with a self-signed certificate made here."""
import os
import re
import socket
import subprocess
import sys
import time

import pytest

from harness import SOURCE, free_port, run_devtool

FIXTURE = SOURCE / "tests" / "fixtures" / "http_fixture.py"


def clean_env(tmp_path, **extra):
    env = {k: v for k, v in os.environ.items() if k.lower() not in ("http_proxy", "https_proxy", "all_proxy")}
    env["no_proxy"] = "*"
    env["TARN_INSTALL_ROOT"] = str(tmp_path / "root")
    env.pop("SSL_CERT_FILE", None)
    env.update(extra)
    return env


def wait_for_port(port, timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError(f"nothing listens on {port}")


def start_fixture(root, *tls):
    args = [sys.executable, str(FIXTURE), "--root", str(root)]
    if tls:
        args += ["--tls", *tls]
    process = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
    line = process.stdout.readline()
    assert line.startswith("PORT "), line
    return process, int(line.split()[1])


def field(output, name):
    match = re.search(rf"^{name} (\S+)$", output, re.M)
    return match.group(1) if match else None


@pytest.fixture
def served(tmp_path):
    root = tmp_path / "www"
    root.mkdir()
    (root / "img.bin").write_bytes(os.urandom(3_000_000))
    process, port = start_fixture(root)
    yield root, port
    process.kill()
    process.wait()


def test_three_megabytes_arrive_byte_identical_from_python_http_server(tmp_path):
    root = tmp_path / "www"
    root.mkdir()
    data = os.urandom(3_000_000)
    (root / "img.bin").write_bytes(data)
    port = free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1"],
                              cwd=root, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for_port(port)
        env = clean_env(tmp_path)
        url = f"http://127.0.0.1:{port}/img.bin"
        for form in ([], ["--mem"]):
            out = tmp_path / f"out{len(form)}.bin"
            result = run_devtool("http-get", *form, url, str(out), env=env, check=False)
            assert result.returncode == 0, result.stdout + result.stderr
            assert field(result.stdout, "status") == "200"
            assert field(result.stdout, "length") == "3000000"
            assert out.read_bytes() == data
    finally:
        server.kill()
        server.wait()


def test_server_sees_agent_and_encodings(served, tmp_path):
    _, port = served
    env = clean_env(tmp_path)
    mem = tmp_path / "mem.txt"
    stream = tmp_path / "stream.txt"
    assert run_devtool("http-get", "--mem", f"http://127.0.0.1:{port}/headers", str(mem), env=env, check=False).returncode == 0
    assert run_devtool("http-get", f"http://127.0.0.1:{port}/headers", str(stream), env=env, check=False).returncode == 0
    for text in (mem.read_text(), stream.read_text()):
        assert "User-Agent: InetURL/1.0\n" in text
        assert "Accept-Encoding: gzip, deflate\n" in text
    assert "Accept-Language: *\n" in mem.read_text()
    assert "Accept-Language" not in stream.read_text()


@pytest.mark.parametrize("dropped,succeeds", [(4, True), (5, False)])
def test_dropped_connections_are_retried_up_to_five_attempts(served, tmp_path, dropped, succeeds):
    root, port = served
    env = clean_env(tmp_path)
    out = tmp_path / "out.bin"
    result = run_devtool("http-get", f"http://127.0.0.1:{port}/file/img.bin?fault=drop&first={dropped}", str(out), env=env, check=False)
    assert (result.returncode == 0) == succeeds, result.stdout
    assert result.stdout.count("WARNING: SendRequest Retrying") == 4
    if succeeds:
        assert out.read_bytes() == (root / "img.bin").read_bytes()
    else:
        assert out.stat().st_size == 0  # nothing partial is left in a failed download


def test_load_uri_into_a_file_never_leaves_a_partial_file(served, tmp_path):
    _, port = served
    env = clean_env(tmp_path)
    target = tmp_path / "cache" / "1.2.3" / "1.2.3.4"
    target.parent.parent.mkdir()
    result = run_devtool("load-uri", f"http://127.0.0.1:{port}/file/img.bin?fault=cut&at=500000", str(target), env=env, check=False)
    assert result.returncode == 1, result.stdout
    assert "ERROR: Incomplete Download 500000 of 3000000" in result.stdout
    assert list(target.parent.iterdir()) == []
    result = run_devtool("load-uri", f"http://127.0.0.1:{port}/file/img.bin", str(target), env=env, check=False)
    assert result.returncode == 0, result.stdout
    assert target.stat().st_size == 3_000_000
    assert [p.name for p in target.parent.iterdir()] == ["1.2.3.4"]


def test_self_signed_certificate_is_refused_until_trusted(tmp_path):
    root = tmp_path / "www"
    root.mkdir()
    (root / "pf.xml").write_text("<prefetch/>")
    cert, key = tmp_path / "cert.pem", tmp_path / "key.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=tarn-test",
                    "-keyout", str(key), "-out", str(cert), "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, capture_output=True)
    process, port = start_fixture(root, str(cert), str(key))
    try:
        url = f"https://127.0.0.1:{port}/file/pf.xml"
        refused = run_devtool("http-get", "--mem", url, env=clean_env(tmp_path), check=False)
        assert refused.returncode == 1
        assert "ERROR: Request Send Failed 60" in refused.stdout
        trusted = run_devtool("http-get", "--mem", url, str(tmp_path / "o"), env=clean_env(tmp_path, SSL_CERT_FILE=str(cert)), check=False)
        assert trusted.returncode == 0, trusted.stdout
        assert (tmp_path / "o").read_text() == "<prefetch/>"
    finally:
        process.kill()
        process.wait()

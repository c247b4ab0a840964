import os
import subprocess

import pytest

from harness import HttpFixture, InstallRoot, Service, StaticServer


@pytest.fixture
def root(tmp_path):
    return InstallRoot(tmp_path / "root")


@pytest.fixture
def service(root):
    started = []

    def start(*args, **kwargs):
        s = Service(root, args, **kwargs)
        started.append(s)
        return s

    yield start
    for s in started:
        s.kill()


@pytest.fixture
def server():
    s = StaticServer()
    yield s
    s.close()


@pytest.fixture
def fixture_server(tmp_path):
    s = HttpFixture(tmp_path / "www")
    yield s
    s.close()


@pytest.fixture
def xserver():
    """A real X server (Xvfb) of its own; gives its display name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    assert number, "Xvfb did not start"
    yield ":" + number
    server.terminate()
    server.wait(timeout=10)

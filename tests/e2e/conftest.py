import pytest

from harness import InstallRoot, Service, StaticServer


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

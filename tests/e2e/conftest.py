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

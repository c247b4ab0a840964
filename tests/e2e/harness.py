"""Shared helpers of the black-box tests: an install root in a temporary folder, the real program
started in it, and a client of its pipe socket."""
import os
import pathlib
import signal
import socket
import subprocess
import time

TARN_BIN = os.environ.get("TARN_BIN", "")
TARN_DEVTOOL = os.environ.get("TARN_DEVTOOL", "")

DEFAULT_SETTINGS = """<?xml version="1.0"?>
<TarnViewer>
\t<options>
\t\t<keepcache value="72" />
\t\t<checkoncall value="150" />
\t\t<cacheuncompressed value="0" />
\t\t<cache value="{cache}" />
\t</options>
</TarnViewer>
"""


def clean_env(root):
    env = dict(os.environ)
    env["TARN_INSTALL_ROOT"] = str(root)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
        env.pop(name, None)
    env["no_proxy"] = "*"
    env.setdefault("XDG_RUNTIME_DIR", str(root))
    return env


class InstallRoot:
    def __init__(self, path, settings=True):
        self.path = pathlib.Path(path)
        (self.path / "cfg").mkdir(parents=True, exist_ok=True)
        self.cache = self.path / "viewer-cache"
        if settings:
            self.write_settings()

    def write_settings(self, text=None):
        if text is None:
            text = DEFAULT_SETTINGS.format(cache=str(self.cache) + "/")
        (self.path / "cfg" / "TarnViewer.xml").write_text(text)

    @property
    def log_file(self):
        return self.path / "log" / "TarnPreFetchListener.log"

    @property
    def socket_path(self):
        return self.path / "data" / "TARNPREFETCH"

    @property
    def db_path(self):
        return self.path / "data" / "prefetch.db"

    def log(self):
        try:
            return self.log_file.read_text(errors="replace")
        except FileNotFoundError:
            return ""

    def wait_for_log(self, text, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.log():
                return True
            time.sleep(0.05)
        return False


class Service:
    """The real program, started in an install root."""

    def __init__(self, root, args=(), env=None):
        self.root = root
        self.proc = subprocess.Popen(
            [TARN_BIN, *args],
            env=env or clean_env(root.path),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
        )

    def wait_ready(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError(f"service exited early with {self.proc.returncode}:\n{self.root.log()}")
            try:
                if pipe_command(self.root, "test", timeout=1.0) == b"Hello":
                    return self
            except OSError:
                pass
            time.sleep(0.05)
        raise AssertionError("service did not answer on its pipe:\n" + self.root.log())

    def stop(self, sig=signal.SIGTERM, timeout=5.0):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
        return self.proc.wait(timeout=timeout)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def pipe_command(root, message, timeout=5.0, read_reply=True):
    """Sends one message over the service's socket and reads the reply until the service closes."""
    if isinstance(message, str):
        message = message.encode()
    with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as s:
        s.settimeout(timeout)
        s.connect(str(root.socket_path))
        s.send(message)
        if not read_reply:
            return None
        reply = b""
        while True:
            try:
                chunk = s.recv(1 << 20)
            except socket.timeout:
                return reply
            if not chunk:
                return reply
            reply += chunk


def run_devtool(*args, root=None, check=True, **kwargs):
    env = clean_env(root) if root else dict(os.environ)
    result = subprocess.run([TARN_DEVTOOL, *map(str, args)], env=env, capture_output=True, text=True, **kwargs)
    if check and result.returncode != 0:
        raise AssertionError(f"tarn-devtool {' '.join(map(str, args))} failed: {result.stderr}")
    return result

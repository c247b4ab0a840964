"""Shared helpers of the black-box tests: an install root in a temporary folder, the real program
started in it, and a client of its pipe socket."""
import ctypes
import os
import pathlib
import random
import re
import signal
import socket
import subprocess
import time

TARN_BIN = os.environ.get("TARN_BIN", "")
TARN_DEVTOOL = os.environ.get("TARN_DEVTOOL", "")
# The source tree, for the files of it a test reads or runs (the README, scripts/).
SOURCE = pathlib.Path(os.environ.get("TARN_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

# "[tttttttt @ dd-mm-yyyy hh:mm:ss.mmm]: " before every log line; the date is group 1.
LOG_PREFIX = r"\[[0-9a-f]{8} @ (\d{2}-\d{2}-\d{4}) \d{2}:\d{2}:\d{2}\.\d{3}\]: "


def strip_log_prefix(line):
    return re.sub("^" + LOG_PREFIX, "", line)


DEFAULT_OPTIONS = {"keepcache": 72, "checkoncall": 150, "cacheuncompressed": 0}


def settings_text(cache, options=None):
    """The viewer's settings file with the service's keys: the defaults, changed or added to by options."""
    values = dict(DEFAULT_OPTIONS, cache=cache, **(options or {}))
    lines = "".join(f'\t\t<{key} value="{value}" />\n' for key, value in values.items())
    return f'<?xml version="1.0"?>\n<TarnViewer>\n\t<options>\n{lines}\t</options>\n</TarnViewer>\n'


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


def free_port():
    """A port for a server of the test: free when asked, and below the kernel's range of ports for outgoing
    connections, so that none of the many connections the parallel tests open takes it before the server binds."""
    with open("/proc/sys/net/ipv4/ip_local_port_range") as ports:
        ephemeral_low = int(ports.read().split()[0])
    for _ in range(200):
        port = random.randrange(10000, ephemeral_low)
        with socket.socket() as s:
            try:
                s.bind(("0.0.0.0", port))
            except OSError:
                continue
            return port
    raise AssertionError("no free port below %d" % ephemeral_low)


class InstallRoot:
    def __init__(self, path, settings=True):
        self.path = pathlib.Path(path)
        (self.path / "cfg").mkdir(parents=True, exist_ok=True)
        self.cache = self.path / "viewer-cache"
        if settings:
            self.write_settings()

    def write_settings(self, text=None, options=None):
        """The viewer's settings file: the text given, or the defaults changed or added to by options."""
        if text is None:
            text = settings_text(str(self.cache) + "/", options)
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
        return wait_until(lambda: text in self.log(), timeout=timeout, interval=0.05)

    def received_bytes(self, name):
        """A file received from a peer, under its own name in the cache or, once its import found it to be no
        transfer file, under the name marked as failed; None when neither is there."""
        received = self.path / "cache" / name
        for path in (received, received.with_name(name + ".error")):
            try:
                return path.read_bytes()
            except FileNotFoundError:
                pass
        return None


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


class HttpFixture:
    """tests/fixtures/http_fixture.py serving the files of a folder on 127.0.0.1, with the faults its doc string
    lists (a slow, endless or broken server)."""

    SCRIPT = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "http_fixture.py"

    def __init__(self, folder):
        import sys

        self.folder = pathlib.Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.proc = subprocess.Popen([sys.executable, str(self.SCRIPT), "--root", str(self.folder)],
                                     stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        assert line.startswith("PORT "), line
        self.port = int(line.split()[1])

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def close(self):
        self.proc.kill()
        self.proc.wait()


def run_devtool(*args, root=None, check=True, env=None, **kwargs):
    """Runs tarn-devtool with the install root given (or the environment given, or this one)."""
    if env is None:
        env = clean_env(root) if root else dict(os.environ)
    result = subprocess.run([TARN_DEVTOOL, *map(str, args)], env=env, capture_output=True, text=True, **kwargs)
    if check and result.returncode != 0:
        raise AssertionError(f"tarn-devtool {' '.join(map(str, args))} failed: {result.stderr}")
    return result


def devtool_log_text(root):
    """What tarn-devtool logged under the install root; empty when it logged nothing."""
    path = pathlib.Path(root) / "log" / "tarn-devtool.log"
    return path.read_text(errors="replace") if path.exists() else ""


class StaticServer:
    """An HTTP server on 127.0.0.1 with a free port, serving bodies from a dict (path -> bytes, or a callable
    giving bytes, None for 404 or a status code for an error page) and recording every path requested."""

    def __init__(self):
        import http.server
        import threading

        self.bodies = {}
        self.requests = []
        self._lock = threading.Lock()
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                with outer._lock:
                    outer.requests.append(self.path)
                    body = outer.bodies.get(self.path)
                if callable(body):
                    body = body()
                if body is None or isinstance(body, int):
                    status = 404 if body is None else body
                    page = f"<html><body>{status} {self.responses.get(status, ('Error',))[0]}</body></html>".encode()
                    self.send_response(status)
                    self.send_header("Content-Type", "text/html")
                    self.send_header("Content-Length", str(len(page)))
                    self.end_headers()
                    self.wfile.write(page)
                    return
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def count(self, path):
        with self._lock:
            return sum(1 for p in self.requests if p == path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def make_dicom(study_uid, series_uid, sop_uid, rows=16, columns=16, patient_id="P1", seed=0):
    """A small MONOCHROME2 16-bit image as Part 10 bytes (pydicom)."""
    import io

    import pydicom
    from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
    from pydicom.uid import ExplicitVRLittleEndian

    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = sop_uid
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(None, Dataset(), file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = sop_uid
    ds.StudyInstanceUID = study_uid
    ds.SeriesInstanceUID = series_uid
    ds.PatientID = patient_id
    ds.PatientName = "Test^Patient"
    ds.Modality = "OT"
    ds.Rows, ds.Columns = rows, columns
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.PixelData = bytes((seed + i) % 251 for i in range(rows * columns * 2))
    ds.is_little_endian, ds.is_implicit_VR = True, False
    out = io.BytesIO()
    pydicom.dcmwrite(out, ds, write_like_original=False)
    return out.getvalue()


def prefetch_document(base_url, studies):
    """studies: [(pid, study_uid, pname, sdate, stat, {series_uid: [sop_uid, ...]})]"""
    parts = [f'<tarnprefetch url="{base_url}">']
    for pid, study_uid, pname, sdate, stat, series in studies:
        stat_attr = f' stat="{stat}"' if stat is not None else ""
        parts.append(f'<study pid="{pid}" uid="{study_uid}" pname="{pname}" sdate="{sdate}"{stat_attr}>')
        for series_uid, sops in series.items():
            parts.append(f'<series uid="{series_uid}">')
            parts.extend(f'<image uid="{sop}"/>' for sop in sops)
            parts.append("</series>")
        parts.append("</study>")
    parts.append("</tarnprefetch>")
    return "".join(parts).encode()


def wait_until(predicate, timeout=20.0, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(interval)
    return predicate()


def db_rows(root, sql, args=()):
    import sqlite3

    with sqlite3.connect(root.db_path) as db:
        return db.execute(sql, args).fetchall()


def publish_study(server, pid, study, series_map, stat=None, missing=()):
    """Serves the images of one study; gives the study tuple for prefetch_document."""
    for series, sops in series_map.items():
        for n, sop in enumerate(sops):
            if sop not in missing:
                server.bodies[f"/img/{pid}/{study}/{series}/{sop}"] = make_dicom(study, series, sop, seed=n)
    return (pid, study, "O'Brien^Pat", "20200101", stat, series_map)


def viewable_windows(display, name):
    """Ids of the top-level windows named exactly `name` that are mapped and larger than a placeholder."""
    env = dict(os.environ, DISPLAY=display)
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
    ids = []
    for match in re.finditer(r'^\s+(0x[0-9a-f]+) "([^"]*)":.*?\s(\d+)x(\d+)\+', tree, re.M):
        window, title, width, height = match.group(1), match.group(2), int(match.group(3)), int(match.group(4))
        if title != name or width < 100 or height < 100:
            continue
        info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True).stdout
        if "Map State: IsViewable" in info:
            ids.append(window)
    return ids


def _send_through_xtest(display, send):
    """Runs send(x11, xtest, connection) on a connection of its own to the X server's test extension, through
    which events arrive as a user's would."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    connection = x11.XOpenDisplay(display.encode())
    assert connection, "cannot open the display " + display
    try:
        send(x11, xtest, connection)
    finally:
        x11.XCloseDisplay(connection)


def click(display, window, x_share, y_share):
    """A left click at a point of the window given as shares of its width and height."""
    env = dict(os.environ, DISPLAY=display)
    info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True).stdout
    value = {key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
             for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    x = value["Absolute upper-left X"] + int(value["Width"] * x_share)
    y = value["Absolute upper-left Y"] + int(value["Height"] * y_share)

    def send(x11, xtest, connection):
        xtest.XTestFakeMotionEvent(connection, -1, x, y, 0)
        x11.XFlush(connection)
        time.sleep(0.2)
        xtest.XTestFakeButtonEvent(connection, 1, 1, 0)
        xtest.XTestFakeButtonEvent(connection, 1, 0, 50)
        x11.XFlush(connection)

    _send_through_xtest(display, send)


def press_keys(display, keys):
    """Presses and releases each key in turn, named by its X keysym ("Tab", "4", "space"), at the window that
    has the keyboard focus."""
    def send(x11, xtest, connection):
        for key in keys:
            code = x11.XKeysymToKeycode(connection, x11.XStringToKeysym(key.encode()))
            assert code, "no key for " + key
            xtest.XTestFakeKeyEvent(connection, code, 1, 0)
            xtest.XTestFakeKeyEvent(connection, code, 0, 30)
            x11.XFlush(connection)
            time.sleep(0.1)

    _send_through_xtest(display, send)

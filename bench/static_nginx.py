"""nginx serving a folder on 127.0.0.1 with a free port, over HTTP or (with a certificate and key) HTTPS: the web
server of the download benchmarks, many connections at once and files sent with sendfile, so that the server is
never what a figure measures."""
import shutil
import socket
import subprocess
import time

NGINX = shutil.which("nginx") or "/usr/sbin/nginx"


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class StaticNginx:
    """Serves www (readable by nginx's workers, which run as another user) with its logs and temporary files in
    work, from entering the with block to leaving it."""

    def __init__(self, www, work, cert=None, key=None):
        self.www, self.work, self.cert, self.key = www, work, cert, key
        self.port = _free_port()
        self.process = None

    def url(self, path):
        scheme = "https" if self.cert else "http"
        return f"{scheme}://127.0.0.1:{self.port}{path}"

    def __enter__(self):
        logs = self.work / "nginx-logs"
        logs.mkdir(exist_ok=True)
        tls = (f"ssl_certificate {self.cert}; ssl_certificate_key {self.key}; ssl_session_cache shared:SSL:10m;"
               if self.cert else "")
        conf = self.work / "nginx.conf"
        conf.write_text(f"""
daemon off; worker_processes 2; error_log {logs}/error.log; pid {logs}/nginx.pid;
events {{ worker_connections 1024; }}
http {{ access_log off; sendfile on; keepalive_requests 100000;
  client_body_temp_path {logs}; proxy_temp_path {logs}; fastcgi_temp_path {logs};
  uwsgi_temp_path {logs}; scgi_temp_path {logs};
  server {{ listen 127.0.0.1:{self.port}{" ssl" if self.cert else ""}; {tls} root {self.www};
           default_type application/octet-stream; }} }}
""")
        self.process = subprocess.Popen([NGINX, "-c", str(conf), "-p", str(self.work)], stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.5).close()
                return self
            except OSError:
                if self.process.poll() is not None:
                    break
                time.sleep(0.05)
        self.__exit__(None, None, None)
        raise RuntimeError(f"nginx did not start on port {self.port}")

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait()

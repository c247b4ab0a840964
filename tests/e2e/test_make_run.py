"""`make run` lays out stage/ and starts the program there; the install root comes from the program's place."""
import os
import pathlib
import shutil
import signal
import subprocess
import time

from harness import SOURCE, TARN_BIN, InstallRoot, Service


def test_stage_layout_and_default_settings(tmp_path):
    build = tmp_path / "build"
    (build / "src" / "app").mkdir(parents=True)
    shutil.copy(TARN_BIN, build / "src" / "app" / "TarnPreFetchListener")
    modules = sorted(pathlib.Path(TARN_BIN).parent.glob("*.so"))
    for module in modules:
        shutil.copy(module, build / "src" / "app" / module.name)
    stage = tmp_path / "stage"
    subprocess.run([str(SOURCE / "scripts" / "stage.sh"), str(build), str(stage)], check=True)
    # The program with the modules it loads when it needs them: the windows, disc recording, PDF pages.
    assert {"tarn-windows.so", "tarn-disc.so", "tarn-pdf.so"} <= {module.name for module in modules}
    staged = sorted(p.name for p in (stage / "bin").iterdir())
    assert staged == sorted(["TarnPreFetchListener"] + [m.name for m in modules])
    settings = (stage / "cfg" / "TarnViewer.xml").read_text()
    assert '<keepcache value="72" />' in settings and f'{stage}/cache/viewer/' in settings

    # Kept when present, as the viewer's own file would be.
    (stage / "cfg" / "TarnViewer.xml").write_text(settings.replace('"72"', '"48"'))
    subprocess.run([str(SOURCE / "scripts" / "stage.sh"), str(build), str(stage)], check=True)
    assert '"48"' in (stage / "cfg" / "TarnViewer.xml").read_text()

    env = {k: v for k, v in os.environ.items() if k not in ("TARN_INSTALL_ROOT", "DISPLAY", "WAYLAND_DISPLAY")}
    env["QT_QPA_PLATFORM"] = "offscreen"
    proc = subprocess.Popen([str(stage / "bin" / "TarnPreFetchListener")], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        root = InstallRoot(stage, settings=False)
        assert root.wait_for_log("INFO: Opening DB"), root.log()
        deadline = time.monotonic() + 5
        while not root.socket_path.exists() and time.monotonic() < deadline:
            time.sleep(0.05)
        proc.send_signal(signal.SIGTERM)
        assert proc.wait(timeout=5) == 0
        assert root.log().rstrip().endswith("INFO: TarnPreFetchListener END")
    finally:
        if proc.poll() is None:
            proc.kill()

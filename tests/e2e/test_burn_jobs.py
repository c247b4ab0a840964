"""Burn jobs through the pipe, run without a display: each job starts on its own with the options file's
choices, writes its file set and closes."""
import os
import pathlib
import re
import subprocess
import time

import pydicom
import pytest

from harness import Service, clean_env, pipe_command, prefetch_document, publish_study, wait_until

DONE = "INFO: CDBurn status: Storing to Disk Done"


def options_file(root, out):
    text = f"<tarncdburn><diskonly>1</diskonly><diskpath>{out}</diskpath><format>1</format></tarncdburn>"
    (root.path / "cfg" / "TarnCDBurn.xml").write_text(text)
    return text


def job(server, name, pid, study, sops):
    """Serves a job of one study with the given images; gives the job's URL."""
    entry = publish_study(server, pid, study, {study + ".1": sops})
    server.bodies[f"/{name}.xml"] = prefetch_document(server.url("/img/"), [entry])
    return server.url(f"/{name}.xml")


def slow_down(server, pid, study, sops, seconds):
    """Each of the images takes the given time to arrive."""
    for sop in sops:
        path = f"/img/{pid}/{study}/{study}.1/{sop}"
        server.bodies[path] = lambda body=server.bodies[path]: (time.sleep(seconds), body)[1]


def staging(root):
    return root.path / "cache" / "prefetchlistener" / "cdburn"


def test_a_job_stores_its_file_set_in_the_chosen_folder(root, service, server, tmp_path):
    out = tmp_path / "out"
    written = options_file(root, out)
    url = job(server, "job", "P1", "7.1", ["7.1.1.1", "7.1.1.2"])
    s = service().wait_ready()
    pipe_command(root, f"cdburn {url}")
    assert root.wait_for_log(DONE, timeout=60), root.log()
    assert (out / "DICOMDIR").is_file()
    images = [p for p in out.rglob("I*") if p.is_file()]
    assert len(images) == 2, sorted(map(str, out.rglob("*")))
    assert wait_until(lambda: not staging(root).exists(), timeout=10)
    assert (root.path / "cfg" / "TarnCDBurn.xml").read_text() == written, "a run without a user saves nothing"
    log = root.log()
    for text in ("INFO: CDBurn status: Downloading Image 0001 of 0002", "INFO: CDBurn total progress: 100%"):
        assert text in log
    s.stop()


def test_queued_jobs_run_in_order_and_hold_the_prefetch_back(root, service, server, tmp_path):
    options_file(root, tmp_path / "out")
    slow_sops = [f"8.1.1.{n}" for n in range(1, 4)]
    first = job(server, "first", "P8", "8.1", slow_sops)
    slow_down(server, "P8", "8.1", slow_sops, 0.7)
    second = job(server, "second", "P9", "9.1", ["9.1.1.1"])
    prefetch = publish_study(server, "P5", "5.1", {"5.1.1": ["5.1.1.1"]})
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), [prefetch])
    s = service().wait_ready()
    pipe_command(root, f"cdburn {first}")
    pipe_command(root, f"cdburn {second}")
    # The prefetch arrives while the first job downloads its images.
    assert root.wait_for_log("INFO: CDBurn status: Downloading Image 0001 of 0003", timeout=30), root.log()
    pipe_command(root, server.url("/list.xml"))
    assert wait_until(lambda: root.log().count(DONE) == 2, timeout=90), root.log()
    assert wait_until(lambda: server.count("/img/P5/5.1/5.1.1/5.1.1.1") == 1, timeout=30)
    requests = list(server.requests)
    assert requests.index("/first.xml") < requests.index("/second.xml")
    last_job_image = requests.index("/img/P9/9.1/9.1.1/9.1.1.1")
    assert requests.index("/img/P8/8.1/8.1.1/8.1.1.3") < last_job_image
    assert requests.index("/img/P5/5.1/5.1.1/5.1.1.1") > last_job_image, "downloads wait for the jobs"
    s.stop()


def test_a_program_started_for_one_job_ends_after_it(root, service, server, tmp_path):
    options_file(root, tmp_path / "out")
    job(server, "job", "P1", "7.1", ["7.1.1.1"])
    s = service(f"tarnpl://cdburn:http@127.0.0.1:{server.port}/job.xml")
    assert s.proc.wait(timeout=60) == 0, root.log()
    log = root.log()
    assert server.count("/job.xml") == 1
    assert DONE in log
    assert "INFO: CDBurnThread END" in log


def test_quit_during_a_job_ends_the_service(root, service, server, tmp_path):
    options_file(root, tmp_path / "out")
    sops = [f"8.1.1.{n}" for n in range(1, 30)]
    url = job(server, "job", "P8", "8.1", sops)
    slow_down(server, "P8", "8.1", sops, 0.5)
    s = service().wait_ready()
    pipe_command(root, f"cdburn {url}")
    assert root.wait_for_log("INFO: CDBurn status: Downloading Image 0002", timeout=30), root.log()
    began = time.monotonic()
    pipe_command(root, "quit")
    assert s.proc.wait(timeout=15) == 0
    assert time.monotonic() - began < 10
    log = root.log()
    assert "INFO: CDBurnThread END" in log
    assert "INFO: TarnPreFetchListener END" in log
    assert DONE not in log
    assert not staging(root).exists()


def test_a_job_recorded_onto_a_pseudo_drive(root, tmp_path, server):
    """With disc recording chosen, the job's file set goes onto the drive TARN_BURN_DRIVE names: the disc
    holds the DICOMDIR and both images under their DICOM names, and the log follows the write to its end."""
    (root.path / "cfg" / "TarnCDBurn.xml").write_text("<tarncdburn><diskonly>0</diskonly><format>1</format></tarncdburn>")
    url = job(server, "job", "P1", "7.1", ["7.1.1.1", "7.1.1.2"])
    disc = tmp_path / "disc.iso"
    env = clean_env(root.path)
    env["TARN_BURN_DRIVE"] = "stdio:%s" % disc
    s = Service(root, (), env=env).wait_ready()
    try:
        pipe_command(root, f"cdburn {url}")
        assert root.wait_for_log("INFO: CDBurn status: CD Burning Finished", timeout=90), root.log()
        log = root.log()
        assert log.index("INFO: CDBurn status: Writing complete") < log.index("CD Burning Finished")
        assert "INFO: CDBurn total progress: 100%" in log
        names = subprocess.run(["isoinfo", "-f", "-i", str(disc)], capture_output=True, text=True,
                               check=True).stdout.split()
        assert "/DICOMDIR" in names and not any(";" in n for n in names), names
        extracted = tmp_path / "extracted"
        subprocess.run(["xorriso", "-osirrox", "on", "-indev", str(disc), "-extract", "/", str(extracted)],
                       capture_output=True, check=True)
        dicomdir = pydicom.dcmread(str(extracted / "DICOMDIR"))
        files = [extracted.joinpath(*r.ReferencedFileID) for r in dicomdir.DirectoryRecordSequence
                 if r.DirectoryRecordType == "IMAGE"]
        assert len(files) == 2 and all(f.is_file() for f in files), files
        assert wait_until(lambda: not staging(root).exists(), timeout=10)
    finally:
        s.stop()


def test_the_viewer_copy_keeps_the_set_and_reports_what_it_could_not_copy(root, service, server, tmp_path):
    """A viewer folder that holds a DICOMDIR of its own cannot take the place of the job's, and a viewer entry
    that cannot be copied is put before the user (the log, without a display), not only into an error line."""
    out = tmp_path / "out"
    options_file(root, out)
    viewer = root.path / "rereruze"
    viewer.mkdir()
    (viewer / "DICOMDIR").write_bytes(b"a foreign directory")
    (viewer / "TarnLiteViewer.exe").write_bytes(b"program")
    os.mkfifo(viewer / "pipe")
    url = job(server, "job", "P1", "7.1", ["7.1.1.1", "7.1.1.2"])
    s = service().wait_ready()
    pipe_command(root, f"cdburn {url}")
    assert root.wait_for_log(DONE, timeout=60), root.log()
    dicomdir = pydicom.dcmread(str(out / "DICOMDIR"))
    files = [out.joinpath(*r.ReferencedFileID) for r in dicomdir.DirectoryRecordSequence
             if r.DirectoryRecordType == "IMAGE"]
    assert len(files) == 2 and all(f.is_file() for f in files), files
    assert (out / "TarnLiteViewer.exe").read_bytes() == b"program"
    log = root.log()
    assert "WARNING: Lite viewer entry %s not copied" % (viewer / "DICOMDIR") in log
    assert "WARNING: The Lite viewer could not be copied completely !!!\nUnable to copy %s" % (viewer / "pipe") in log
    s.stop()


@pytest.fixture
def small_drive(tmp_path):
    """A "stdio:" drive whose file lies on a file system of 1 MiB: a tmpfs mounted in a mount namespace of its
    own, which this user may make, and reached from outside through the holding process's root."""
    folder = tmp_path / "small"
    folder.mkdir()
    holder = subprocess.Popen(
        ["unshare", "-rm", "sh", "-c", 'mount -t tmpfs -o size=1m none "$0" && touch "$0/ready" && exec sleep 600',
         str(folder)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seen = pathlib.Path(f"/proc/{holder.pid}/root") / str(folder).lstrip("/")
    if not wait_until(lambda: (seen / "ready").exists() or holder.poll() is not None, timeout=10) or \
            holder.poll() is not None:
        holder.kill()
        pytest.skip("no mount namespace for a small file system: %s" % holder.stderr.read().decode().strip())
    yield seen / "disc.iso"
    holder.kill()
    holder.wait()


def test_a_set_larger_than_the_disc_is_refused_before_writing(root, tmp_path, server, small_drive):
    """3.7 MB of files for a 1 MiB disc: the job asks for another disc, says by how much the set is too large,
    and nothing reaches the disc."""
    (root.path / "cfg" / "TarnCDBurn.xml").write_text("<tarncdburn><diskonly>0</diskonly><format>1</format></tarncdburn>")
    viewer = root.path / "rereruze"
    viewer.mkdir()
    (viewer / "TarnLiteViewer.exe").write_bytes(os.urandom(3_600_000))
    url = job(server, "job", "P1", "7.1", ["7.1.1.1"])
    env = clean_env(root.path)
    env["TARN_BURN_DRIVE"] = "stdio:%s" % small_drive
    s = Service(root, (), env=env).wait_ready()
    try:
        pipe_command(root, f"cdburn {url}")
        assert root.wait_for_log("ERROR: CDBurn job not carried out: Disc Too Small", timeout=90), root.log()
        log = root.log()
        assert re.search(r"Disc Too Small - The Files Need 3\.\d MB, The Disc Has (0\.\d|1\.0) MB Free "
                         r"\(\d\.\d MB Too Much\) - Please Insert a Larger Disc - Try Again", log), log
        assert "Write Failed" not in log
        assert not small_drive.exists() or small_drive.stat().st_size == 0
    finally:
        s.stop()

"""Disc recording from outside: a DICOM file set with a lite viewer recorded onto a "stdio:" pseudo-drive,
and the disc read back by third-party tools (isoinfo, xorriso, dcmdump)."""
import filecmp
import os
import pathlib
import re
import subprocess

import pytest

from export_fixtures import ct_dataset, write
from harness import run_devtool


def tool(*args):
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    assert result.returncode == 0, "%s failed:\n%s%s" % (args[0], result.stdout, result.stderr)
    return result.stdout


@pytest.fixture
def prepared(tmp_path):
    """The output folder of a burn job: a DICOM file set of two patients and a lite viewer."""
    src = tmp_path / "src"
    src.mkdir()
    files = [write(ct_dataset("A", instance=1), src / "a1.dcm"), write(ct_dataset("B", instance=1), src / "b1.dcm"),
             write(ct_dataset("A", instance=2), src / "a2.dcm")]
    out = tmp_path / "out"
    run_devtool("export", "--out", out, "--format", 1, *files, root=tmp_path)
    viewer = out / "rereruze"
    (viewer / "Lib").mkdir(parents=True)
    (viewer / "TarnLiteViewer.exe").write_bytes(os.urandom(70000))
    (viewer / "Lib" / "readme-Long Name.txt").write_text("lite viewer\n")
    (out / "autorun.inf").write_text("[autorun]\nopen=rereruze\\TarnLiteViewer.exe\n")
    return out


def relative_files(folder):
    folder = pathlib.Path(folder)
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))


def isoinfo_names(image, *options):
    """Full paths listed by isoinfo -l: the "Directory listing of /x/" headers joined with the entry names."""
    names, folder = [], None
    for line in tool("isoinfo", *options, "-l", "-i", image).splitlines():
        header = re.match(r"Directory listing of (/.*)$", line)
        if header:
            folder = header.group(1)
            continue
        entry = re.search(r"\]\s+(\S.*?)\s*$", line)
        if folder is not None and entry and entry.group(1) not in (".", ".."):
            names.append(folder + entry.group(1))
    return sorted(names)


def test_file_set_recorded_to_a_pseudo_drive_reads_back_identical(tmp_path, prepared):
    disc = tmp_path / "disc.iso"
    result = run_devtool("burn-folder", prepared, "--drive", "stdio:%s" % disc, root=tmp_path)
    lines = result.stdout.splitlines()
    assert lines[-1] == "finished: 100", result.stdout

    # Progress rises to the whole disc: the total bar ends at 100, the status line at "Progress: 100%".
    totals = [int(re.search(r"total (\d+)$", l).group(1)) for l in lines if l.startswith("progress: ")]
    assert totals and totals == sorted(totals) and totals[-1] == 100 and totals[0] >= 50, totals
    assert "status: Progress: 100%" in lines
    assert "status: Writing complete" in lines
    assert lines.index("status: Validating current media...") < lines.index("status: Writing complete")

    # ISO 9660 level 1: DICOM names without ";1" or a forced dot.
    plain = isoinfo_names(disc)
    assert "/DICOMDIR" in plain
    assert "/0001/01/I0010001" in plain and "/0001/01/I0010002" in plain and "/0002/01/I0010001" in plain
    assert not any(";" in name for name in plain), plain
    # Joliet keeps the viewer's own names.
    joliet = isoinfo_names(disc, "-J")
    assert "/rereruze/TarnLiteViewer.exe" in joliet
    assert "/rereruze/Lib/readme-Long Name.txt" in joliet
    assert "/DICOMDIR" in joliet and "/0002/01/I0010001" in joliet

    listing = tool("xorriso", "-indev", disc, "-find", "/", "-exec", "lsdl")
    for rel in relative_files(prepared):
        assert "'/%s'" % rel in listing, rel

    extracted = tmp_path / "extracted"
    tool("xorriso", "-osirrox", "on", "-indev", disc, "-extract", "/", extracted)
    assert relative_files(extracted) == relative_files(prepared)
    for rel in relative_files(prepared):
        if (prepared / rel).is_file():
            assert filecmp.cmp(prepared / rel, extracted / rel, shallow=False), rel
    assert "(0004,1220)" in tool("dcmdump", extracted / "DICOMDIR")
    # The prepared folder is still whole after the recording.
    assert (prepared / "DICOMDIR").is_file() and (prepared / "autorun.inf").is_file()


def test_disc_image_names_without_joliet_reader(tmp_path, prepared):
    image = tmp_path / "set.iso"
    run_devtool("disc-image", prepared, image, root=tmp_path)
    names = isoinfo_names(image)
    assert "/DICOMDIR" in names and "/AUTORUN.INF" in names
    # The DICOMDIR read straight from the ISO 9660 tree is the prepared one.
    data = subprocess.run(["isoinfo", "-i", str(image), "-x", "/DICOMDIR"], capture_output=True).stdout
    assert data == (prepared / "DICOMDIR").read_bytes()
    # The image file holds every sector the volume announces, so the last file is whole too.
    volume_blocks = int(re.search(r"Volume size is: (\d+)", tool("isoinfo", "-d", "-i", image)).group(1))
    assert image.stat().st_size == volume_blocks * 2048
    extracted = tmp_path / "extracted"
    tool("xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", extracted)
    assert filecmp.dircmp(prepared, extracted).diff_files == []
    for rel in relative_files(prepared):
        if (prepared / rel).is_file():
            assert filecmp.cmp(prepared / rel, extracted / rel, shallow=False), rel


def test_no_writer_asks_for_a_retry(tmp_path, prepared):
    result = run_devtool("burn-folder", prepared, "--drive", "/dev/no-such-recorder", root=tmp_path, check=False)
    assert result.returncode == 1
    lines = result.stdout.splitlines()
    assert lines[-1] == "finished: 4 No CD/DVD Writer Found"
    assert "error box: No CD/DVD Writer Found" in lines


def test_unopenable_top_level_file_fails_without_a_disc(tmp_path, prepared):
    os.mkfifo(prepared / "pipe")
    disc = tmp_path / "disc.iso"
    result = run_devtool("burn-folder", prepared, "--drive", "stdio:%s" % disc, root=tmp_path, check=False)
    assert result.stdout.splitlines()[-1] == "finished: 3 Failed to Open File [%s] for DiskImage [16]" % (
        prepared / "pipe")
    assert not disc.exists() or disc.stat().st_size == 0

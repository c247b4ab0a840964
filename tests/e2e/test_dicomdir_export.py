"""The DICOM file sets the export writes, judged by third-party readers: DCMTK (dcmdump, dcmftest, dcmmkdir,
dcmdjpeg), dicom3tools (dciodvfy), GDCM (gdcmconv) and pydicom's FileSet."""
import hashlib
import os
import pathlib
import random
import shutil
import signal
import subprocess
import time

import numpy as np
import pydicom
import pytest
from pydicom.fileset import FileSet

from export_fixtures import ct_dataset, minimal_pdf, tomo_dataset, write
from harness import TARN_DEVTOOL, clean_env, devtool_log_text, run_devtool

IMPLICIT = "1.2.840.10008.1.2"
EXPLICIT = "1.2.840.10008.1.2.1"
JPEG_BASELINE = "1.2.840.10008.1.2.4.50"
JPEG_LOSSLESS = "1.2.840.10008.1.2.4.70"
J2K_LOSSLESS = "1.2.840.10008.1.2.4.90"
J2K_LOSSY = "1.2.840.10008.1.2.4.91"
LOSSY_WARNING = "WARNING: Image is originally in a Lossy format - skipping image conversion, saving to CD as Lossy."
FORMATS = {0: IMPLICIT, 1: EXPLICIT, 2: JPEG_LOSSLESS, 3: J2K_LOSSLESS}


def tool(*args, check=True):
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    if check:
        assert result.returncode == 0, "%s failed:\n%s%s" % (args[0], result.stdout, result.stderr)
    return result


def export(root, out, files, *options, check=True):
    return run_devtool("export", "--out", out, *options, *files, root=root, check=check)


def image_files(folder):
    return sorted(p for p in pathlib.Path(folder).glob("[0-9][0-9][0-9][0-9]/[0-9][0-9]/I*"))


def referenced_ids(dicomdir):
    """The Referenced File IDs in tree order, as a reader finds the records by following their offsets."""
    ids = (instance.ReferencedFileID for instance in FileSet(str(dicomdir)))
    return [value if isinstance(value, str) else "\\".join(value) for value in ids]


def ids_in_file_order(dicomdir):
    """The Referenced File IDs of every record the file holds, in the order they stand in it."""
    out = tool("dcmdump", "+P", "0004,1500", dicomdir).stdout
    return [line.split("[", 1)[1].split("]", 1)[0] for line in out.splitlines() if "[" in line]


def assert_valid_file_set(folder, images_valid=True):
    """Every reader accepts the set: dciodvfy, dcmftest, pydicom's FileSet and dcmmkdir's consistency check.
    `images_valid` false: the sources themselves break their IOD, so dciodvfy judges only the DICOMDIR."""
    folder = pathlib.Path(folder)
    dicomdir = folder / "DICOMDIR"
    report = tool("dciodvfy", dicomdir, check=False)
    assert "Error" not in report.stdout + report.stderr, report.stderr
    files = image_files(folder)
    for path in files:
        assert tool("dcmftest", path).stdout.startswith("yes"), path
        if images_valid:
            report = tool("dciodvfy", path, check=False)
            assert "Error" not in report.stdout + report.stderr, (path, report.stderr)
    fs = FileSet(str(dicomdir))
    assert len(fs) == len(files)
    for instance in fs:
        instance.load()
    copy = folder.parent / (folder.name + "-mkdir")
    shutil.copytree(folder, copy)
    rel = [str(p.relative_to(folder)) for p in files]
    result = subprocess.run(["dcmmkdir", "+U", "-a", "-Nxc", *rel], cwd=copy, capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr


def pixels_of(path, folder):
    """Native pixels of a file, decompressed by DCMTK or GDCM (never by our code)."""
    ds = pydicom.dcmread(str(path))
    ts = str(ds.file_meta.TransferSyntaxUID)
    if ts in (IMPLICIT, EXPLICIT):
        return ds.pixel_array
    raw = pathlib.Path(folder) / (pathlib.Path(path).name + ".raw.dcm")
    if ts.startswith("1.2.840.10008.1.2.4.5") or ts.startswith("1.2.840.10008.1.2.4.7"):
        tool("dcmdjpeg", path, raw)
    else:
        tool("gdcmconv", "--raw", path, raw)
    return pydicom.dcmread(str(raw)).pixel_array


@pytest.fixture
def abc(tmp_path):
    src = tmp_path / "src"
    src.mkdir()
    return [write(ct_dataset("A", instance=1), src / "a1.dcm"), write(ct_dataset("B", instance=1), src / "b1.dcm"),
            write(ct_dataset("A", instance=2), src / "a2.dcm")]


@pytest.mark.parametrize("fmt", sorted(FORMATS))
def test_patients_a_b_a_make_a_valid_file_set(tmp_path, abc, fmt):
    out = tmp_path / "set"
    export(tmp_path, out, abc, "--format", fmt)
    for rel in ("0001/01/I0010001", "0002/01/I0010001", "0001/01/I0010002"):
        assert (out / rel).is_file(), rel
    assert referenced_ids(out / "DICOMDIR") == ["0001\\01\\I0010001", "0001\\01\\I0010002", "0002\\01\\I0010001"]
    for rel in ("0001/01/I0010001", "0002/01/I0010001", "0001/01/I0010002"):
        assert str(pydicom.dcmread(str(out / rel)).file_meta.TransferSyntaxUID) == FORMATS[fmt]
    assert_valid_file_set(out)
    # lossless: the pixels come back through the third-party decoders
    for source, rel in zip(abc, ("0001/01/I0010001", "0002/01/I0010001", "0001/01/I0010002")):
        assert np.array_equal(pixels_of(out / rel, tmp_path), pydicom.dcmread(str(source)).pixel_array)


def test_duplicates_are_ignored_for_every_image(tmp_path, abc):
    a1, b1, _ = abc
    out = tmp_path / "set"
    export(tmp_path, out, [a1, a1, b1, a1], "--format", 1)
    assert devtool_log_text(tmp_path).count("INFO: Duplicate Image [Ignoring]") == 2
    assert len(referenced_ids(out / "DICOMDIR")) == 2
    assert_valid_file_set(out)


@pytest.mark.parametrize("fmt,kind,expected,warned", [
    (3, "lossy-j2k", J2K_LOSSY, True),
    (2, "lossy-j2k", J2K_LOSSY, True),
    (0, "lossy-j2k", J2K_LOSSY, True),
    (3, "baseline", JPEG_BASELINE, False),
    (2, "baseline", JPEG_BASELINE, False),
])
def test_lossy_sources_stay_lossy(tmp_path, fmt, kind, expected, warned):
    native = write(ct_dataset("L", rows=32, cols=32, bits_stored=8), tmp_path / "native.dcm")
    source = tmp_path / "lossy.dcm"
    if kind == "baseline":
        eight = ct_dataset("L", rows=32, cols=32, bits_stored=8)
        eight.BitsAllocated, eight.BitsStored, eight.HighBit = 8, 8, 7
        eight.PixelData = (np.arange(32 * 32) % 256).astype(np.uint8).tobytes()
        write(eight, tmp_path / "eight.dcm")
        tool("dcmcjpeg", "+eb", tmp_path / "eight.dcm", source)
    else:
        tool("gdcmconv", "--j2k", "--lossy", "-q", "50", native, source)
    assert str(pydicom.dcmread(str(source)).file_meta.TransferSyntaxUID) == expected
    out = tmp_path / "set"
    export(tmp_path, out, [source], "--format", fmt)
    written = out / "0001/01/I0010001"
    assert str(pydicom.dcmread(str(written)).file_meta.TransferSyntaxUID) == expected
    assert (LOSSY_WARNING in devtool_log_text(tmp_path)) == warned
    assert tool("dcmftest", written).stdout.startswith("yes")


def test_baseline_jpeg_is_converted_under_a_native_format(tmp_path):
    eight = ct_dataset("J", rows=32, cols=32, bits_stored=8)
    eight.BitsAllocated, eight.BitsStored, eight.HighBit = 8, 8, 7
    eight.PixelData = (np.arange(32 * 32) % 256).astype(np.uint8).tobytes()
    write(eight, tmp_path / "eight.dcm")
    tool("dcmcjpeg", "+eb", tmp_path / "eight.dcm", tmp_path / "base.dcm")
    out = tmp_path / "set"
    export(tmp_path, out, [tmp_path / "base.dcm"], "--format", 1)
    written = out / "0001/01/I0010001"
    assert str(pydicom.dcmread(str(written)).file_meta.TransferSyntaxUID) == EXPLICIT
    assert np.array_equal(pydicom.dcmread(str(written)).pixel_array, pixels_of(tmp_path / "base.dcm", tmp_path))


def test_high_bit_overlay_becomes_an_overlay_plane(tmp_path):
    source = write(ct_dataset("O", rows=8, cols=12, bits_stored=12, overlay_bit=15), tmp_path / "ov.dcm")
    before = pydicom.dcmread(str(source)).pixel_array
    out = tmp_path / "set"
    export(tmp_path, out, [source], "--format", 0)
    ds = pydicom.dcmread(str(out / "0001/01/I0010001"))
    assert ds[0x60000100].value == 1
    assert 0x60000102 not in ds
    data = ds[0x60003000].value
    assert len(data) == (8 * 12 + 7) // 8 + ((8 * 12 + 7) // 8) % 2
    expected = ((before >> 15) & 1).astype(np.uint8).flatten()
    bits = np.unpackbits(np.frombuffer(data, dtype=np.uint8), bitorder="little")[:8 * 12]
    assert np.array_equal(bits, expected)
    assert ds.pixel_array.max() <= 4095
    assert np.array_equal(ds.pixel_array, before & 0x0FFF)


def test_overlay_below_bits_stored_is_lost_with_a_warning(tmp_path):
    ds = ct_dataset("O", rows=8, cols=8, bits_stored=12, overlay_bit=15)
    ds[0x60000102].value = 8
    source = write(ds, tmp_path / "ov8.dcm")
    out = tmp_path / "set"
    export(tmp_path, out, [source], "--format", 0)
    log = devtool_log_text(tmp_path)
    assert "WARNING: Unsupported Overlay Bit Position, Overlays will be lost by compression" in log
    assert 0x60003000 not in pydicom.dcmread(str(out / "0001/01/I0010001"))


def test_anonymised_set(tmp_path):
    ds = ct_dataset("PID123")
    source = write(ds, tmp_path / "p.dcm")
    pdf = tmp_path / "r.pdf"
    pdf.write_bytes(minimal_pdf())
    out = tmp_path / "set"
    result = export(tmp_path, out, [source], "--format", 1, "--anonymize", "--report", "%s=%s" % (ds.StudyInstanceUID, pdf),
                    check=False)
    assert result.returncode == 1  # the report was refused
    digest = hashlib.md5(b"PID123").hexdigest()
    written = pydicom.dcmread(str(out / "0001/01/I0010001"))
    assert str(written.PatientName) == digest and written.PatientID == digest
    assert written.InstitutionName == "MERVOK"
    for tag in (0x00080081, 0x00080090, 0x00080092, 0x00080094, 0x00081050, 0x00081060, 0x00081070, 0x00102154,
                0x001021B0):
        assert tag in written and str(written[tag].value).strip() == "", hex(tag)
    assert not list(out.rglob("*.pdf"))
    assert "(2111,2030)" not in tool("dcmdump", out / "DICOMDIR").stdout
    assert_valid_file_set(out)


def test_reports_in_the_file_set(tmp_path):
    s1 = write(ct_dataset("A", study=1), tmp_path / "s1.dcm")
    s2ds = ct_dataset("A", study=2)
    s2 = write(s2ds, tmp_path / "s2.dcm")
    out = tmp_path / "set"
    export(tmp_path, out, [s1, s2], "--format", 1)
    pdf = tmp_path / "r.pdf"
    pdf.write_bytes(minimal_pdf())
    run_devtool("report", "--set", out, "--study", s2ds.StudyInstanceUID, "--pdf", pdf, root=tmp_path)
    assert (out / "0001/02/report.pdf").read_bytes() == pdf.read_bytes()
    assert "0001/02/report.pdf" in tool("dcmdump", "+P", "2111,2030", out / "DICOMDIR").stdout
    assert "TARN PRIVATE" in tool("dcmdump", "+P", "2111,0020", out / "DICOMDIR").stdout
    # an unknown study and a file that is no PDF are refused, and nothing is written
    assert run_devtool("report", "--set", out, "--study", "9.9.9", "--pdf", pdf, root=tmp_path, check=False).returncode == 1
    text = tmp_path / "note.pdf"
    text.write_text("not a pdf")
    assert run_devtool("report", "--set", out, "--study", s2ds.StudyInstanceUID, "--pdf", text, root=tmp_path,
                       check=False).returncode == 1
    assert sorted(p.name for p in out.rglob("*.pdf")) == ["report.pdf"]
    assert_valid_file_set(out)


@pytest.mark.parametrize("fmt", [1, 3])
def test_tomosynthesis_frames_merge_into_one_file(tmp_path, fmt):
    files = [write(tomo_dataset(i), tmp_path / ("t%d.dcm" % i)) for i in (1, 2, 3)]
    out = tmp_path / "set"
    export(tmp_path, out, files, "--format", fmt, "--merge-bto")
    assert [p.name for p in (out / "0001/01").iterdir()] == ["I0010001"]
    merged_path = out / "0001/01/I0010001"
    merged = pydicom.dcmread(str(merged_path))
    assert int(merged.NumberOfFrames) == 3
    frames = pixels_of(merged_path, tmp_path)
    for i, source in enumerate(files):
        assert np.array_equal(frames[i], pydicom.dcmread(str(source)).pixel_array)
    assert referenced_ids(out / "DICOMDIR") == ["0001\\01\\I0010001"]
    assert "(0028,0008) IS [3]" in tool("dcmdump", "+P", "0028,0008", out / "DICOMDIR").stdout
    assert FileSet(str(out / "DICOMDIR"))


def test_bad_input_leaves_a_valid_set(tmp_path, abc):
    a1, b1, a2 = abc
    junk = tmp_path / "junk.dcm"
    junk.write_bytes(b"this is no DICOM file" * 20)
    anonymous = ct_dataset("Z", instance=7)
    del anonymous.PatientID
    del anonymous.PatientName
    nameless1 = write(anonymous, tmp_path / "n1.dcm")
    anonymous.SOPInstanceUID += ".1"
    nameless2 = write(anonymous, tmp_path / "n2.dcm")
    no_study = ct_dataset("A", instance=3)
    del no_study.StudyInstanceUID
    no_study_file = write(no_study, tmp_path / "nostudy.dcm")
    out = tmp_path / "set"
    result = export(tmp_path, out, [a1, junk, b1, nameless1, nameless2, no_study_file, a2], "--format", 1, check=False)
    assert result.returncode == 1
    assert "exported 6 of 7" in result.stdout
    log = devtool_log_text(tmp_path)
    assert "ERROR: Not a DICOM file [%s]" % junk in log
    # the two images without patient keys share one patient folder
    assert sorted(p.name for p in (out / "0003/01").iterdir()) == ["I0010001", "I0010002"]
    # the image without a Study UID joins the export's first study
    assert (out / "0001/01/I0010002").is_file()
    assert_valid_file_set(out, images_valid=False)


def test_existing_files_are_never_overwritten(tmp_path, abc):
    a1, b1, a2 = abc
    out = tmp_path / "set"
    stray = out / "0001/01/I0010001"
    stray.parent.mkdir(parents=True)
    stray.write_bytes(b"someone else's file")
    export(tmp_path, out, [a1], "--format", 1)
    assert stray.read_bytes() == b"someone else's file"
    assert referenced_ids(out / "DICOMDIR") == ["0001\\01\\I0010002"]
    stray.unlink()
    first = {p: hashlib.sha256(p.read_bytes()).hexdigest() for p in out.rglob("I*")}
    export(tmp_path, out, [b1, a2], "--format", 1)
    for path, digest in first.items():
        assert hashlib.sha256(path.read_bytes()).hexdigest() == digest
    assert len(referenced_ids(out / "DICOMDIR")) == 3
    assert_valid_file_set(out)


def test_xml_element_overrides(tmp_path):
    source = write(ct_dataset("X"), tmp_path / "x.dcm")
    xml = tmp_path / "ov.xml"
    body = ('<tag element="00100010" value="DOE^JANE"/>'
            '<tag element="00080008" count="2" value0="ORIGINAL" value1="PRIMARY"/>'
            '<tag00081030>Desc</tag00081030><tag element="0" value="x"/>'
            '<tag element="7FE00010" value="x"/>%s'
            '<seq element="00081111"><item><tag element="00081150" value="1.2.3"/></item>'
            '<item><tag element="00081150" value="1.2.4"/></item></seq>')
    xml.write_text("<dicom>%s</dicom>" % (body % ""))
    out = tmp_path / "out.dcm"
    run_devtool("xml2elem", source, xml, out, root=tmp_path)
    ds = pydicom.dcmread(str(out))
    assert str(ds.PatientName) == "DOE^JANE"
    assert list(ds.ImageType) == ["ORIGINAL", "PRIMARY"]
    assert ds.StudyDescription == "Desc"
    assert [item.ReferencedSOPClassUID for item in ds[0x00081111].value] == ["1.2.3", "1.2.4"]
    assert np.array_equal(ds.pixel_array, pydicom.dcmread(str(source)).pixel_array)
    assert "may not set (7FE0,0010)" in devtool_log_text(tmp_path)
    # an unknown child ends the conversion after the elements before it were applied
    xml.write_text("<dicom>%s</dicom>" % (body % "<foo/>"))
    result = run_devtool("xml2elem", source, xml, out, root=tmp_path, check=False)
    assert result.returncode == 1
    ds = pydicom.dcmread(str(out))
    assert ds.StudyDescription == "Desc" and 0x00081111 not in ds


def test_multi_frame_source_left_in_its_file_is_converted_through_a_spool_file(tmp_path):
    ds = ct_dataset("M", rows=64, cols=64)
    frames = np.stack([pydicom.dcmread(str(write(ct_dataset("M", instance=i, rows=64, cols=64), tmp_path / "f.dcm")))
                       .pixel_array for i in (1, 2, 3)])
    ds.NumberOfFrames = 3
    ds.PixelData = frames.astype("<u2").tobytes()
    source = write(ds, tmp_path / "multi.dcm")
    out = tmp_path / "set"
    export(tmp_path, out, [source], "--format", 0)
    written = pydicom.dcmread(str(out / "0001/01/I0010001"))
    assert str(written.file_meta.TransferSyntaxUID) == IMPLICIT
    assert np.array_equal(written.pixel_array, frames)
    assert not list(tmp_path.rglob("*.cpix"))


def test_a_kill_at_any_moment_leaves_a_valid_set_of_existing_files(tmp_path):
    """A 1,000-image export killed with SIGKILL at random moments: the DICOMDIR left behind is whole, readers
    accept it, and every file it references exists and is a DICOM file."""
    src = tmp_path / "src"
    src.mkdir()
    files = [write(ct_dataset("P%d" % (i // 400), study=1 + (i // 200) % 2, series=1 + (i // 50) % 4, instance=i + 1),
                   src / ("i%04d.dcm" % i)) for i in range(1000)]
    started = time.monotonic()
    export(tmp_path, tmp_path / "whole", files, "--format", 1)
    duration = time.monotonic() - started
    rng = random.Random()
    killed_mid_export = 0
    for attempt in range(6):
        out = tmp_path / ("killed%d" % attempt)
        proc = subprocess.Popen([TARN_DEVTOOL, "export", "--out", str(out), "--format", "1", *map(str, files)],
                                env=clean_env(tmp_path), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not (out / "DICOMDIR").exists() and proc.poll() is None:
            time.sleep(0.001)
        time.sleep(rng.uniform(0, 0.9 * duration))
        if proc.poll() is not None:
            # The reference run was slowed by a busy machine: aim the next kills earlier.
            duration /= 2
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        dicomdir = out / "DICOMDIR"
        report = tool("dciodvfy", dicomdir, check=False)
        assert "Error" not in report.stdout + report.stderr, report.stderr
        referenced = referenced_ids(dicomdir)
        assert referenced
        paths = [out / rel.replace("\\", "/") for rel in referenced]
        for path in paths:
            assert path.is_file(), path
        verdicts = tool("dcmftest", *paths).stdout.splitlines()
        assert len(verdicts) == len(paths) and all(v.startswith("yes") for v in verdicts), verdicts
        assert sorted(ids_in_file_order(dicomdir)) == sorted(referenced)  # no record left unreachable
        for instance in FileSet(str(dicomdir)):
            instance.load()
        killed_mid_export += len(referenced) < len(files)
    assert killed_mid_export > 0, "no kill landed before the export had finished"


@pytest.mark.parametrize("fmt", [0, 2, 3])
def test_signed_8_bit_images_keep_their_sign(tmp_path, fmt):
    ds = ct_dataset("S", rows=4, cols=4)
    ds.BitsAllocated = ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 1
    del ds.RescaleIntercept, ds.RescaleSlope
    values = np.array([-128, -32, -1, 0, 1, 31, 64, 127] * 2, dtype=np.int8).reshape(4, 4)
    ds.PixelData = values.tobytes()
    source = write(ds, tmp_path / "signed.dcm")
    out = tmp_path / "set"
    export(tmp_path, out, [source], "--format", fmt)
    written = out / "0001/01/I0010001"
    assert pydicom.dcmread(str(written)).PixelRepresentation == 1
    assert np.array_equal(pixels_of(written, tmp_path), values)


def test_tomosynthesis_merge_joins_only_frames_like_the_file(tmp_path):
    first = tomo_dataset(1)
    larger = tomo_dataset(2, rows=32, cols=32)
    shallow = tomo_dataset(3)
    shallow.BitsAllocated = shallow.BitsStored = 8
    shallow.HighBit = 7
    shallow.PixelData = bytes(range(256))
    inverted = tomo_dataset(4)
    inverted.PhotometricInterpretation = "MONOCHROME1"
    like = tomo_dataset(5)
    files = [write(ds, tmp_path / ("t%d.dcm" % n)) for n, ds in enumerate((first, larger, shallow, inverted, like))]
    out = tmp_path / "set"
    export(tmp_path, out, files, "--format", 1, "--merge-bto")
    # The first and the last share one file; each unlike image is a file and a record of its own.
    merged = pydicom.dcmread(str(out / "0001/01/I0010001"))
    assert int(merged.NumberOfFrames) == 2
    assert np.array_equal(merged.pixel_array, np.stack([pydicom.dcmread(str(files[0])).pixel_array,
                                                        pydicom.dcmread(str(files[4])).pixel_array]))
    assert len(referenced_ids(out / "DICOMDIR")) == 4
    for path, source in zip(image_files(out)[1:], files[1:4]):
        assert np.array_equal(pydicom.dcmread(str(path)).pixel_array, pydicom.dcmread(str(source)).pixel_array)
    assert devtool_log_text(tmp_path).count("written as a file of its own") == 3
    assert_valid_file_set(out, images_valid=False)


def test_an_override_value_the_element_refuses_keeps_the_element(tmp_path):
    source = write(ct_dataset("X"), tmp_path / "x.dcm")
    xml = tmp_path / "ov.xml"
    xml.write_text('<dicom><tag element="00280010" value="abc"/><tag element="00100010" value="DOE^JANE"/></dicom>')
    out = tmp_path / "out.dcm"
    run_devtool("xml2elem", source, xml, out, root=tmp_path)
    ds = pydicom.dcmread(str(out))
    assert ds.Rows == 16
    assert str(ds.PatientName) == "DOE^JANE"
    assert np.array_equal(ds.pixel_array, pydicom.dcmread(str(source)).pixel_array)
    assert "refused for (0028,0010), element kept" in devtool_log_text(tmp_path)


@pytest.mark.parametrize("text", ["x/y/z", "1/5/20201", "13/40/2020", "1/5/2020 25:00:00"])
def test_dicom_datetime_of_a_text_that_is_no_date_is_empty(tmp_path, text):
    result = run_devtool("dicom-datetime", text, "1/5/2020", root=tmp_path)
    assert result.stdout.split("\n") == ["", "20200105T000000", ""]


def test_a_stray_sequence_delimiter_at_the_end_is_read_and_not_exported(tmp_path):
    source = write(ct_dataset("D"), tmp_path / "d.dcm")
    stray = tmp_path / "stray.dcm"
    stray.write_bytes(source.read_bytes() + b"\xfe\xff\xdd\xe0\x00\x00\x00\x00")
    assert tool("dcmdump", stray, check=False).returncode != 0  # DCMTK refuses such a file as it is
    out = tmp_path / "set"
    result = export(tmp_path, out, [stray], "--format", 1)
    assert "exported 1 of 1" in result.stdout
    written = out / "0001/01/I0010001"
    assert not written.read_bytes().endswith(b"\xfe\xff\xdd\xe0\x00\x00\x00\x00")
    assert np.array_equal(pixels_of(written, tmp_path), pydicom.dcmread(str(source)).pixel_array)
    assert_valid_file_set(out)


def _long_uid(uid):
    return uid + "." + "1" * (70 - len(uid))


# (what breaks the record, the key the log names, why): each image is whole and readable, but one of the values its
# records would take breaks a rule of the DICOMDIR.
BROKEN_RECORD_VALUES = [
    (lambda ds: setattr(ds, "SOPInstanceUID", _long_uid(ds.SOPInstanceUID)),
     "SOP Instance UID (0008,0018)", "is longer than 64 characters"),
    (lambda ds: setattr(ds, "StudyInstanceUID", _long_uid(ds.StudyInstanceUID)),
     "Study Instance UID (0020,000D)", "is longer than 64 characters"),
    (lambda ds: setattr(ds, "SeriesInstanceUID", ["1.2.3", "1.2.4"]),
     "Series Instance UID (0020,000E)", "holds the character 0x5c, which no UID has"),
    (lambda ds: setattr(ds, "PatientID", "A\\B"), "Patient ID (0010,0020)", "holds a backslash"),
    (lambda ds: setattr(ds, "StudyDescription", "CT\x01Chest"),
     "Study Description (0008,1030)", "holds the control character 0x01"),
    (lambda ds: setattr(ds, "SeriesDescription", "Axial\x07"),
     "Series Description (0008,103E)", "holds the control character 0x07"),
]


def test_an_image_whose_values_break_the_records_is_refused_and_the_rest_is_written(tmp_path, abc):
    a1, b1, a2 = abc
    broken = []
    for n, (breaks, key, why) in enumerate(BROKEN_RECORD_VALUES):
        ds = ct_dataset("A", instance=11 + n)
        breaks(ds)
        broken.append((write(ds, tmp_path / f"broken{n}.dcm"), str(ds.SOPInstanceUID), key, why))
    out = tmp_path / "set"
    result = export(tmp_path, out, [a1, *(path for path, *_ in broken), b1, a2], "--format", 1, check=False)
    assert result.returncode == 1
    assert "exported 3 of 9" in result.stdout
    log = devtool_log_text(tmp_path)
    for _, sop, key, why in broken:
        assert f"ERROR: Image [{sop}] refused for the file set: its {key} {why}" in log
    assert referenced_ids(out / "DICOMDIR") == ["0001\\01\\I0010001", "0001\\01\\I0010002", "0002\\01\\I0010001"]
    # Every record names what its file holds, whole.
    for instance in FileSet(str(out / "DICOMDIR")):
        held = instance.load()
        assert instance.SOPInstanceUID == held.SOPInstanceUID
        assert instance.StudyInstanceUID == held.StudyInstanceUID
    assert_valid_file_set(out)

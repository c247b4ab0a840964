"""Burn jobs prepared into a DICOM file set by the image load thread (tarn-devtool prepare), with the job and its
images served over HTTP; the set judged by DCMTK, pydicom, dicom3tools and poppler's pdftoppm."""
import pathlib
import sqlite3
import subprocess

import numpy as np
import pydicom
import pytest
from pydicom.fileset import FileSet

from export_fixtures import pdf_with_red_squares
from harness import devtool_log_text, make_dicom, run_devtool

STUDY = "1.2.826.0.1.3680043.9.7433.77.1"
SERIES = STUDY + ".1"
LINE = '{"type":"Line","measure":{"segments":[{"x":2,"y":2},{"x":13,"y":13}]}}'


def sop(n):
    return "%s.%d" % (SERIES, n)


def image_bytes(n, description="SERVED"):
    ds = pydicom.dcmread(pydicom.filebase.DicomBytesIO(make_dicom(STUDY, SERIES, sop(n), seed=n)))
    ds.SeriesDescription = description
    out = pydicom.filebase.DicomBytesIO()
    ds.save_as(out, write_like_original=False)
    return out.getvalue()


def job_xml(server, count, study_attributes="", study_children="", series_children="", image_children=None):
    image_children = image_children or {}
    images = "".join('<image uid="%s" url="%s">%s</image>' % (sop(n), server.url("/img/%d" % n),
                                                              image_children.get(n, ""))
                     for n in range(count))
    return ('<job><study pid="P1" uid="%s" pname="Test^Patient" %s>%s<series uid="%s" modality="OT">%s%s</series>'
            '</study></job>' % (STUDY, study_attributes, study_children, SERIES, series_children, images)).encode()


def serve_images(server, count):
    for n in range(count):
        server.bodies["/img/%d" % n] = image_bytes(n)


def prepare(root, url, out, *flags):
    return run_devtool("prepare", url, "--out", out, *flags, root=root.path, check=False)


def notifications(result):
    return [line for line in result.stdout.splitlines() if line.startswith("notify ")]


def image_files(out):
    return sorted(pathlib.Path(out).glob("[0-9][0-9][0-9][0-9]/[0-9][0-9]/I*"))


def records(out, kind):
    return [r for r in pydicom.dcmread(str(pathlib.Path(out) / "DICOMDIR")).DirectoryRecordSequence
            if r.DirectoryRecordType == kind]


def cache_files(root):
    return sorted(p for p in root.cache.rglob("*") if p.is_file())


def test_cached_image_is_taken_from_the_cache_and_the_set_is_valid(root, server, tmp_path):
    serve_images(server, 3)
    server.bodies["/job.xml"] = job_xml(server, 3)
    run_devtool("parse-job", server.url("/job.xml"), root=root.path)  # makes prefetch.db
    cached = root.cache / STUDY / sop(1)
    cached.parent.mkdir(parents=True, exist_ok=True)
    cached.write_bytes(image_bytes(1, "CACHED"))
    with sqlite3.connect(root.db_path) as db:
        db.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                   "values(?,?,?,'','P1','','','',CURRENT_TIMESTAMP,100,0)", (sop(1), SERIES, STUDY))
    out = tmp_path / "out"
    result = prepare(root, server.url("/job.xml"), out, "--format", "1")
    assert result.returncode == 0, result.stdout + devtool_log_text(root.path)
    assert notifications(result) == ["notify 1027 0", "notify 1027 1", "notify 1027 2", "notify 1028 0"]
    assert server.count("/img/1") == 0
    assert server.count("/img/0") == 1 and server.count("/img/2") == 1

    files = image_files(out)
    assert len(files) == 3
    for f in files:
        subprocess.run(["dcmftest", str(f)], check=True, capture_output=True)
    assert [pydicom.dcmread(str(f)).SeriesDescription for f in files] == ["SERVED", "CACHED", "SERVED"]
    assert len(list(FileSet(str(out / "DICOMDIR")))) == 3
    assert [len(records(out, kind)) for kind in ("PATIENT", "STUDY", "SERIES", "IMAGE")] == [1, 1, 1, 3]
    # The two images fetched for this job alone are not left in the cache.
    assert cache_files(root) == [cached]


def test_overrides_apply_with_the_image_winning_and_annotations_arrive(root, server, tmp_path):
    serve_images(server, 2)
    study_dicom = '<dicom><tag element="0008103E" value="STUDY"/><tag element="00081030" value="Knee"/></dicom>'
    series_dicom = '<dicom><tag element="0008103E" value="SERIES"/></dicom>'
    image_dicom = {0: '<dicom><tag element="0008103E" value="IMAGE"/></dicom>'}
    web = '<annotations><![CDATA[{"image":{"%s":{"measures":[%s]}}}]]></annotations>' % (sop(0), LINE)
    server.bodies["/job.xml"] = job_xml(server, 2, study_children=study_dicom + web, series_children=series_dicom,
                                        image_children=image_dicom)
    plain = tmp_path / "plain"
    assert prepare(root, server.url("/job.xml"), plain, "--format", "1").returncode == 0, devtool_log_text(root.path)
    first, second = (pydicom.dcmread(str(f)) for f in image_files(plain))
    assert first.SeriesDescription == "IMAGE"
    assert second.SeriesDescription == "SERIES"
    assert first.StudyDescription == "Knee"
    annotation = first[0x2111, 0x1010].value
    annotation = annotation.decode() if isinstance(annotation, bytes) else annotation
    assert annotation.rstrip("\0 ").startswith("<annotations><annotation")
    assert 'TA_ANNO_LINE' in annotation
    assert (0x2111, 0x1010) not in second

    overlay = tmp_path / "overlay"
    assert prepare(root, server.url("/job.xml"), overlay, "--format", "1", "--overlay").returncode == 0
    first = pydicom.dcmread(str(image_files(overlay)[0]))
    assert (0x6000, 0x3000) in first
    assert (0x2111, 0x1010) not in first
    bits = np.unpackbits(np.frombuffer(first[0x6000, 0x3000].value, dtype=np.uint8), bitorder="little")
    assert bits[: first.Rows * first.Columns].any()


def run_report(root, server, tmp_path, mode, pdf, *flags):
    serve_images(server, 1)
    server.bodies["/report.pdf"] = pdf
    server.bodies["/job.xml"] = job_xml(server, 1, study_attributes='report="%s"' % server.url("/report.pdf"))
    out = tmp_path / ("mode%d" % mode)
    result = prepare(root, server.url("/job.xml"), out, "--format", "1", "--reports", str(mode), *flags)
    assert result.returncode == 0, result.stdout + devtool_log_text(root.path)
    return out, result


def test_report_as_pdf_is_stored_byte_identical(root, server, tmp_path):
    pdf = pdf_with_red_squares([(200, 300)])
    out, result = run_report(root, server, tmp_path, 1, pdf)
    assert "notify 1031 0 Adding Report 1 of 1" in notifications(result)
    assert (out / "0001" / "01" / "report.pdf").read_bytes() == pdf


def test_report_as_encapsulated_pdf_holds_the_bytes(root, server, tmp_path):
    pdf = pdf_with_red_squares([(200, 301)])
    out, _ = run_report(root, server, tmp_path, 2, pdf)
    files = image_files(out)
    assert len(files) == 2
    report = pydicom.dcmread(str(files[1]))
    assert report.SOPClassUID == "1.2.840.10008.5.1.4.1.1.104.1"
    value = report.EncapsulatedDocument
    assert value[: len(pdf)] == pdf and value[len(pdf):] in (b"", b"\0")
    assert report.MIMETypeOfEncapsulatedDocument == "application/pdf"
    assert report.PatientID == "P1" and report.StudyInstanceUID == STUDY
    assert [len(records(out, kind)) for kind in ("PATIENT", "STUDY", "SERIES")] == [1, 1, 2]
    subprocess.run(["dcmftest", str(files[1])], check=True, capture_output=True)


def test_report_as_page_images_matches_pdftoppm(root, server, tmp_path):
    pdf = pdf_with_red_squares([(595, 842), (595, 842)])
    out, _ = run_report(root, server, tmp_path, 3, pdf)
    files = image_files(out)
    assert len(files) == 2
    report = pydicom.dcmread(str(files[1]))
    assert report.SOPClassUID == "1.2.840.10008.5.1.4.1.1.7"
    assert int(report.NumberOfFrames) == 2
    assert report.PhotometricInterpretation == "RGB" and report.SamplesPerPixel == 3

    (tmp_path / "report.pdf").write_bytes(pdf)
    subprocess.run(["pdftoppm", "-r", "100", str(tmp_path / "report.pdf"), str(tmp_path / "page")], check=True)
    pages = sorted(tmp_path.glob("page*.ppm"))
    assert len(pages) == 2
    header = pages[0].read_bytes().split(b"\n", 3)
    width, height = map(int, header[1].split())
    assert (report.Columns, report.Rows) == (width, height)
    reference = np.frombuffer(header[3], dtype=np.uint8).reshape(height, width, 3)
    frames = report.pixel_array
    assert frames.shape == (2, height, width, 3)
    assert tuple(frames[1][height // 2, width // 2]) == (255, 0, 0)
    assert tuple(frames[0][2, 2]) == (255, 255, 255)
    assert np.abs(frames[0].astype(int) - reference.astype(int)).mean() < 1.0


def test_anonymised_set_carries_no_report(root, server, tmp_path):
    (root.path / "cfg" / "TarnCDBurn.xml").write_text(
        "<tarncdburn><anonimize>1</anonimize><reports>1</reports></tarncdburn>")
    out, _ = run_report(root, server, tmp_path, 1, pdf_with_red_squares([(200, 200)]), "--anonymize")
    assert server.count("/report.pdf") == 0
    assert not list(out.rglob("report.pdf"))


def test_page_instead_of_an_image_ends_the_run_and_leaves_no_file(root, server, tmp_path):
    serve_images(server, 3)
    server.bodies["/img/1"] = b"<html><body>Please log in</body></html>"
    server.bodies["/job.xml"] = job_xml(server, 3)
    result = prepare(root, server.url("/job.xml"), tmp_path / "out", "--format", "1")
    assert result.returncode == 1
    assert notifications(result) == ["notify 1027 0", "notify 1027 1", "notify 1033 0"]
    log = devtool_log_text(root.path)
    assert "ERROR: BadDownload %s" % server.url("/img/1") in log
    assert "Failed to download image [%s]" % server.url("/img/1") in log
    assert server.count("/img/2") == 0
    assert cache_files(root) == []


def test_malformed_job_is_refused_before_anything_is_written(root, server, tmp_path):
    serve_images(server, 1)
    server.bodies["/job.xml"] = (
        '<job><study pid="P1" uid="%s"><series uid="%s"><image uid="%s" url="%s"/></series></study>'
        '<study pid="P2" uid="2.3"><series uid="2.3.1"><image uid="2.3.1.1"/></series></study></job>'
        % (STUDY, SERIES, sop(0), server.url("/img/0"))).encode()
    result = prepare(root, server.url("/job.xml"), tmp_path / "out", "--format", "1")
    assert result.returncode == 3
    assert "Missing image/study URL" in devtool_log_text(root.path)
    assert server.count("/img/0") == 0
    assert not (tmp_path / "out" / "DICOMDIR").exists()

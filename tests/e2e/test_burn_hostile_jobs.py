"""Burn jobs whose contents are hostile or absurd, run through the real service without a display: the service
stays alive and answers, the images are still stored, the refusal is named in the log, and memory stays bounded
(peak resident memory read from /proc while the service still runs)."""
import random

import pydicom
import pytest

from export_fixtures import pdf_with_red_squares
from harness import pipe_command, prefetch_document, publish_study

DONE = "INFO: CDBurn status: Storing to Disk Done"
STUDY = "7.1"
SOPS = ["7.1.1.1", "7.1.1.2"]


def options_file(root, out, extra=""):
    (root.path / "cfg" / "TarnCDBurn.xml").write_text(
        f"<tarncdburn><diskonly>1</diskonly><diskpath>{out}</diskpath><format>1</format>{extra}</tarncdburn>")


def job_with(server, study_children="", study_attributes=""):
    """Serves a job of one study of two images with the given elements and attributes in the study; gives its
    URL."""
    entry = publish_study(server, "P1", STUDY, {STUDY + ".1": SOPS})
    document = prefetch_document(server.url("/img/"), [entry]).decode()
    at = document.index(">", document.index("<study "))
    document = document[:at] + " " + study_attributes + ">" + study_children + document[at + 1:]
    server.bodies["/job.xml"] = document.encode()
    return server.url("/job.xml")


def web_annotations(json):
    return "<annotations><![CDATA[%s]]></annotations>" % json


def peak_rss_mib(process):
    for line in open(f"/proc/{process.pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    raise AssertionError("no VmHWM")


def run_job(root, service, url):
    s = service().wait_ready()
    pipe_command(root, f"cdburn {url}")
    assert root.wait_for_log(DONE, timeout=120), root.log()[-4000:]
    assert pipe_command(root, "test"), "the service still answers"
    peak = peak_rss_mib(s.proc)
    print(f"peak resident memory of the service: {peak:.0f} MiB")
    s.stop()
    return peak


def stored_images(out):
    return [pydicom.dcmread(str(p)) for p in sorted(out.rglob("I*")) if p.is_file()]


def test_deeply_nested_web_annotations_are_refused_and_the_images_burned(root, service, server, tmp_path):
    out = tmp_path / "out"
    options_file(root, out)
    deep = '{"image":{"%s":{"measures":%s%s}}}' % (SOPS[0], "[" * 100_000, "]" * 100_000)
    run_job(root, service, job_with(server, web_annotations(deep)))
    assert "ERROR: Web annotations of study 7.1 refused: JSON nested deeper than 64 levels" in root.log()
    images = stored_images(out)
    assert len(images) == 2
    assert all((0x2111, 0x1010) not in ds for ds in images)


def test_web_annotations_of_many_tiny_values_keep_memory_bounded(root, service, server, tmp_path):
    out = tmp_path / "out"
    options_file(root, out)
    tiny = '{"image":{"%s":{"measures":[%s[]]}}}' % (SOPS[0], "[]," * (20 * 1024 * 1024))
    peak = run_job(root, service, job_with(server, web_annotations(tiny)))
    assert "ERROR: Web annotations of study 7.1 refused: JSON holds more than 500000 values" in root.log()
    assert len(stored_images(out)) == 2
    # The job document alone is 60 MiB and is held a few times over while it is read.
    assert peak < 1024, f"peak resident memory {peak:.0f} MiB"


def report_job(root, server, out, pdf):
    options_file(root, out, "<reports>3</reports>")
    server.bodies["/report.pdf"] = pdf
    return job_with(server, study_attributes='report="%s"' % server.url("/report.pdf"))


def test_a_long_report_is_stored_page_by_page(root, service, server, tmp_path):
    out = tmp_path / "out"
    pages = 80
    peak = run_job(root, service, report_job(root, server, out, pdf_with_red_squares([(595, 842)] * pages)))
    reports = [ds for ds in stored_images(out) if "NumberOfFrames" in ds]
    assert len(reports) == 1, root.log()[-3000:]
    report = reports[0]
    assert int(report.NumberOfFrames) == pages and (report.Columns, report.Rows) == (827, 1170)
    last = (pages - 1) * 827 * 1170 * 3 + (585 * 827 + 413) * 3
    assert tuple(report.PixelData[last:last + 3]) == (255, 0, 0), "the last page's centre"
    # Held whole, the 80 pages alone would take 232 MB, several times over while written.
    assert peak < 250, f"peak resident memory {peak:.0f} MiB"
    assert not [p for p in out.iterdir() if p.is_file() and p.name != "DICOMDIR"], "no spool file is left"


@pytest.mark.parametrize("sizes, refusal", [
    ([(595, 842)] * 1000, "PDF of 1000 pages refused: more than 100 pages"),
    ([(14400, 14400)], "PDF page 1 of 20000x20000 pixels refused: more than 8388608 pixels"),
])
def test_a_report_beyond_the_limits_is_refused_and_the_images_stored(root, service, server, tmp_path, sizes,
                                                                      refusal):
    out = tmp_path / "out"
    peak = run_job(root, service, report_job(root, server, out, pdf_with_red_squares(sizes)))
    assert refusal in root.log()
    images = stored_images(out)
    assert len(images) == 2 and not any("NumberOfFrames" in ds for ds in images)
    assert peak < 250, f"peak resident memory {peak:.0f} MiB"


def test_an_annotation_too_costly_to_draw_is_refused_and_the_others_drawn(root, service, server, tmp_path):
    out = tmp_path / "out"
    options_file(root, out, "<annotationoverlay>1</annotationoverlay>")
    rng = random.Random(7)
    sketch = ",".join('{"x":%d,"y":%d}' % (rng.randrange(64), rng.randrange(64)) for _ in range(32_000))
    line = '{"type":"Line","measure":{"segments":[{"x":2,"y":2},{"x":13,"y":13}]}}'
    web = '{"image":{"%s":{"measures":[{"type":"freescketch","points":[%s]},%s]}}}' % (SOPS[0], sketch, line)
    run_job(root, service, job_with(server, web_annotations(web)))
    assert ("ERROR: Exception: [Annotation TA_ANNO_FREEHAND of 32000 points refused: more than 2048 points]"
            in root.log())
    drawn = [ds for ds in stored_images(out) if (0x6000, 0x3000) in ds]
    assert len(drawn) == 1, "the line is still drawn"

"""One image carrying an annotation of every kind the factory knows, exported with its overlay by tarn-devtool
and burned by the running service: the file sets pass dciodvfy, the overlay holds the drawing, every report
box prints what it can print on an overlay (its own saved values only: an overlay image lists no other
annotations), and the log shows no exception. The same image with every kind's points cut short or pushed to
the ends of the coordinate range still exports, with the other annotations drawn."""
import functools

import numpy as np
import pydicom
import pytest

from every_kind import KINDS, NAMES, POINTS3D, annotation, document, kind_elements
from export_fixtures import annotated, ct_dataset, write
from harness import pipe_command, run_devtool
from test_burn_jobs import DONE, job
from test_dicomdir_export import assert_valid_file_set, image_files

SIZE = 1536
# The grid of kinds fills the top SIZE x SIZE square; the strip below holds the line that shows whether
# drawing went on after every kind.
ROWS = SIZE + 64
WITNESS_ROW = SIZE + 32
WITNESS_COLUMNS = (100, 1400)
WITNESS = annotation("TA_ANNO_LINE", [(WITNESS_COLUMNS[0], WITNESS_ROW), (WITNESS_COLUMNS[1], WITNESS_ROW)],
                     uid="witness")

RULE23 = "-" * 23 + "\n"
RULE33 = "-" * 33 + "\n"
# What each report box prints on an overlay, in the order of its blocks.
REPORT_TEXTS = {
    "TA_ANNO_POD_CALC": ["\tPODIATRY\t\n" + "-" * 46 + "\n"],
    "TA_ANNO_CHIRO_AO_OUT": ["L\n\tAdvO\t\n" + RULE33 + RULE33 + "preY\t: 2.50  L\n"],
    "TA_ANNO_CHIRO_AO_OUT_V": ["L\n\tAdvO Horizontal\t\n" + RULE33],
    "TA_ANNO_CHIRO_EPIC_OUT": ["L\n\tEPIC - Frontal\t\n" + RULE33 + "HAC\t:LA/RP -2.50°\n" + RULE33],
    "TA_ANNO_CHIRO_EPIC_OUT_V": ["L\n\tEPIC - Horizontal\t\n" + RULE33],
    "TA_ANNO_CHIRO_EPIC_OUT_S": ["\tEPIC - Sagittal (R)\t\n" + RULE33 + "SA:   \nSAx: \nTP:   \n"],
    "TA_ANNO_CHIRO_EPIC_OUT_A": ["\tEPIC - Axial\t\n" + RULE33],
    "TA_ANNO_CHIRO_NUCCA_OUT": ["L\n\tNUCCA\t\n" + RULE23, " " * 22 + "R\n\tNUCCA\t\n" + RULE23],
    "TA_ANNO_CHIRO_NUCCA_OUT_V": ["R\n\tNUCCA (Vertex)\t\n" + "-" * 27 + "\n"],
    "TA_ANNO_CHIRO_ORTHO_OUT": ["L\n\tORTHO\t\n" + RULE23 + "No Analyzed Vertex Shot !!!\n",
                                " " * 22 + "R\n\tORTHO\t\n" + RULE23],
    "TA_ANNO_CHIRO_PENNING_CALCULATIONS": ["         Penning Analysis(M)\n" + "-" * 37 + "\n"
                                           "Not enough Penning analyses in study!!!\n"],
    "TA_ANNO_CHIRO_PENNING_LUMBAR_CALCULATIONS": ["            Penning Analysis\n" + "-" * 42 + "\n"
                                                  "Not enough Penning analyses in study!!!\n"],
    # Without its LOC tool in the image's list the LOC report draws nothing at all.
    "TA_ANNO_CHIRO_CLEAR_LOC_OUT": [],
}


def every_kind_image(xml, **uids):
    ds = ct_dataset("K", rows=ROWS, cols=SIZE, pixels=np.zeros((ROWS, SIZE), dtype=np.uint16))
    ds.PixelSpacing = [0.2, 0.2]
    for name, value in uids.items():
        setattr(ds, name, value)
    return annotated(ds, xml)


def kinds_xml(cut=None):
    return document(kind_elements(SIZE, cut) + [WITNESS])


def devtool_log(root):
    path = root / "log" / "tarn-devtool.log"
    return path.read_text(errors="replace") if path.exists() else ""


def assert_no_exception(log):
    assert "Exception" not in log, log
    assert "left out of the overlay" not in log, log


def overlay_plane(path):
    ds = pydicom.dcmread(str(path))
    assert 0x21111010 not in ds, "the annotation list is replaced by its overlay"
    return ds.overlay_array(0x6000)


def assert_witness_drawn(plane):
    left, right = WITNESS_COLUMNS
    assert plane[WITNESS_ROW - 2:WITNESS_ROW + 3, left + 5:right - 5].any(axis=0).all(), \
        "the line after every kind is drawn whole"


def drawn_listing(tmp_path, xml):
    """What the overlay builder draws of the XML: the type of each annotation, and the texts each draws (the
    shadow pass left out), as tarn-devtool draw lists them."""
    path = tmp_path / "kinds.xml"
    path.write_text(xml)
    out = run_devtool("draw", "--xml", path, "--size", "%dx%d" % (SIZE, ROWS), "--spacing", "0.2\\0.2",
                      root=tmp_path, timeout=120).stdout
    kinds, texts = [], {}
    for line in out.splitlines():
        if line.startswith("annotation "):
            kinds.append(line.split(" ", 1)[1])
        elif line.startswith("text "):
            _, x, y, quoted = line.split(" ", 3)
            text = quoted[1:-1].replace("\\n", "\n").replace("\\t", "\t").replace('\\"', '"')
            texts.setdefault(kinds[-1], []).append((float(x), float(y), text))
    # Every text is drawn twice, a dark shadow one pixel down and right of the text itself.
    return kinds, {kind: drawn[::2] for kind, drawn in texts.items()}


@functools.cache
def own_types():
    """The type name each factory name is filed under once read (an alias name makes its class's own type)."""
    rows = [line.split() for line in run_devtool("annotation-types").stdout.splitlines()]
    return {row[0]: row[2] for row in rows}


def own_type(name):
    return own_types()[name]


def test_the_document_holds_every_factory_name_once():
    assert list(own_types()) == NAMES


def test_every_report_box_prints_its_header_and_saved_values_only(tmp_path):
    kinds, texts = drawn_listing(tmp_path, kinds_xml())
    assert sorted(kinds) == sorted([own_type(name) for name in NAMES] + ["TA_ANNO_LINE"])
    for kind, expected in REPORT_TEXTS.items():
        assert [text for _, _, text in texts.get(kind, [])] == expected, kind


def test_export_with_overlays_draws_every_kind_into_a_valid_file_set(tmp_path):
    src = write(every_kind_image(kinds_xml()), tmp_path / "kinds.dcm")
    out = tmp_path / "set"
    run_devtool("export", "--out", out, "--annotation-overlay", "--format", "1", src, root=tmp_path, timeout=300)
    (written,) = image_files(out)
    plane = overlay_plane(written)
    assert plane.shape == (ROWS, SIZE)
    assert plane.sum() > 50_000, "the overlay holds the drawing of every kind"
    assert_witness_drawn(plane)
    # Each report box's text lies in the overlay where the overlay builder drew it.
    _, texts = drawn_listing(tmp_path, kinds_xml())
    for kind in REPORT_TEXTS:
        for x, y, _ in texts.get(kind, []):
            assert plane[int(y):int(y) + 20, int(x):int(x) + 60].any(), (kind, x, y)
    assert_valid_file_set(out)
    log = devtool_log(tmp_path)
    assert "INFO: Creating Annotation Overlay" in log
    assert_no_exception(log)
    assert "ERROR" not in log, log


# Kinds that read too few points as no annotation at all (they log nothing: an incomplete tool is no fault); a
# 3D kind without points is no annotation either.
REFUSE_ONE_POINT = {"TA_ANNO_ANGLE", "TA_ANNO_COBBANGLE", "TA_ANNO_FEMORALHEADMEASUREMENT"}


@pytest.mark.parametrize("cut", [1, 0, "far"], ids=["one-point", "no-points", "far-coordinates"])
def test_points_cut_short_or_far_out_still_export_the_image_with_the_other_annotations(tmp_path, cut):
    xml = kinds_xml(cut)
    src = write(every_kind_image(xml), tmp_path / "kinds.dcm")
    out = tmp_path / "set"
    run_devtool("export", "--out", out, "--annotation-overlay", "--format", "1", src, root=tmp_path, timeout=300)
    (written,) = image_files(out)
    assert_witness_drawn(overlay_plane(written))
    assert_valid_file_set(out)
    log = devtool_log(tmp_path)
    assert "left out of the overlay" not in log and "Unhandled" not in log, log

    kinds, _ = drawn_listing(tmp_path, xml)
    expected = [own_type(name) for name in NAMES]
    if cut == "far":
        # A kind of two or more points that far apart would draw lines far beyond any overlay: reading it
        # refuses it with its log line, and the kinds after it are drawn all the same.
        far_apart = [own_type(name) for name, count, _ in KINDS if count >= 2]
        refusals = [line for line in log.splitlines() if "pixels of lines refused: more than 1000000 pixels" in line]
        assert sorted(line.split("[Annotation ")[1].split(" ")[0] for line in refusals) == sorted(far_apart)
        for name in far_apart:
            expected.remove(name)
    else:
        refused = REFUSE_ONE_POINT | ({"TA_ANNO_MARKER_SL", *POINTS3D} if cut == 0 else set())
        expected = [kind for kind in expected if kind not in refused]
        assert_no_exception(log)
        assert "ERROR" not in log, log
    assert sorted(kinds) == sorted(expected + ["TA_ANNO_LINE"])


def test_a_burn_job_with_the_overlay_option_writes_every_kind(root, service, server, tmp_path):
    out = tmp_path / "out"
    (root.path / "cfg" / "TarnCDBurn.xml").write_text(
        "<tarncdburn><diskonly>1</diskonly><diskpath>%s</diskpath><format>1</format>"
        "<annotationoverlay>1</annotationoverlay></tarncdburn>" % out)
    study = "1.2.826.0.1.3680043.9.7433.54.1"
    sop = study + ".1.1"
    url = job(server, "job", "K", study, [sop])
    source = write(every_kind_image(kinds_xml(), StudyInstanceUID=study, SeriesInstanceUID=study + ".1",
                                    SOPInstanceUID=sop), tmp_path / "kinds.dcm")
    server.bodies["/img/K/%s/%s.1/%s" % (study, study, sop)] = source.read_bytes()
    s = service().wait_ready()
    pipe_command(root, "cdburn " + url)
    assert root.wait_for_log(DONE, timeout=180), root.log()
    s.stop()
    (written,) = image_files(out)
    plane = overlay_plane(written)
    assert plane.sum() > 50_000
    assert_witness_drawn(plane)
    assert_valid_file_set(out)
    log = root.log()
    assert "INFO: Creating Annotation Overlay" in log
    assert_no_exception(log)

"""The upper-cervical PL line and S-line drawn from outside: tarn-devtool draws their annotation XML as the
overlay builder does on a 512 x 512 image with and without a pixel spacing, and the overlay plane written by
the export path is read back with pydicom."""
import pydicom

from every_kind import annotation, document
from harness import run_devtool
from test_annotation_overlay import image, overlay


def annotations_xml(*annotations):
    return document([annotation(kind, points, children, uid="a%d" % i)
                     for i, (kind, points, children) in enumerate(annotations)])


def draw(tmp_path, xml, *spacing):
    path = tmp_path / "a.xml"
    path.write_text(xml, encoding="utf-8")
    args = ["draw", "--xml", path, "--size", "512x512"]
    if spacing:
        args += ["--spacing", spacing[0]]
    return run_devtool(*args, root=tmp_path).stdout.splitlines()


SLINE = ("TA_ANNO_CHIRO_UC_SLINE", [(100, 100), (200, 100)], '<sline value="2.5?"/>')
PL = ("TA_ANNO_CHIRO_ORTHO_PL", [(100, 100), (300, 100), (50, 150), (350, 150)], "")


def test_sline_name_stands_120_mm_beyond_point_one_or_120_pixels_without_spacing(tmp_path):
    # 0.5 mm per pixel: 120 mm are 240 pixels; without a spacing the distance is 120 pixels.
    assert draw(tmp_path, annotations_xml(SLINE), "0.5\\0.5") == [
        "annotation TA_ANNO_CHIRO_UC_SLINE",
        'text 441 101 "2.5\u00b0"',
        'text 440 100 "2.5\u00b0"',
    ]
    assert draw(tmp_path, annotations_xml(SLINE)) == [
        "annotation TA_ANNO_CHIRO_UC_SLINE",
        'text 321 101 "2.5\u00b0"',
        'text 320 100 "2.5\u00b0"',
    ]


def pl_plane(tmp_path, spacing):
    out = overlay(tmp_path, image(spacing=spacing, xml=annotations_xml(PL)))
    return pydicom.dcmread(str(out)).overlay_array(0x6000)


def test_pl_line_reference_marks_are_one_inch_in_mm_or_25_4_pixels_without_spacing(tmp_path):
    # The left mark is centred on (50,150): one inch is 50.8 pixels at 0.5 mm, so it reaches x = 24.6; counted
    # in pixels it reaches only x = 37.3.
    calibrated = pl_plane(tmp_path, [0.5, 0.5])
    assert calibrated[100, :].all(), "the PL line runs across the whole image"
    assert calibrated[148:153, 25:37].any()
    assert calibrated[148:153, 325:375].any()
    uncalibrated = pl_plane(tmp_path, None)
    assert uncalibrated[100, :].all()
    assert not uncalibrated[140:160, 0:37].any()
    assert uncalibrated[148:153, 38:46].any()
    assert not uncalibrated[200:, :].any()


def test_degenerate_lines_draw_nothing_harmful_and_a_later_annotation_still_draws(tmp_path):
    xml = annotations_xml(
        ("TA_ANNO_CHIRO_ORTHO_PL", [(10, 10)], ""),
        ("TA_ANNO_CHIRO_ORTHO_PL", [(60, 60), (60, 60), (60, 60), (60, 60)], ""),
        ("TA_ANNO_CHIRO_UC_SLINE", [], '<sline value="S3"/>'),
        ("TA_ANNO_CHIRO_UC_SLINE", [(200, 200), (200, 200)], '<sline value="S3"/>'),
        ("TA_ANNO_LINE", [(10, 400), (500, 400)], ""),
    )
    lines = draw(tmp_path, xml, "0.5\\0.5")
    assert [l for l in lines if l.startswith("annotation")][-1] == "annotation TA_ANNO_LINE"
    # The S-line of one point's length writes its name at that point.
    assert 'text 200 200 "S3"' in lines
    plane = pydicom.dcmread(str(overlay(tmp_path, image(spacing=[0.5, 0.5], xml=xml)))).overlay_array(0x6000)
    assert plane[400, 10:500].all()

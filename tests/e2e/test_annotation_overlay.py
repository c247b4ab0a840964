"""Annotation overlays checked from outside: files made with pydicom, overlays drawn by tarn-devtool (as the export
draws them) and by the export itself, read back with pydicom's overlay_array and DCMTK's dcmdump."""
import re

import numpy as np
import pydicom
import pytest

from dicom_fixtures import dcmdump, dump_value
from export_fixtures import annotated, ct_dataset, write
from harness import devtool_log_text, run_devtool

IMAGE_FILES = "[0-9][0-9][0-9][0-9]/[0-9][0-9]/I*"


def line_xml(x0, y0, x1, y1, kind="TA_ANNO_LINE"):
    return ('<annotations><annotation type="%s" colorset="0" id="a1"><points count="2">'
            '<point x="%d" y="%d"/><point x="%d" y="%d"/></points></annotation></annotations>'
            % (kind, x0, y0, x1, y1))


def image(rows=512, cols=512, spacing=None, xml=None, **kwargs):
    ds = ct_dataset("L", rows=rows, cols=cols, pixels=np.zeros((rows, cols), dtype=np.uint16), **kwargs)
    del ds.PixelSpacing
    if spacing is not None:
        ds.PixelSpacing = spacing
    if xml is not None:
        annotated(ds, xml)
    return ds


def data_length(text):
    """The value length dcmdump gives for the overlay data."""
    line = [l for l in text.splitlines() if "(6000,3000)" in l][0]
    return int(re.search(r"#\s*(\d+),", line).group(1))


def set_columns(plane):
    return sorted(set(np.nonzero(plane)[1].tolist()))


def overlay(tmp_path, ds, *extra):
    src = write(ds, tmp_path / "in.dcm")
    out = tmp_path / "out.dcm"
    run_devtool("overlay", src, out, *extra, root=tmp_path)
    return out


def test_vertical_line_sets_its_column_in_every_row(tmp_path):
    out = overlay(tmp_path, image(xml=line_xml(120, 0, 120, 511)))
    ds = pydicom.dcmread(str(out))
    plane = ds.overlay_array(0x6000)
    assert plane.shape == (512, 512)
    assert plane[:, 120].all()
    # The pen of an image without spacing is 2 pixels wide: its anti-aliased edges touch the neighbours only.
    assert set(set_columns(plane)) <= {119, 120, 121}
    assert 0x21111010 not in ds

    text = dcmdump(out, "6000,0010", "6000,0011", "6000,0015", "6000,0040", "6000,0050", "6000,0051",
                   "6000,0100", "6000,0102", "6000,3000")
    assert dump_value(text, "6000,0010") == "512"
    assert dump_value(text, "6000,0011") == "512"
    assert dump_value(text, "6000,0015") == "1"
    assert dump_value(text, "6000,0040") == "G"
    assert dump_value(text, "6000,0050") == "1\\1"
    assert dump_value(text, "6000,0051") == "1"
    assert dump_value(text, "6000,0100") == "1"
    assert dump_value(text, "6000,0102") == "0"
    assert data_length(text) == 32768
    log = devtool_log_text(tmp_path)
    assert "INFO: Creating Annotation Overlay" in log
    assert "WARNING: No pixel spacing element; lengths are shown in pixels" in log


def test_pixel_spacing_widens_the_pen(tmp_path):
    # x spacing 0.1 mm gives a pen of 10 pixels, held at the widest 5: columns 118..122 exactly.
    out = overlay(tmp_path, image(spacing=[0.2, 0.1], xml=line_xml(120, 0, 120, 511)))
    plane = pydicom.dcmread(str(out)).overlay_array(0x6000)
    assert set_columns(plane) == [118, 119, 120, 121, 122]
    assert plane[:, 118:123].all()


def one_point_xml(kind, x, y):
    return ('<annotations><annotation type="%s" colorset="0" id="a1"><points count="1">'
            '<point x="%d" y="%d"/></points></annotation></annotations>' % (kind, x, y))


@pytest.mark.parametrize("spacing, rows", [([1.0, 1.0], [300]), ([0.2, 0.2], [298, 299, 300, 301, 302])])
def test_horizontal_axis_sets_its_row_across_the_image(tmp_path, spacing, rows):
    out = overlay(tmp_path, image(spacing=spacing, xml=one_point_xml("TA_ANNO_HAXIS", 200, 300)))
    plane = pydicom.dcmread(str(out)).overlay_array(0x6000)
    assert plane[300, :].all()
    assert sorted(set(np.nonzero(plane)[0].tolist())) == rows
    for row in rows:
        assert plane[row, :].any()


def test_vertical_axis_sets_its_column_in_every_row_and_nothing_else(tmp_path):
    out = overlay(tmp_path, image(spacing=[1.0, 1.0], xml=one_point_xml("TA_ANNO_VAXIS", 120, 300)))
    plane = pydicom.dcmread(str(out)).overlay_array(0x6000)
    assert plane[:, 120].all()
    assert set_columns(plane) == [120]


def test_left_marker_ring_lies_at_ten_millimetres(tmp_path):
    # At 0.2 mm per pixel the ring's radius of 10 mm is 50 pixels; nothing is drawn between it and the letter.
    out = overlay(tmp_path, image(spacing=[0.2, 0.2], xml=one_point_xml("TA_ANNO_MARKER_L", 200, 200)))
    plane = pydicom.dcmread(str(out)).overlay_array(0x6000)
    for dy, dx in ((0, 1), (0, -1), (1, 0), (-1, 0)):
        lit = [r for r in range(35, 60) if plane[200 + dy * r, 200 + dx * r]]
        assert lit and all(46 <= r <= 54 for r in lit), (dy, dx, lit)


def test_spot_marker_disc_is_four_pen_widths_across(tmp_path):
    # Spacing 0.2 mm gives a pen of 5 pixels: a disc 20 pixels across, centred on its point.
    out = overlay(tmp_path, image(spacing=[0.2, 0.2], xml=one_point_xml("TA_ANNO_MARKSPOT", 50, 60)))
    plane = pydicom.dcmread(str(out)).overlay_array(0x6000)
    columns = np.nonzero(plane[60, :])[0]
    rows = np.nonzero(plane[:, 50])[0]
    for lit in (columns, rows):
        assert 19 <= lit[-1] - lit[0] + 1 <= 22, lit
    assert abs((columns[0] + columns[-1]) / 2 - 50) <= 0.5 and abs((rows[0] + rows[-1]) / 2 - 60) <= 0.5


def test_box_sets_exactly_its_four_edges(tmp_path):
    # Corners given bottom-right first: the same rectangle, one pixel wide at spacing 1, without handles.
    out = overlay(tmp_path, image(spacing=[1.0, 1.0], xml=line_xml(300, 200, 100, 50, kind="TA_ANNO_BOX")))
    plane = pydicom.dcmread(str(out)).overlay_array(0x6000)
    expected = np.zeros_like(plane)
    expected[50, 100:301] = 1
    expected[200, 100:301] = 1
    expected[50:201, 100] = 1
    expected[50:201, 300] = 1
    assert np.array_equal(plane != 0, expected != 0)


def points_xml(kind, points):
    return ('<annotation type="%s" colorset="0" id="%s"><points count="%d">%s</points></annotation>'
            % (kind, kind.lower(), len(points), "".join('<point x="%d" y="%d"/>' % p for p in points)))


def test_talocalcaneal_tool_draws_its_line_and_the_talar_axis_extended(tmp_path):
    # The line (100, 200)-(200, 200) runs 1.25 lengths beyond its start and 2.25 beyond it: to column 325.
    # The talar axis through (150, 240) and (190, 280) meets it at (110, 200) and is drawn from (210, 300)
    # to (50, 140), extended by 1.5 of that stretch: the diagonal y = x + 90.
    points = [(100, 200), (200, 200), (140, 240), (160, 240), (180, 280), (200, 280)]
    xml = "<annotations>%s</annotations>" % points_xml("TA_ANNO_POD_TALOCALC", points)
    out = overlay(tmp_path, image(spacing=[1.0, 1.0], xml=xml))
    plane = pydicom.dcmread(str(out)).overlay_array(0x6000)
    assert plane[200, 0:324].all()
    assert not plane[190:211, 328:].any()
    for x in (55, 100, 130, 175, 205):
        assert plane[x + 90, x], x
    assert not plane[260, 150] and not plane[230, 180]
    assert not plane[303:, :].any() and not plane[:137, :].any()


def test_tools_in_patient_space_leave_no_mark_beside_a_line(tmp_path):
    measure = ('<annotation type="TA_ANNO_MEASURE3D" colorset="0" id="m3"><points3d count="2">'
               '<point3d x="0" y="0" z="0"/><point3d x="30" y="40" z="0"/></points3d></annotation>')
    xml = "<annotations>%s%s</annotations>" % (measure, points_xml("TA_ANNO_LINE", [(120, 0), (120, 511)]))
    out = overlay(tmp_path, image(spacing=[1.0, 1.0], xml=xml))
    plane = pydicom.dcmread(str(out)).overlay_array(0x6000)
    assert set_columns(plane) == [120]


def spine_marker_xml(label, x, y, ident):
    return ('<annotation type="TA_ANNO_MARKER_SL" colorset="0" id="%s"><points count="1"><point x="%d" y="%d"/>'
            '</points><label value="%d"/><floating value="0"/></annotation>' % (ident, x, y, label))


def test_spine_level_name_is_centred_on_its_point(tmp_path):
    # "C2-3" (level 29) at (200, 200); a level outside the table (99) beside it draws nothing and breaks nothing.
    xml = ("<annotations>" + spine_marker_xml(29, 200, 200, "s1") + spine_marker_xml(99, 400, 400, "s2") +
           "</annotations>")
    out = overlay(tmp_path, image(spacing=[1.0, 1.0], xml=xml))
    plane = pydicom.dcmread(str(out)).overlay_array(0x6000)
    rows, columns = np.nonzero(plane)
    assert len(rows) > 30
    assert rows.min() > 185 and rows.max() < 215 and columns.min() > 170 and columns.max() < 230
    assert abs((columns.min() + columns.max()) / 2 - 200) <= 2 and abs((rows.min() + rows.max()) / 2 - 200) <= 2
    assert columns.max() - columns.min() > 2 * (rows.max() - rows.min()), "four characters wide, one high"
    assert "Exception" not in devtool_log_text(tmp_path)


def test_xml_file_instead_of_the_element(tmp_path):
    xml = tmp_path / "a.xml"
    xml.write_text(line_xml(10, 5, 10, 20))
    out = overlay(tmp_path, image(rows=32, cols=40), "--xml", xml)
    plane = pydicom.dcmread(str(out)).overlay_array(0x6000)
    rows = sorted(set(np.nonzero(plane)[0].tolist()))
    assert rows[0] >= 4 and rows[-1] <= 21 and plane[5:21, 10].all()


def test_odd_sized_plane_is_padded_to_an_even_length(tmp_path):
    # 5 x 5 = 25 bits: 4 bytes; 3 x 5 = 15 bits: 2 bytes; 3 x 7 = 21 bits: 3 bytes, written as 4.
    out = overlay(tmp_path, image(rows=3, cols=7, xml=line_xml(1, 0, 1, 2)))
    assert data_length(dcmdump(out, "6000,3000")) == 4
    assert pydicom.dcmread(str(out)).overlay_array(0x6000)[:, 1].all()


def test_the_modality_overlay_is_kept(tmp_path):
    ds = annotated(ct_dataset("M", rows=64, cols=64, bits_stored=12, overlay_bit=15), line_xml(30, 0, 30, 63))
    out = overlay(tmp_path, ds)
    written = pydicom.dcmread(str(out))
    assert written[0x60000102].value == 15
    assert 0x60003000 not in written
    plane = written.overlay_array(0x6002)
    assert plane[:, 30].all()
    assert set(set_columns(plane)) <= {29, 30, 31}


def test_no_annotations_leaves_the_image_alone(tmp_path):
    out = overlay(tmp_path, image(rows=16, cols=16))
    ds = pydicom.dcmread(str(out))
    assert not [e for e in ds if e.tag.group == 0x6000]
    assert "Annotation Overlay" not in devtool_log_text(tmp_path)


def export(tmp_path, sources, *options):
    out = tmp_path / "set"
    run_devtool("export", "--out", out, "--annotation-overlay", *options, *sources, root=tmp_path)
    return sorted(out.glob(IMAGE_FILES))


def test_export_draws_the_overlay_and_drops_the_xml(tmp_path):
    src = write(image(rows=64, cols=64, xml=line_xml(20, 0, 20, 63)), tmp_path / "a.dcm")
    files = export(tmp_path, [src], "--format", "1")
    assert len(files) == 1
    ds = pydicom.dcmread(str(files[0]))
    assert 0x21111010 not in ds
    assert ds.overlay_array(0x6000)[:, 20].all()


def test_export_of_text_that_is_not_xml_goes_on_without_overlay(tmp_path):
    src = write(image(rows=16, cols=16, xml="no <xml here"), tmp_path / "a.dcm")
    files = export(tmp_path, [src], "--format", "1")
    assert len(files) == 1
    ds = pydicom.dcmread(str(files[0]))
    assert 0x21111010 not in ds
    assert not [e for e in ds if e.tag.group == 0x6000]
    assert "ERROR: Failed to parse annotations" in devtool_log_text(tmp_path)


def test_export_of_an_undecodable_frame_goes_on_without_overlay(tmp_path):
    ds = image(rows=16, cols=16, xml=line_xml(2, 0, 2, 15))
    ds.PixelData = ds.PixelData[:100]  # far too short for 16 x 16 samples of 16 bits
    src = write(ds, tmp_path / "a.dcm")
    files = export(tmp_path, [src], "--format", "1")
    assert len(files) == 1
    written = pydicom.dcmread(str(files[0]))
    assert 0x21111010 not in written
    assert not [e for e in written if e.tag.group == 0x6000]
    assert "image exported without its annotation overlay" in devtool_log_text(tmp_path)


def test_draw_lists_annotations_and_writes_the_bitmap(tmp_path):
    xml = tmp_path / "a.xml"
    xml.write_text(line_xml(120, 0, 120, 511))
    png = tmp_path / "o.png"
    result = run_devtool("draw", "--xml", xml, "--size", "512x512", "--png", png, root=tmp_path)
    assert result.stdout.splitlines()[0] == "annotation TA_ANNO_LINE"
    assert png.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def test_draw_refuses_bad_arguments_and_text_that_is_not_xml(tmp_path):
    xml = tmp_path / "a.xml"
    xml.write_text(line_xml(1, 1, 5, 5))
    bad = run_devtool("draw", "--xml", xml, "--spacing", "1\\1", root=tmp_path, check=False)
    assert bad.returncode == 2
    notxml = tmp_path / "b.xml"
    notxml.write_text("nope <")
    bad = run_devtool("draw", "--xml", notxml, "--size", "8x8", root=tmp_path, check=False)
    assert bad.returncode == 1

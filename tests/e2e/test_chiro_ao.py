"""The AO analysis drawn from outside: tarn-devtool draws annotation XML as the overlay builder does on a
512 x 512 image, and the overlay plane written by the export path is read back with pydicom."""
import numpy
import pydicom

from test_annotation_overlay import image, overlay
from test_chiro_upper_cervical import annotations_xml


def plane(tmp_path, *annotations, spacing=None):
    out = overlay(tmp_path, image(spacing=spacing, xml=annotations_xml(*annotations)))
    return pydicom.dcmread(str(out)).overlay_array(0x6000)


def test_fcl_line_without_spacing_runs_eleven_lengths_down_in_columns_99_to_101_only(tmp_path):
    bits = plane(tmp_path, ("TA_ANNO_CHIRO_AO_FCL", [(100, 100), (100, 110)], ""))
    columns = numpy.nonzero(bits.any(axis=0))[0]
    assert list(columns) == [99, 100, 101]
    # From ten lengths above point 0 to eleven below it: no handles, no label at rest.
    assert bits[0:210, 100].all()
    assert not bits[215:, :].any()


def test_nucca_csl_name_draws_the_same_fcl_line(tmp_path):
    fcl = plane(tmp_path, ("TA_ANNO_CHIRO_AO_FCL", [(100, 100), (100, 110)], ""))
    csl = plane(tmp_path, ("TA_ANNO_CHIRO_NUCCA_CSL", [(100, 100), (100, 110)], ""))
    assert (fcl == csl).all()


def test_spinous_tool_on_the_burn_path_draws_its_axis_and_the_dashed_vertical_guide(tmp_path):
    bits = plane(tmp_path, ("TA_ANNO_CHIRO_AO_AXSP",
                            [(180, 300), (220, 300), (205, 320), (190, 400), (230, 400)], ""))
    # Handle squares on every click and the crosses at (200,300), (202,310) and (210,400).
    for x, y in [(180, 300), (220, 300), (205, 320), (190, 400), (230, 400), (200, 300), (202, 310)]:
        assert bits[y, x], (x, y)
    # The axis from (210,400) towards (200,287.5): its middle.
    assert bits[344, 204:207].any()
    # The guide through (210,400) covers the whole height, dashed: three pen widths on, one off.
    guide = bits[:, 210]
    assert 0.6 < guide.mean() < 0.9
    assert guide[0:100].any() and guide[450:].any()

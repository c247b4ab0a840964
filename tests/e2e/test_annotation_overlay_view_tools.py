"""Overlays of the shutters, the cut line, the window-level box and free text, drawn by tarn-devtool as the export
draws them and read back with pydicom."""
import numpy as np
import pydicom

from every_kind import annotation, document
from test_annotation_overlay import image, overlay


def annotation_xml(kind, points):
    return document([annotation(kind, points, uid="a1")])


def plane_of(tmp_path, rows, cols, xml):
    out = overlay(tmp_path, image(rows=rows, cols=cols, xml=xml))
    return pydicom.dcmread(str(out)).overlay_array(0x6000)


def test_shutter_box_sets_every_pixel_outside_its_rectangle(tmp_path):
    plane = plane_of(tmp_path, 100, 200, annotation_xml("TA_ANNO_SHUTTER_BOX", [(100, 50), (10, 10)]))
    assert plane[30, 50] == 0
    assert plane[30, 10] and plane[30, 100]
    ys, xs = np.mgrid[0:100, 0:200]
    outside = (xs < 10) | (xs > 100) | (ys < 10) | (ys > 50)
    # Both colours of the near-black hatch are not black: the whole outside is set.
    assert plane[outside].all()
    assert not plane[12:49, 12:99].any()


def test_window_level_box_draws_its_heavy_outline_and_leaves_the_inside_clear(tmp_path):
    plane = plane_of(tmp_path, 200, 300, annotation_xml("TA_ANNO_AUTOWLROI", [(200, 150), (100, 50)]))
    assert plane[100, 100] and plane[100, 200] and plane[150, 150]
    assert not plane[80:140, 120:180].any()
    assert not plane[:, 210:].any()


def test_free_text_and_cut_line_both_draw(tmp_path):
    xml = ('<annotations><annotation type="TA_ANNO_TEXT" colorset="0" id="t1"><text>12`C</text>'
           '<bounds x="10" y="20" w="0" h="0" m_dZoom="2.00"/><points count="1"><point x="10" y="20"/></points>'
           '</annotation><annotation type="TA_ANNO_CUTLINE" colorset="0" id="c1"><imgnum value="7"/>'
           '<points count="2"><point x="10" y="150"/><point x="250" y="150"/></points></annotation></annotations>')
    plane = plane_of(tmp_path, 200, 300, xml)
    assert plane[20:50, 10:80].sum() > 50
    assert plane[140:160, 100:160].any()
    assert not plane[80:120, :].any()

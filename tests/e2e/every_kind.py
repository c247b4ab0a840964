"""One annotation of every kind the factory knows, as an image's annotation XML (2111,1010) holds them.

Each kind gets the points it holds once its own clicks have placed it (the counts below were read off each
tool's creation: a region of interest makes three points of two clicks, the ilium seventeen of twelve) and
the children its writer puts after the points; the 3D kinds hold their points in patient space instead. The
kinds are laid out on a grid, each inside a cell of its own on the ring of points it was clicked on, so the
overlay of one image shows them all.

The same document comes cut down (every kind's points cut to one, or to none) and pushed to the far ends of
the coordinate range, for the tests that no kind's drawing brings down an export."""
import math

INT_MAX = 2147483647


def points3d(count, far=False):
    """A 3D kind's points: a few millimetres apart in patient space, or at the far ends of the int range."""
    def coordinates(i):
        if far:
            return (INT_MAX, -INT_MAX, INT_MAX) if i % 2 == 0 else (-INT_MAX, INT_MAX, -INT_MAX)
        return 10.0 * i, 5.0 * i * i, 2.0
    inner = "".join('<point3d x="%.6f" y="%.6f" z="%.6f"/>' % coordinates(i) for i in range(count))
    return '<points3d count="%d">%s</points3d>' % (count, inner)


# (factory name, point count, children written after the points)
KINDS = [
    ("TA_ANNO_LINE", 2, ""),
    ("TA_ANNO_FREEHAND", 2, ""),
    ("TA_ANNO_ELLIPSE", 2, ""),
    ("TA_ANNO_FREEELLIPSE", 2, ""),
    ("TA_ANNO_BOX", 2, ""),
    ("TA_ANNO_AUTOWLROI", 2, ""),
    ("TA_ANNO_ARROW", 2, ""),
    ("TA_ANNO_MEASURE", 2, ""),
    ("TA_ANNO_ANGLE", 4, ""),
    ("TA_ANNO_COBBANGLE", 5, ""),
    ("TA_ANNO_MARKER_L", 1, ""),
    ("TA_ANNO_MARKER_R", 1, ""),
    ("TA_ANNO_ROI", 3, ""),
    ("TA_ANNO_FREEHANDROI", 3, ""),
    ("TA_ANNO_TEXT", 1, '<text><![CDATA[Every kind]]></text><bounds x="{x}" y="{y}" w="90.00" h="16.00" m_dZoom="1.00"/>'),
    ("TA_ANNO_PRINTROI", 2, ""),
    ("TA_ANNO_MARKER_SL", 1, '<label value="3"/><floating value="0"/>'),
    ("TA_ANNO_MEASURE_COMPARE", 3, ""),
    ("TA_ANNO_VAXIS", 1, ""),
    ("TA_ANNO_HAXIS", 1, ""),
    ("TA_ANNO_SHUTTER_BOX", 2, ""),
    ("TA_ANNO_SHUTTER_ELLIPSE", 2, ""),
    ("TA_ANNO_SHUTTER_FREEHAND", 2, ""),
    ("TA_ANNO_MARKSPOT", 1, ""),
    ("TA_ANNO_CUTLINE", 2, '<imgnum value="0"/>'),
    ("TA_ANNO_MAGNIFY", 2, ""),
    ("TA_ANNO_MARKX", 1, ""),
    ("TA_ANNO_MARKX_STAR", 1, ""),
    ("TA_ANNO_RADIALANGLE", 5, ""),
    ("TA_ANNO_RADIALLENGTH", 6, ""),
    ("TA_ANNO_FEMORALHEADMEASUREMENT", 4, ""),
    ("TA_ANNO_CIRCLE", 3, ""),
    ("TA_ANNO_RADIAL_CIRCLE", 2, ""),
    # The 3D kinds keep their points in patient space (millimetres); an image without a plane draws none of them.
    ("TA_ANNO_POINT3D", 0, "{points3d}" + '<radius value="10.000000"/>'),
    ("TA_ANNO_MEASURE3D", 0, "{points3d}"),
    ("TA_ANNO_ANGLE3D", 0, "{points3d}"),
    ("TA_ANNO_RAY3D", 0, "{points3d}" + '<planeOX x="1.000000" y="0.000000" z="0.000000"/><planeOY x="0.000000" '
                                        'y="1.000000" z="0.000000"/><planePos x="0.000000" y="0.000000" '
                                        'z="0.000000"/>'),
    ("TA_ANNO_ROI3D", 0, "{points3d}"),
    ("TA_ANNO_MARKER_SL3D", 0, "{points3d}" + '<label value="0"/><planeOX x="1.000000" y="0.000000" z="0.000000"/>'
                                             '<planeOY x="0.000000" y="1.000000" z="0.000000"/><planePos '
                                             'x="0.000000" y="0.000000" z="0.000000"/>'),
    ("TA_ANNO_CALIBRATE", 2, ""),
    ("TA_ANNO_IMANGLE", 8, ""),
    ("TA_ANNO_POD_CALTAL", 7, ""),
    ("TA_ANNO_POD_TALOCALC", 6, ""),
    ("TA_ANNO_POD_LT", 4, ""),
    ("TA_ANNO_POD_CALC", 1, ""),
    ("TA_ANNO_POD_FF", 20, ""),
    ("TA_ANNO_POD_MPAR", 3, ""),
    ("TA_ANNO_CHIRO_CURVE", 3, '<radius value="-1"/>'),
    ("TA_ANNO_CHIRO_CURVE_LUMBAR", 3, '<radius value="220"/>'),
    ("TA_ANNO_CHIROCURVE", 3, '<radius value="-1"/>'),
    ("TA_ANNO_CHIRO_IDEAL_CURVE", 1, '<theta value="45.00"/><phi value="0.00"/><radius value="-1.00"/>'
                                     '<flipped value="false"/>'),
    ("TA_ANNO_CHIRO_PERFECT_CURVE", 3, ""),
    ("TA_ANNO_CHIRO_HORIZONTALANGLE", 2, ""),
    ("TA_ANNO_CHIRO_HORIZONTALORTHOGONALANGLE", 2, ""),
    ("TA_ANNO_CHIROHORIZONTALORTHOGONALANGLE", 2, ""),
    ("TA_ANNO_CHIRO_T_CIRCUMSCALE", 1, ""),
    ("TA_ANNO_CHIRO_LEVELTOOL", 2, '<vertical value="0"/>'),
    ("TA_ANNO_CHIRO_HLEVELTOOL", 2, '<vertical value="0"/>'),
    ("TA_ANNO_CHIRO_VLEVELTOOL", 2, '<vertical value="1"/>'),
    ("TA_ANNO_CHIRO_CENTERPOINT", 2, ""),
    ("TA_ANNO_CHIRO_VLINE", 6, ""),
    ("TA_ANNO_CHIRO_ILIUM", 17, ""),
    ("TA_ANNO_CHIRO_CENTERLINE", 8, '<vertical value="Y"/>'),
    ("TA_ANNO_CHIRO_GLINES", 8, ""),
    ("TA_ANNO_CHIRO_EXTENDEDLINE", 2, ""),
    ("TA_ANNO_CHIRO_MCOBB", 8, ""),
    ("TA_ANNO_CHIRO_MANGLE", 9, ""),
    ("TA_ANNO_CHIRO_BASELINEANGLE", 11, ""),
    ("TA_ANNO_CHIRO_BASELINEANGLEO", 8, ""),
    ("TA_ANNO_CHIRO_PENNING", 28, ""),
    ("TA_ANNO_CHIRO_PENNING_CALCULATIONS", 1, '<patient_is_male value="true"/><verbose_table value="false"/>'),
    ("TA_ANNO_CHIRO_PENNING_LUMBAR", 14, ""),
    ("TA_ANNO_CHIRO_PENNING_LUMBAR_CALCULATIONS", 1, '<verbose_table value="false"/>'),
    ("TA_ANNO_CHIRO_C_SPINE_ANALYSIS", 3, '<radius value="-1"/><ideal_angle value="42"/>'),
    ("TA_ANNO_CHIRO_C_SPINE_SEGMENT_ANALYSIS", 12, ""),
    ("TA_ANNO_CHIRO_LEG_LENGTHS", 5, '<ruler_measurement_1 value="-1"/><ruler_measurement_2 value="-1"/>'),
    ("TA_ANNO_CHIRO_LEG_LENGTHS_KNEE", 7, '<ruler_measurement_1 value="-1"/><ruler_measurement_2 value="-1"/>'),
    ("TA_ANNO_CHIRO_LOSS_OF_MOTION", 4, ""),
    ("TA_ANNO_CHIRO_T_GR", 1, ""),
    ("TA_ANNO_CHIRO_UC_SLINE", 2, '<sline value=""/>'),
    ("TA_ANNO_CHIRO_AP_LINE", 2, ""),
    ("TA_ANNO_CHIRO_LAT_LINE", 2, ""),
    # Report boxes keep the values typed into them; on an overlay those are all they can show.
    ("TA_ANNO_CHIRO_AO_OUT", 1, '<flip value="0"/><prey value="-2.500000"/>'),
    ("TA_ANNO_CHIRO_AO_OUT_V", 1, '<flip value="0"/>'),
    ("TA_ANNO_CHIRO_AO_T_CA", 1, ""),
    ("TA_ANNO_CHIRO_AO_T_C", 1, ""),
    ("TA_ANNO_CHIRO_AO_T_A", 1, ""),
    # Value holders: a typed number and no points.
    ("TA_ANNO_CHIRO_AO_C", 0, '<value value="1.500000"/>'),
    ("TA_ANNO_CHIRO_AO_A", 0, '<value value="0.500000"/>'),
    ("TA_ANNO_CHIRO_AO_AFP", 4, ""),
    ("TA_ANNO_CHIRO_AO_T_FCL", 1, ""),
    ("TA_ANNO_CHIRO_AO_FCL", 2, ""),
    ("TA_ANNO_CHIRO_AO_AXSP", 5, ""),
    ("TA_ANNO_CHIRO_AO_T_CAB", 1, ""),
    ("TA_ANNO_CHIRO_AO_CAB", 0, '<value value="-1.500000"/>'),
    ("TA_ANNO_CHIRO_AO_T_VSL", 1, ""),
    ("TA_ANNO_CHIRO_AO_VSL", 2, ""),
    ("TA_ANNO_CHIRO_AO_VAL", 2, ""),
    ("TA_ANNO_CHIRO_AO_A_C", 4, ""),
    ("TA_ANNO_CHIRO_AO_A_A", 4, ""),
    ("TA_ANNO_CHIRO_EPIC_OUT", 1, '<flip value="0"/><HACD value="-2.500000"/><isHACDUserDefined value="true"/>'),
    ("TA_ANNO_CHIRO_EPIC_OUT_V", 1, '<flip value="0"/>'),
    ("TA_ANNO_CHIRO_EPIC_FAP", 2, ""),
    ("TA_ANNO_CHIRO_EPIC_A_A", 4, ""),
    ("TA_ANNO_CHIRO_EPIC_A_C", 4, ""),
    ("TA_ANNO_CHIRO_EPIC_FCL", 1, ""),
    ("TA_ANNO_CHIRO_EPIC_AXR", 5, ""),
    ("TA_ANNO_CHIRO_EPIC_T_CAB", 1, ""),
    ("TA_ANNO_CHIRO_EPIC_T_HCL", 1, ""),
    ("TA_ANNO_CHIRO_EPIC_HAP", 2, ""),
    ("TA_ANNO_CHIRO_EPIC_SAGITTAL_ATLAS_LINE", 2, '<facialFeature value="12"/>'),
    ("TA_ANNO_CHIRO_EPIC_SAGITTAL_AXIS_LINE", 2, '<facialFeature value="3"/>'),
    ("TA_ANNO_CHIRO_EPIC_OUT_S", 1, '<rightSide value="1"/>'),
    ("TA_ANNO_CHIRO_EPIC_TRANSVERSE_PROCESS", 6, ""),
    ("TA_ANNO_CHIRO_EPIC_FRONTAL_MASTOID_SHAPE", 6, ""),
    ("TA_ANNO_CHIRO_EPIC_OUT_A", 1, ""),
    ("TA_ANNO_CHIRO_EPIC_CSL", 2, ""),
    ("TA_ANNO_CHIRO_NUCCA_OUT", 1, '<flip value="0"/>'),
    ("TA_ANNO_CHIRO_NUCCA_OUT_V", 1, '<flip value="0"/>'),
    ("TA_ANNO_CHIRO_NUCCA_T_VS", 1, ""),
    ("TA_ANNO_CHIRO_NUCCA_T_CEPH", 2, ""),
    ("TA_ANNO_CHIRO_NUCCA_AR", 6, ""),
    ("TA_ANNO_CHIRO_NUCCA_VFL", 8, ""),
    ("TA_ANNO_CHIRO_NUCCA_T_CA", 1, ""),
    ("TA_ANNO_CHIRO_NUCCA_T_C", 1, ""),
    ("TA_ANNO_CHIRO_NUCCA_T_A", 1, ""),
    ("TA_ANNO_CHIRO_NUCCA_CEPHMARK", 1, ""),
    ("TA_ANNO_CHIRO_NUCCA_C", 0, '<value value="1.500000"/>'),
    ("TA_ANNO_CHIRO_NUCCA_A", 0, '<value value="0.500000"/>'),
    ("TA_ANNO_CHIRO_NUCCA_CSL", 2, ""),
    ("TA_ANNO_CHIRO_NUCCA_PL", 4, ""),
    ("TA_ANNO_CHIRO_NUCCA_IML", 2, ""),
    ("TA_ANNO_CHIRO_NUCCA_PROT", 2, ""),
    ("TA_ANNO_CHIRO_NUCCA_ACL", 2, ""),
    ("TA_ANNO_CHIRO_NUCCA_A_C", 4, ""),
    ("TA_ANNO_CHIRO_NUCCA_A_A", 4, ""),
    ("TA_ANNO_CHIRO_NUCCA_VSP", 6, ""),
    ("TA_ANNO_CHIRO_NUCCA_SLINE", 2, ""),
    ("TA_ANNO_CHIRO_NUCCA_CONTACT", 1, ""),
    ("TA_ANNO_CHIRO_ORTHO_OUT", 1, '<flip value="0"/>'),
    ("TA_ANNO_CHIRO_ORTHO_PL", 2, ""),
    ("TA_ANNO_CHIRO_ORTHO_CSL", 2, ""),
    ("TA_ANNO_CHIRO_ORTHO_LA", 5, ""),
    ("TA_ANNO_CHIRO_ORTHO_VERTEX", 6, '<flip value="0"/><alt value="0"/>'),
    ("TA_ANNO_CHIRO_ORTHO_VERTEX_ALT", 4, ""),
    ("TA_ANNO_CHIRO_ORTHO_C_A", 4, ""),
    ("TA_ANNO_CHIRO_ORTHO_A_A", 4, ""),
    ("TA_ANNO_CHIRO_ORTHO_PROT", 2, ""),
    ("TA_ANNO_CHIRO_SACRUM_DISTANCE", 5, '<flipped value="false"/>'),
    ("TA_ANNO_CHIRO_CLEAR_EYELINE_TO_ATLAS_PLANE", 4, ""),
    ("TA_ANNO_CHIRO_CLEAR_LOC_BASIC", 5, ""),
    ("TA_ANNO_CHIRO_CLEAR_LOC_S_CURVE", 8, ""),
    ("TA_ANNO_CHIRO_CLEAR_LOC_OUT", 1, ""),
    ("TA_ANNO_CHIRO_CLEAR_WEIGHT_LINE", 2, ""),
    ("TA_ANNO_CHIRO_BLAIR_UPPER_CERVICAL", 10, ""),
    ("TA_ANNO_CHIRO_SPINOUS_MIDPOINT", 9, ""),
    ("TA_ANNO_CHIRO_RELATIVE_ANGLE", 3, '<flipped value="false"/><first_measured_vert_index value="0"/>'
                                        '<last_measured_vert_index value="24"/>'),
    ("TA_ANNO_VETVHS", 6, ""),
]

# How many patient-space points each 3D kind holds (in place of {points3d} in its children).
POINTS3D = {"TA_ANNO_POINT3D": 1, "TA_ANNO_MEASURE3D": 2, "TA_ANNO_ANGLE3D": 3, "TA_ANNO_RAY3D": 1,
            "TA_ANNO_ROI3D": 2, "TA_ANNO_MARKER_SL3D": 3}
NAMES = [name for name, _, _ in KINDS]
CHIRO_KINDS = [kind for kind in KINDS if kind[0].startswith("TA_ANNO_CHIRO")]

GRID = 13


def cell_of(index, size, grid=GRID):
    """The top left corner and the side of the kind's cell on a size x size image of grid x grid cells."""
    side = size // grid
    return (index % grid) * side, (index // grid) * side, side


def ring(index, count, size, grid=GRID):
    """The points a kind was clicked on: a ring inside its cell, one step round it per point, each a little
    lower than the last so that no three of them line up."""
    left, top, side = cell_of(index, size, grid)
    cx, cy, radius = left + side // 2, top + side // 2, side * 0.35
    return [(int(round(cx + radius * math.cos(0.7 * i))), int(round(cy + 0.8 * radius * math.sin(0.7 * i) + i)))
            for i in range(count)]


def annotation(name, points, children="", colorset=0, uid=None):
    inner = "".join('<point x="%d" y="%d"/>' % p for p in points)
    head = '<annotation type="%s" colorset="%d" id="%s">' % (name, colorset, uid or "INVALID")
    body = '<points count="%d">%s</points>' % (len(points), inner) if points else ""
    return head + body + children + "</annotation>"


def document(elements):
    return "<annotations>%s</annotations>" % "".join(elements)


def kind_elements(size, cut=None, kinds=KINDS, grid=GRID):
    """One element per kind. cut: None for the kind's own points, an int to keep only that many of them, or
    'far' to put every coordinate at the far ends of the int range (alternately +2,147,483,647 and
    -2,147,483,647)."""
    elements = []
    for index, (name, count, children) in enumerate(kinds):
        points = ring(index, count, size, grid)
        if cut == "far":
            points = [(INT_MAX if i % 2 == 0 else -INT_MAX, -INT_MAX if i % 2 == 0 else INT_MAX)
                      for i in range(count)]
        elif cut is not None:
            points = points[:cut]
        count3d = POINTS3D.get(name, 0)
        if isinstance(cut, int):
            count3d = min(count3d, cut)
        left, top, _ = cell_of(index, size, grid)
        filled = children.format(x="%.2f" % left, y="%.2f" % top, points3d=points3d(count3d, far=cut == "far"))
        elements.append(annotation(name, points, filled, colorset=index % 3))
    return elements


def every_kind_xml(size, cut=None):
    return document(kind_elements(size, cut))

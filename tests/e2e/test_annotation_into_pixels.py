"""Annotations drawn into the pixel data by `tarn-devtool overlay --into-pixels`, on small images made with pydicom,
read back with pydicom and DCMTK's dcmdump."""
import itertools

import numpy as np
import pydicom
import pytest

from dicom_fixtures import dcmdump, dcmdump_pixels, dump_value
from export_fixtures import annotated, ct_dataset, write
from harness import devtool_log_text, run_devtool

ROWS, COLS = 12, 16
FIRST_BRIGHT = 8
IDS = itertools.count(1)


def annotation(kind, *points):
    return ('<annotation type="%s" colorset="0" id="a%d"><points count="%d">%s</points></annotation>'
            % (kind, next(IDS), len(points), "".join('<point x="%d" y="%d"/>' % p for p in points)))


def document(*annotations):
    return "<annotations>%s</annotations>" % "".join(annotations)


def two_tone(bits, dark, bright, xml):
    """A 16 x 12 grey image at 1 mm per pixel, the left half dark and the right half bright, and its samples."""
    pixels = np.full((ROWS, COLS), dark, dtype=np.uint16)
    pixels[:, FIRST_BRIGHT:] = bright
    ds = ct_dataset("B", rows=ROWS, cols=COLS, bits_stored=12, pixels=pixels)
    ds.PixelSpacing = [1, 1]
    if bits == 8:
        ds.BitsAllocated = ds.BitsStored = 8
        ds.HighBit = 7
        ds.PixelData = pixels.astype(np.uint8).tobytes()
    return annotated(ds, xml), pixels


def burn(tmp_path, ds, *extra, check=True):
    src = write(ds, tmp_path / "in.dcm")
    out = tmp_path / "out.dcm"
    result = run_devtool("overlay", src, out, "--into-pixels", *extra, root=tmp_path, check=check)
    return out, result


@pytest.mark.parametrize("bits, dark, bright, white", [(8, 10, 200, 255), (16, 100, 3500, 4095)])
def test_line_and_shutter_burned_as_white_black_and_black(tmp_path, bits, dark, bright, white):
    # The shutter opens from (3,2) to (12,9): its outline and all outside it go black. The line along row 5
    # crosses from the dark half (white) into the bright one (black).
    xml = document(annotation("TA_ANNO_SHUTTER_BOX", (3, 2), (12, 9)), annotation("TA_ANNO_LINE", (4, 5), (11, 5)))
    before, expected = two_tone(bits, dark, bright, xml)
    out, _ = burn(tmp_path, before)

    expected[5, 4:FIRST_BRIGHT] = white
    expected[5, FIRST_BRIGHT:12] = 0
    shut = np.ones((ROWS, COLS), dtype=bool)
    shut[3:9, 4:12] = False
    expected[shut] = 0
    ds = pydicom.dcmread(str(out))
    assert ds.BurnedInAnnotation == "YES"
    assert np.array_equal(ds.pixel_array, expected)
    assert not [e for e in ds if e.tag.group == 0x6000]

    text = dcmdump(out, "0028,0010", "0028,0011", "0028,0100", "0028,0301", "7fe0,0010")
    assert dump_value(text, "0028,0010") == str(ROWS)
    assert dump_value(text, "0028,0011") == str(COLS)
    assert dump_value(text, "0028,0100") == str(bits)
    assert dump_value(text, "0028,0301") == "YES"
    # DCMTK reads the same samples, little-endian words of the allocated size.
    dumped = tmp_path / "dumped"
    dumped.mkdir()
    assert dcmdump_pixels(out, dumped) == expected.astype(np.uint8 if bits == 8 else "<u2").tobytes()
    assert "INFO: Creating Annotation Overlay" in devtool_log_text(tmp_path)


def test_print_region_crops_the_image(tmp_path):
    xml = document(annotation("TA_ANNO_PRINTROI", (10, 8), (4, 3)), annotation("TA_ANNO_LINE", (0, 5), (15, 5)))
    before, expected = two_tone(8, 10, 200, xml)
    expected[5, :FIRST_BRIGHT] = 255
    expected[5, FIRST_BRIGHT:] = 0
    out, _ = burn(tmp_path, before)

    ds = pydicom.dcmread(str(out))
    assert (ds.Rows, ds.Columns) == (5, 6)
    assert np.array_equal(ds.pixel_array, expected[3:8, 4:10])
    text = dcmdump(out, "0028,0010", "0028,0011")
    assert (dump_value(text, "0028,0010"), dump_value(text, "0028,0011")) == ("5", "6")


@pytest.mark.parametrize("tag, vr, value, burned", [
    # Turned 90 degrees, the view's row 2 is the stored image's column 14, read downwards.
    (0x21111021, "US", 90, (slice(2, 10), 14)),
    # Mirrored, the view's columns 2 to 9 are the stored image's columns 14 to 7.
    (0x21111020, "CS", "Y", (2, slice(7, 15))),
])
def test_the_turned_or_mirrored_view_is_burned_where_it_was_seen(tmp_path, tag, vr, value, burned):
    ds, expected = two_tone(8, 10, 10, document(annotation("TA_ANNO_LINE", (2, 2), (9, 2))))
    ds.add_new(tag, vr, value)
    expected[burned] = 255
    out, _ = burn(tmp_path, ds)
    assert np.array_equal(pydicom.dcmread(str(out)).pixel_array, expected)
    assert dump_value(dcmdump(out, "0028,0301"), "0028,0301") == "YES"


def test_xml_file_instead_of_the_element(tmp_path):
    xml = tmp_path / "a.xml"
    xml.write_text(document(annotation("TA_ANNO_LINE", (3, 1), (3, 10))))
    ds, expected = two_tone(16, 100, 100, "not xml <")
    expected[1:11, 3] = 4095
    out, _ = burn(tmp_path, ds, "--xml", xml)
    assert np.array_equal(pydicom.dcmread(str(out)).pixel_array, expected)


def test_image_without_pixel_data_is_reported_and_not_written(tmp_path):
    ds, _ = two_tone(8, 10, 200, document(annotation("TA_ANNO_LINE", (0, 5), (15, 5))))
    del ds.PixelData
    out, result = burn(tmp_path, ds, check=False)
    assert result.returncode == 1
    assert not out.exists()
    assert "ERROR: Could not find pixeldata" in devtool_log_text(tmp_path)

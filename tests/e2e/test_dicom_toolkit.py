"""The DICOM layer checked against DCMTK's own tools, which share none of our code."""
import pathlib
import struct

import pytest

from harness import run_devtool
from dicom_fixtures import (dcmdump_pixels, image_dump, make_file, parse_dcmdump, parse_own_dump,
                            pixel_values, run)

SEQUENCE_AND_TEXTS = r"""
(0008,0020) DA [20240131]
(0008,0090) PN [Ref^Doctor^J]
(0008,1030) LO [CT Chest \ with contrast]
(0008,1111) SQ (Sequence with undefined length #=1)
  (fffe,e000) na (Item with undefined length #=2)
    (0008,1150) UI [1.2.840.10008.3.1.2.3.3]
    (0008,1155) UI [1.2.826.0.1.3680043.9.7433.99.77]
  (fffe,e00d) na (ItemDelimitationItem)
(fffe,e0dd) na (SequenceDelimitationItem)
(0018,0050) DS [2.5]
(0020,0013) IS [7]
(0020,0032) DS [-125.5\-130.25\40]
(0028,0030) DS [0.488281\0.488281]
(0028,1050) DS [40]
(0028,1051) DS [400]
(0028,1052) DS [-1024]
(0028,1053) DS [1]
"""


def compare_with_dcmdump(path, root):
    ours = run_devtool("meta-read", "--dump", path, root=root, check=False)
    assert ours.returncode == 0, ours.stdout + ours.stderr
    assert "result true" in ours.stdout
    theirs = parse_dcmdump(run("dcmdump", "-q", "-Un", "+L", path).stdout)
    their_meta = {tag: value.strip("[]") for _, tag, _, value in theirs if tag.startswith("0002,")}
    for tag in ("0002,0002", "0002,0003", "0002,0010", "0002,0012", "0002,0013"):
        assert "(%s) %s %s" % (tag, "SH" if tag == "0002,0013" else "UI", their_meta[tag]) in ours.stdout
    theirs = [e for e in theirs if not e[1].startswith("0002,")]
    mine = parse_own_dump(ours.stdout)
    assert [(t, vr) for _, t, vr, _ in mine] == [(t, vr) for _, t, vr, _ in theirs]
    for (_, tag, vr, value), (_, _, _, their_value) in zip(mine, theirs):
        if vr in ("OB", "OW", "SQ"):
            continue
        if their_value.startswith("[") and their_value.endswith("]"):
            their_value = their_value[1:-1]
        if vr in ("FL", "FD"):
            assert [float(v) for v in value.split("\\")] == pytest.approx([float(v) for v in their_value.split("\\")])
        else:
            assert value == their_value, tag


@pytest.mark.parametrize("xfer", ["+te", "+ti", "+tb"])
def test_meta_read_dump_lists_what_dcmdump_lists(tmp_path, xfer):
    source = make_file(tmp_path, "src", image_dump(8, 10, bits=16, extra=SEQUENCE_AND_TEXTS))
    converted = tmp_path / "conv.dcm"
    run("dcmconv", xfer, source, converted)
    compare_with_dcmdump(converted, tmp_path)


def test_meta_read_without_meta_information_parses_as_implicit(tmp_path):
    source = make_file(tmp_path, "src", image_dump(4, 4))
    bare = tmp_path / "bare.dcm"
    run("dcmconv", "-F", "+ti", source, bare)
    out = run_devtool("meta-read", bare, root=tmp_path, check=False)
    assert "ERROR: File Meta Information Missing" in out.stdout
    assert "result true" in out.stdout


def patched(path, old, new):
    data = path.read_bytes()
    assert old in data
    return data.replace(old, new, 1)


def test_meta_read_unsupported_version_is_logged_and_read(tmp_path):
    source = make_file(tmp_path, "src", image_dump(4, 4))
    target = tmp_path / "v2.dcm"
    target.write_bytes(patched(source, b"\x02\x00\x01\x00OB\x00\x00\x02\x00\x00\x00\x00\x01",
                               b"\x02\x00\x01\x00OB\x00\x00\x02\x00\x00\x00\x00\x02"))
    out = run_devtool("meta-read", target, root=tmp_path, check=False)
    assert "ERROR: Invalid or unsupported version 0x0002" in out.stdout
    assert "result true" in out.stdout


def test_meta_read_missing_version_defaults_to_one(tmp_path):
    source = make_file(tmp_path, "src", image_dump(4, 4))
    target = tmp_path / "nover.dcm"
    # (0002,0001) turned into an unknown element of the same size, so the group length stays right.
    target.write_bytes(patched(source, b"\x02\x00\x01\x00OB", b"\x02\x00\x01\x09OB"))
    out = run_devtool("meta-read", target, root=tmp_path, check=False)
    assert "WARNING: Missing or Invalid T_0002_0001_fileMetaInformationVersion" in out.stdout
    assert "version 1" in out.stdout


def test_meta_read_truncated_file_is_false_never_a_crash(tmp_path):
    source = make_file(tmp_path, "src", image_dump(16, 16, bits=16))
    data = source.read_bytes()
    for cut in (len(data) - 10, len(data) // 2, 140, 131, 20, 0):
        target = tmp_path / ("cut%d.dcm" % cut)
        target.write_bytes(data[:cut])
        out = run_devtool("meta-read", target, root=tmp_path, check=False)
        assert out.returncode in (0, 1), out.stderr
        if cut > 300:
            assert "result false" in out.stdout and "ERROR: DcElemList.parse()" in out.stdout


def test_meta_read_drops_a_doubled_sequence_delimiter_at_the_end(tmp_path):
    source = make_file(tmp_path, "src", image_dump(4, 4))
    rle = tmp_path / "rle.dcm"
    run("dcmcrle", source, rle)
    assert rle.read_bytes().endswith(b"\xfe\xff\xdd\xe0\x00\x00\x00\x00")
    target = tmp_path / "dd.dcm"
    target.write_bytes(rle.read_bytes() + b"\xfe\xff\xdd\xe0\x00\x00\x00\x00")
    out = run_devtool("meta-read", "--dump", target, root=tmp_path, check=False)
    assert "result true" in out.stdout


NATIVE_CASES = [
    ("mono8", dict(rows=12, cols=10, bits=8)),
    ("mono16", dict(rows=12, cols=10, bits=16)),
    ("rgb8", dict(rows=9, cols=7, samples=3, bits=8)),
]


@pytest.mark.parametrize("name,geometry", NATIVE_CASES)
@pytest.mark.parametrize("xfer", ["+te", "+ti", "+tb", "+td"])
def test_native_frames_decode_to_dcmtk_pixel_bytes(tmp_path, name, geometry, xfer):
    source = make_file(tmp_path, name, image_dump(**geometry))
    expected = dcmdump_pixels(source, tmp_path)
    twin = tmp_path / ("twin_" + name + ".dcm")
    run("dcmconv", xfer, source, twin)
    out = run_devtool("decode", twin, 0, tmp_path / "out.raw", root=tmp_path, check=False)
    assert out.returncode == 0, out.stderr
    frame_size = geometry["rows"] * geometry["cols"] * geometry.get("samples", 1) * geometry["bits"] // 8
    assert (tmp_path / "out.raw").read_bytes() == expected[:frame_size]  # DCMTK pads an odd value to even


RLE_CASES = [
    ("mono8", dict(rows=12, cols=10, bits=8)),
    ("mono16", dict(rows=12, cols=10, bits=16)),
    ("rgb8", dict(rows=10, cols=8, samples=3, bits=8)),
    ("ct16", dict(rows=64, cols=48, bits=16)),
]


@pytest.mark.parametrize("name,geometry", RLE_CASES)
def test_rle_from_dcmcrle_decodes_like_dcmdrle(tmp_path, name, geometry):
    source = make_file(tmp_path, name, image_dump(**geometry))
    rle = tmp_path / (name + "_rle.dcm")
    run("dcmcrle", source, rle)
    back = tmp_path / (name + "_back.dcm")
    run("dcmdrle", rle, back)
    expected = dcmdump_pixels(back, tmp_path)
    out = run_devtool("decode", rle, 0, tmp_path / "out.raw", root=tmp_path, check=False)
    assert out.returncode == 0, out.stderr
    assert (tmp_path / "out.raw").read_bytes() == expected


def test_convert_three_frames_native_passes_dcmftest_with_the_same_pixels(tmp_path):
    source = make_file(tmp_path, "multi", image_dump(16, 12, bits=16, frames=3))
    out_file = tmp_path / "converted.dcm"
    result = run_devtool("convert", source, out_file, root=tmp_path, check=False)
    assert result.returncode == 0, result.stderr
    assert run("dcmftest", out_file, check=False).stdout.strip().startswith("yes")
    assert dcmdump_pixels(out_file, tmp_path) == dcmdump_pixels(source, tmp_path)
    dump = run("dcmdump", "-q", "-Un", out_file).stdout
    assert "(0028,0008) IS [3]" in dump
    assert "(0002,0012) UI [1.2.826.0.1.3680043.9.7433.1.1]" in dump
    # a monochrome image gets no Planar Configuration and no rescale pair it did not have
    assert "(0028,0006)" not in dump and "(0028,1053)" not in dump


def test_convert_rle_rgb_to_native_matches_dcmdrle(tmp_path):
    source = make_file(tmp_path, "rgb", image_dump(10, 8, samples=3, bits=8))
    rle = tmp_path / "rgb_rle.dcm"
    run("dcmcrle", source, rle)
    out_file = tmp_path / "native.dcm"
    assert run_devtool("convert", rle, out_file, root=tmp_path, check=False).returncode == 0
    assert run("dcmftest", out_file, check=False).stdout.strip().startswith("yes")
    assert dcmdump_pixels(out_file, tmp_path) == dcmdump_pixels(source, tmp_path)
    dump = run("dcmdump", "-q", "-Un", out_file).stdout
    assert "(0002,0010) UI [1.2.840.10008.1.2.1]" in dump
    assert "(0028,0006) US 0" in dump


PRIVATE = r"""
(2111,0010) LO [TARN PRIVATE]
(2111,1010) UT [<annotations><annotation type="TA_ANNO_LINE" id="0123456789abcdef"/></annotations>]
(2111,1020) CS [H]
(2111,1021) US 90
(2111,1022) FL 0.25\0.5
(6270,0008) US 1
(04b3,1015) DS [40\50\60]
"""


def test_private_tags_of_an_implicit_file_come_out_with_dictionary_vrs(tmp_path):
    dump = "(0002,0010) UI [1.2.840.10008.1.2]\n(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n" \
           "(0008,0018) UI [1.2.3.4]\n" + PRIVATE
    implicit = make_file(tmp_path, "priv", dump, xfer="+ti")
    got = run_devtool("elem-get", implicit, "2111,1010", root=tmp_path, check=False)
    assert got.stdout.strip() == '<annotations><annotation type="TA_ANNO_LINE" id="0123456789abcdef"/></annotations>'
    assert run_devtool("elem-get", implicit, "2111,1022", root=tmp_path, check=False).stdout.strip() == "0.25\\0.5"
    explicit = tmp_path / "explicit.dcm"
    assert run_devtool("convert", implicit, explicit, root=tmp_path, check=False).returncode == 0
    elements = {tag: (vr, value) for _, tag, vr, value in parse_dcmdump(run("dcmdump", "-q", "-Un", "+L", explicit).stdout)}
    assert elements["2111,1010"][0] == "UT"
    assert elements["2111,1020"][0] == "CS"
    assert elements["2111,1021"] == ("US", "90")
    assert elements["2111,1022"] == ("FL", "0.25\\0.5")
    assert elements["6270,0008"] == ("US", "1")
    assert elements["04B3,1015"] == ("DS", "[40\\50\\60]")

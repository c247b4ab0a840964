"""JPEG, JPEG-LS and JPEG 2000 frames against third-party codecs in the same run: files made by dcmcjpeg,
dcmcjpls, gdcmconv and opj_compress decode to what dcmdjpeg / dcmdjpls / gdcmconv --raw give (or to the original
pixels for lossless sources), and what convert --to encodes, dcmdjpeg and gdcmconv --raw decode back."""
import pathlib
import struct

import pytest

from harness import run_devtool
from dicom_fixtures import dcmdump_pixels, encapsulated, image_dump, make_file, pixel_values, run

J2K_ROWS, J2K_COLS = 48, 40


def native(tmp, name, rows=32, cols=24, samples=1, bits=16, signed=False, frames=1, photometric=None):
    values = pixel_values(rows, cols, samples, bits, frames)
    text = image_dump(rows, cols, samples, bits, photometric=photometric, frames=frames, values=values)
    if 8 < bits < 16:
        text = text.replace("(0028,0100) US %d" % bits, "(0028,0100) US 16")
    if signed:
        text = text.replace("(0028,0103) US 0", "(0028,0103) US 1")
    return make_file(tmp, name, text)


_dumps = [0]


def pixels(path, tmp):
    """The native pixel bytes of a file, as dcmdump writes them."""
    _dumps[0] += 1
    sub = pathlib.Path(tmp) / ("px-%d" % _dumps[0])
    sub.mkdir()
    return dcmdump_pixels(path, sub)


def element_text(path, tag):
    out = run("dcmdump", "-q", "-Un", "+P", tag, path).stdout
    return out.split("[", 1)[1].split("]", 1)[0] if "[" in out else out.split()[2] if out.split() else ""


def transfer_syntax(path):
    out = run("dcmdump", "-q", "-M", "-Un", "+P", "0002,0010", path).stdout
    return out.split("[", 1)[1].split("]", 1)[0]


def convert(src, out, tmp, to=None):
    args = ["convert"] + (["--to", to] if to else []) + [src, out]
    return run_devtool(*args, root=tmp, check=False)


def j2k_file(tmp, name, rows, cols, samples, bits, raw, suffix, extra=()):
    """A JPEG 2000 stream made by opj_compress from raw samples (big-endian words for more than 8 bits)."""
    raw_path = pathlib.Path(tmp) / (name + ".raw")
    raw_path.write_bytes(raw)
    out = pathlib.Path(tmp) / (name + suffix)
    sign = "u"
    spec = "%d,%d,%d,%d,%s" % (cols, rows, samples, bits, sign)
    run("opj_compress", "-i", raw_path, "-o", out, "-F", spec, "-n", "3", *extra)
    return out.read_bytes()


# --- decoding what other tools encoded -------------------------------------------------------------------------

DCMCJPEG_CASES = [
    # name, samples, bits, dcmcjpeg options, lossless
    ("baseline-grey", 1, 8, ["+eb"], False),
    ("baseline-rgb", 3, 8, ["+eb"], False),
    ("extended-12", 1, 12, ["+ee"], False),
    ("lossless-16", 1, 16, [], True),
    ("lossless-12", 1, 12, [], True),
    ("lossless-rgb", 3, 8, [], True),
    ("lossless-sv6", 1, 16, ["+el", "+sv", "6"], True),
]


@pytest.mark.parametrize("name,samples,bits,options,lossless", DCMCJPEG_CASES, ids=[c[0] for c in DCMCJPEG_CASES])
def test_dcmcjpeg_frames_decode_like_dcmdjpeg(tmp_path, name, samples, bits, options, lossless):
    source = native(tmp_path, name, samples=samples, bits=bits)
    if bits == 8 and samples == 1 and not lossless:
        source = native(tmp_path, name, samples=1, bits=8)
    compressed = tmp_path / "c.dcm"
    run("dcmcjpeg", *options, source, compressed)
    reference = tmp_path / "ref.dcm"
    run("dcmdjpeg", compressed, reference)
    out = tmp_path / "out.dcm"
    result = convert(compressed, out, tmp_path)
    assert result.returncode == 0, result.stderr
    assert transfer_syntax(out) == "1.2.840.10008.1.2.1"
    assert pixels(out, tmp_path) == pixels(reference, tmp_path)
    if lossless:
        assert pixels(out, tmp_path) == pixels(source, tmp_path)
    if samples == 3:
        assert element_text(out, "0028,0004") == "RGB"


JPEG_LS_CASES = [
    # name, samples, bits, signed, frames, encoder command, lossless, whether dcmdjpls decodes it
    ("lossless-16", 1, 16, False, 1, ["dcmcjpls"], True, True),
    ("lossless-8", 1, 8, False, 1, ["dcmcjpls"], True, True),
    ("lossless-12", 1, 12, False, 1, ["dcmcjpls"], True, True),
    ("signed-16", 1, 16, True, 1, ["dcmcjpls"], True, True),
    ("three-frames", 1, 16, False, 3, ["dcmcjpls"], True, True),
    ("near-16", 1, 16, False, 1, ["dcmcjpls", "+en"], False, True),
    ("near-8-deviation-5", 1, 8, False, 1, ["dcmcjpls", "+en", "+md", "5"], False, True),
    ("signed-near-16", 1, 16, True, 1, ["gdcmconv", "-L", "-Y", "-e", "3"], False, True),
    ("rgb-line", 3, 8, False, 1, ["dcmcjpls", "+il"], True, True),
    ("rgb-sample", 3, 8, False, 1, ["dcmcjpls", "+is"], True, True),
    ("rgb-planes", 3, 8, False, 1, ["dcmcjpls", "+in"], True, True),
    ("rgb-near-planes", 3, 8, False, 1, ["dcmcjpls", "+en", "+in"], False, True),
    ("rgb-near-sample", 3, 8, False, 1, ["dcmcjpls", "+en", "+is"], False, True),
    ("rgb-16-sample", 3, 16, False, 1, ["gdcmconv", "-L"], True, True),
    # colour planes above 8 bits: dcmdjpls refuses them, so the original pixels are the only reference
    ("rgb-12-planes", 3, 12, False, 1, ["dcmcjpls", "+in"], True, False),
    ("rgb-16-planes", 3, 16, False, 1, ["dcmcjpls", "+in"], True, False),
]


@pytest.mark.parametrize("name,samples,bits,signed,frames,encoder,lossless,dcmdjpls_decodes", JPEG_LS_CASES,
                         ids=[c[0] for c in JPEG_LS_CASES])
def test_jpeg_ls_frames_decode_like_dcmdjpls(tmp_path, name, samples, bits, signed, frames, encoder, lossless,
                                             dcmdjpls_decodes):
    source = native(tmp_path, name, samples=samples, bits=bits, signed=signed, frames=frames)
    compressed = tmp_path / "c.dcm"
    run(*encoder, source, compressed)
    assert transfer_syntax(compressed) == ("1.2.840.10008.1.2.4.80" if lossless else "1.2.840.10008.1.2.4.81")
    out = tmp_path / "out.dcm"
    result = convert(compressed, out, tmp_path)
    assert result.returncode == 0, result.stderr
    if dcmdjpls_decodes:
        reference = tmp_path / "ref.dcm"
        run("dcmdjpls", compressed, reference)
        assert pixels(out, tmp_path) == pixels(reference, tmp_path)
    if lossless:
        assert pixels(out, tmp_path) == pixels(source, tmp_path)
    else:
        assert pixels(out, tmp_path) != pixels(source, tmp_path)
    if samples == 3:
        assert element_text(out, "0028,0006") == "0"


GDCM_CASES = [
    # name, samples, bits, signed, lossy
    ("signed-16", 1, 16, True, False),
    ("unsigned-12", 1, 12, False, False),
    ("grey-8", 1, 8, False, False),
    ("rgb-8", 3, 8, False, False),
    ("lossy-16", 1, 16, False, True),
    ("lossy-rgb", 3, 8, False, True),
]


@pytest.mark.parametrize("name,samples,bits,signed,lossy", GDCM_CASES, ids=[c[0] for c in GDCM_CASES])
def test_gdcmconv_j2k_decodes_like_gdcmconv_raw(tmp_path, name, samples, bits, signed, lossy):
    source = native(tmp_path, name, rows=J2K_ROWS, cols=J2K_COLS, samples=samples, bits=bits, signed=signed)
    compressed = tmp_path / "j2k.dcm"
    run("gdcmconv", "--j2k", *(["--lossy", "-q", "30"] if lossy else []), source, compressed)
    expected_ts = "1.2.840.10008.1.2.4.91" if lossy else "1.2.840.10008.1.2.4.90"
    assert transfer_syntax(compressed) == expected_ts
    reference = tmp_path / "ref.dcm"
    run("gdcmconv", "--raw", compressed, reference)
    out = tmp_path / "out.dcm"
    result = convert(compressed, out, tmp_path)
    assert result.returncode == 0, result.stderr
    assert pixels(out, tmp_path) == pixels(reference, tmp_path)
    if not lossy:
        assert pixels(out, tmp_path) == pixels(source, tmp_path)
    if signed:
        assert element_text(out, "0028,0103") == "1"


@pytest.mark.parametrize("suffix", [".j2k", ".jp2"])
def test_opj_compress_rgb_stream_and_jp2_decode_to_the_original(tmp_path, suffix):
    rows, cols = 24, 20
    values = bytes(pixel_values(rows, cols, 3, 8))
    planes = values[0::3] + values[1::3] + values[2::3]  # opj_compress reads raw samples plane by plane
    stream = j2k_file(tmp_path, "rgb", rows, cols, 3, 8, planes, suffix, extra=["-mct", "0"] if suffix == ".j2k" else [])
    path = encapsulated(tmp_path / "rgb.dcm", rows, cols, 3, 8, "RGB", "1.2.840.10008.1.2.4.90", [stream])
    out = tmp_path / "out.dcm"
    result = convert(path, out, tmp_path)
    assert result.returncode == 0, result.stderr
    assert pixels(out, tmp_path) == values


def test_colour_frames_labelled_planar_come_out_interleaved_and_labelled_so(tmp_path):
    rows, cols = 24, 20
    values = bytes(pixel_values(rows, cols, 3, 8))
    planes = values[0::3] + values[1::3] + values[2::3]
    j2k = j2k_file(tmp_path, "p", rows, cols, 3, 8, planes, ".j2k")
    source = native(tmp_path, "rgb", rows=rows, cols=cols, samples=3, bits=8)
    jpeg_file = tmp_path / "rgb-jpeg.dcm"
    run("dcmcjpeg", source, jpeg_file)
    import pydicom
    from pydicom.encaps import generate_pixel_data_frame
    jpeg = b"".join(generate_pixel_data_frame(pydicom.dcmread(jpeg_file).PixelData))
    for name, xfer, frame, expected in [("j2k", "1.2.840.10008.1.2.4.90", j2k, values),
                                        ("jpeg", "1.2.840.10008.1.2.4.70", jpeg, pixels(source, tmp_path))]:
        path = encapsulated(tmp_path / (name + "-planar.dcm"), rows, cols, 3, 8, "RGB", xfer, [frame], planar=1)
        out = tmp_path / (name + "-out.dcm")
        result = convert(path, out, tmp_path)
        assert result.returncode == 0, result.stderr
        assert pixels(out, tmp_path) == expected, name
        assert element_text(out, "0028,0006") == "0", name


def test_opj_compress_signed_16_bit_stream_decodes_to_the_original(tmp_path):
    rows, cols = 16, 12
    samples = [((v * 37) % 65536) - 32768 for v in range(rows * cols)]
    raw_be = b"".join(struct.pack(">h", v) for v in samples)
    raw_path = tmp_path / "s.raw"
    raw_path.write_bytes(raw_be)
    out_j2k = tmp_path / "s.j2k"
    run("opj_compress", "-i", raw_path, "-o", out_j2k, "-F", "%d,%d,1,16,s" % (cols, rows), "-n", "3")
    path = encapsulated(tmp_path / "s.dcm", rows, cols, 1, 16, "MONOCHROME2", "1.2.840.10008.1.2.4.90",
                        [out_j2k.read_bytes()], signed=True)
    out = tmp_path / "out.dcm"
    result = convert(path, out, tmp_path)
    assert result.returncode == 0, result.stderr
    assert pixels(out, tmp_path) == b"".join(struct.pack("<h", v) for v in samples)


# --- encoding what other tools decode --------------------------------------------------------------------------

ENCODE_CASES = [
    # name, rows, cols, samples, bits, signed, frames
    ("grey-16", 32, 24, 1, 16, False, 1),
    ("signed-16", 32, 24, 1, 16, True, 1),
    ("grey-12", 32, 24, 1, 12, False, 1),
    ("grey-8", 32, 24, 1, 8, False, 1),
    ("rgb-8", 32, 24, 3, 8, False, 1),
    ("tiny-noise", 8, 8, 1, 16, False, 1),
    ("three-frames", 16, 16, 1, 16, False, 3),
]


@pytest.mark.parametrize("name,rows,cols,samples,bits,signed,frames", ENCODE_CASES, ids=[c[0] for c in ENCODE_CASES])
@pytest.mark.parametrize("target,uid,decoder", [
    ("jpeg-lossless", "1.2.840.10008.1.2.4.70", ["dcmdjpeg"]),
    ("j2k-lossless", "1.2.840.10008.1.2.4.90", ["gdcmconv", "--raw"]),
])
def test_convert_encodes_what_the_other_tools_decode_back(tmp_path, name, rows, cols, samples, bits, signed, frames,
                                                          target, uid, decoder):
    source = native(tmp_path, name, rows=rows, cols=cols, samples=samples, bits=bits, signed=signed, frames=frames)
    out = tmp_path / "enc.dcm"
    result = convert(source, out, tmp_path, to=target)
    assert result.returncode == 0, result.stderr
    assert transfer_syntax(out) == uid
    assert "yes" in run("dcmftest", out).stdout
    back = tmp_path / "back.dcm"
    run(*decoder, out, back)
    assert pixels(back, tmp_path) == pixels(source, tmp_path)
    # every item even, and an offset table that points at each frame's item
    import pydicom
    from pydicom.encaps import generate_pixel_data_fragment, get_frame_offsets
    from pydicom.filebase import DicomBytesIO
    ds = pydicom.dcmread(out)
    fp = DicomBytesIO(ds.PixelData)
    fp.is_little_endian = True
    has_table, offsets = get_frame_offsets(fp)
    fragments = list(generate_pixel_data_fragment(fp))
    assert all(len(f) % 2 == 0 for f in fragments)
    assert len(offsets) == frames
    position, starts = 0, []
    for f in fragments:
        starts.append(position)
        position += 8 + len(f)
    assert offsets == starts[:frames]
    # and our own reader takes the result back to the same pixels
    again = tmp_path / "again.dcm"
    assert convert(out, again, tmp_path).returncode == 0
    assert pixels(again, tmp_path) == pixels(source, tmp_path)


# --- hostile and damaged frames ------------------------------------------------------------------------------

def jpeg_frame(tmp_path, options=()):
    source = native(tmp_path, "j", bits=16)
    compressed = tmp_path / "jpeg.dcm"
    run("dcmcjpeg", *options, source, compressed)
    import pydicom
    from pydicom.encaps import generate_pixel_data_frame
    ds = pydicom.dcmread(compressed)
    frame = b"".join(generate_pixel_data_frame(ds.PixelData))
    return source, frame


def decode_error(tmp_path, path):
    out = tmp_path / "bad-out.dcm"
    result = convert(path, out, tmp_path)
    assert result.returncode != 0
    return result.stderr


def test_jpeg_without_end_marker_decodes_and_a_cut_one_fails(tmp_path):
    source, frame = jpeg_frame(tmp_path)
    end = frame.rindex(b"\xff\xd9")
    for name, cut in [("no-eoi", frame[:end]), ("half-eoi", frame[:end + 1])]:
        path = encapsulated(tmp_path / (name + ".dcm"), 32, 24, 1, 16, "MONOCHROME2", "1.2.840.10008.1.2.4.70", [cut])
        out = tmp_path / (name + "-out.dcm")
        result = convert(path, out, tmp_path)
        assert result.returncode == 0, result.stderr
        assert pixels(out, tmp_path) == pixels(source, tmp_path)
    for cut in (frame[:len(frame) // 2], frame[:40], frame[:3]):
        path = encapsulated(tmp_path / "cut.dcm", 32, 24, 1, 16, "MONOCHROME2", "1.2.840.10008.1.2.4.70", [cut])
        assert "failed to uncompress jpeg image" in decode_error(tmp_path, path)


def test_jpeg_whose_size_differs_from_the_header_fails(tmp_path):
    _, frame = jpeg_frame(tmp_path)
    path = encapsulated(tmp_path / "size.dcm", 30, 24, 1, 16, "MONOCHROME2", "1.2.840.10008.1.2.4.70", [frame])
    assert "does not fit the image's 24x30" in decode_error(tmp_path, path)


def test_jpeg_with_corrupt_markers_fails_with_the_decoder_text(tmp_path):
    _, frame = jpeg_frame(tmp_path)
    sof = frame.index(b"\xff\xc3")
    broken = frame[:sof + 4] + b"\x00" + frame[sof + 5:]  # precision 0
    path = encapsulated(tmp_path / "m.dcm", 32, 24, 1, 16, "MONOCHROME2", "1.2.840.10008.1.2.4.70", [broken])
    assert "failed to uncompress jpeg image" in decode_error(tmp_path, path)
    huffman = frame.index(b"\xff\xc4")
    broken = frame[:huffman + 4] + b"\x7f" + frame[huffman + 5:]  # table class/id out of range
    path = encapsulated(tmp_path / "h.dcm", 32, 24, 1, 16, "MONOCHROME2", "1.2.840.10008.1.2.4.70", [broken])
    assert "failed to uncompress jpeg image" in decode_error(tmp_path, path)


def test_damaged_jpeg_ls_frames_fail_only_their_own_decoding(tmp_path):
    source = native(tmp_path, "ls", bits=16)
    compressed = tmp_path / "ls.dcm"
    run("dcmcjpls", source, compressed)
    import pydicom
    from pydicom.encaps import generate_pixel_data_frame
    frame = b"".join(generate_pixel_data_frame(pydicom.dcmread(compressed).PixelData))
    scan = frame.index(b"\xff\xda")
    end = frame.rindex(b"\xff\xd9")
    cases = [
        ("cut-in-scan", frame[:(scan + end) // 2]),
        ("header-only", frame[:scan]),
        ("ended-early", frame[:(scan + end) // 2] + b"\xff\xd9"),
        ("bad-precision", frame[:frame.index(b"\xff\xf7") + 4] + b"\x01" + frame[frame.index(b"\xff\xf7") + 5:]),
    ]
    for name, stream in cases:
        path = encapsulated(tmp_path / (name + ".dcm"), 32, 24, 1, 16, "MONOCHROME2", "1.2.840.10008.1.2.4.80",
                            [stream])
        out = tmp_path / (name + "-out.dcm")
        result = convert(path, out, tmp_path)
        # refused with the frame's own error: the program ends by itself, never by a signal
        assert result.returncode == 1, (name, result.returncode, result.stderr)
        assert "unsupported type [JPEG-LS Lossless]" in result.stderr, name


def test_j2k_frames_the_program_refuses(tmp_path):
    rows, cols = 16, 16
    plain = j2k_file(tmp_path, "g", rows, cols, 1, 8, bytes(pixel_values(rows, cols, 1, 8)), ".j2k")
    cases = []
    cases.append(("junk", b"\x00\x01\x02\x03" + plain[4:], 1, 8, "unable to recognize jpeg2000 codec (opj)"))
    cases.append(("cut", plain[:len(plain) // 3], 1, 8, "opj_"))
    cases.append(("header-only", plain[:20], 1, 8, "opj_read_header"))
    rgb16 = j2k_file(tmp_path, "c16", rows, cols, 3, 16,
                     b"".join(struct.pack(">H", v) for v in pixel_values(rows, cols, 3, 16)), ".j2k")
    cases.append(("rgb16", rgb16, 3, 16, "invalid number of components"))
    yuv = bytes(pixel_values(rows, cols, 1, 8)) + bytes(pixel_values(rows // 2, cols // 2, 2, 8))
    yuv_path = tmp_path / "x.yuv"
    yuv_path.write_bytes(yuv)
    sub_path = tmp_path / "sub.j2k"
    run("opj_compress", "-i", yuv_path, "-o", sub_path, "-F", "%d,%d,3,8,u@1x1:2x2:2x2" % (cols, rows), "-n", "3")
    cases.append(("subsampled", sub_path.read_bytes(), 3, 8, "non equal components"))
    for name, stream, samples, bits, text in cases:
        photometric = "RGB" if samples == 3 else "MONOCHROME2"
        path = encapsulated(tmp_path / (name + ".dcm"), rows, cols, samples, bits, photometric,
                            "1.2.840.10008.1.2.4.90", [stream])
        assert text in decode_error(tmp_path, path), name

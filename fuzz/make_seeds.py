#!/usr/bin/python3
"""Makes a small seed set for every fuzz target: OUT/<target>/<name>, a few valid inputs each, so that the
fuzzer starts past the headers and checks instead of guessing them.

    /usr/bin/python3 fuzz/make_seeds.py build-fuzz/seeds

Needs pydicom and pycryptodome (Debian's python3), and DCMTK's dcmcjpeg, dcmcjpls and dcmcrle and OpenJPEG's
opj_compress for the compressed frames. Everything is made afresh each time; nothing here is a kept binary."""
import io
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import zlib

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import generate_pixel_data_frame
from pydicom.uid import (DeflatedExplicitVRLittleEndian, ExplicitVRBigEndian, ExplicitVRLittleEndian,
                         ImplicitVRLittleEndian)

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "fixtures"))
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))
import every_kind  # noqa: E402
import tarnfile  # noqa: E402
import tarnxfer_sender  # noqa: E402

RECEIVER_KEY = b"0123456789abcdefghijklmn"  # the key fuzz_transfer_receiver gives the receiver


def image(rows=8, cols=8, bits=8, samples=1, signed=False, frames=1, sequence=False, sop="1.2.3.4.5"):
    """A small Secondary Capture image as a pydicom data set."""
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = sop
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = sop
    ds.StudyInstanceUID = "1.2.3"
    ds.SeriesInstanceUID = "1.2.3.1"
    ds.PatientID = "P1"
    ds.PatientName = "Fam^Given"
    ds.Modality = "OT"
    ds.Rows, ds.Columns = rows, cols
    ds.SamplesPerPixel = samples
    ds.PhotometricInterpretation = "RGB" if samples == 3 else "MONOCHROME2"
    if samples == 3:
        ds.PlanarConfiguration = 0
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.BitsAllocated = bits
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = 1 if signed else 0
    count = rows * cols * samples * frames
    if bits == 8:
        ds.PixelData = bytes((i * 7) % 256 for i in range(count))
    else:
        ds.PixelData = b"".join(struct.pack("<H", (i * 997) % 65536) for i in range(count))
    if sequence:
        item = Dataset()
        item.CodeValue = "T-D1100"
        item.CodingSchemeDesignator = "SRT"
        inner = Dataset()
        inner.CodeMeaning = "inner"
        item.ConceptNameCodeSequence = [inner]
        ds.AnatomicRegionSequence = [item]
    return ds


def part10(ds, syntax=ExplicitVRLittleEndian):
    ds.file_meta.TransferSyntaxUID = syntax
    ds.is_little_endian = syntax != ExplicitVRBigEndian
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    out = io.BytesIO()
    pydicom.dcmwrite(out, ds, write_like_original=False)
    return out.getvalue()


def tool(*args):
    subprocess.run([str(a) for a in args], check=True, capture_output=True)


def frames_of(path):
    """The frames of an encapsulated file, as bytes."""
    ds = pydicom.dcmread(str(path))
    return list(generate_pixel_data_frame(ds.PixelData, int(getattr(ds, "NumberOfFrames", 1))))


def rle_frame(segments):
    """An RLE frame of `segments` segments (one per byte plane), each coded as literal runs of up to 128 bytes."""
    coded = []
    for plane in segments:
        out = bytearray()
        for i in range(0, len(plane), 128):
            run = plane[i:i + 128]
            out += bytes([len(run) - 1]) + run
        if len(out) % 2:
            out += b"\x80"
        coded.append(bytes(out))
    header = struct.pack("<I", len(coded))
    offsets, offset = [], 64
    for segment in coded:
        offsets.append(offset)
        offset += len(segment)
    header += b"".join(struct.pack("<I", o) for o in offsets) + b"\0" * (4 * (15 - len(offsets)))
    return header + b"".join(coded)


def write(out, target, name, data):
    folder = out / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def with_private_block(ds):
    """The data set with a private block: two creators, a short value and a byte value of the first."""
    ds.add_new(0x00091010, "LO", "ACME")
    ds.add_new(0x00091011, "LO", "ACME 2")
    ds.add_new(0x00091000, "US", 7)
    ds.add_new(0x00091001, "OB", b"\1\2\3\4")
    return ds


def dicom_files(out):
    files = {
        "explicit.dcm": part10(image()),
        "private-block.dcm": part10(with_private_block(image(bits=16))),
        "implicit.dcm": part10(image(bits=16), ImplicitVRLittleEndian),
        "big.dcm": part10(image(bits=16), ExplicitVRBigEndian),
        "deflated.dcm": part10(image(sequence=True), DeflatedExplicitVRLittleEndian),
        "sequence.dcm": part10(image(sequence=True)),
        "rgb-frames.dcm": part10(image(samples=3, frames=2)),
    }
    for name, data in files.items():
        write(out, "fuzz_dicom_file", name, data)
    return files


def compressed(out, work):
    source = work / "source.dcm"
    source.write_bytes(part10(image(rows=16, cols=16)))
    source16 = work / "source16.dcm"
    source16.write_bytes(part10(image(rows=16, cols=16, bits=16)))
    rgb = work / "rgb.dcm"
    rgb.write_bytes(part10(image(rows=16, cols=16, samples=3)))
    # JPEG: baseline, extended 12-bit, lossless; the leading byte holds the YBR and signed flags.
    for name, src, options in (("baseline", source, ["+eb"]), ("lossless", source16, []),
                               ("extended", source16, ["+ee"]), ("rgb", rgb, ["+eb"])):
        target = work / (name + ".jpg.dcm")
        tool("dcmcjpeg", *options, src, target)
        write(out, "fuzz_jpeg", name, bytes([1 if name == "rgb" else 0]) + frames_of(target)[0])
        write(out, "fuzz_dicom_file", name + "-jpeg.dcm", target.read_bytes())
    # JPEG-LS: lossless and near-lossless, colour line-, sample- and not interleaved.
    for name, src, options in (("mono8", source, []), ("mono16", source16, []), ("rgb", rgb, []),
                               ("near16", source16, ["+en"]), ("rgb-sample", rgb, ["+is"]),
                               ("rgb-planes-near", rgb, ["+en", "+in"])):
        target = work / (name + ".jls.dcm")
        tool("dcmcjpls", *options, src, target)
        write(out, "fuzz_jpegls", name, frames_of(target)[0])
    # JPEG 2000 code streams from raw samples.
    for name, spec, data in (("mono8", "16,16,1,8,u", bytes(range(256))),
                             ("mono16s", "16,16,1,16,s", b"".join(struct.pack("<h", i * 50 - 6000) for i in range(256))),
                             ("rgb", "16,16,3,8,u", bytes((i * 3) % 256 for i in range(768)))):
        raw = work / (name + ".raw")
        raw.write_bytes(data)
        j2k = work / (name + ".j2k")
        tool("opj_compress", "-i", raw, "-o", j2k, "-F", spec, "-n", "3")
        write(out, "fuzz_j2k", name, j2k.read_bytes())
    rle = work / "rle.dcm"
    tool("dcmcrle", source16, rle)
    write(out, "fuzz_dicom_file", "rle.dcm", rle.read_bytes())


def pixel_inputs(out):
    """fuzz_pixdata: 10 description bytes, then the pixel value (see the target for what each byte means)."""
    def head(syntax, cols, rows, bits_flags, bits_stored, sample_flags, frames, flags):
        return bytes([syntax, cols & 0xFF, cols >> 8, rows & 0xFF, rows >> 8, bits_flags, bits_stored, sample_flags,
                      frames - 1, flags])
    write(out, "fuzz_pixdata", "mono8", head(0, 8, 8, 2, 8, 1, 1, 0) + bytes(range(64)))
    write(out, "fuzz_pixdata", "mono16-two-frames", head(0, 4, 4, 1, 12, 1, 2, 0) + bytes(range(64)))
    write(out, "fuzz_pixdata", "rgb8-planar", head(0, 4, 4, 2, 8, 3 | (1 << 2) | 0x40, 1, 0) + bytes(range(48)))
    write(out, "fuzz_pixdata", "big16-signed", head(1, 4, 4, 1, 16, 1 | 0x80, 1, 0) + bytes(range(32)))
    plane = bytes(range(16))
    fragment = rle_frame([plane])
    encapsulated = (struct.pack("<HHI", 0xFFFE, 0xE000, 0) + struct.pack("<HHI", 0xFFFE, 0xE000, len(fragment)) +
                    fragment + struct.pack("<HHI", 0xFFFE, 0xE0DD, 0))
    write(out, "fuzz_pixdata", "rle8", head(2, 4, 4, 2, 8, 1, 1, 0) + encapsulated)
    # fuzz_rle: width-1, height-1, flags (1: three channels, 2: 16 bits), then the frame.
    write(out, "fuzz_rle", "mono8", bytes([3, 3, 0]) + fragment)
    write(out, "fuzz_rle", "rgb8", bytes([3, 3, 1]) + rle_frame([plane, plane[::-1], plane]))
    write(out, "fuzz_rle", "mono16", bytes([3, 3, 2]) + rle_frame([bytes(16), plane]))


def transfer_inputs(out, files):
    images = [("P1", "1.2.3", "1.2.3.1", "1.2.3.4.%d" % n, tarnfile.dicom_image("1.2.3", "1.2.3.4.%d" % n))
              for n in (1, 2)]
    write(out, "fuzz_transfer_import", "two-images.tarn", tarnfile.transfer_file(images))
    write(out, "fuzz_transfer_import", "version1-extra-texts.tarn",
          tarnfile.transfer_file(images[:1], version=1, extra_texts=(b"first", b"second")))
    write(out, "fuzz_transfer_import", "deflated-image.tarn",
          tarnfile.transfer_file([("P1", "1.2.3", "1.2.3.1", "1.2.3.4.5", files["deflated.dcm"])]))
    write(out, "fuzz_transfer_import", "rle-image.tarn",
          tarnfile.transfer_file([("P1", "1.2.3", "1.2.3.1", "1.2.3.4.5", files["rle.dcm"])]))
    # fuzz_transfer_receiver: what a sender writes (the receiver's replies are not read back); the first byte
    # of an input decides whether the folder is emptied first, so both parities appear.
    cipher = tarnxfer_sender.Cipher(RECEIVER_KEY)
    for name, marker, data in (("v2", b"\x00", b"TARN" + bytes(60)), ("v25", b"\x02", bytes(range(256)) * 3),
                               ("odd-size", b"\x02", bytes(range(200)))):
        data = data + b"\0" * (-len(data) % 8)
        wire = b"127.0.0.1.fuzz.tarn" + marker
        stream = struct.pack("<II", len(data), len(wire)) + wire
        for i in range(0, len(data), 128):
            block = data[i:i + 128]
            stream += struct.pack("<I", len(block)) + cipher.encipher(block)
            if marker == b"\x02":
                stream += struct.pack("<I", zlib.crc32(block))
        write(out, "fuzz_transfer_receiver", name, stream + struct.pack("<I", 0))


def xml_inputs(out):
    prefetch = ('<tarnprefetch url="http://127.0.0.1:1/img/">'
                '<study pid="P1" uid="1.2.3" pname="Fam^Given" sdate="20200101" stat="1">'
                '<series uid="1.2.3.1"><image uid="1.2.3.1.1"/><image uid="1.2.3.1.2"/></series>'
                '<series uid="1.2.3.2"><image uid="1.2.3.2.1"/></series></study>'
                '<study pid="P2" uid="7*1" pname="O&apos;Brien" sdate="19991231"><series uid="7.1">'
                '<image uid="7.1.1"/></series></study></tarnprefetch>')
    write(out, "fuzz_prefetch_xml", "two-studies.xml", prefetch.encode())
    write(out, "fuzz_prefetch_xml", "off.xml", b'<tarnprefetch url="http://h/"/>')
    elements = ('<dicom><tag element="00100010" value="Fam^Given"/>'
                '<tag element="00080008" count="2" value0="ORIGINAL" value1="PRIMARY"/>'
                '<tag00081030>Study text</tag00081030><tag element="00280010" value="512"/>'
                '<tag element="00201041" value="-12.5"/>'
                '<seq element="00082218"><item><tag element="00080100" value="T-D1100"/></item>'
                '<item><tag element="00080104" value="Chest"/></item></seq></dicom>')
    write(out, "fuzz_xml_elements", "overrides.xml", elements.encode())
    write(out, "fuzz_xml_elements", "private.xml",
          b'<dicom><tag element="00090010" value="VENDOR"/><tag element="00091001" value="x"/>'
          b'<tag element="21111010" value="&lt;a/&gt;"/></dicom>')


def annotation_type_names():
    """Every name of the annotation factory's table, so a kind added to the table gets its seed with no change
    here (the factory refuses the names no kind is registered for yet, which costs the fuzzer nothing)."""
    table = (HERE.parent / "src" / "annotation" / "framework" / "AnnotationTypeNames.cpp").read_text()
    names = re.findall(r'\{"(TA_ANNO_[A-Z0-9_]+)",', table)
    if not names:
        raise SystemExit("no annotation type names found in the factory table")
    return names


def annotation_inputs(out):
    """fuzz_annotation_xml: per factory name one list holding that kind with each usual number of points, laid
    out inside the 512 x 512 overlay; one list of every kind as placed, with its children; and one list of every
    kind at the far ends of the coordinate range."""
    names = annotation_type_names()
    for name in names:
        elements = []
        for count in (1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 17, 20, 28):
            points = [(40 + (i * 97 + count * 31) % 430, 40 + (i * 61 + count * 17) % 430) for i in range(count)]
            elements.append(every_kind.annotation(name, points, colorset=count % 3))
        write(out, "fuzz_annotation_xml", name.lower() + ".xml", every_kind.document(elements).encode())
    # Kinds with children of their own, as their writers put them after the points.
    with_children = {
        "TA_ANNO_CHIRO_GLINES": ('<custom_labels count="2000000000"><rect_point top_left_x="1" top_left_y="2" '
                                 'bottom_right_x="30" bottom_right_y="40"/></custom_labels>'),
        "TA_ANNO_CHIRO_ILIUM": ('<labelZoom value="2.5"/><fullDisplay value="1"/><mdadUserDefined value="1"/>'
                                '<sacral_label_user_defined value="0"/>'),
        "TA_ANNO_CHIRO_EPIC_OUT": ('<flip value="1"/><HACD value="-2.5"/><C value="3.0"/><A value="1e308"/>'
                                   '<CAB value="-7"/><SA value="S3@1.50?"/><TP value="~"/><M value="0.5"/>'
                                   '<strFAC value="FAC&#09;:R&#10;"/><isHACDUserDefined value="true"/>'
                                   '<isCUserDefined value="true"/><isAUserDefined value="true"/>'
                                   '<isCABUserDefined value="true"/><isSAUserDefined value="true"/>'
                                   '<isMUserDefined value="true"/>'),
        "TA_ANNO_CHIRO_EPIC_OUT_S": ('<SA value="S3@1.50?"/><SAx value="?"/><isSAxUserDefined value="true"/>'
                                     '<TP value="(1.00,2.00),3.00"/><rightSide value="0"/>'),
        "TA_ANNO_CHIRO_EPIC_OUT_A": '<A value="-0.5"/><isAUserDefined value="true"/>',
        "TA_ANNO_CHIRO_EPIC_OUT_V": '<flip value="1"/>',
    }
    elements = []
    for name, children in with_children.items():
        for count in (4, 6, 16, 17):
            points = [(60 + (i * 89) % 400, 60 + (i * 53) % 400) for i in range(count)]
            elements.append(every_kind.annotation(name, points, children))
    write(out, "fuzz_annotation_xml", "children.xml", every_kind.document(elements).encode())
    # One of every kind with the points and children it has once placed, laid out on the overlay.
    write(out, "fuzz_annotation_xml", "every-kind.xml", every_kind.every_kind_xml(512).encode())
    far = [(-5, -5), (2147483647, 2147483647), (-2147483648, 7), (0, -2147483648), (511, 511), (-1, 600)]
    elements = [every_kind.annotation(name, far[:n]) for name in names for n in (2, 4, 6)]
    write(out, "fuzz_annotation_xml", "far-points.xml", every_kind.document(elements).encode())


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = pathlib.Path(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        files = dicom_files(out)
        compressed(out, pathlib.Path(work))
        files["rle.dcm"] = (out / "fuzz_dicom_file" / "rle.dcm").read_bytes()
        pixel_inputs(out)
        transfer_inputs(out, files)
        xml_inputs(out)
        annotation_inputs(out)
    for folder in sorted(out.iterdir()):
        print("%-24s %d seeds" % (folder.name, len(list(folder.iterdir()))))
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Small DICOM files made at test time with DCMTK's own tools (dump2dcm, dcmconv, dcmcrle) or pydicom, never kept as
blobs."""
import pathlib
import re
import subprocess

def run(*args, check=True, env=None):
    return subprocess.run([str(a) for a in args], check=check, capture_output=True, text=True, env=env)


def pixel_values(rows, cols, samples, bits, frames=1, seed=1):
    """Deterministic samples that use the whole stored range and change from pixel to pixel."""
    count = rows * cols * samples * frames
    mask = (1 << bits) - 1
    values, x = [], seed
    for i in range(count):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        # runs of equal values too, so that RLE has both literal and repeated runs
        values.append((x >> 8) & mask if (i // 7) % 3 else (i // 21) & mask)
    return values


def image_dump(rows, cols, samples=1, bits=8, photometric=None, frames=1, extra="", values=None, planar=None):
    photometric = photometric or ("RGB" if samples == 3 else "MONOCHROME2")
    values = values if values is not None else pixel_values(rows, cols, samples, bits, frames)
    if bits == 8:
        pixel = "(7fe0,0010) OB " + "\\".join("%02x" % v for v in values)
    else:
        pixel = "(7fe0,0010) OW " + "\\".join("%04x" % v for v in values)
    lines = [
        "(0002,0010) UI [1.2.840.10008.1.2.1]",
        "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]",
        "(0008,0018) UI [1.2.826.0.1.3680043.9.7433.99.%d.%d.%d]" % (rows, cols, bits),
        "(0008,0060) LO [OT]",
        "(0010,0010) PN [Test^Patient]",
        "(0010,0020) LO [PID-42]",
        "(0020,000d) UI [1.2.826.0.1.3680043.9.7433.99.1]",
        "(0020,000e) UI [1.2.826.0.1.3680043.9.7433.99.2]",
        "(0028,0002) US %d" % samples,
        "(0028,0004) CS [%s]" % photometric,
    ]
    if planar is None and samples > 1:
        planar = 0
    if planar is not None:
        lines.append("(0028,0006) US %d" % planar)
    if frames > 1:
        lines.append("(0028,0008) IS [%d]" % frames)
    lines += [
        "(0028,0010) US %d" % rows,
        "(0028,0011) US %d" % cols,
        "(0028,0100) US %d" % bits,
        "(0028,0101) US %d" % bits,
        "(0028,0102) US %d" % (bits - 1),
        "(0028,0103) US 0",
    ]
    if extra:
        lines.append(extra.strip())
    lines.append(pixel)
    return "\n".join(lines) + "\n"


def make_file(folder, name, dump_text, xfer="+te"):
    folder = pathlib.Path(folder)
    dump = folder / (name + ".dump")
    dump.write_text(dump_text)
    out = folder / (name + ".dcm")
    run("dump2dcm", "+l", 100000000, xfer, dump, out)
    return out


def encapsulated(path, rows, cols, samples, bits, photometric, xfer, frames, signed=False, planar=0,
                 sop="1.2.826.0.1.3680043.9.7433.97.1"):
    """A DICOM file with the given frames as items behind an empty offset table (written with pydicom)."""
    import pydicom
    from pydicom.dataset import Dataset, FileMetaDataset
    from pydicom.encaps import encapsulate

    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = sop
    meta.TransferSyntaxUID = xfer
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Rows, ds.Columns, ds.SamplesPerPixel = rows, cols, samples
    ds.BitsAllocated = 16 if bits > 8 else 8
    ds.BitsStored, ds.HighBit = bits, bits - 1
    ds.PixelRepresentation = 1 if signed else 0
    ds.PhotometricInterpretation = photometric
    if samples > 1:
        ds.PlanarConfiguration = planar
    if len(frames) > 1:
        ds.NumberOfFrames = len(frames)
    ds.PixelData = encapsulate(frames)
    ds["PixelData"].is_undefined_length = True
    ds["PixelData"].VR = "OB"
    ds.is_little_endian, ds.is_implicit_VR = True, False
    pydicom.dcmwrite(path, ds, write_like_original=False)
    return path


def file_transfer_syntax(path):
    """The transfer syntax a file's meta information names."""
    import pydicom

    return str(pydicom.dcmread(str(path), stop_before_pixels=True).file_meta.TransferSyntaxUID)


def dcmdump_pixels(path, folder):
    """The pixel data bytes as DCMTK writes them with dcmdump +W."""
    folder = pathlib.Path(folder)
    before = set(folder.iterdir())
    run("dcmdump", "-q", "+W", folder, path)
    new = sorted(set(folder.iterdir()) - before)
    raws = [p for p in new if p.name.startswith(pathlib.Path(path).name) and p.suffix == ".raw"]
    assert raws, "dcmdump +W wrote no pixel file for %s" % path
    return raws[0].read_bytes()


def dcmdump(path, *tags):
    """dcmdump's listing of the given tags ("6000,0010") of a file."""
    args = ["dcmdump", "-q"]
    for tag in tags:
        args += ["+P", tag]
    return run(*args, path).stdout


def dump_value(text, tag):
    """The value dcmdump shows for a tag: the text in brackets, or the bare number."""
    for line in text.splitlines():
        if line.strip().startswith("(%s)" % tag):
            rest = line.split(None, 2)[2]
            return rest[1:rest.index("]")] if rest.startswith("[") else rest.split()[0]
    return None


DUMP_LINE = re.compile(r"^(\s*)\(([0-9a-f]{4}),([0-9a-f]{4})\) (\w\w) (.*?)\s+#\s*(\d+|u/l),\s*(\d+)")


def parse_dcmdump(text):
    """(depth, tag, vr, value text) for each element line of dcmdump -Un output; items and delimiters skipped."""
    out = []
    for line in text.splitlines():
        m = DUMP_LINE.match(line)
        if not m:
            continue
        depth = len(m.group(1)) // 2
        tag = ("%s,%s" % (m.group(2), m.group(3))).upper()
        if tag.startswith("FFFE,"):
            continue
        out.append((depth, tag, m.group(4), m.group(5).strip()))
    return out


OWN_LINE = re.compile(r"^(\s*)\(([0-9A-F]{4}),([0-9A-F]{4})\) (\w\w) ?(.*)$")


def parse_own_dump(text):
    out = []
    for line in text.splitlines():
        m = OWN_LINE.match(line)
        if not m or m.group(2) == "0002" or m.group(2) == "FFFE":
            continue
        out.append((len(m.group(1)) // 2, "%s,%s" % (m.group(2), m.group(3)), m.group(4), m.group(5)))
    return out

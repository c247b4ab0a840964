"""Native pixel data written frame by frame, the three ways the program writes it: the uncompressed rewrite of
downloaded images (cacheuncompressed), an export to an uncompressed format and `tarn-devtool convert`. Sources of
every kind (native, RLE, JPEG lossless, JPEG-LS) with frames of odd and even byte lengths, one frame and several,
8-bit grey, 16-bit and RGB: every frame written must be the source's frame as DCMTK decodes it, at its place in
the value, and only the value's end is padded to an even length."""
import pydicom
import pytest

from dicom_fixtures import file_transfer_syntax, image_dump, make_file, pixel_values, run
from harness import db_rows, pipe_command, prefetch_document, run_devtool, wait_until

EXPLICIT = "1.2.840.10008.1.2.1"

# name, rows, columns, samples, bits, frames
GEOMETRIES = [
    ("grey8-odd-4-frames", 17, 33, 1, 8, 4),
    ("rgb-odd-3-frames", 11, 17, 3, 8, 3),
    ("grey16-3-frames", 7, 13, 1, 16, 3),
    ("grey8-odd-1-frame", 7, 9, 1, 8, 1),
    ("rgb-odd-1-frame", 3, 5, 3, 8, 1),
    ("grey8-even-2-frames", 8, 16, 1, 8, 2),
]

# name, the DCMTK tool that makes the source from a native file, the tool that decodes it again
SOURCES = [
    ("native", ["dcmconv", "+ti"], None),
    ("rle", ["dcmcrle"], "dcmdrle"),
    ("jpeg-lossless", ["dcmcjpeg"], "dcmdjpeg"),
    ("jpeg-ls", ["dcmcjpls"], "dcmdjpls"),
]


def frame_bytes(rows, columns, samples, bits):
    return rows * columns * samples * (2 if bits > 8 else 1)


def native_value(path):
    return pydicom.dcmread(str(path)).PixelData


class Case:
    def __init__(self, folder, number, source, geometry):
        self.name = "%s-%s" % (source[0], geometry[0])
        _, self.rows, self.columns, self.samples, self.bits, self.frames = geometry
        self.sop = "1.2.826.0.1.3680043.9.7433.65.%d" % number
        values = pixel_values(self.rows, self.columns, self.samples, self.bits, self.frames, seed=number)
        dump = image_dump(self.rows, self.columns, self.samples, self.bits, frames=self.frames, values=values)
        dump = dump.replace("(0008,0018) UI [1.2.826.0.1.3680043.9.7433.99.%d.%d.%d]"
                            % (self.rows, self.columns, self.bits), "(0008,0018) UI [%s]" % self.sop)
        native = make_file(folder, self.name + "-made", dump)
        self.path = folder / (self.name + ".dcm")
        run(*source[1], native, self.path)
        reference = native
        if source[2]:
            reference = folder / (self.name + "-decoded.dcm")
            run(source[2], self.path, reference)
        # What DCMTK decodes from the source, frame by frame.
        size = frame_bytes(self.rows, self.columns, self.samples, self.bits)
        whole = native_value(reference)
        self.expected = [whole[n * size:(n + 1) * size] for n in range(self.frames)]

    def check(self, path, how):
        """The file is explicit VR little endian whose value holds the source's frames one after another."""
        ds = pydicom.dcmread(str(path))
        assert str(ds.file_meta.TransferSyntaxUID) == EXPLICIT, (how, self.name)
        assert ds.SOPInstanceUID == self.sop
        value = ds.PixelData
        size = frame_bytes(self.rows, self.columns, self.samples, self.bits)
        payload = size * self.frames
        assert len(value) == payload + payload % 2, (how, self.name, len(value), payload)
        for n, expected in enumerate(self.expected):
            assert value[n * size:(n + 1) * size] == expected, (how, self.name, "frame %d" % n)
        assert value[payload:] in (b"", b"\0"), (how, self.name)


@pytest.fixture(scope="module")
def cases(tmp_path_factory):
    folder = tmp_path_factory.mktemp("sources")
    made = []
    for source in SOURCES:
        for geometry in GEOMETRIES:
            made.append(Case(folder, len(made) + 1, source, geometry))
    return made


def test_convert_writes_every_frame_in_its_place(cases, tmp_path):
    for case in cases:
        out = tmp_path / (case.name + ".dcm")
        result = run_devtool("convert", case.path, out, root=tmp_path, check=False)
        assert result.returncode == 0, (case.name, result.stderr)
        case.check(out, "convert")
        assert run("dcmftest", out).stdout.startswith("yes")


def test_export_to_an_uncompressed_format_writes_every_frame_in_its_place(cases, tmp_path):
    out = tmp_path / "set"
    result = run_devtool("export", "--out", out, "--format", 1, *[c.path for c in cases], root=tmp_path, check=False)
    assert result.returncode == 0, result.stdout + result.stderr
    written = {pydicom.dcmread(str(p), stop_before_pixels=True).SOPInstanceUID: p
               for p in out.glob("[0-9][0-9][0-9][0-9]/[0-9][0-9]/I*")}
    assert len(written) == len(cases)
    for case in cases:
        case.check(written[case.sop], "export")


def test_the_uncompressed_cache_writes_every_frame_in_its_place(cases, root, service, server):
    root.write_settings(options={"cacheuncompressed": 1})
    for case in cases:
        server.bodies["/img/P/S.65/SE.65/" + case.sop] = case.path.read_bytes()
    server.bodies["/list.xml"] = prefetch_document(
        server.url("/img/"), [("P", "S.65", "N", "20200101", None, {"SE.65": [c.sop for c in cases]})])
    s = service().wait_ready()
    pipe_command(root, server.url("/list.xml"))
    assert wait_until(lambda: db_rows(root, "select count(*) from tarn_images where progress = 100")
                      == [(len(cases),)], timeout=60), db_rows(root, "select uid, progress from tarn_images")
    cached = {case.sop: root.cache / "S.65" / case.sop for case in cases}
    assert wait_until(lambda: all(file_transfer_syntax(p) == EXPLICIT for p in cached.values()), timeout=60), \
        {sop: file_transfer_syntax(p) for sop, p in cached.items()}
    s.stop()
    for case in cases:
        case.check(cached[case.sop], "cache")
    assert "Failed to uncompress" not in root.log()

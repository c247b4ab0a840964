"""Complete, valid images for file-set tests, made with pydicom at test time: CT slices (any size), breast
tomosynthesis frames, and small PDFs."""
import datetime
import pathlib

import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian

CT_IMAGE = "1.2.840.10008.5.1.4.1.1.2"
BREAST_TOMO = "1.2.840.10008.5.1.4.1.1.13.1.3"
ROOT = "1.2.826.0.1.3680043.9.7433.77"


def _pixels(rows, cols, bits_stored, seed):
    rng = np.random.default_rng(seed)
    return rng.integers(0, 1 << bits_stored, size=(rows, cols), dtype=np.uint16)


def ct_dataset(patient="A", study=1, series=1, instance=1, rows=16, cols=16, bits_stored=12, pixels=None,
               overlay_bit=None):
    """One CT slice; UIDs derive from the patient, study, series and instance numbers."""
    ds = Dataset()
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
    ds.SOPClassUID = CT_IMAGE
    pid = sum(ord(c) for c in patient)
    ds.SOPInstanceUID = "%s.%d.%d.%d.%d" % (ROOT, pid, study, series, instance)
    ds.StudyDate = "20240131"
    ds.SeriesDate = "20240131"
    ds.ContentDate = "20240131"
    ds.StudyTime = "101500"
    ds.SeriesTime = "101500"
    ds.ContentTime = "101501"
    ds.AccessionNumber = "ACC%d" % study
    ds.Modality = "CT"
    ds.BodyPartExamined = "CHEST"
    ds.Manufacturer = "Tarn Test"
    ds.ReferringPhysicianName = "Ref^Doctor"
    ds.InstitutionName = "General Hospital"
    ds.OperatorsName = "Op^Erator"
    ds.StudyDescription = "CT Chest"
    ds.SeriesDescription = "Axial %d" % series
    ds.PatientName = "Patient^%s" % patient
    ds.PatientID = patient
    ds.PatientBirthDate = "19700101"
    ds.PatientSex = "O"
    ds.SliceThickness = "1"
    ds.KVP = "120"
    ds.PatientPosition = "HFS"
    ds.StudyInstanceUID = "%s.%d.%d" % (ROOT, pid, study)
    ds.SeriesInstanceUID = "%s.%d.%d.%d" % (ROOT, pid, study, series)
    ds.StudyID = str(study)
    ds.SeriesNumber = series
    ds.AcquisitionNumber = 1
    ds.InstanceNumber = instance
    ds.ImagePositionPatient = [0, 0, instance]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.FrameOfReferenceUID = "%s.%d.%d.9" % (ROOT, pid, study)
    ds.PositionReferenceIndicator = ""
    ds.SliceLocation = str(instance)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = rows
    ds.Columns = cols
    ds.PixelSpacing = [0.5, 0.5]
    ds.BitsAllocated = 16
    ds.BitsStored = bits_stored
    ds.HighBit = bits_stored - 1
    ds.PixelRepresentation = 0
    ds.RescaleIntercept = "-1024"
    ds.RescaleSlope = "1"
    ds.WindowCenter = "40"
    ds.WindowWidth = "400"
    if pixels is None:
        pixels = _pixels(rows, cols, bits_stored, seed=pid * 1000 + instance)
    if overlay_bit is not None:
        mask = np.zeros((rows, cols), dtype=bool)
        mask[rows // 4: rows // 2, :] = True
        pixels = pixels | (mask.astype(np.uint16) << overlay_bit)
        ds.add_new(0x60000010, "US", rows)
        ds.add_new(0x60000011, "US", cols)
        ds.add_new(0x60000040, "CS", "G")
        ds.add_new(0x60000050, "SS", [1, 1])
        ds.add_new(0x60000100, "US", 16)
        ds.add_new(0x60000102, "US", overlay_bit)
    ds.PixelData = pixels.astype("<u2").tobytes()
    return ds


def annotated(ds, xml):
    """The image with an annotation list in the private element the viewer keeps it in."""
    ds.add_new(0x21110010, "LO", "TARN PRIVATE")
    ds.add_new(0x21111010, "UT", xml)
    return ds


def tomo_dataset(instance, patient="T", rows=16, cols=16):
    """A single-frame breast tomosynthesis image of one series."""
    ds = ct_dataset(patient=patient, instance=instance, rows=rows, cols=cols)
    ds.SOPClassUID = BREAST_TOMO
    ds.Modality = "MG"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "TOMOSYNTHESIS", "NONE"]
    ds.PresentationIntentType = "FOR PRESENTATION"
    return ds


def write(ds, path, transfer_syntax=ExplicitVRLittleEndian):
    path = pathlib.Path(path)
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = ds.SOPClassUID
    meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    meta.TransferSyntaxUID = transfer_syntax
    meta.ImplementationClassUID = ROOT + ".1"
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = transfer_syntax == ImplicitVRLittleEndian
    ds.save_as(str(path), write_like_original=False)
    return path


def pdf_document(objects):
    """A PDF of the given objects (numbered from 1, the first the catalog) with its cross-reference table."""
    out = "%PDF-1.4\n"
    offsets = []
    for i, obj in enumerate(objects, 1):
        offsets.append(len(out))
        out += "%d 0 obj\n%s\nendobj\n" % (i, obj)
    xref = len(out)
    out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += "".join("%010d 00000 n \n" % o for o in offsets)
    out += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out.encode("latin-1")


def minimal_pdf(text="report"):
    body = "BT /F1 12 Tf 20 100 Td (%s) Tj ET" % text
    return pdf_document([
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length %d >>\nstream\n%s\nendstream" % (len(body), body),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ])


def pdf_with_red_squares(sizes):
    """Pages of the given sizes in points, each with a pure red square of 100 points at its centre."""
    kids = " ".join("%d 0 R" % (3 + 2 * i) for i in range(len(sizes)))
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, len(sizes))]
    for i, (w, h) in enumerate(sizes):
        body = "1 0 0 rg %d %d 100 100 re f" % (w // 2 - 50, h // 2 - 50)
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R >>" % (w, h, 4 + 2 * i))
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(body), body))
    return pdf_document(objects)

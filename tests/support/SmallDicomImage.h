// A small explicit-little-endian Secondary Capture image (2 x 2, 8-bit MONOCHROME2) as an element list, for tests of
// executables that link the DICOM library. The export keeps such images as they are under format 1.
#pragma once

#include "dicom/toolkit/DicomTag.h"
#include "dicom/toolkit/ElementList.h"

#include <cstdint>
#include <string>
#include <vector>

// An empty patient leaves out Patient ID and Name, an empty study the Study Instance UID.
inline mervok::tarn::CElementList SmallDicomImage(const std::string& patient, const std::string& study,
                                                  const std::string& series, const std::string& sop)
{
    namespace tags = mervok::tarn::tags;
    mervok::tarn::CElementList list;
    list.PutText(tags::SopClassUid, "1.2.840.10008.5.1.4.1.1.7");
    list.PutText(tags::SopInstanceUid, sop);
    if (!patient.empty()) {
        list.PutText(tags::PatientName, "Name^" + patient);
        list.PutText(tags::PatientId, patient);
    }
    if (!study.empty())
        list.PutText(tags::StudyInstanceUid, study);
    list.PutText(tags::SeriesInstanceUid, series);
    list.PutInteger(tags::Rows, 2);
    list.PutInteger(tags::Columns, 2);
    list.PutInteger(tags::SamplesPerPixel, 1);
    list.PutText(tags::PhotometricInterpretation, "MONOCHROME2");
    list.PutInteger(tags::BitsAllocated, 8);
    list.PutInteger(tags::BitsStored, 8);
    list.PutInteger(tags::HighBit, 7);
    list.PutInteger(tags::PixelRepresentation, 0);
    const std::vector<std::uint8_t> pixels{1, 2, 3, 4};
    list.PutNativePixelData(pixels, 8);
    return list;
}

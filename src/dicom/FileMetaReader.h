// Reading a DICOM Part 10 file held in memory: its file meta information and its data set.
#pragma once

#include "dicom/toolkit/ElementList.h"
#include "dicom/toolkit/FileMetaInfo.h"

#include <cstddef>
#include <cstdint>

namespace mervok::tarn {

// Fills `meta` from group 0002 and parses the data set behind it into `list` (replaced by a fresh list).
// Gives true when the data set was parsed completely; a missing preamble, a missing or unknown meta version and
// over-long meta elements are logged and tolerated.
bool ReadFileMetaInfo(const std::uint8_t* buffer, std::size_t length, CElementList& list, FileMetaInfo& meta);

} // namespace mervok::tarn

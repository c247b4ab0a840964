// Inside the toolkit layer only: what a CElementList holds.
#pragma once

#include "dicom/toolkit/ElementList.h"
#include "dicom/toolkit/pch.h"

#include <memory>

namespace mervok::tarn {

struct CElementList::Impl {
    std::shared_ptr<DcmFileFormat> root; // owns the data set and, through it, every item
    DcmItem* item = nullptr;             // the data set itself or one item of it
};

// Where the value of an element read from a file was left, when the toolkit left it there (nullptr otherwise).
const DcmInputFileStreamFactory* FileFactory(const DcmElement* element);

inline DcmTagKey ToKey(DicomTag tag)
{
    return DcmTagKey(tag.group, tag.element);
}
inline DicomTag FromKey(const DcmTagKey& key)
{
    return DicomTag{key.getGroup(), key.getElement()};
}

} // namespace mervok::tarn

/*
 * Initialises the toolkit before each request for a UID, then copies the buffer into a string.
 */
#include "dicom/toolkit/Uid.h"

#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/pch.h"

namespace mervok::tarn {

std::string GenerateUid()
{
    InitDicomToolkit();
    char buffer[100];
    dcmGenerateUniqueIdentifier(buffer, kTarnUidRoot);
    return buffer;
}

} // namespace mervok::tarn

// What the image load thread does to an image's element list before the export: the job's element overrides,
// its annotations in (2111,1010), the study UID when missing, and the repairs of broken files.
#pragma once

#include "common/xml/Element.h"
#include "dicom/dicomdir/ElemListDicomDir.h"
#include "dicom/toolkit/ElementList.h"
#include "dicom/toolkit/FileMetaInfo.h"

#include <string>

class DImage;

namespace mervok::tarn {

// Replaces the value of (0008,0060) when the list has it; adds nothing otherwise.
void ReplaceModality(CElementList& list, const std::string& code);
// The value of (0008,0060), empty when absent.
std::string GetModality(const CElementList& list);
// With the force option on: a modality that differs from the one of the file's SOP class becomes that one; an
// unknown class or an absent modality changes nothing.
void ForceModalityFromSopClass(const TElemListDicomDir& options, CElementList& list, const FileMetaInfo& meta);
// Appends a copy of each "annotation" element of `children` to `annotations`, made on the first append.
void CollectAnnotations(const xmlcc::ElementList& children, xmlcc::ElementPtr& annotations);

// The overrides of the image's study, series and image in that order (a later one replaces an earlier one), the
// study UID when the list has none, the image's annotations of all three levels in (2111,1010), and the
// repairs: a top-level sequence delimiter removed, High Bit added from Bits Stored when the image has pixels.
void ApplyJobToImage(const DImage& image, CElementList& list);

} // namespace mervok::tarn

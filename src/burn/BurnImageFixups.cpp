/*
 * Edits an image's element list in place before it is exported. ApplyJobToImage runs in a fixed
 * order: overrides come first, so the study UID check, the annotations and the repairs work on the
 * list as the job left it. ForceModalityFromSopClass is not part of that pass; the image load
 * thread calls it later, when the image is added, so it compares the modality after overrides.
 */
#include "burn/BurnImageFixups.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "dicom/XmlToElemList.h"
#include "dicom/dicomdir/DicomDirExport.h"
#include "dicom/toolkit/DicomTag.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"

#include <boost/thread/exceptions.hpp>

namespace mervok::tarn {

void ReplaceModality(CElementList& list, const std::string& code)
{
    if (list.Has(tags::Modality))
        list.PutText(tags::Modality, code);
}

std::string GetModality(const CElementList& list)
{
    return list.GetText(tags::Modality, 16).value_or(std::string());
}

void ForceModalityFromSopClass(const TElemListDicomDir& options, CElementList& list, const FileMetaInfo& meta)
{
    if (!options.forceSopClass)
        return;
    const std::string code = modalityCode(meta.mediaStorageSopClass);
    const std::string modality = GetModality(list);
    if (!code.empty() && !modality.empty() && code != modality)
        ReplaceModality(list, code);
}

void CollectAnnotations(const xmlcc::ElementList& children, xmlcc::ElementPtr& annotations)
{
    for (const xmlcc::ElementPtr& child : children) {
        // Created only on demand, so a pointer still null after all three levels means there are
        // no annotations, and ApplyJobToImage then leaves the annotation element untouched.
        if (!annotations)
            annotations = std::make_shared<xmlcc::Element>("annotations");
        annotations->AddChildCopy(*child);
    }
}

namespace {

void ApplyOverrides(CElementList& list, const xmlcc::ElementPtr& overrides)
{
    if (overrides)
        XmlToElemList(list, overrides);
}

void CollectFrom(const xmlcc::ElementPtr& source, xmlcc::ElementPtr& annotations)
{
    if (source)
        CollectAnnotations(source->GetChildren("annotation"), annotations);
}

void RepairImage(CElementList& list)
{
    try {
        list.Remove(tags::SequenceDelimitationItem);
    } catch (const boost::thread_interrupted&) {
        // Rethrown ahead of the catch-all, which would otherwise swallow the interruption that
        // stops the thread; other failures are logged and the High Bit repair still runs.
        throw;
    } catch (...) {
        LogCurrentException();
    }
    if (!list.Has(tags::HighBit) && list.Has(tags::PixelData)) {
        if (const auto bitsStored = list.GetInteger(tags::BitsStored)) {
            LogMessage("WARNING: No (0028,0102) Adding it");
            // Bits count from zero, so 12 bits stored give High Bit 11.
            list.PutInteger(tags::HighBit, *bitsStored - 1);
        }
    }
}

} // namespace

void ApplyJobToImage(const DImage& image, CElementList& list)
{
    const Series& series = *image.parent;
    const Study& study = *series.parent;
    ApplyOverrides(list, study.dicomElement);
    ApplyOverrides(list, series.dicomElement);
    ApplyOverrides(list, image.dicomElement);
    // An empty value counts as missing; a UID set by an override is kept.
    if (list.GetText(tags::StudyInstanceUid, 64).value_or(std::string()).empty())
        list.PutText(tags::StudyInstanceUid, study.studyUid);

    xmlcc::ElementPtr annotations;
    CollectFrom(study.annotationsElement, annotations);
    CollectFrom(series.annotationsElement, annotations);
    CollectFrom(image.annotationsElement, annotations);
    if (annotations)
        list.PutText(tags::TarnAnnotation, annotations->ToString());

    RepairImage(list);
}

} // namespace mervok::tarn

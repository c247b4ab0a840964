/*
 * Fills a burn job from its XML and starts and stops the thread that works on it. LoadJob fetches
 * the text and passes it to parse_xml, which builds study, series and image objects, applies the
 * filters found in the job URL and appends the accepted ones to the two lists. The lists describe
 * the same job, so they are filled and emptied together. The load thread has a pointer back to
 * this object and must be stopped before the job data goes.
 */
#include "burn/job/BurnJob.h"

#include "burn/BurnImageCache.h"
#include "burn/job/BurnOptions.h"
#include "burn/job/JobUrlFilters.h"
#include "burn/job/JobWebAnnotations.h"
#include "common/Log.h"
#include "common/TarnException.h"
#include "common/xml/Element.h"
#include "common/xml/XMLTree.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"

#include <boost/thread/exceptions.hpp>

namespace mervok::tarn {

ccd_burn_dlg_interface::ccd_burn_dlg_interface()
{
    loadThread.job = this;
}

ccd_burn_dlg_interface::~ccd_burn_dlg_interface()
{
    StopImageLoad();
    ClearJob();
}

void ccd_burn_dlg_interface::ShowFailureMessage(const std::string& text)
{
    LogMessage("ERROR: %s", text.c_str());
}

void ccd_burn_dlg_interface::ClearJob()
{
    images.clear();
    // Studies and their series refer to each other, so emptying the list alone would leave the
    // trees in memory. ClearTree has to break those links while the studies can still be reached.
    for (const std::shared_ptr<Study>& study : studies)
        study->ClearTree();
    studies.clear();
}

namespace {

using xmlcc::ElementList;
using xmlcc::ElementPtr;

// The named children of the element, else those of its first wrapper child.
ElementList ChildrenOrWrapped(const ElementPtr& element, const std::string& name, const std::string& wrapper)
{
    // Direct children win: the wrapper is searched only when there are none, so an element that
    // has both forms yields just the direct ones.
    ElementList children = element->GetChildren(name);
    if (children.empty())
        if (const ElementPtr inner = element->FindChild(wrapper))
            children = inner->GetChildren(name);
    return children;
}

// A missing attribute and an empty one both give an empty string; HasAttribute tells them apart
// where presence matters.
std::string Attribute(const ElementPtr& element, const std::string& name)
{
    const xmlcc::AttributePtr attribute = element->FindAttribute(name);
    return attribute ? attribute->GetValue() : std::string();
}

bool HasAttribute(const ElementPtr& element, const std::string& name)
{
    return element->FindAttribute(name) != nullptr;
}

// With a "dicom" child the description is the value of its last (0008,1030) override; else "descr".
std::string StudyDescription(const ElementPtr& study)
{
    // Once a "dicom" child exists, "descr" is not consulted, so without a matching override the
    // description stays empty.
    if (const ElementPtr dicom = study->FindChild("dicom")) {
        std::string description;
        for (const ElementPtr& child : dicom->GetChildren())
            if (Attribute(child, "element") == "00081030")
                description = Attribute(child, "value");
        return description;
    }
    return study->GetValue("descr");
}

// Joins in document order and keeps duplicates: series with CT, CT and MR give "CT,CT,MR". "OT" is
// used when the joined text is empty.
std::string SeriesModalities(const ElementList& series)
{
    std::string joined;
    for (std::size_t i = 0; i < series.size(); ++i)
        joined += (i ? "," : "") + Attribute(series[i], "modality");
    return joined.empty() ? "OT" : joined;
}

} // namespace

bool ccd_burn_dlg_interface::LoadJob(const std::string& url)
{
    bool loaded = false;
    try {
        std::vector<unsigned char> buffer;
        if (!LoadJobResource(url, buffer)) {
            LogMessage("ERROR: Loading URL %s", LogPrintable(url).c_str());
        } else {
            const std::string text(buffer.begin(), buffer.end());
            loaded = parse_xml(text, url);
            if (!loaded)
                LogMessage("ERROR: Unable to Parse XML\n%s", LogExcerpt(text).c_str());
        }
    } catch (const boost::thread_interrupted&) {
        // The interruption must reach the thread's owner. The catch-all below would otherwise
        // swallow it and turn a requested stop into an ordinary load failure.
        throw;
    } catch (...) {
        LogCurrentException();
        loaded = false;
    }
    LogMessage("DEBUG: Load and Parse Finished");
    return loaded;
}

bool ccd_burn_dlg_interface::parse_xml(const std::string& xml, const std::string& url)
{
    LogMessage("DEBUG:Parsing XML: [%s]", LogExcerpt(xml).c_str());
    xmlcc::XMLTree tree;
    if (!tree.Parse(xml)) {
        LogMessage("ERROR: BAD XML\n%s", LogExcerpt(xml).c_str());
        return false;
    }
    const ElementPtr root = tree.GetRoot();
    // A tree without a root counts as a job with no studies, not as an error.
    if (!root)
        return true;
    const ElementList studyElements = ChildrenOrWrapped(root, "study", "studies");
    const std::string baseUrl = Attribute(root, "url");
    // With a URL on the root, an image may omit its own; without one, each kept image must have
    // it.
    const bool rootHasUrl = HasAttribute(root, "url");
    LogMessage("INFO: XML Contains [%d] studies", static_cast<int>(studyElements.size()));
    const JobUrlFilters filters = ParseJobUrlFilters(url);

    // Every series made, so that a refused job's half-built trees (children point to parents) are freed.
    std::vector<std::shared_ptr<Series>> madeSeries;
    try {
        for (const ElementPtr& studyElement : studyElements) {
            // Faults are handled at two levels. A study without series, patient ID or UID is
            // logged and skipped while the rest of the job goes on; a fault in a series or image
            // that is kept throws and refuses the whole job.
            const ElementList seriesElements = ChildrenOrWrapped(studyElement, "series", "studyseries");
            if (seriesElements.empty()) {
                LogMessage("Missing List of Series for study.");
                continue;
            }
            if (!HasAttribute(studyElement, "pid")) {
                LogMessage("Missing Patient ID for study.");
                continue;
            }
            if (!HasAttribute(studyElement, "uid")) {
                LogMessage("Missing StudyUID Attribute");
                continue;
            }
            auto study =
                std::make_shared<Study>(Attribute(studyElement, "pid"), Attribute(studyElement, "uid"), baseUrl);
            study->modality = Attribute(studyElement, "modality");
            if (study->modality.empty())
                study->modality = "OT";
            study->studyModalities = SeriesModalities(seriesElements);
            LogMessage(" study modality = [%s]", LogPrintable(study->modality).c_str());
            LogMessage(" all modalities in study = [%s]", LogPrintable(study->studyModalities).c_str());
            study->dicomElement = studyElement->FindChild("dicom");
            study->studyDescription = StudyDescription(studyElement);
            study->annotationsElement = studyElement->FindChild("annotations");
            study->report = Attribute(studyElement, "report");
            study->stat = Attribute(studyElement, "stat") == "1";
            study->patientName = Attribute(studyElement, "pname");
            study->studyDate = Attribute(studyElement, "sdate");

            // Held apart from the job's list until the study is accepted, then appended in one
            // step, which keeps the images in document order.
            std::vector<std::shared_ptr<DImage>> studyImages;
            for (const ElementPtr& seriesElement : seriesElements) {
                const std::string seriesNumber = Attribute(seriesElement, "seriesnumber");
                const bool selected = filters.SeriesSelected(seriesNumber);
                // Comes before the UID check, so a series skipped by the filter cannot cause the
                // job to be refused. An unselected series that is not skipped is still walked, and
                // ImageKept decides on each of its images.
                if (!selected && filters.SkipsUnselectedSeries())
                    continue;
                LogMessage("DEBUG: Series Number: [%s]", LogPrintable(seriesNumber).c_str());
                const ElementList imageElements = ChildrenOrWrapped(seriesElement, "image", "images");
                if (!HasAttribute(seriesElement, "uid"))
                    TARN_THROW("Missing SeriesUID Attribute");
                auto series = std::make_shared<Series>(study, Attribute(seriesElement, "uid"));
                // Recorded straight after creation, before the image loop can throw, so the
                // cleanup below reaches this series even though its study does not list it yet.
                madeSeries.push_back(series);
                series->dicomElement = seriesElement->FindChild("dicom");
                series->annotationsElement = seriesElement->FindChild("annotations");
                series->modality = Attribute(seriesElement, "modality");
                for (const ElementPtr& imageElement : imageElements) {
                    // Images filtered out by id are passed over before the URL and UID checks, so
                    // only images that will be burned are validated.
                    if (!filters.ImageKept(selected, Attribute(imageElement, "id")))
                        continue;
                    if (!HasAttribute(imageElement, "url") && !rootHasUrl)
                        TARN_THROW("Missing image/study URL");
                    if (!HasAttribute(imageElement, "uid"))
                        TARN_THROW("Missing ImageUID Attribute");
                    auto image = std::make_shared<DImage>(series, Attribute(imageElement, "uid"));
                    image->dicomElement = imageElement->FindChild("dicom");
                    image->annotationsElement = imageElement->FindChild("annotations");
                    image->explicitUrl = Attribute(imageElement, "url");
                    series->imageList.push_back(image);
                    studyImages.push_back(image);
                }
                // A series left without images is not attached to the study and is freed when
                // parsing ends.
                if (!series->imageList.empty())
                    study->seriesList.push_back(series);
            }
            if (study->seriesList.empty()) {
                // A study whose series were all filtered out is dropped quietly; the job stays
                // valid.
                study->ClearTree();
                continue;
            }
            studies.push_back(study);
            images.insert(images.end(), studyImages.begin(), studyImages.end());
            // Runs once the study's tree is complete and listed. If it throws, the handler below
            // empties the lists again.
            ConvertStudyWebAnnotations(*study);
        }
    } catch (const boost::thread_interrupted&) {
        throw;
    } catch (...) {
        // A job with a broken entry is refused whole: burning the studies before it would give a disc that
        // looks complete but lacks what the job asked for.
        LogCurrentException();
        LogMessage("ERROR: Malformed burn job refused [%s]", LogPrintable(url).c_str());
        // Unlinks both directions for each series, including those of studies never added to the
        // list. madeSeries still owns the series during the loop, so clearing a parent's list
        // cannot destroy one that is yet to be visited.
        for (const std::shared_ptr<Series>& series : madeSeries) {
            series->imageList.clear();
            series->parent->seriesList.clear();
        }
        ClearJob();
        return false;
    }
    LogMessage("DEBUG: Finished Parsing XML");
    return true;
}

void ccd_burn_dlg_interface::LoadBurnOptions()
{
    // Fills the options member in place; SaveBurnOptions uses the same path function, so both work
    // on one file.
    LoadBurnOptionsFile(BurnOptionsPath(), options);
}

void ccd_burn_dlg_interface::SaveBurnOptions()
{
    SaveBurnOptionsFile(BurnOptionsPath(), options);
}

void ccd_burn_dlg_interface::StartImageLoad()
{
    loadThread.Start();
}

void ccd_burn_dlg_interface::StopImageLoad()
{
    // The destructor calls this whether or not a load was ever started, so stopping has to work in
    // both cases.
    loadThread.Stop();
}

} // namespace mervok::tarn

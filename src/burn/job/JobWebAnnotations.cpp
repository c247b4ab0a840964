/*
 * Moves a study's web annotations from one JSON text onto its images as XML.
 * ConvertStudyWebAnnotations parses the text and walks it with ForEachWebImageAnnotations, which
 * passes each image entry to ConvertJobAnnotations; that finds the image in the study and appends
 * to its annotations element. A refused text or a failed conversion is logged and the job goes on,
 * but a thread interruption is passed up.
 */
#include "burn/job/JobWebAnnotations.h"

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/WebAnnotationImport.h"
#include "common/Log.h"
#include "common/TarnException.h"
#include "common/json/JsonTree.h"
#include "common/xml/Element.h"
#include "service/model/DImage.h"
#include "service/model/Study.h"

#include <boost/thread/exceptions.hpp>

namespace mervok::tarn {

namespace {

using boost::property_tree::ptree;

void AppendAnnotationsXml(xmlcc::Element& annotations, const ptree& list)
{
    for (const annotation::AnnotationPtr& converted : annotation::ConvertWebAnnotationList(list)) {
        auto element = std::make_shared<xmlcc::Element>("annotation");
        // An annotation that ToXML turns down leaves no empty element behind.
        if (converted->ToXML(element))
            annotations.AppendChild(element);
    }
}

void ConvertJobAnnotations(const Study& study, const std::string& imageUid, const ptree& node)
{
    // Entries for images outside this study are skipped.
    const std::shared_ptr<DImage> image = study.FindImage(imageUid);
    if (!image)
        return;
    // An element the image already has is kept and added to, so annotations from several entries
    // accumulate.
    if (!image->annotationsElement)
        image->annotationsElement = std::make_shared<xmlcc::Element>("annotations");
    // Only one list is taken: with both present, "measures" wins and "annos" is not read.
    if (const auto measures = node.get_child_optional("measures"))
        AppendAnnotationsXml(*image->annotationsElement, *measures);
    else if (const auto annos = node.get_child_optional("annos"))
        AppendAnnotationsXml(*image->annotationsElement, *annos);
}

} // namespace

void ForEachWebImageAnnotations(const ptree& json, const std::function<void(const std::string&, const ptree&)>& visit)
{
    // UIDs hold ".", the property tree's path separator: children are walked, never looked up by UID.
    for (const auto& [member, value] : json) {
        if (member == "series") {
            for (const auto& [seriesKey, series] : value)
                for (const auto& [key, image] : series)
                    if (const auto uid = image.get_optional<std::string>("uid"))
                        visit(*uid, image);
        } else if (member == "UID" || member == "image") {
            for (const auto& [uid, image] : value)
                if (!uid.empty())
                    visit(uid, image);
        }
    }
}

void ConvertStudyWebAnnotations(Study& study)
{
    const std::shared_ptr<xmlcc::Element> element = study.annotationsElement;
    if (!element || !element->IsCData() || element->GetText().empty())
        return;
    const std::string text = element->GetText();
    if (text != "null") {
        ptree json;
        try {
            json = ReadJsonTree(text);
        } catch (const Exception& e) {
            // The images are still burned, only without this study's web annotations.
            LogMessage("ERROR: Web annotations of study %s refused: %s", LogPrintable(study.studyUid).c_str(),
                       e.what());
        }
        // After a refused text json is still empty, so the walk visits nothing. An exception
        // midway ends the walk, and images already visited keep their annotations.
        try {
            ForEachWebImageAnnotations(
                json, [&](const std::string& uid, const ptree& node) { ConvertJobAnnotations(study, uid, node); });
        } catch (const boost::thread_interrupted&) {
            // The catch-all below would otherwise swallow the interruption and the thread would
            // run on.
            throw;
        } catch (...) {
            LogCurrentException();
        }
    }
    study.annotationsElement.reset();
}

} // namespace mervok::tarn

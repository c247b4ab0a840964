// The web viewer's annotations that a job carries as JSON in a study's "annotations" element, converted into
// annotation XML on the job's images.
#pragma once

#include <boost/property_tree/ptree.hpp>

#include <functional>
#include <memory>
#include <string>

class Study;

namespace mervok::tarn {

// Calls visit(image UID, image node) for each image entry of a study's web-annotation JSON: the children of
// "series" entries that carry a "uid", and the children of "UID" or "image" keyed by a non-empty image UID.
void ForEachWebImageAnnotations(
    const boost::property_tree::ptree& json,
    const std::function<void(const std::string& imageUid, const boost::property_tree::ptree& node)>& visit);

// When the study's annotations element holds CDATA text: unless it is "null", its JSON's annotations become
// "annotation" children of the images' annotations elements; then the study's element is released. JSON that
// cannot be read, or nests or holds more than ReadJsonTree allows, is refused with an ERROR line naming the study:
// its images go on without web annotations. Any other element stays as it is.
void ConvertStudyWebAnnotations(Study& study);

} // namespace mervok::tarn

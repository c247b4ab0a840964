// A series of a study; it keeps its study alive. Only disc burning fills its image list.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace xmlcc {
class Element;
}
class Study;
class DImage;

class Series {
public:
    Series(std::shared_ptr<Study> parent, std::string seriesUid);
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;

    // The study's URL, series UID, "/".
    std::string GetURL() const;
    // The study's folder: a series has no folder of its own.
    std::string GetFolder() const;

    std::vector<std::shared_ptr<DImage>> imageList;
    std::string seriesUid;
    std::string modality;
    std::shared_ptr<Study> parent;
    std::shared_ptr<xmlcc::Element> dicomElement;
    std::shared_ptr<xmlcc::Element> annotationsElement;
};

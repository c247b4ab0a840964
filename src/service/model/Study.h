// A study as the service fetches it: its identifiers, the root of its image URLs and, for burn jobs, its
// series and the job's texts. Always held through std::shared_ptr; children keep their parent alive.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace xmlcc {
class Element;
}
class Series;
class DImage;

class Study {
public:
    Study(std::string patientId, std::string studyUid, std::string baseUrl);
    Study(const Study&) = delete;
    Study& operator=(const Study&) = delete;

    // Base URL, escaped patient ID, "/", study UID, "/" (nothing between base URL and patient ID).
    std::string GetURL() const;
    // The study's folder in the viewer cache, relative: study UID and "/".
    std::string GetFolder() const;
    // The first image of the study whose SOP UID equals uid byte for byte, or nothing.
    std::shared_ptr<DImage> FindImage(const std::string& uid) const;
    // A tree with filled lists holds itself alive (children point to their parents): its owner calls
    // this when done with it, so the whole tree is freed.
    void ClearTree();

    std::vector<std::shared_ptr<Series>> seriesList; // only disc burning fills it
    std::string patientId;
    std::string studyUid;
    std::string baseUrl;
    std::string modality;
    std::string studyModalities;
    std::string patientName;
    std::string studyDate;
    std::string studyDescription;
    bool stat = false; // the study's "stat" attribute was exactly "1"
    std::string report;
    std::shared_ptr<xmlcc::Element> dicomElement;
    std::shared_ptr<xmlcc::Element> annotationsElement;
};

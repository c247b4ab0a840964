// One image: where it is downloaded from and where it is kept in the viewer cache. It keeps its series
// (and through it the study) alive.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace xmlcc {
class Element;
}
class Series;

// The study's folder in the viewer cache (without a trailing separator), under the name the cache gives it:
// characters a cache name never carries are mapped. Empty when the UID is not a single plain name or the
// viewer cache folder is not an absolute path. Creates nothing.
std::string StudyCacheFolder(const std::string& studyUid);

// True when the file reads as a DICOM Part 10 file; logs "ERROR: Parse Failed not a Dicom Image [...]" otherwise.
bool IsValidDicomFile(const std::string& path);
// The same for a file whose whole content is in memory already (a download as it was written).
bool IsValidDicomFile(const std::string& path, std::span<const std::uint8_t> content);

class DImage {
public:
    DImage(std::shared_ptr<Series> parent, std::string sopUid);
    DImage(const DImage&) = delete;
    DImage& operator=(const DImage&) = delete;

    // The explicit URL when there is one, else the series' URL followed by the SOP UID.
    std::string GetURL() const;
    // Study UID, "/", SOP UID: the image's place inside the viewer cache.
    std::string GetRelativePath() const;
    // The absolute cache file: viewer cache folder, study UID folder, SOP UID file (creating the study
    // folder). Empty, with a log line and nothing created, when either UID is not a single plain name or
    // the viewer cache folder is not set.
    std::string GetCacheFile() const;
    // The same path without making any folder.
    std::string CacheFilePath() const;
    // True when the image's cache file reads as a DICOM file; logs why not otherwise.
    bool IsValidDicom() const;

    std::int32_t id = 0;
    std::string sopUid;
    std::string furtherText;
    std::string explicitUrl; // a burn job's own URL for the image
    std::shared_ptr<Series> parent;
    std::shared_ptr<xmlcc::Element> dicomElement;
    std::shared_ptr<xmlcc::Element> annotationsElement;
};

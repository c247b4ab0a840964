#include "service/model/DImage.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "dicom/toolkit/DicomFile.h"
#include "service/ProcessState.h"
#include "service/model/Series.h"
#include "service/model/Study.h"

#include <algorithm>

namespace {

// Characters a file name of the viewer cache never carries; the viewer's own cache names use "&".
std::string CacheName(std::string name)
{
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '*' || c == '<' || c == '>' || c == '|' || c == '?'; }, '&');
    return name;
}

// A cache folder setting may end in separators of its own: the path keeps one separator per level,
// so that the same file always has the same name.
std::string CollapseSeparators(const std::string& path)
{
    std::string result;
    result.reserve(path.size());
    for (char c : path) {
        if (c != '/' || result.empty() || result.back() != '/')
            result += c;
    }
    return result;
}

} // namespace

DImage::DImage(std::shared_ptr<Series> parent, std::string sopUid)
    : sopUid(std::move(sopUid)),
      parent(std::move(parent))
{}

std::string DImage::GetURL() const
{
    if (!explicitUrl.empty())
        return explicitUrl;
    return (parent ? parent->GetURL() : std::string()) + sopUid;
}

std::string DImage::GetRelativePath() const
{
    return (parent ? parent->GetFolder() : std::string()) + sopUid;
}

std::string StudyCacheFolder(const std::string& studyUid)
{
    const std::string folder = ViewerCacheFolder;
    if (!IsPlainName(studyUid) || folder.empty() || folder.front() != '/')
        return {};
    return CollapseSeparators(folder + "/" + CacheName(studyUid));
}

std::string DImage::GetCacheFile() const
{
    std::string path = CacheFilePath();
    if (!path.empty())
        CreateDirectoryTree(path, kOwnerOnlyFolderMode); // a failure shows when the file is written
    return path;
}

std::string DImage::CacheFilePath() const
{
    const std::string studyUid = parent && parent->parent ? parent->parent->studyUid : std::string();
    // The UIDs come from documents and database rows: each must name exactly one folder or file.
    if (!IsPlainName(studyUid) || !IsPlainName(sopUid)) {
        LogMessage("ERROR: No cache file for image [%s] of study [%s]: not a plain name", LogPrintable(sopUid).c_str(),
                   LogPrintable(studyUid).c_str());
        return {};
    }
    const std::string studyFolder = StudyCacheFolder(studyUid);
    if (studyFolder.empty()) {
        LogMessage("ERROR: No cache file for image [%s]: the viewer cache folder [%s] is not an absolute path",
                   sopUid.c_str(), ViewerCacheFolder.c_str());
        return {};
    }
    return studyFolder + "/" + CacheName(sopUid);
}

bool DImage::IsValidDicom() const
{
    return IsValidDicomFile(GetCacheFile());
}

namespace {

// Valid when the file reads as Part 10 and holds more than one element; `countElements` reads it and counts them.
template <class CountElements>
bool IsValidDicom(const std::string& path, const CountElements& countElements)
{
    try {
        if (countElements() > 1)
            return true;
    } catch (...) {
        LogCurrentException();
    }
    LogMessage("ERROR: Parse Failed not a Dicom Image [%s]", path.c_str());
    return false;
}

} // namespace

bool IsValidDicomFile(const std::string& path)
{
    // A small file is read once.
    return IsValidDicom(path, [&] { return mervok::tarn::CDicomFile::ElementCountForCheck(path); });
}

bool IsValidDicomFile(const std::string& path, std::span<const std::uint8_t> content)
{
    return IsValidDicom(path, [&] { return mervok::tarn::CDicomFile::ElementCountForCheck(content, path); });
}

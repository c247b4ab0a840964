/*
 * Brings images and other resources of a burn job to hand and keeps the image table in step. A
 * target file is filled either by ShareFileInto from a file already on disk or by
 * DownloadBurnImage from a URL. RecordCachedImage then marks the image complete, its rowFound flag
 * choosing between update and insert as LookUpCacheRow reports it. Both database functions do
 * nothing without PrefetchDatabase and hold DatabaseLock while they query.
 */
#include "burn/BurnImageCache.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/database/Query.h"
#include "service/ProcessState.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"
#include "service/url/LoadURI.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace mervok::tarn {

namespace {

// The first bytes of a refused download for the log, at most 1,024, with control characters masked so the
// peer's bytes cannot forge log lines.
std::string StartOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(1024, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Cut to what was read: a shorter file gives fewer bytes, one that cannot be opened gives an
    // empty string.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '.';
    return bytes;
}

} // namespace

CacheRowState LookUpCacheRow(const std::string& sopUid)
{
    CacheRowState state;
    if (!PrefetchDatabase)
        return state;
    std::lock_guard lock(DatabaseLock);
    Query query(*PrefetchDatabase);
    if (query.get_result("select progress from tarn_images where uid = ?", {sopUid}) && query.fetch_row()) {
        state.rowFound = true;
        // Only 100 counts as complete; a row at 60 is found but not complete, so the two flags
        // must be read separately.
        state.complete = query.getval(0) == 100;
    }
    query.free_result();
    return state;
}

// Tries a hard link first, which costs no copying, and copies when linking fails, as it does
// across file systems. After a link both names share one file, so writing into the target in place
// would change the source too.
bool ShareFileInto(const std::string& source, TempFileBeside& target)
{
    if (target.TempPath().empty() || !target.Close())
        return false;
    // The temporary name is ours alone (unique across threads and processes), so it can be replaced by the link.
    ::unlink(target.TempPath().c_str());
    if (::link(source.c_str(), target.TempPath().c_str()) == 0)
        return true;
    // With the source gone a copy would fail as well, so the caller hears at once.
    if (errno == ENOENT)
        return false;
    std::error_code error;
    return std::filesystem::copy_file(source, target.TempPath(), std::filesystem::copy_options::overwrite_existing,
                                      error) &&
           !error;
}

bool JobEntryUrlAllowed(const std::string& url)
{
    const std::optional<LoadURIParts> parts = SplitLoadURI(url);
    if (!parts || parts->IsNetwork())
        return true; // the loader refuses what it cannot load, with its own log line
    // A local path must be absolute and inside the viewer cache; while ViewerCacheFolder is empty
    // every local path is refused.
    if (!ViewerCacheFolder.empty() && !parts->objectPath.empty() && parts->objectPath.front() == '/' &&
        IsInsideFolder(parts->objectPath, ViewerCacheFolder))
        return true;
    LogMessage("ERROR: Burn job file URL outside the viewer cache refused [%s]", LogPrintable(url).c_str());
    return false;
}

bool LoadJobResource(const std::string& url, std::vector<unsigned char>& buffer)
{
    int status = 0;
    if (!LoadURI(url, buffer, DefaultHttpClient(), &status))
        return false;
    // The status stays 0 when the loader reports none, and that counts as success; a 404 that
    // arrived with a body does not, and its body is dropped.
    if (status == 0 || (status >= 200 && status < 300))
        return true;
    buffer.clear(); // the loader has logged the status
    return false;
}

// Fails in two ways the caller must tell apart: it throws when the URL is refused or cannot be
// loaded, and returns false when bytes arrived but are not valid DICOM.
bool DownloadBurnImage(const std::string& url, TempFileBeside& target)
{
    if (!JobEntryUrlAllowed(url) || !LoadURI(url, target))
        TARN_THROW(boost::format("Failed to load Image [%s]") % url);
    if (IsValidDicomFile(target.TempPath()))
        return true;
    LogMessage("ERROR: BadDownload %s", LogPrintable(url).c_str());
    LogMessage("ERROR: BadDownload began with [%s]", StartOfFile(target.TempPath()).c_str());
    return false;
}

// Needs the image linked to its series and the series to its study, as both parents are
// dereferenced. A failed statement is only logged, so the caller is not told.
void RecordCachedImage(const DImage& image, bool rowFound, const std::string& url)
{
    if (!PrefetchDatabase)
        return;
    const Series& series = *image.parent;
    const Study& study = *series.parent;
    std::lock_guard lock(DatabaseLock);
    Query query(*PrefetchDatabase);
    if (rowFound) {
        if (!query.execute("update tarn_images set progress = 100 where uid = ?", {image.sopUid}))
            LogMessage("WARNING: Failed to Update Image as Prefetched");
        return;
    }
    std::string patientName = study.patientName;
    // Apostrophes are stored as backticks, so a later comparison by patient name has to make the
    // same replacement.
    std::replace(patientName.begin(), patientName.end(), '\'', '`');
    if (!query.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                       "values(?,?,?,?,?,?,?,'',CURRENT_TIMESTAMP,100,?)",
                       {image.sopUid, series.seriesUid, study.studyUid, study.studyDate, study.patientId, patientName,
                        url, std::int64_t{study.stat ? 1 : 0}}))
        LogMessage("WARNING: Failed to Store Image as Prefetched");
}

} // namespace mervok::tarn

#include "service/studies/StudyCleanup.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "common/database/Query.h"
#include "service/ProcessState.h"

#include <boost/thread/thread.hpp>
#include <filesystem>

namespace {

// Deletes a study's folder only when it is provably a folder of the viewer cache.
void RemoveStudyFolder(const std::string& studyUid)
{
    if (!IsPlainName(studyUid) || ViewerCacheFolder.empty())
        return;
    const std::string folder = ViewerCacheFolder + studyUid;
    if (!IsInsideFolder(folder, ViewerCacheFolder)) {
        LogMessage("ERROR: Not removing [%s]: not inside the viewer cache", folder.c_str());
        return;
    }
    std::filesystem::remove_all(folder);  // throws on failure: ends this clean-up, as a locked file would
}

} // namespace

void PurgeOldStudies(const std::vector<std::string>& studyUids)
{
    try {
        if (!PrefetchDatabase)
            return;
        std::lock_guard lock(DatabaseLock);
        Query query(*PrefetchDatabase);
        std::vector<std::string> uids = studyUids;
        if (uids.empty()) {
            const std::string sql =
                "select stuid from tarn_studies where ((julianday('now','localtime') - julianday(dt)) * 24)  > " +
                std::to_string(OptionKeepHours.load());
            if (query.get_result(sql)) {
                while (query.fetch_row())
                    uids.push_back(query.getstr(0));
            }
            query.free_result();
        }
        for (const std::string& uid : uids) {
            try {
                query.execute("delete from tarn_images where stuid = ?", {uid});
            } catch (...) {
                LogCurrentException();
            }
            RemoveStudyFolder(uid);
        }
    } catch (...) {
        LogCurrentException();
    }
}

void RemoveOldTransferErrors(const std::string& folder, int keepHours)
{
    namespace fs = std::filesystem;
    static const std::string ending = ".error";
    const auto oldest = fs::file_time_type::clock::now() - std::chrono::hours(keepHours);
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
            continue;
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || it->last_write_time(fileError) >= oldest || fileError)
            continue;
        if (fs::remove(it->path(), fileError))
            LogMessage("INFO: Removed old transfer file [%s]", it->path().c_str());
        else
            LogMessage("ERROR: Unable to remove old transfer file [%s]: %s", it->path().c_str(),
                       fileError.message().c_str());
    }
}

void StudyManagementThread()
{
    SetThreadName("StudyManagementThread");
    try {
        while (!boost::this_thread::interruption_requested()) {
            PurgeOldStudies({});
            RemoveOldTransferErrors(GetCachePath(), OptionKeepHours.load());
            InterruptibleSleep(std::chrono::milliseconds(60000));
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        LogCurrentException();
    }
    LogMessage("INFO: StudyManagementThread End");
}

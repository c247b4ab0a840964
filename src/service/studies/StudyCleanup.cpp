#include "service/studies/StudyCleanup.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "common/database/Query.h"
#include "service/ProcessState.h"
#include "service/model/DImage.h"

#include <boost/thread/thread.hpp>
#include <filesystem>
#include <set>

namespace {

// Studies whose rows are gone but whose folder could not be deleted; guarded by DatabaseLock. Each pass
// tries them again.
std::set<std::string>& FoldersLeft()
{
    static std::set<std::string> studies;
    return studies;
}

// Deletes a study's folder only when it is provably a folder of the viewer cache; true when the folder
// is gone (or never was there).
bool RemoveStudyFolder(const std::string& studyUid)
{
    const std::string folder = StudyCacheFolder(studyUid);
    if (folder.empty())
        return true;
    if (!IsInsideFolder(folder, ViewerCacheFolder)) {
        LogMessage("ERROR: Not removing [%s]: not inside the viewer cache", folder.c_str());
        return true;
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error) {
        LogMessage("ERROR: Unable to remove the cache folder [%s] of study [%s]: %s, trying again later",
                   folder.c_str(), studyUid.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

// A folder left by an earlier pass is deleted only while its study still has no rows: a study prefetched
// again in the meantime owns its folder again.
void RetryFoldersLeft(Query& query)
{
    for (auto it = FoldersLeft().begin(); it != FoldersLeft().end();) {
        const std::string rows = query.get_string("select count(*) from tarn_images where stuid = ?", {*it});
        if (rows.empty()) {
            ++it; // the database cannot tell: try again on the next pass
        } else if (rows != "0" || RemoveStudyFolder(*it)) {
            it = FoldersLeft().erase(it);
        } else {
            ++it;
        }
    }
}

// Rows first, folder after: a study whose rows could not be deleted keeps its files, and one whose
// folder could not be deleted has no rows that claim them.
void RemoveStudy(Query& query, const std::string& uid)
{
    if (!query.execute("delete from tarn_images where stuid = ?", {uid})) {
        LogMessage("ERROR: Unable to remove study [%s]: %s, its files stay", LogPrintable(uid).c_str(),
                   query.GetError().c_str());
        return;
    }
    if (!RemoveStudyFolder(uid))
        FoldersLeft().insert(uid);
}

} // namespace

void PurgeOldStudies(const std::vector<std::string>& studyUids)
{
    try {
        if (!PrefetchDatabase)
            return;
        std::lock_guard lock(DatabaseLock);
        Query query(*PrefetchDatabase);
        RetryFoldersLeft(query);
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
        for (const std::string& uid : uids)
            RemoveStudy(query, uid);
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

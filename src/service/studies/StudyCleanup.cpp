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

void StudyManagementThread()
{
    SetThreadName("StudyManagementThread");
    try {
        while (!boost::this_thread::interruption_requested()) {
            PurgeOldStudies({});
            InterruptibleSleep(std::chrono::milliseconds(60000));
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        LogCurrentException();
    }
    LogMessage("INFO: StudyManagementThread End");
}

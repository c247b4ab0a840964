/*
 * Stores a prefetch URL as a new row and signals PrefetchWake only once the insert has succeeded;
 * without an open database it returns false before logging anything.
 */
#include "service/database/UrlList.h"

#include "common/Log.h"
#include "common/database/Query.h"
#include "service/ProcessState.h"

bool AddPrefetchUrl(const std::string& url)
{
    if (!PrefetchDatabase)
        return false;
    std::lock_guard lock(DatabaseLock);
    LogMessage("INFO: Adding URL %s", LogPrintable(url).c_str());
    Query query(*PrefetchDatabase);
    const bool inserted = query.execute("insert into tarn_urllist(url) values(?)", {url});
    if (inserted)
        PrefetchWake.Notify();
    return inserted;
}

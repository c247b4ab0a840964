// The queue of prefetch URLs in tarn_urllist, as its writers (pipe commands, on-call checks) use it.
#pragma once

#include <string>

// Logs "INFO: Adding URL ..." and inserts the URL under DatabaseLock, bound as a parameter. A URL that is
// already listed is refused by the table's unique column; false when the insert failed.
bool AddPrefetchUrl(const std::string& url);

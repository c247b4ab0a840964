// Times one pass of the load thread's queuing with 100,000 rows still to fetch: the selection of the best
// rows and the rebuild of the download queue.
#include "common/database/Query.h"
#include "common/database/StderrLog.h"
#include "service/ProcessState.h"
#include "service/database/PrefetchSchema.h"
#include "service/load/ImageQueue.h"
#include "service/load/LoadThread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Builds a throwaway database in a temporary folder, points the global PrefetchDatabase at it and
// fills it with rows at progress 0. It then calls QueuePendingImages repeatedly from this one
// thread, with no download workers started here, and prints the median and worst time. The
// database has to be set and checked before the rows go in, and released before its folder is
// deleted.
int main()
{
    constexpr int kPending = 100000;
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const std::string folder = std::filesystem::temp_directory_path() / ("tarn-bench-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    PrefetchDatabase = std::make_shared<Database>(folder + "/prefetch.db", &StderrLog::Instance());
    if (!CheckDB(*PrefetchDatabase))
        return 1;
    {
        Query query(*PrefetchDatabase);
        // One transaction around all inserts avoids a separate commit for each of the 100,000
        // rows.
        query.execute("BEGIN TRANSACTION;");
        for (int i = 0; i < kPending; ++i) {
            // 500 rows share a study, which makes 200 studies, and the priority follows the study:
            // row 1234 belongs to study 2 and gets priority 2 % 3 = 2.
            const std::string study = "1.2.826.0.1.3680043.9.7433.2." + std::to_string(i / 500);
            query.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                          "values(?,?,?,'20240115','PID','DOE^JANE',?,'',CURRENT_TIMESTAMP,0,?)",
                          {study + ".1." + std::to_string(i), study + ".1", study,
                           "https://pacs.example/img/" + std::to_string(i), std::int64_t{(i / 500) % 3}});
        }
        query.execute("COMMIT;");
    }
    const std::size_t workers = DownloadWorkerCount(std::thread::hardware_concurrency());
    std::vector<double> times;
    for (int run = 0; run < 20; ++run) {
        auto start = std::chrono::steady_clock::now();
        // The row limit follows from the worker count, so the queue size printed at the end can
        // differ between machines.
        QueuePendingImages(QueuedRowLimit(workers));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // After the sort, index 10 of 20 is the upper of the two middle values and the last element is
    // the slowest pass.
    std::printf("load-thread pass with %d pending rows (queue of %zu): median %.2f ms, worst %.2f ms over %zu runs "
                "(target < 100 ms)\n",
                kPending, ImageQueue.size(), times[times.size() / 2], times.back(), times.size());
    PrefetchDatabase.reset();
    std::filesystem::remove_all(folder);
    return 0;
}

// Times the prefetch.db work that runs most often against a database of 100,000 images: the start-up
// schema check, the load thread's selection of the images still to fetch and a read of the study view.
#include "common/database/Query.h"
#include "common/database/StderrLog.h"
#include "service/database/PrefetchSchema.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Fills a temporary database once and then changes only the progress column and the indexes, so
// the scenarios compare the same images under different conditions. Seed writes the rows,
// RunScenario passes each operation to Report, and Report times it through Milliseconds and prints
// one line. The order in main matters: each scenario starts from the state the previous one left,
// and the indexes are dropped last.
constexpr int kImages = 100000;
constexpr int kImagesPerStudy = 500;
constexpr int kRepeats = 15;

using Clock = std::chrono::steady_clock;

// Discards what the work returns, so Report passes a lambda that stores the row count in a
// captured variable.
double Milliseconds(const std::function<void()>& work)
{
    auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Median and fastest of several runs, and what one run returned.
void Report(const char* what, const std::function<std::size_t()>& work)
{
    // With 15 repeats the median is element 7 after sorting. The row count printed is that of the
    // last run.
    std::vector<double> times;
    std::size_t rows = 0;
    for (int i = 0; i < kRepeats; ++i)
        times.push_back(Milliseconds([&] { rows = work(); }));
    std::sort(times.begin(), times.end());
    std::printf("  %-52s median %8.2f ms   fastest %8.2f ms   (%zu rows)\n", what, times[times.size() / 2],
                times.front(), rows);
}

// Every row of the statement with every column read, as the service's loops do.
std::size_t ReadAll(Database& database, const std::string& sql, int columns)
{
    Query query(database);
    std::size_t rows = 0;
    std::size_t bytes = 0;
    // A statement that fails shows up in the report as 0 rows.
    if (!query.get_result(sql))
        return 0;
    while (query.fetch_row()) {
        for (int column = 0; column < columns; ++column)
            bytes += query.getstr(column).size();
        ++rows;
    }
    query.free_result();
    return rows;
}

// Every pendingEvery-th image gets progress 0 and the others 100, so a value of 10 leaves 10,000
// of the 100,000 to fetch. It divides, so it must not be 0.
void Seed(Database& database, int pendingEvery)
{
    Query query(database);
    query.execute("BEGIN TRANSACTION;");
    for (int i = 0; i < kImages; ++i) {
        const std::string study = "1.2.826.0.1.3680043.9.7433.1." + std::to_string(i / kImagesPerStudy);
        // A series holds 50 consecutive images and a study ten series. Image 1234 falls in study
        // 1234 / 500 = 2 and series (1234 / 50) % 10 = 4, so its uid ends in ".2.4.1234".
        const std::string series = study + "." + std::to_string((i / 50) % 10);
        const std::string image = series + "." + std::to_string(i);
        // The values follow the column order: uid, suid, stuid and so on. The dt offset runs from
        // 0 to 7199 minutes, which spreads the rows over the last five days, and the priority
        // cycles through 0, 1 and 2 from study to study.
        query.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                      "values(?,?,?,?,?,?,?,?,datetime('now',?),?,?)",
                      {image, series, study, std::string("20240115"), "PID" + std::to_string(i / kImagesPerStudy),
                       std::string("DOE^JANE"),
                       "https://pacs.example/prefetch/PID/" + study + "/" + series + "/" + image, std::string(),
                       "-" + std::to_string(i % 7200) + " minutes", std::int64_t{i % pendingEvery == 0 ? 0 : 100},
                       std::int64_t{(i / kImagesPerStudy) % 3}});
    }
    query.execute("COMMIT;");
}

void RunScenario(Database& database, const char* title)
{
    const std::string view = "select stuid,sdate,pid,pname,dt,progress,priority from tarn_studies";
    std::printf("%s\n", title);
    // The check has no rows to count, so success is printed as 1 and failure as 0.
    Report("schema check at start (includes vacuum)", [&] { return CheckDB(database) ? std::size_t{1} : 0; });
    Report("load thread selection", [&] { return ReadAll(database, PendingImagesSql(), 12); });
    // 7 is the number of columns named in the view statement and must change along with it.
    Report("study view read", [&] { return ReadAll(database, view, 7); });
    // Study 77 exists because seeding numbers the studies 0 to 199. The count shown is 1 when the
    // query gives a non-empty string, not a number of images.
    Report("study status of one study", [&] {
        Query query(database);
        return query.get_string("select progress, count(*) from tarn_studies where stuid = ?",
                                {std::string("1.2.826.0.1.3680043.9.7433.1.77")})
                       .empty()
                   ? std::size_t{0}
                   : std::size_t{1};
    });
}

} // namespace

int main()
{
    const auto folder = std::filesystem::temp_directory_path() / ("tarn-bench-db-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The block closes the database before the folder that holds its file is removed.
        Database database((folder / "prefetch.db").string(), &StderrLog::Instance());
        std::printf("prefetch.db with %d images in %d studies\n", kImages, kImages / kImagesPerStudy);
        std::printf("  %-52s %8.2f ms\n", "schema check of a new file", Milliseconds([&] { CheckDB(database); }));
        std::printf("  %-52s %8.2f ms\n", "seeding (one transaction)", Milliseconds([&] { Seed(database, 10); }));

        RunScenario(database, "one image in ten still to fetch:");
        {
            Query query(database);
            query.execute("update tarn_images set progress = 0 where progress != 100");
            query.execute("update tarn_images set progress = 0");
        }
        RunScenario(database, "every image still to fetch (a fresh prefetch of 100,000 images):");
        {
            Query query(database);
            // Only rows whose id is a multiple of ten keep progress 0, which restores the
            // one-in-ten share of the first scenario so that the figures can be compared.
            query.execute("update tarn_images set progress = 100 where id % 10 != 0");
            // The reads below call Report directly instead of RunScenario, so no CheckDB runs
            // between dropping the indexes and timing without them.
            query.execute("drop index tarn_images_study");
            query.execute("drop index tarn_images_pending");
        }
        std::printf("for comparison, one in ten to fetch and no indexes:\n");
        Report("load thread selection", [&] { return ReadAll(database, PendingImagesSql(), 12); });
        Report("study view read", [&] {
            return ReadAll(database, "select stuid,sdate,pid,pname,dt,progress,priority from tarn_studies", 7);
        });
    }
    std::filesystem::remove_all(folder);
    return 0;
}

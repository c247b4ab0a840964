/*
 * Records the outcomes of image downloads in tarn_images in batches, so that the download workers
 * only append to a queue and don't wait for a transaction. Push wakes Run, whose WriteWaiting
 * takes batches off the front; WriteBatch renames the files and updates the rows in one
 * transaction, and AfterCommit then releases the row ids. A failed batch goes back to the front
 * with its finished renames marked, so a retry carries on from there. Stop makes Run leave its
 * loop after a last write.
 */
#include "service/load/ProgressWriter.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/TempFileBeside.h"
#include "common/Threads.h"
#include "common/database/Query.h"
#include "common/database/Transaction.h"
#include "service/ProcessState.h"
#include "service/cache/UncompressedCache.h"
#include "service/load/ImageQueue.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

namespace {

// "(?,?,...)" with count markers.
std::string Placeholders(std::size_t count)
{
    std::string list = "(";
    for (std::size_t i = 0; i < count; ++i)
        list += i == 0 ? "?" : ",?";
    return list + ")";
}

} // namespace

ProgressWriter::ProgressWriter() = default;
ProgressWriter::~ProgressWriter() = default;

void ProgressWriter::Push(Outcome outcome)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(outcome));
    }
    m_wake.notify_one();
}

void ProgressWriter::Taken(std::int32_t id)
{
    Outcome outcome;
    outcome.kind = Outcome::Kind::Taken;
    outcome.id = id;
    Push(std::move(outcome));
}

void ProgressWriter::Stored(std::int32_t id, int queuedProgress, std::unique_ptr<TempFileBeside> download, bool rewrite)
{
    Outcome outcome;
    outcome.kind = Outcome::Kind::Stored;
    outcome.id = id;
    outcome.progress = queuedProgress;
    // Copied before the download is moved away: the path is still needed after the rename, when
    // the download object is gone.
    outcome.cacheFile = download->FinalPath();
    outcome.download = std::move(download);
    outcome.rewrite = rewrite;
    Push(std::move(outcome));
}

void ProgressWriter::Failed(std::int32_t id, int progress)
{
    Outcome outcome;
    outcome.kind = Outcome::Kind::Failed;
    outcome.id = id;
    outcome.progress = progress;
    Push(std::move(outcome));
}

std::size_t ProgressWriter::Waiting()
{
    std::lock_guard lock(m_mutex);
    return m_waiting.size();
}

bool ProgressWriter::ExistingRows(Query& query, const std::vector<Outcome>& batch, std::set<std::int32_t>& rows)
{
    SqlValues ids;
    for (const Outcome& outcome : batch)
        if (outcome.kind == Outcome::Kind::Stored)
            ids.emplace_back(std::in_place_type<std::int64_t>, outcome.id);
    // Without stored images there are no ids to bind and nothing to look up.
    if (ids.empty())
        return true;
    // An aggregate gives exactly one row, so a missing row tells a failed look from an empty answer.
    const bool answered =
        query.get_result("select group_concat(id) from tarn_images where id in " + Placeholders(ids.size()), ids) !=
            nullptr &&
        query.fetch_row();
    const std::string list = answered ? query.getstr(0) : std::string();
    query.free_result();
    if (!answered)
        return false;
    // For "7,12" the first round parses up to the comma at 1 and goes on at 2; the second finds no
    // comma, parses up to the end at 4, and start becomes 5, which ends the loop.
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::int32_t id = 0;
        std::from_chars(list.data() + start, list.data() + comma, id);
        rows.insert(id);
        start = comma + 1;
    }
    return true;
}

// Changes the outcomes in place, because a rollback undoes the row updates but not the file
// renames. False means the same batch must be passed in again.
bool ProgressWriter::WriteBatch(std::vector<Outcome>& batch)
{
    std::lock_guard lock(DatabaseLock);
    Transaction transaction(*PrefetchDatabase);
    if (!transaction.Begun())
        return false;
    Query& query = transaction.GetQuery();
    // Under the lock no row can go between this look and the updates below.
    std::set<std::int32_t> rowsOfStored;
    if (!ExistingRows(query, batch, rowsOfStored))
        return false;
    // Inside one transaction only the last value of a row is ever seen, so each row is written once, and the
    // rows that get the same value share one statement.
    std::map<std::int32_t, int> finalProgress;
    for (Outcome& outcome : batch) {
        switch (outcome.kind) {
        case Outcome::Kind::Gone:
            break;
        case Outcome::Kind::Taken:
            finalProgress[outcome.id] = 1;
            break;
        case Outcome::Kind::Failed:
            finalProgress[outcome.id] = outcome.progress;
            break;
        case Outcome::Kind::Stored:
            // An earlier try may have renamed the file before its transaction failed, so what has
            // to go is either the cache file or the temporary one.
            if (!rowsOfStored.count(outcome.id)) {
                // The study was removed during the download: nothing of the image stays.
                if (outcome.renamed)
                    std::remove(outcome.cacheFile.c_str());
                outcome.download.reset();
                RemoveFolderOfFileWhenEmpty(outcome.cacheFile); // with the study's last removed file
                outcome.kind = Outcome::Kind::Gone;             // nothing left to write when the batch is tried again
                // Drops the value that a Taken of the same id earlier in this batch may have set.
                finalProgress.erase(outcome.id);
                break;
            }
            // The rename comes before the commit of progress 100: a stop in between costs a second
            // download, while the reverse order could leave a finished row without its file.
            if (!outcome.renamed) {
                if (!outcome.download->Commit()) {
                    LogMessage("ERROR: Unable to store [%s]: %s", outcome.cacheFile.c_str(), std::strerror(errno));
                    outcome.download.reset();
                    // As a Failed outcome it is neither renamed again on a retry nor submitted for
                    // the rewrite. The attempt counts like a worker's failure: a queued progress
                    // of -1 becomes -2.
                    outcome.kind = Outcome::Kind::Failed;
                    outcome.progress -= 1;
                    finalProgress[outcome.id] = outcome.progress;
                    break;
                }
                outcome.download.reset();
                outcome.renamed = true;
            }
            finalProgress[outcome.id] = 100;
            break;
        }
    }
    // Each statement's values: the progress, then the rows that get it.
    std::map<int, SqlValues> valuesByProgress;
    // Taken 7, Stored 7, Taken 8 and Failed 9 with -1 end as three updates: -1 for row 9, 1 for
    // row 8 and 100 for row 7.
    for (const auto& [id, progress] : finalProgress) {
        SqlValues& values = valuesByProgress[progress];
        if (values.empty())
            values.emplace_back(std::in_place_type<std::int64_t>, progress);
        values.emplace_back(std::in_place_type<std::int64_t>, id);
    }
    for (const auto& [progress, values] : valuesByProgress) {
        if (!query.execute("update tarn_images set progress = ? where id in " + Placeholders(values.size() - 1),
                           values))
            return false;
    }
    return transaction.Commit();
}

void ProgressWriter::AfterCommit(std::vector<Outcome>& batch)
{
    {
        // Released only after the commit: ImageQueue.Replace leaves out ids in this set, and an
        // earlier release could queue a row again on its old progress. A Taken id stays, as its
        // worker is still busy.
        std::lock_guard lock(InWorkLock);
        for (const Outcome& outcome : batch)
            if (outcome.kind != Outcome::Kind::Taken)
                InWorkIds.erase(outcome.id);
    }
    for (const Outcome& outcome : batch)
        if (outcome.kind == Outcome::Kind::Stored && outcome.rewrite)
            UncompressedCachePool().Submit(outcome.cacheFile);
}

bool ProgressWriter::WriteWaiting()
{
    // Held across all batches, so that two callers cannot write the outcomes of one row in the
    // wrong order. m_mutex is held only while outcomes move, which keeps Push quick.
    std::lock_guard writing(m_writing);
    for (;;) {
        std::vector<Outcome> batch;
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting.empty())
                return true;
            const std::size_t count = std::min(kMaxBatch, m_waiting.size());
            batch.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                batch.push_back(std::move(m_waiting.front()));
                m_waiting.pop_front();
            }
        }
        bool written = false;
        try {
            written = WriteBatch(batch);
        } catch (...) {
            LogCurrentException();
        }
        if (!written) {
            LogMessage("ERROR: Unable to write the progress of %zu images; trying again later", batch.size());
            // Back at the front, in their order: what comes later must not overtake them.
            std::lock_guard lock(m_mutex);
            // Pushed in reverse: C, B, A to the front gives A, B, C again.
            for (auto it = batch.rbegin(); it != batch.rend(); ++it)
                m_waiting.push_front(std::move(*it));
            return false;
        }
        AfterCommit(batch);
    }
}

// Failed writes are retried after 250, 500, 1000 ms and so on, up to retryLimit; a success sets
// the wait back to 250.
void ProgressWriter::Run(std::chrono::milliseconds retryLimit)
{
    SetThreadName("ProgressWriter");
    std::chrono::milliseconds retryWait{250};
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait(lock, [&] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            break;
        // WriteWaiting locks m_mutex itself, and the workers must be able to push while it writes.
        lock.unlock();
        const bool written = WriteWaiting();
        lock.lock();
        if (written) {
            retryWait = std::chrono::milliseconds(250);
            // Outcomes gather for a moment, so that the next transaction carries many of them and the
            // workers rarely have to wake the writer.
            lock.unlock();
            std::this_thread::sleep_for(kGatherTime);
            lock.lock();
        } else {
            // Only stopping ends this wait early; new outcomes do not, or busy workers would
            // defeat the growing delay.
            m_wake.wait_for(lock, retryWait, [&] { return m_stopping; });
            retryWait = std::min(retryLimit, retryWait * 2);
        }
    }
    lock.unlock();
    // Writes what was still queued when the stop came.
    WriteWaiting();
}

void ProgressWriter::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so that Run cannot miss it between testing its condition and going
        // to sleep. LoadThread joins the workers first, so their last outcomes are already queued.
        m_stopping = true;
    }
    m_wake.notify_all();
}

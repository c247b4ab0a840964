#include "service/load/ProgressWriter.h"

#include "common/Log.h"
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
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

// The study folder goes with the last file of a study that was removed during the download.
void RemoveFolderWhenEmpty(const std::string& cacheFile)
{
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(cacheFile).parent_path(), ec); // only when empty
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

bool ProgressWriter::WriteBatch(std::vector<Outcome>& batch)
{
    std::lock_guard lock(DatabaseLock);
    Transaction transaction(*PrefetchDatabase);
    if (!transaction.Begun())
        return false;
    Query& query = transaction.GetQuery();
    for (Outcome& outcome : batch) {
        const std::int64_t id = outcome.id;
        switch (outcome.kind) {
        case Outcome::Kind::Gone:
            break;
        case Outcome::Kind::Taken:
            if (!query.execute("update tarn_images set progress = 1 where id = ?", {id}))
                return false;
            break;
        case Outcome::Kind::Failed:
            if (!query.execute("update tarn_images set progress = ? where id = ?",
                               {std::int64_t{outcome.progress}, id}))
                return false;
            break;
        case Outcome::Kind::Stored: {
            // Under the lock the row cannot go between this look and the update.
            const std::string rows = query.get_string("select count(*) from tarn_images where id = ?", {id});
            if (rows.empty())
                return false;
            if (rows == "0") {
                // The study was removed during the download: nothing of the image stays.
                if (outcome.renamed)
                    std::remove(outcome.cacheFile.c_str());
                outcome.download.reset();
                RemoveFolderWhenEmpty(outcome.cacheFile);
                outcome.kind = Outcome::Kind::Gone; // nothing left to write when the batch is tried again
                break;
            }
            if (!outcome.renamed) {
                if (!outcome.download->Commit()) {
                    LogMessage("ERROR: Unable to store [%s]: %s", outcome.cacheFile.c_str(), std::strerror(errno));
                    outcome.download.reset();
                    outcome.kind = Outcome::Kind::Failed;
                    outcome.progress -= 1;
                    if (!query.execute("update tarn_images set progress = ? where id = ?",
                                       {std::int64_t{outcome.progress}, id}))
                        return false;
                    break;
                }
                outcome.download.reset();
                outcome.renamed = true;
            }
            if (!query.execute("update tarn_images set progress = 100 where id = ?", {id}))
                return false;
            break;
        }
        }
    }
    return transaction.Commit();
}

void ProgressWriter::AfterCommit(std::vector<Outcome>& batch)
{
    {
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
            for (auto it = batch.rbegin(); it != batch.rend(); ++it)
                m_waiting.push_front(std::move(*it));
            return false;
        }
        AfterCommit(batch);
    }
}

void ProgressWriter::Run(std::chrono::milliseconds retryLimit)
{
    SetThreadName("ProgressWriter");
    std::chrono::milliseconds retryWait{250};
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait(lock, [&] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            break;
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
            m_wake.wait_for(lock, retryWait, [&] { return m_stopping; });
            retryWait = std::min(retryLimit, retryWait * 2);
        }
    }
    lock.unlock();
    WriteWaiting();
}

void ProgressWriter::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
}

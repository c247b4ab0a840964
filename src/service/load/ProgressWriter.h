// The one writer of the download workers' progress: workers hand over what happened to their images and go
// on with the next one, and this writer applies it to tarn_images in order, many images per transaction.
// A downloaded image takes its cache name inside the transaction that sets its row to 100, so a row says 100
// only when its whole file is under its final name. An image stays in InWorkIds until its outcome is
// committed, so no pass queues it again meanwhile. A batch that cannot be written (a full disk) is rolled back
// and tried again later; nothing is lost, and every row ends with the value its worker meant.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class Query;
class TempFileBeside;

class ProgressWriter {
public:
    // Most outcomes written in one transaction, so that no other user of the database waits long.
    static constexpr std::size_t kMaxBatch = 256;
    // The pause after a written batch in which the next one gathers.
    static constexpr std::chrono::milliseconds kGatherTime{5};

    ProgressWriter();
    ~ProgressWriter();
    ProgressWriter(const ProgressWriter&) = delete;
    ProgressWriter& operator=(const ProgressWriter&) = delete;

    // A worker took the row: progress 1.
    void Taken(std::int32_t id);
    // The row's image is complete and checked in download's temporary file: renamed onto its final name and
    // the row set to 100, unless the row is gone by then (the file is then removed, with its folder when that
    // is empty). rewrite: hand the cache file to the uncompressed rewrite once committed. A failed rename
    // counts as a failed attempt (queuedProgress - 1).
    void Stored(std::int32_t id, int queuedProgress, std::unique_ptr<TempFileBeside> download, bool rewrite);
    // The attempt failed: the row gets this progress.
    void Failed(std::int32_t id, int progress);

    // The writer's thread: writes what waits, batch by batch, until Stop. A failed batch is tried again after
    // a wait that grows up to retryLimit.
    void Run(std::chrono::milliseconds retryLimit = std::chrono::seconds(30));
    // Makes Run write what waits once more and return.
    void Stop();
    // Writes what waits now in one or more batches; false when a batch failed (it stays waiting).
    bool WriteWaiting();
    // Outcomes not written yet.
    std::size_t Waiting();

private:
    struct Outcome {
        enum class Kind { Taken, Stored, Failed, Gone } kind = Kind::Taken;
        std::int32_t id = 0;                      // Gone: the row went during the download, nothing to write
        int progress = 0;                         // Failed: the value to write; Stored: the queued value
        std::unique_ptr<TempFileBeside> download; // Stored, until it has its final name
        std::string cacheFile;                    // Stored
        bool renamed = false; // Stored: already under its final name (by a batch that was rolled back)
        bool rewrite = false;
    };
    bool WriteBatch(std::vector<Outcome>& batch);
    // The rows of the batch's stored images that still exist; false when the look failed.
    static bool ExistingRows(Query& query, const std::vector<Outcome>& batch, std::set<std::int32_t>& rows);
    void AfterCommit(std::vector<Outcome>& batch);
    void Push(Outcome outcome);

    std::mutex m_writing; // one batch at a time
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Outcome> m_waiting;
    bool m_stopping = false;
};

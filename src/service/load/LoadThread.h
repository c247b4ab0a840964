// The load thread and its download workers: rows of tarn_images that still need work become files in the
// viewer cache.
#pragma once

#include <cstddef>
#include <string>

// max(16, hardware threads + 1).
std::size_t DownloadWorkerCount(unsigned hardwareThreads);
// How many of the best pending rows the queue holds at once.
std::size_t QueuedRowLimit(std::size_t workers);

// One pass of the load thread's queuing (without the pause bookkeeping): the best pending rows into the queue.
// Gives the number of pending rows read (limit when more may wait).
std::size_t QueuePendingImages(std::size_t limit);
// After a pass that found more rows than the queue holds: waits until the queue holds no more than a quarter
// of `limit`, at least one poll (20 ms) and at most a service second; new work wakes it at once.
void WaitForLowQueue(std::size_t limit);
class ProgressWriter;
// One pass's pause bookkeeping: true while the user's pause or the burn thread's holds. Each paused pass counts
// towards the end of the user's pause, which clears itself after 180 passes; the burn pause holds as long as its
// job works, and no more than 180 passes while the job's dialog waits for its user.
bool PassIsPaused();

// Thread procedures: the load thread starts, interrupts and joins its workers and their writer itself.
void LoadThread();
void LoadImageThread(ProgressWriter& writer);
// Removes the temporary files of downloads that an earlier run left behind (killed before it finished them)
// from the study folders of the viewer cache.
void RemoveAbandonedDownloads(const std::string& cacheFolder);

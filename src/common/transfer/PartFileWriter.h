// Writes a transfer's blocks to its part file on a thread of its own, one block behind the receiving: the
// receiver answers a block and reads the next while the one before is written. Each block goes to the file
// in one system call, in order, at the offset that follows the one before.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

class CPartFileWriter {
public:
    // Writes start at offset (the bytes the part file holds already). The descriptor stays the caller's.
    CPartFileWriter(int fd, std::uint64_t offset);
    CPartFileWriter(const CPartFileWriter&) = delete;
    CPartFileWriter& operator=(const CPartFileWriter&) = delete;
    // Waits for the write under way, so that the file holds every block handed over when it is closed.
    ~CPartFileWriter();

    // Waits for the block before, then starts writing this one; its bytes must stay untouched until the
    // next Write or Finish returns. Throws "failed writing data to disk" when a write before failed.
    void Write(const unsigned char* data, std::size_t length);
    // Waits for the last block; throws as Write does when any write failed.
    void Finish();

    // Every this many bytes the kernel is told to start writing them to the disk, so that the fsync at the
    // end finds little left to do instead of the whole file (a gigabyte takes about a second). Nothing waits
    // for it; the fsync is still what makes the file safe.
    static constexpr std::uint64_t kWritebackStep = 8u << 20;

private:
    void Run();
    // With the lock held: waits until no block is being written, then throws if one failed.
    void WaitIdle(std::unique_lock<std::mutex>& lock);

    const int m_fd;
    std::uint64_t m_offset;
    std::uint64_t m_writtenBack;
    std::mutex m_mutex;
    std::condition_variable m_handedOver;
    std::condition_variable m_written;
    const unsigned char* m_data = nullptr;
    std::size_t m_length = 0;
    bool m_busy = false;
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread;
};

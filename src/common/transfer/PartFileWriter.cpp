/*
 * Passes one block at a time to a writing thread through m_data and m_length, guarded by m_mutex.
 * Write sets m_busy and Run clears it, and the next Write or Finish waits for that. A failed write
 * is remembered and thrown on the caller's thread.
 */
#include "common/transfer/PartFileWriter.h"

#include "common/PositionalIo.h"
#include "common/TarnException.h"
#include "common/Threads.h"

#include <fcntl.h>

CPartFileWriter::CPartFileWriter(int fd, std::uint64_t offset)
    : m_fd(fd),
      m_offset(offset),
      m_writtenBack(offset),
      m_thread([this] { Run(); })
{}

CPartFileWriter::~CPartFileWriter()
{
    {
        std::unique_lock lock(m_mutex);
        // WaitIdle is not used here because it can throw, which a destructor must not.
        m_written.wait(lock, [&] { return !m_busy; });
        m_stop = true;
    }
    m_handedOver.notify_one();
    m_thread.join();
}

void CPartFileWriter::WaitIdle(std::unique_lock<std::mutex>& lock)
{
    m_written.wait(lock, [&] { return !m_busy; });
    if (m_failed)
        TARN_THROW("failed writing data to disk");
}

void CPartFileWriter::Write(const unsigned char* data, std::size_t length)
{
    {
        std::unique_lock lock(m_mutex);
        WaitIdle(lock);
        m_data = data;
        m_length = length;
        m_busy = true;
    }
    m_handedOver.notify_one();
}

void CPartFileWriter::Finish()
{
    std::unique_lock lock(m_mutex);
    WaitIdle(lock);
}

void CPartFileWriter::Run()
{
    SetThreadName("TarnXFERv2Writer");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_handedOver.wait(lock, [&] { return m_busy || m_stop; });
        if (!m_busy)
            return;
        const unsigned char* data = m_data;
        const std::size_t length = m_length;
        const std::uint64_t offset = m_offset;
        // The lock is free during the slow write; m_busy keeps Write from changing the block
        // meanwhile.
        lock.unlock();
        const bool ok = WriteAllAt(m_fd, data, length, offset);
        // From offset 0 with 1 MiB blocks, the eighth block reaches 8 MiB and starts the first
        // write-back.
        if (ok && offset + length - m_writtenBack >= kWritebackStep) {
            // A file system without it only loses the head start.
            ::sync_file_range(m_fd, static_cast<off64_t>(m_writtenBack),
                              static_cast<off64_t>(offset + length - m_writtenBack), SYNC_FILE_RANGE_WRITE);
            m_writtenBack = offset + length;
        }
        lock.lock();
        m_offset += ok ? length : 0;
        // Once set it stays set, so every later WaitIdle throws.
        m_failed = m_failed || !ok;
        m_busy = false;
        m_written.notify_one();
    }
}

/*
 * Serves exact-length reads from a buffer that is refilled from the socket, and passes writes
 * straight through. m_begin and m_end mark the unread bytes, which may belong to later reads, so
 * input must be taken through ReadExact and not from the socket directly.
 */
#include "network/SocketTransferConnection.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

CSocketTransferConnection::CSocketTransferConnection(std::shared_ptr<CBlockingSocket> socket)
    : m_socket(std::move(socket)),
      m_buffer(kBufferSize)
{}

// A throw can leave part of the data copied out and consumed, so the same read can't simply be
// repeated.
void CSocketTransferConnection::ReadExact(void* buffer, std::size_t count, int timeoutSeconds)
{
    using Clock = std::chrono::steady_clock;
    // Set at the first receive: a read served from the buffer, as most are, never reads the clock.
    std::optional<Clock::time_point> deadline;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    for (;;) {
        const std::size_t take = std::min(count, m_end - m_begin);
        std::memcpy(out, m_buffer.data() + m_begin, take);
        m_begin += take;
        out += take;
        count -= take;
        if (count == 0)
            return;
        // Bytes are still wanted, so the buffer has been emptied and can be refilled from its
        // start.
        m_begin = m_end = 0;
        // Whole seconds left, rounded up: each receive waits no longer than the rest of the read's time.
        const auto now = Clock::now();
        if (!deadline)
            deadline = now + std::chrono::seconds(timeoutSeconds);
        // With 0.2 seconds left this gives 1; truncation would give 0 and time out early.
        const auto left = std::chrono::ceil<std::chrono::seconds>(*deadline - now).count();
        if (left <= 0)
            TARN_THROW_AS(CBlockingSocketException, "Receive timeout", 0);
        const int wait = static_cast<int>(left);
        // A large remainder goes straight into the caller's memory, which saves a copy.
        if (count >= m_buffer.size()) {
            const int piece = static_cast<int>(std::min<std::size_t>(count, CBlockingSocket::kPieceSize));
            const int got = m_socket->Receive(out, piece, wait);
            out += got;
            count -= static_cast<std::size_t>(got);
            continue;
        }
        m_end = static_cast<std::size_t>(m_socket->Receive(m_buffer.data(), static_cast<int>(m_buffer.size()), wait));
    }
}

std::size_t CSocketTransferConnection::WriteAll(const void* bytes, std::size_t count, int timeoutSeconds)
{
    // Set before the send, so it stays true even if Write fails.
    m_answered = true;
    return m_socket->Write(bytes, count, timeoutSeconds);
}

void CSocketTransferConnection::Close()
{
    m_socket->Close();
}

// A transfer receiver's connection over an accepted blocking socket. Reads are served from a buffer
// filled by whatever has arrived, so a block's length, bytes and CRC usually cost one receive. The time-out
// of a read bounds the whole read, so a peer that trickles cannot stretch it byte by byte.
#pragma once

#include "common/transfer/TransferConnection.h"
#include "network/BlockingSocket.h"

#include <atomic>
#include <memory>
#include <vector>

class CSocketTransferConnection : public ITransferConnection {
public:
    static constexpr std::size_t kBufferSize = 65536;

    explicit CSocketTransferConnection(std::shared_ptr<CBlockingSocket> socket);

    void ReadExact(void* buffer, std::size_t count, int timeoutSeconds) override;
    std::size_t WriteAll(const void* bytes, std::size_t count, int timeoutSeconds) override;
    void Close() override;

    // True once the receiver has written to the peer: the peer has sent its file's announcement.
    bool HasAnswered() const { return m_answered.load(); }
    // Safe from any thread: ends the connection, so the receiver's waiting read fails at once.
    void Shutdown() { m_socket->Shutdown(); }

private:
    std::shared_ptr<CBlockingSocket> m_socket;
    std::vector<unsigned char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::atomic<bool> m_answered{false};
};

// A transfer receiver's connection over an accepted blocking socket. Reads are served from a buffer
// filled by whatever has arrived, so a block's length, bytes and CRC usually cost one receive.
#pragma once

#include "common/transfer/TransferConnection.h"
#include "network/BlockingSocket.h"

#include <memory>
#include <vector>

class CSocketTransferConnection : public ITransferConnection {
public:
    static constexpr std::size_t kBufferSize = 65536;

    explicit CSocketTransferConnection(std::shared_ptr<CBlockingSocket> socket);

    void ReadExact(void* buffer, std::size_t count, int timeoutSeconds) override;
    std::size_t WriteAll(const void* bytes, std::size_t count, int timeoutSeconds) override;
    void Close() override;

private:
    std::shared_ptr<CBlockingSocket> m_socket;
    std::vector<unsigned char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

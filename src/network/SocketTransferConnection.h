// A transfer receiver's connection over an accepted blocking socket.
#pragma once

#include "common/transfer/TransferConnection.h"
#include "network/BlockingSocket.h"

#include <memory>

class CSocketTransferConnection : public ITransferConnection {
public:
    explicit CSocketTransferConnection(std::shared_ptr<CBlockingSocket> socket) : m_socket(std::move(socket)) {}

    void ReadExact(void* buffer, std::size_t count, int timeoutSeconds) override
    {
        m_socket->_Read(buffer, count, timeoutSeconds);
    }
    std::size_t WriteAll(const void* bytes, std::size_t count, int timeoutSeconds) override
    {
        return m_socket->Write(bytes, count, timeoutSeconds);
    }
    void Close() override { m_socket->Close(); }

private:
    std::shared_ptr<CBlockingSocket> m_socket;
};

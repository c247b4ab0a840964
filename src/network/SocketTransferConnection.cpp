#include "network/SocketTransferConnection.h"

#include <algorithm>
#include <cstring>

CSocketTransferConnection::CSocketTransferConnection(std::shared_ptr<CBlockingSocket> socket)
    : m_socket(std::move(socket)), m_buffer(kBufferSize)
{
}

void CSocketTransferConnection::ReadExact(void* buffer, std::size_t count, int timeoutSeconds)
{
    unsigned char* out = static_cast<unsigned char*>(buffer);
    for (;;) {
        const std::size_t take = std::min(count, m_end - m_begin);
        std::memcpy(out, m_buffer.data() + m_begin, take);
        m_begin += take;
        out += take;
        count -= take;
        if (count == 0)
            return;
        m_begin = m_end = 0;
        if (count >= m_buffer.size()) {
            m_socket->_Read(out, count, timeoutSeconds);
            return;
        }
        m_end = static_cast<std::size_t>(
            m_socket->Receive(m_buffer.data(), static_cast<int>(m_buffer.size()), timeoutSeconds));
    }
}

std::size_t CSocketTransferConnection::WriteAll(const void* bytes, std::size_t count, int timeoutSeconds)
{
    return m_socket->Write(bytes, count, timeoutSeconds);
}

void CSocketTransferConnection::Close()
{
    m_socket->Close();
}

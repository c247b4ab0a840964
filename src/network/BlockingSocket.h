// One IPv4 TCP socket for use from a dedicated thread: every call blocks for at most a given number of
// seconds and reports failure by throwing CBlockingSocketException.
#pragma once

#include "common/TarnException.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>

// An IPv4 socket address; the port and address are kept in network byte order.
class CSockAddr : public sockaddr_in {
public:
    CSockAddr();
    explicit CSockAddr(const sockaddr_in& address);
    // A dotted address ("0.0.0.0" for every interface) and a port in host byte order.
    CSockAddr(const std::string& dottedAddress, unsigned short port);

    // The address as dotted decimal text.
    std::string GetIP() const;
    unsigned short Port() const;
};

// The thrower's text, followed by ": " and the error name when an error code is given.
class CBlockingSocketException : public mervok::tarn::tarnexception_t {
public:
    // winsockCode: the Winsock-style error number (WinsockCodeFromErrno); 0 adds no name.
    CBlockingSocketException(const std::string& text, int winsockCode);
    explicit CBlockingSocketException(const boost::format& text, int winsockCode = 0);
    int Code() const { return m_code; }

private:
    int m_code;
};

class CBlockingSocket {
public:
    // Every caller in the program waits this long for a send or a receive.
    static constexpr int kDefaultTimeoutSeconds = 300;
    static constexpr int kBufferSize = 1048576;
    // Larger reads and writes are done in pieces of this size.
    static constexpr std::size_t kPieceSize = 1048576;

    CBlockingSocket() = default;
    CBlockingSocket(const CBlockingSocket&) = delete;
    CBlockingSocket& operator=(const CBlockingSocket&) = delete;
    virtual ~CBlockingSocket();

    // Opens an IPv4 socket of the type (SOCK_STREAM for TCP) with 1 MiB receive and send buffers.
    virtual void Create(int type = SOCK_STREAM);
    virtual void Connect(const CSockAddr& address);
    // The accepted connection; empty when the wait was interrupted or the socket was woken by WakeAccept.
    virtual std::shared_ptr<CBlockingSocket> Accept(CSockAddr& peer);
    virtual std::shared_ptr<CBlockingSocket> NewSocket();
    // Waits until the socket can take data, then sends once; gives the count the system accepted.
    virtual int Send(const void* bytes, int count, int timeoutSeconds);
    // Waits until data is there, then receives once; gives the count received (never 0).
    virtual int Receive(void* buffer, int size, int timeoutSeconds, int flags = 0);
    virtual int GetSocket() const { return m_socket.load(); }

    // Binds with address reuse, so a restart finds the port free while old connections linger.
    void Bind(const CSockAddr& address);
    void Listen();
    // Receives exactly count bytes.
    void _Read(void* buffer, std::size_t count, int timeoutSeconds);
    // Sends exactly count bytes; never throws: gives the count sent before a failure.
    std::size_t Write(const void* bytes, std::size_t count, int timeoutSeconds);
    // False only when the peer has closed and nothing is left to read.
    bool IsConnected() const;
    // Shuts both directions down and closes; harmless on a closed socket.
    void Close();
    // Safe from any thread: makes a blocked Accept on this socket return an empty pointer, now and after.
    void WakeAccept();
    // Safe from any thread: ends both directions of a connection, so that a Receive or Send waiting on
    // another thread fails at once; the owner still closes the socket.
    void Shutdown();
    // The local address the socket is bound to (after Bind, or after Connect).
    CSockAddr GetLocalAddress() const;

    static CSockAddr GetHostByName(const std::string& host, unsigned short port);

private:
    explicit CBlockingSocket(int handle) : m_socket(handle) {}
    void WaitReady(bool forWriting, int timeoutSeconds, const char* timeoutText) const;

    std::atomic<int> m_socket{-1};
    std::atomic<bool> m_woken{false};
    // A wake from another thread must not shut down a descriptor number that Close has just given back
    // (and the system may have handed to another socket).
    std::mutex m_closing;
};

/*
 * Does IPv4 socket work through POSIX calls and turns their errno values into exceptions with
 * Winsock-style codes. A server calls Create, Bind, Listen and then Accept; a client calls Create
 * and Connect; bytes then pass through Send and Receive, which poll before they transfer, while
 * _Read and Write loop over those two in pieces. The atomic descriptor is shared with other
 * threads, and m_closing keeps Close from giving it back while WakeAccept or Shutdown is using it.
 */
#include "network/BlockingSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Send throws this code both when its own descriptor is gone and when the peer has closed, so a
// caller handles one case.
constexpr int kWinsockNotSocket = 10038;

[[noreturn]] void ThrowSocketError(const std::string& text, int errnum)
{
    TARN_THROW_AS(CBlockingSocketException, text, WinsockCodeFromErrno(errnum));
}

} // namespace

CSockAddr::CSockAddr() : sockaddr_in{}
{
    sin_family = AF_INET;
}

CSockAddr::CSockAddr(const sockaddr_in& address) : sockaddr_in(address) {}

CSockAddr::CSockAddr(const std::string& dottedAddress, unsigned short port) : CSockAddr()
{
    sin_port = htons(port);
    // inet_pton takes numeric addresses only, so a host name such as "localhost" throws here;
    // GetHostByName resolves names.
    if (::inet_pton(AF_INET, dottedAddress.c_str(), &sin_addr) != 1)
        TARN_THROW_AS(CBlockingSocketException, boost::format("Invalid IPv4 address [%s]") % dottedAddress);
}

std::string CSockAddr::GetIP() const
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &sin_addr, text, sizeof text);
    return text;
}

unsigned short CSockAddr::Port() const
{
    return ntohs(sin_port);
}

CBlockingSocketException::CBlockingSocketException(const std::string& text, int winsockCode)
    : tarnexception_t(winsockCode != 0 ? text + ": " + ErrorCodeName(winsockCode) : text),
      m_code(winsockCode)
{}

CBlockingSocketException::CBlockingSocketException(const boost::format& text, int winsockCode)
    : CBlockingSocketException(text.str(), winsockCode)
{}

CBlockingSocket::~CBlockingSocket()
{
    Close();
}

void CBlockingSocket::Create(int type)
{
    int handle = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (handle < 0)
        ThrowSocketError("Create", errno);
    // Stored before the options are set: if one of them throws, the object already owns the
    // descriptor and the destructor closes it.
    m_socket = handle;
    // The buffers are sized before Connect or Listen because TCP settles its window scaling while
    // a connection is being set up.
    int size = kBufferSize;
    if (::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0)
        ThrowSocketError("RcvBuf Set", errno);
    if (::setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) != 0)
        ThrowSocketError("SndBuf Set", errno);
}

void CBlockingSocket::Bind(const CSockAddr& address)
{
    int reuse = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    // With port 0 the system picks a free port, which GetLocalAddress then reports.
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(sockaddr_in)) != 0)
        ThrowSocketError("Bind", errno);
}

void CBlockingSocket::Listen()
{
    if (::listen(m_socket, SOMAXCONN) != 0)
        ThrowSocketError("Listen", errno);
}

// Accept gets the object for each new connection here, so a derived class can override this to
// have connections of its own type.
std::shared_ptr<CBlockingSocket> CBlockingSocket::NewSocket()
{
    return std::shared_ptr<CBlockingSocket>(new CBlockingSocket());
}

std::shared_ptr<CBlockingSocket> CBlockingSocket::Accept(CSockAddr& peer)
{
    // Catches a wake that came before the wait began; one that comes later makes accept4 fail
    // instead.
    if (m_woken)
        return {};
    sockaddr_in address{};
    socklen_t length = sizeof address;
    int handle = ::accept4(m_socket, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    if (handle < 0) {
        const int error = errno;
        // A listening socket that was shut down by WakeAccept fails with EINVAL.
        if (error == EINTR || m_woken)
            return {};
        ThrowSocketError("Accept", error);
    }
    std::shared_ptr<CBlockingSocket> connection = NewSocket();
    connection->m_socket = handle;
    // Written only on success: after an empty result peer still holds what the caller passed in.
    peer = CSockAddr(address);
    return connection;
}

void CBlockingSocket::WakeAccept()
{
    // Set before the shutdown, so that an Accept failing because of it already sees the flag and
    // returns empty instead of throwing.
    m_woken = true;
    std::lock_guard lock(m_closing);
    int handle = m_socket.load();
    if (handle >= 0)
        ::shutdown(handle, SHUT_RDWR);
}

void CBlockingSocket::Shutdown()
{
    std::lock_guard lock(m_closing);
    const int handle = m_socket.load();
    if (handle >= 0)
        ::shutdown(handle, SHUT_RDWR);
}

void CBlockingSocket::Connect(const CSockAddr& address)
{
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(sockaddr_in)) == 0)
        return;
    // Taken before getnameinfo, which may change errno.
    const int code = WinsockCodeFromErrno(errno);
    char host[NI_MAXHOST] = {};
    // Stays in the message when the name lookup fails, so the connect error is still the one
    // reported.
    std::string hostText = "<GetSockAddrInfo[getnameinfo]>";
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof(sockaddr_in), host, sizeof host, nullptr, 0,
                      0) == 0)
        hostText = host;
    TARN_THROW_AS(CBlockingSocketException, boost::format("Connect failed to %s [%d]") % hostText % code, code);
}

bool CBlockingSocket::IsConnected() const
{
    const int handle = m_socket.load();
    if (handle < 0)
        return true;
    pollfd ready{handle, POLLIN, 0};
    if (::poll(&ready, 1, 0) != 1 || !(ready.revents & (POLLIN | POLLHUP)))
        return true;
    char byte = 0;
    // The peek leaves the byte for the next Receive. 0 means the peer has ended its stream; 1
    // (data left) and -1 (an error) both count as connected.
    return ::recv(handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
}

void CBlockingSocket::WaitReady(bool forWriting, int timeoutSeconds, const char* timeoutText) const
{
    using Clock = std::chrono::steady_clock;
    // Fixed once, so a signal doesn't restart the wait: with 300 seconds given and an interruption
    // after 100, the next poll gets about 200000 ms.
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{m_socket.load(), static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
        // A deadline already passed becomes 0, because poll takes a negative time-out as a wait
        // without end.
        int result = ::poll(&ready, 1, left > 0 ? static_cast<int>(left) : 0);
        // An error or hang-up also counts as ready; the send or recv that follows reports it.
        if (result > 0)
            return;
        if (result == 0)
            TARN_THROW_AS(CBlockingSocketException, timeoutText, 0);
        if (errno != EINTR)
            ThrowSocketError(forWriting ? "Send" : "Receive", errno);
    }
}

int CBlockingSocket::Send(const void* bytes, int count, int timeoutSeconds)
{
    const int handle = m_socket.load();
    if (handle < 0)
        TARN_THROW_AS(CBlockingSocketException, "Send", kWinsockNotSocket);
    // One look serves both the closed-peer test and, when there is room already, the wait.
    pollfd ready{handle, POLLIN | POLLOUT, 0};
    const int seen = ::poll(&ready, 1, 0) == 1 ? ready.revents : 0;
    // POLLIN stands for waiting data as well as for a closed peer, so a one-byte peek tells them
    // apart without consuming anything.
    if (seen & (POLLIN | POLLHUP)) {
        char byte = 0;
        if (::recv(handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
            TARN_THROW_AS(CBlockingSocketException, "Send", kWinsockNotSocket);
    }
    if (!(seen & POLLOUT))
        WaitReady(true, timeoutSeconds, "Send timeout");
    ssize_t sent;
    // MSG_NOSIGNAL makes a broken connection an EPIPE error instead of a SIGPIPE, which by default
    // would end the process.
    do
        sent = ::send(handle, bytes, static_cast<std::size_t>(count), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        const int error = errno;
        // The text shows the raw errno, while the exception carries the Winsock code: a failed
        // send of 4096 bytes with errno 32 starts "Send [-1 of 4096] [32]".
        TARN_THROW_AS(CBlockingSocketException, boost::format("Send [%ld of %ld] [%d]") % -1L % long(count) % error,
                      WinsockCodeFromErrno(error));
    }
    return static_cast<int>(sent);
}

int CBlockingSocket::Receive(void* buffer, int size, int timeoutSeconds, int flags)
{
    const int handle = m_socket.load();
    if (handle < 0)
        TARN_THROW_AS(CBlockingSocketException, "Receive - Socket has been closed", 0);
    // One look serves both the closed-peer test and, when data is there already, the wait.
    pollfd ready{handle, POLLIN, 0};
    // A socket with only an error pending isn't readable here; WaitReady then returns at once and
    // recv reports the error.
    const bool readable = ::poll(&ready, 1, 0) == 1 && (ready.revents & (POLLIN | POLLHUP));
    if (readable) {
        char byte = 0;
        if (::recv(handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
            TARN_THROW_AS(CBlockingSocketException, "Receive - Socket has been closed", 0);
    } else {
        WaitReady(false, timeoutSeconds, "Receive timeout");
    }
    ssize_t received;
    do
        received = ::recv(handle, buffer, static_cast<std::size_t>(size), flags);
    while (received < 0 && errno == EINTR);
    if (received < 0)
        ThrowSocketError("Receive", errno);
    // The peer can still close between the peek and this receive. Callers therefore never see 0,
    // and size must be above 0, as recv may give 0 for an empty request.
    if (received == 0)
        TARN_THROW_AS(CBlockingSocketException, "Receive: Connection Closed", 0);
    return static_cast<int>(received);
}

void CBlockingSocket::_Read(void* buffer, std::size_t count, int timeoutSeconds)
{
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // 2500000 bytes are read as 1048576, 1048576 and 402848, which also keeps each request
        // within an int.
        const std::size_t piece = std::min(kPieceSize, count - done);
        std::size_t filled = 0;
        while (filled < piece) {
            // The time-out starts anew with each receive, so the whole read may take longer than
            // timeoutSeconds.
            int got = Receive(bytes + done + filled, static_cast<int>(piece - filled), timeoutSeconds);
            // Receive is virtual: an override that returns 0 would otherwise loop forever, and a
            // negative count would wrap when cast.
            if (got <= 0)
                TARN_THROW_AS(CBlockingSocketException, "No data received", 0);
            filled += static_cast<std::size_t>(got);
        }
        done += piece;
    }
}

std::size_t CBlockingSocket::Write(const void* bytes, std::size_t count, int timeoutSeconds)
{
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    std::size_t done = 0;
    try {
        while (done < count) {
            const std::size_t piece = std::min(kPieceSize, count - done);
            std::size_t taken = 0;
            while (taken < piece) {
                taken += static_cast<std::size_t>(
                    Send(data + done + taken, static_cast<int>(piece - taken), timeoutSeconds));
            }
            done += piece;
        }
    } catch (...) {
        // The exception ends here, so a result below count is the caller's only sign of failure.
        std::fputs("CBlockingSocket::Write() Exception \n", stdout);
        std::fflush(stdout);
    }
    return done;
}

void CBlockingSocket::Close()
{
    std::lock_guard lock(m_closing);
    // Swapping in -1 lets just one call close the descriptor, and a repeated Close finds nothing
    // to do. The shutdown before the close also wakes threads still waiting on the connection.
    const int handle = m_socket.exchange(-1);
    if (handle < 0)
        return;
    ::shutdown(handle, SHUT_RDWR);
    ::close(handle);
}

CSockAddr CBlockingSocket::GetLocalAddress() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        ThrowSocketError("GetSockName", errno);
    return CSockAddr(address);
}

CSockAddr CBlockingSocket::GetHostByName(const std::string& host, unsigned short port)
{
    addrinfo hints{};
    // Limits the results to IPv4, which the cast to sockaddr_in below relies on.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    // Passed as a numeric service, so getaddrinfo fills in the port in network byte order.
    const std::string service = std::to_string(port);
    int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &results);
    if (status != 0 || !results)
        TARN_THROW_AS(CBlockingSocketException, "GetAddrInfo", WinsockCodeFromAddrInfoError(status));
    // Frees the whole list on return, after the first entry has been copied into the result.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(results, &::freeaddrinfo);
    return CSockAddr(*reinterpret_cast<const sockaddr_in*>(results->ai_addr));
}

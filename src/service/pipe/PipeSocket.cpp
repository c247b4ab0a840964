/*
 * Carries text messages between program instances over a Unix socket whose file also shows whether
 * a service is running. Create claims that file and listens; NextMessage then polls the listener,
 * a wake event and the accepted clients together, so a silent client does not hold up the others.
 * A client waits in m_waiting until it writes or its deadline passes, and its descriptor is then
 * handed to the caller with the message, for SendPipeReply. Other instances reach the service
 * through NotifyMainInstance.
 */
#include "service/pipe/PipeSocket.h"

#include "common/Log.h"
#include "common/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <vector>

namespace {

constexpr auto kClientIoTimeout = std::chrono::seconds(5);
// A reply longer than this goes out as several socket messages.
constexpr std::size_t kReplyChunk = 64 * 1024;

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating NUL must fit as well, so a path exactly as long as sun_path is refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

UniqueFd NewSocket()
{
    // SOCK_SEQPACKET keeps message boundaries: one send arrives as one recv, so no length prefix
    // or end mark is needed.
    return UniqueFd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
}

void SetIoTimeouts(int fd, std::chrono::milliseconds timeout)
{
    timeval tv{};
    // 1500 ms, for example, becomes 1 s and 500000 us.
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Connects to the service; errno tells why when it gives an invalid fd.
UniqueFd ConnectToService()
{
    sockaddr_un address{};
    if (!FillAddress(PipeSocketPath(), address)) {
        // Callers choose their next step by errno, so it is set here, where no system call has
        // failed.
        errno = ENAMETOOLONG;
        return {};
    }
    UniqueFd fd = NewSocket();
    if (!fd)
        return {};
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    return fd;
}

// Connects, waiting while the service is busy with other clients (its backlog full); gives up
// at once when no service listens.
UniqueFd ConnectWaitingWhileBusy()
{
    // Each busy try is followed by a two-second pause, so five of them add ten seconds before the
    // empty descriptor is returned.
    for (int attempt = 0; attempt < 5; ++attempt) {
        UniqueFd fd = ConnectToService();
        if (fd || errno != EAGAIN)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
    return {};
}

bool SendAll(int fd, const char* data, std::size_t size)
{
    ssize_t n;
    do {
        // MSG_NOSIGNAL makes a closed peer an ordinary error; otherwise SIGPIPE could end the
        // process.
        n = ::send(fd, data, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(size);
}

} // namespace

std::string PipeSocketPath()
{
    return GetDataPath() + "TARNPREFETCH";
}

CPipeServer::CPipeServer() = default;

CPipeServer::~CPipeServer()
{
    Close();
}

CPipeServer::CreateResult CPipeServer::Create()
{
    const std::string path = PipeSocketPath();
    if (!CreateDirectoryTree(path, 0700))
        return CreateResult::Failed;
    sockaddr_un address{};
    if (!FillAddress(path, address))
        return CreateResult::Failed;
    UniqueFd fd = NewSocket();
    if (!fd)
        return CreateResult::Failed;
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EADDRINUSE)
            return CreateResult::Failed;
        // The name exists, so a connection tells a live service from a leftover file. Only
        // ECONNREFUSED allows the unlink below; with another error the owner is unknown and the
        // file stays.
        UniqueFd probe = ConnectToService();
        if (probe)
            return CreateResult::AlreadyRunning;
        if (errno != ECONNREFUSED)
            return CreateResult::Failed;
        // Left behind by an instance that died: nobody accepts on it.
        LogMessage("WARNING: Removing stale pipe socket %s", path.c_str());
        ::unlink(path.c_str());
        if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return CreateResult::Failed;
    }
    m_ownsSocketFile = true;
    // Only this user may talk to the service; the peer's uid is checked as well on every accept.
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd.Get(), 64) != 0) {
        ::unlink(path.c_str());
        m_ownsSocketFile = false;
        return CreateResult::Failed;
    }
    m_wakeEvent = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_wakeEvent) {
        ::unlink(path.c_str());
        m_ownsSocketFile = false;
        return CreateResult::Failed;
    }
    // The listener is stored last, so a Create that failed on a fresh object leaves NextMessage
    // returning at once and Close removing no file.
    m_listener = std::move(fd);
    return CreateResult::Created;
}

void CPipeServer::AcceptOne(std::chrono::milliseconds writeTime)
{
    UniqueFd client(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client) {
        // A client that vanished between poll and accept: back off briefly instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(client.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
        LogMessage("WARNING: Refused pipe client of another user (uid %u, pid %d)", peer.uid, peer.pid);
        return;
    }
    SetIoTimeouts(client.Get(), kClientIoTimeout);
    // When the list is full, the client that has waited longest is dropped to make room for the
    // new one.
    if (m_waiting.size() >= kPipeWaitingClientLimit)
        m_waiting.pop_front();
    // The deadline is fixed at accept and not extended later; the steady clock keeps it
    // independent of changes to the system time.
    m_waiting.push_back({std::move(client), std::chrono::steady_clock::now() + writeTime});
}

std::optional<CPipeServer::ClientMessage> CPipeServer::NextMessage(std::chrono::milliseconds writeTime)
{
    using Clock = std::chrono::steady_clock;
    std::vector<pollfd> fds;
    while (m_listener) {
        const auto now = Clock::now();
        std::erase_if(m_waiting, [now](const WaitingClient& waiting) { return waiting.deadline <= now; });
        // fds[0] is the listener, fds[1] the wake event and fds[i + 2] belongs to m_waiting[i].
        // Expired clients are therefore removed before this, and m_waiting must not change until
        // the loop below has used the indices.
        fds.assign({{m_listener.Get(), POLLIN, 0}, {m_wakeEvent.Get(), POLLIN, 0}});
        for (const WaitingClient& waiting : m_waiting)
            fds.push_back({waiting.fd.Get(), POLLIN, 0});
        int timeout = -1;
        if (!m_waiting.empty()) {
            const auto first = std::min_element(m_waiting.begin(), m_waiting.end(),
                                                [](const auto& a, const auto& b) { return a.deadline < b.deadline; });
            // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and poll would
            // spin until the deadline passed.
            timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(first->deadline - now).count());
        }
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        // Checked before the clients, so a wake-up goes ahead of waiting messages. The event is
        // not read, so it stays signalled and later calls return here too; the caller has to check
        // whether it should end.
        if (fds[1].revents)
            return std::nullopt;
        // The clients that were there when poll looked, in the order they came: the first with news is served.
        for (std::size_t i = 0; i < m_waiting.size(); ++i) {
            // A hang-up or error sets revents too, so closed clients also reach the recv below and
            // are dropped there.
            if (!fds[i + 2].revents)
                continue;
            UniqueFd client = std::move(m_waiting[i].fd);
            // This shifts the indices away from fds, so the loop must be left after it, by the
            // break or the return.
            m_waiting.erase(m_waiting.begin() + static_cast<std::ptrdiff_t>(i));
            char buffer[kPipeMessageLimit];
            ssize_t n;
            do {
                // MSG_DONTWAIT keeps an event without data from blocking the other clients. A
                // message longer than the buffer is cut, as the socket type discards the rest.
                n = ::recv(client.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
            } while (n < 0 && errno == EINTR);
            if (n <= 0)
                break; // closed without writing, or failed: dropped
            // The message is text: it ends at its first NUL, as the server terminates it.
            const std::size_t length = ::strnlen(buffer, static_cast<std::size_t>(n));
            return ClientMessage{std::move(client), std::string(buffer, length)};
        }
        // Reached only when no message was returned; a connection left pending is reported again
        // by the next poll.
        if (fds[0].revents & POLLIN)
            AcceptOne(writeTime);
    }
    return std::nullopt;
}

void CPipeServer::Wake()
{
    // Writing to the eventfd ends a poll that is already blocked in another thread, and also one
    // that starts later.
    if (m_wakeEvent) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wakeEvent.Get(), &one, sizeof one);
    }
}

void CPipeServer::Close()
{
    // The file goes while the listener is still open. In the other order, a new instance could
    // replace the dead socket in between and lose its own file to this unlink.
    if (m_listener && m_ownsSocketFile)
        ::unlink(PipeSocketPath().c_str());
    m_ownsSocketFile = false;
    m_waiting.clear();
    m_listener.Reset();
}

void SendPipeReply(int fd, const std::string& reply)
{
    // A reply of 150000 bytes goes out as 65536, 65536 and 18928, so the reader has to join
    // messages; an empty reply sends nothing.
    for (std::size_t offset = 0; offset < reply.size(); offset += kReplyChunk) {
        std::size_t size = std::min(kReplyChunk, reply.size() - offset);
        if (!SendAll(fd, reply.data() + offset, size))
            return; // a client that left early loses its reply, nothing else happens
    }
}

bool NotifyMainInstance(const std::string& text)
{
    UniqueFd fd = ConnectWaitingWhileBusy();
    if (!fd)
        return false;
    // True means only that the text was handed to the socket; no reply is awaited.
    if (!SendAll(fd.Get(), text.data(), text.size())) {
        LogMessage("ERROR: Unable to notify prefetch thread of a new URL");
        return false;
    }
    return true;
}

// The service's local command channel: a SOCK_SEQPACKET Unix socket (one write is one message) at
// <install root>/data/TARNPREFETCH, owner-only, that serves one client at a time.
#pragma once

#include "common/UniqueFd.h"

#include <chrono>
#include <optional>
#include <string>

// At most this many bytes of a message are read.
constexpr std::size_t kPipeMessageLimit = 2049;

std::string PipeSocketPath();

class CPipeServer {
public:
    enum class CreateResult { Created, AlreadyRunning, Failed };

    CPipeServer();
    ~CPipeServer();
    CPipeServer(const CPipeServer&) = delete;
    CPipeServer& operator=(const CPipeServer&) = delete;

    // Binds and listens. A socket file left by a crashed instance (nobody accepts on it) is replaced;
    // one that a running instance serves gives AlreadyRunning.
    CreateResult Create();
    bool IsOpen() const { return m_listener.Valid(); }

    // Waits for the next client of our own user; gives an invalid fd when woken by Wake() or closed.
    UniqueFd Accept();
    // Receives one message (at most kPipeMessageLimit bytes) from a connected client, waiting at most the
    // time-out. Nothing when the client closed without writing, timed out or failed, or the server was woken.
    std::optional<std::string> Receive(int clientFd, std::chrono::milliseconds timeout);
    // Makes a pending or later Accept or Receive return at once (shutdown).
    void Wake();
    // Closes the listening socket and removes its file; only the owner calls it, once.
    void Close();

private:
    UniqueFd m_listener;
    UniqueFd m_wakeEvent;
    bool m_ownsSocketFile = false;
};

// Sends a reply; one that does not fit one socket message is sent as several, and the client reads to the end.
void SendPipeReply(int fd, const std::string& reply);

// Writes one message to the running service; true when the whole text was written. No reply is read.
bool NotifyMainInstance(const std::string& text);

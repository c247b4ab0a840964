// The service's local command channel: a SOCK_SEQPACKET Unix socket (one write is one message) at
// <install root>/data/TARNPREFETCH, owner-only. Messages are handled one at a time, but clients are
// accepted as they come and each is read once its message is there, so a client that connects and stays
// silent holds up nobody.
#pragma once

#include "common/UniqueFd.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>

// At most this many bytes of a message are read.
constexpr std::size_t kPipeMessageLimit = 2049;
// Clients connected but not yet served; beyond this many the oldest is dropped.
constexpr std::size_t kPipeWaitingClientLimit = 256;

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

    // A client of our own user and the message it wrote.
    struct ClientMessage {
        UniqueFd client;
        std::string message;
    };
    // Waits for the next message (at most kPipeMessageLimit bytes) of any connected client. Each client
    // gets writeTime from its connect to write; one that closes, fails or stays silent longer is dropped.
    // Nothing when woken by Wake() or closed.
    std::optional<ClientMessage> NextMessage(std::chrono::milliseconds writeTime);
    // Makes a pending or later NextMessage return at once (shutdown).
    void Wake();
    // Closes the listening socket and removes its file; only the owner calls it, once.
    void Close();

private:
    struct WaitingClient {
        UniqueFd fd;
        std::chrono::steady_clock::time_point deadline;
    };
    // Accepts one client of our own user into the waiting clients.
    void AcceptOne(std::chrono::milliseconds writeTime);

    UniqueFd m_listener;
    std::deque<WaitingClient> m_waiting;
    UniqueFd m_wakeEvent;
    bool m_ownsSocketFile = false;
};

// Sends a reply; one that does not fit one socket message is sent as several, and the client reads to the end.
void SendPipeReply(int fd, const std::string& reply);

// Writes one message to the running service; true when the whole text was written. No reply is read.
bool NotifyMainInstance(const std::string& text);

// The TarnXFERv2 listener: accepts pushed transfer files on a TCP port and runs one receiver thread per
// connection, each writing into the folder "cache" under the install root and importing what it received.
#pragma once

#include "common/transfer/TransferReceiver.h"

#include <memory>
#include <mutex>
#include <string>

class CBlockingSocket;

// Wakes the listener out of its blocking accept at shutdown. Safe from any thread; a wake that comes
// before the listener has its socket still stops it.
class CTransferListenerWake {
public:
    void Wake();
    bool Woken() const;

    // Used by the listener: false when a wake has come already.
    bool Attach(CBlockingSocket& socket);
    void Detach();

private:
    mutable std::mutex m_mutex;
    CBlockingSocket* m_socket = nullptr;
    bool m_woken = false;
};

struct TransferListenerOptions {
    int port = 33336;
    std::string bindAddress = "0.0.0.0";
    // Where receivers write (ending in '/').
    std::string folder;
    TransferReceiverSettings receiver;
    TransferFileCallback onFile;
    // Connections beyond this many running transfers are closed at once, unless a receiver whose peer has
    // not announced its file yet is closed to make room (the oldest such one).
    int maxReceivers = 16;
    // The same for the receivers of one peer address.
    int maxReceiversPerAddress = 8;
};

constexpr int kTransferListenerPort = 33336;

// The port of the listener: TARN_XFER_PORT when set to a valid port, else 33336.
int TransferListenerPort();

// The viewer settings option that holds the key shared with the sending servers.
constexpr const char* kTransferKeyOption = "xferkey";

// The listener thread of the service: port, the key from the viewer settings, and its wake. Receivers
// write into GetCachePath() and import each complete file. A peer must announce its file within 10 seconds
// (TARN_TEST_XFER_HEADER_SECONDS shortens that for tests). Returns when woken or interrupted, or at once
// (with a log line saying why) when the key is missing or the port cannot be opened.
void TarnXFERv2Listener(int port, const std::string& key, CTransferListenerWake& wake);

// The same loop with every choice given.
void RunTransferListener(const TransferListenerOptions& options, CTransferListenerWake& wake);

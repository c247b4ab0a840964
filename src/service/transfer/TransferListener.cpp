#include "service/transfer/TransferListener.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/ShortenedLimit.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "network/BlockingSocket.h"
#include "network/SocketTransferConnection.h"
#include "service/transfer/TransferImport.h"

#include <algorithm>
#include <atomic>
#include <boost/thread/thread.hpp>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <list>

void CTransferListenerWake::Wake()
{
    std::lock_guard lock(m_mutex);
    m_woken = true;
    if (m_socket)
        m_socket->WakeAccept();
}

bool CTransferListenerWake::Woken() const
{
    std::lock_guard lock(m_mutex);
    return m_woken;
}

bool CTransferListenerWake::Attach(CBlockingSocket& socket)
{
    std::lock_guard lock(m_mutex);
    if (m_woken)
        return false;
    m_socket = &socket;
    return true;
}

void CTransferListenerWake::Detach()
{
    std::lock_guard lock(m_mutex);
    m_socket = nullptr;
}

int TransferListenerPort()
{
    const char* text = std::getenv("TARN_XFER_PORT");
    if (!text || !*text)
        return kTransferListenerPort;
    int port = 0;
    const char* end = text + std::strlen(text);
    auto [last, error] = std::from_chars(text, end, port);
    if (error != std::errc() || last != end || port < 1 || port > 65535) {
        LogMessage("WARNING: Ignoring TARN_XFER_PORT [%s], using port %d", text, kTransferListenerPort);
        return kTransferListenerPort;
    }
    return port;
}

namespace {

// One receiver thread, its connection and peer, and whether it has ended.
struct Receiver {
    boost::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
    std::shared_ptr<CSocketTransferConnection> transfer;
    std::string address;
    bool closedAsIdle = false; // shut down to make room; its thread ends by itself
};

bool Serving(const Receiver& receiver)
{
    return !*receiver.done && !receiver.closedAsIdle;
}

// Closes the oldest receiver (of the address, when one is given) whose peer has not announced its file.
bool CloseOldestIdle(std::list<Receiver>& receivers, const std::string* address)
{
    for (Receiver& receiver : receivers) {
        if (!Serving(receiver) || receiver.transfer->HasAnswered() || (address && receiver.address != *address))
            continue;
        LogMessage("WARNING: Closing idle TarnXFERv2 connection from [%s] to make room", receiver.address.c_str());
        receiver.closedAsIdle = true;
        receiver.transfer->Shutdown();
        return true;
    }
    return false;
}

// Makes room for a connection from the address when its limits are reached; false when it must be refused.
bool MakeRoom(const TransferListenerOptions& options, std::list<Receiver>& receivers, const std::string& address)
{
    const auto serving = std::count_if(receivers.begin(), receivers.end(), Serving);
    const auto fromAddress = std::count_if(receivers.begin(), receivers.end(), [&](const Receiver& receiver) {
        return Serving(receiver) && receiver.address == address;
    });
    if (fromAddress >= options.maxReceiversPerAddress && !CloseOldestIdle(receivers, &address)) {
        LogMessage("WARNING: Refusing TarnXFERv2 connection from [%s], %d transfers running from that address",
                   address.c_str(), static_cast<int>(fromAddress));
        return false;
    }
    if (fromAddress < options.maxReceiversPerAddress && serving >= options.maxReceivers &&
        !CloseOldestIdle(receivers, nullptr)) {
        LogMessage("WARNING: Refusing TarnXFERv2 connection from [%s], %d transfers running", address.c_str(),
                   static_cast<int>(serving));
        return false;
    }
    return true;
}

bool StopRequested(const CTransferListenerWake& wake)
{
    return boost::this_thread::interruption_requested() || wake.Woken();
}

void StartReceiver(const TransferListenerOptions& options, const std::shared_ptr<CBlockingSocket>& connection,
                   const CSockAddr& peer, std::list<Receiver>& receivers)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto transfer = std::make_shared<CSocketTransferConnection>(connection);
    const std::string address = peer.GetIP();
    boost::thread thread([transfer, address, options, done] {
        struct Finished {
            const std::shared_ptr<std::atomic<bool>>& done;
            ~Finished() { *done = true; }
        } finished{done};
        rcvtarnxferV2_f(transfer, address, options.folder, options.receiver, nullptr, options.onFile);
    });
    receivers.push_back({std::move(thread), done, transfer, address});
}

void PruneFinished(std::list<Receiver>& receivers)
{
    for (auto it = receivers.begin(); it != receivers.end();) {
        if (*it->done) {
            it->thread.join();
            it = receivers.erase(it);
        } else {
            ++it;
        }
    }
}

// At shutdown no transfer is waited for: a receive fails at once (a resumable part file stays), and an
// import rolls back at its next image (its file stays for the next start). Returns when every receiver has
// ended, so that nothing uses the database once the service closes it.
void StopReceivers(std::list<Receiver>& receivers)
{
    // The stop that ends the listener must not end its waiting for the receivers as well.
    boost::this_thread::disable_interruption keepWaiting;
    for (Receiver& receiver : receivers) {
        receiver.thread.interrupt();
        receiver.transfer->Shutdown();
    }
    for (Receiver& receiver : receivers)
        receiver.thread.join();
    receivers.clear();
}

} // namespace

void RunTransferListener(const TransferListenerOptions& options, CTransferListenerWake& wake)
{
    SetThreadName("TarnXFERv2Listener");
    CBlockingSocket listening;
    try {
        listening.Create();
        listening.Bind(CSockAddr(options.bindAddress, static_cast<unsigned short>(options.port)));
        listening.Listen();
    } catch (const CBlockingSocketException& e) {
        LogMessage("Unable to initalize TarnRad Prefetch Listener Thread [%s]", e.what());
        listening.Close();
        return;
    } catch (...) {
        LogCurrentException();
        return;
    }
    if (!wake.Attach(listening))
        return;
    LogMessage("INFO: TarnXFERv2 Listener on [%s:%d]", options.bindAddress.c_str(), options.port);

    std::list<Receiver> receivers;
    while (!StopRequested(wake)) {
        try {
            CSockAddr peer;
            std::shared_ptr<CBlockingSocket> connection;
            try {
                connection = listening.Accept(peer);
            } catch (const CBlockingSocketException&) {
                LogCurrentException();
                // Out of descriptors, for example: do not spin on an error that repeats at once.
                InterruptibleSleep(std::chrono::milliseconds(100));
                continue;
            }
            if (!connection)
                continue;
            if (StopRequested(wake)) {
                connection->Close();
                break;
            }
            PruneFinished(receivers);
            if (MakeRoom(options, receivers, peer.GetIP()))
                StartReceiver(options, connection, peer, receivers);
            else
                connection->Close();
        } catch (const boost::thread_interrupted&) {
            // the stop test of the next pass ends the loop
        } catch (...) {
            LogCurrentException();
        }
    }
    wake.Detach();
    listening.Close();
    StopReceivers(receivers);
    LogMessage("INFO: TarnXFERv2 Listener END");
}

void TarnXFERv2Listener(int port, const std::string& key, CTransferListenerWake& wake)
{
    SetThreadName("TarnXFERv2Listener");
    // Files that arrived completely before a crash or a shutdown are imported before new ones come in.
    try {
        ImportLeftoverTransferFiles(GetCachePath());
    } catch (const boost::thread_interrupted&) {
        return;
    }
    if (key.empty()) {
        LogMessage("ERROR: No transfer key (xferkey) in the viewer settings, TarnXFERv2 Listener not started");
        return;
    }
    if (key.size() != TarnXfer::kKeyLength) {
        LogMessage("ERROR: The transfer key (xferkey) must be %d characters, TarnXFERv2 Listener not started",
                   static_cast<int>(TarnXfer::kKeyLength));
        return;
    }
    TransferListenerOptions options;
    options.port = port;
    options.folder = GetCachePath();
    options.receiver.key = key;
    options.receiver.headerTimeoutSeconds = static_cast<int>(
        ShortenedLimit("TARN_TEST_XFER_HEADER_SECONDS", std::chrono::seconds(options.receiver.headerTimeoutSeconds))
            .count());
    options.onFile = [](const std::string& path, const std::string& folder) { pproctarnxferV2_f(path, folder); };
    CreateDirectoryTree(options.folder, kOwnerOnlyFolderMode);
    RunTransferListener(options, wake);
}

#include "service/transfer/TransferListener.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "network/BlockingSocket.h"
#include "network/SocketTransferConnection.h"
#include "service/transfer/TransferImport.h"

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

// One receiver thread, its connection and whether it has ended; the count of running receivers outlives
// the listener.
struct Receiver {
    boost::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
    std::shared_ptr<CBlockingSocket> connection;
};

bool StopRequested(const CTransferListenerWake& wake)
{
    return boost::this_thread::interruption_requested() || wake.Woken();
}

void StartReceiver(const TransferListenerOptions& options, const std::shared_ptr<CBlockingSocket>& connection,
                   const CSockAddr& peer, const std::shared_ptr<std::atomic<int>>& running,
                   std::list<Receiver>& receivers)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    ++*running;
    auto transfer = std::make_shared<CSocketTransferConnection>(connection);
    const std::string address = peer.GetIP();
    try {
        boost::thread thread([transfer, address, options, running, done] {
            struct Finished {
                const std::shared_ptr<std::atomic<int>>& running;
                const std::shared_ptr<std::atomic<bool>>& done;
                ~Finished()
                {
                    --*running;
                    *done = true;
                }
            } finished{running, done};
            rcvtarnxferV2_f(transfer, address, options.folder, options.receiver, nullptr, options.onFile);
        });
        receivers.push_back({std::move(thread), done, connection});
    } catch (...) {
        --*running;
        throw;
    }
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
        receiver.connection->WakeAccept();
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

    auto running = std::make_shared<std::atomic<int>>(0);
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
            if (*running >= options.maxReceivers) {
                LogMessage("WARNING: Refusing TarnXFERv2 connection from [%s], %d transfers running",
                           peer.GetIP().c_str(), running->load());
                connection->Close();
            } else {
                StartReceiver(options, connection, peer, running, receivers);
            }
            PruneFinished(receivers);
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
    options.onFile = [](const std::string& path, const std::string& folder) { pproctarnxferV2_f(path, folder); };
    CreateDirectoryTree(options.folder, 0700);
    RunTransferListener(options, wake);
}

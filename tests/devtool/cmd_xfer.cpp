// Subcommands over the transfer receiver and listener, so real senders can be tested from outside.
// The key comes from the environment variable TARN_XFER_KEY.
#include "DevtoolCommand.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "network/BlockingSocket.h"
#include "network/SocketTransferConnection.h"
#include "service/transfer/TransferListener.h"

#include <boost/thread/thread.hpp>
#include <cstdlib>
#include <iostream>

namespace {

// getenv gives null for an unset variable, and a std::string must not be built from null, so an
// unset key becomes an empty string.
std::string KeyFromEnvironment()
{
    const char* key = std::getenv("TARN_XFER_KEY");
    return key ? key : "";
}

// Ends a folder with one slash: "/tmp/in" becomes "/tmp/in/", while "/tmp/in/" and an empty text
// stay as they are. The empty test comes first because back() on an empty string is undefined.
std::string Folder(const std::string& text)
{
    return text.empty() || text.back() == '/' ? text : text + "/";
}

// Accepts a single connection and exits with 0 only if the receiver reported a file.
TARN_DEVTOOL_COMMAND("xfer-receive", "<folder> [timeout seconds]  (prints the port, receives one file)",
                     [](const auto& args) {
                         if (args.empty())
                             return 2;
                         LogInit(GetLogPath(GetModulePath()).c_str(), nullptr);
                         CBlockingSocket listening;
                         listening.Create();
                         // Port 0 lets the system choose a free port, which is read back from the
                         // socket. It is printed after Listen, and flushed by endl, so a sender
                         // waiting for that line can connect at once.
                         listening.Bind(CSockAddr("127.0.0.1", 0));
                         listening.Listen();
                         std::cout << "port " << listening.GetLocalAddress().Port() << std::endl;
                         CSockAddr peer;
                         std::shared_ptr<CBlockingSocket> connection = listening.Accept(peer);
                         if (!connection)
                             return 1;
                         TransferReceiverSettings settings;
                         settings.key = KeyFromEnvironment();
                         if (args.size() > 1)
                             settings.timeoutSeconds = std::stoi(args[1]);
                         std::string delivered;
                         // The callback stores the path in a local by reference; the receiver runs
                         // on this thread, and the path is read after it returns.
                         rcvtarnxferV2_f(std::make_shared<CSocketTransferConnection>(connection), peer.GetIP(),
                                         Folder(args[0]), settings, nullptr,
                                         [&](const std::string& path, const std::string&) { delivered = path; });
                         std::cout << "delivered " << (delivered.empty() ? "-" : delivered) << std::endl;
                         return delivered.empty() ? 1 : 0;
                     });

// The listener runs on a thread of its own while this one waits on standard input, so a test
// script stops it by closing that input.
TARN_DEVTOOL_COMMAND("xfer-listen", "<folder> <port> [max receivers] [timeout seconds]  (until standard input ends)",
                     [](const auto& args) {
                         if (args.size() < 2)
                             return 2;
                         LogInit(GetLogPath(GetModulePath()).c_str(), nullptr);
                         TransferListenerOptions options;
                         options.folder = Folder(args[0]);
                         options.port = std::stoi(args[1]);
                         options.bindAddress = "127.0.0.1";
                         options.receiver.key = KeyFromEnvironment();
                         if (args.size() > 2)
                             options.maxReceivers = std::stoi(args[2]);
                         if (args.size() > 3)
                             options.receiver.timeoutSeconds = std::stoi(args[3]);
                         options.onFile = [](const std::string& path, const std::string&) {
                             std::cout << "delivered " << path << std::endl;
                         };
                         CTransferListenerWake wake;
                         // The thread uses options and wake by reference, so it must be joined
                         // before they go out of scope.
                         boost::thread listener([&] { RunTransferListener(options, wake); });
                         std::string line;
                         // Lines are read and dropped; the end of input is the signal to stop.
                         while (std::getline(std::cin, line)) {
                         }
                         // A boost interrupt takes effect at interruption points only, so Wake
                         // follows for a listener blocked in a wait. The request comes first, so
                         // that it is already pending when the listener wakes.
                         listener.interrupt();
                         wake.Wake();
                         listener.join();
                         std::cout << "stopped" << std::endl;
                         return 0;
                     });

} // namespace

/*
 * Runs CBlockingSocket against real loopback connections, checking both the data carried and the
 * exact wording of failures. Tests of an established connection start from Pair, and the others
 * set up their own sockets. Ports are bound as 0 and read back, so no fixed port has to be free.
 * MessageOf turns a thrown CBlockingSocketException into text to compare, and calls that would
 * block each other run on a second thread, joined before its results are read.
 */
#include "network/BlockingSocket.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// A listening socket on a free loopback port and one connection to it.
struct Pair {
    CBlockingSocket listener;
    CBlockingSocket client;
    std::shared_ptr<CBlockingSocket> server;

    Pair()
    {
        listener.Create();
        listener.Bind(CSockAddr("127.0.0.1", 0));
        listener.Listen();
        client.Create();
        // Connect can finish before Accept is called because the system queues the connection on
        // the listening socket, so one thread can build both ends.
        client.Connect(CSockAddr("127.0.0.1", listener.GetLocalAddress().Port()));
        CSockAddr peer;
        server = listener.Accept(peer);
        EXPECT_EQ(peer.GetIP(), "127.0.0.1");
    }
};

// Only CBlockingSocketException is caught; another exception type passes through and fails the
// test. The closing text matches no expected message, so a call that does not throw fails too.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CBlockingSocketException& e) {
        return e.what();
    }
    return "<no exception>";
}

TEST(BlockingSocketTest, BindingAPortInUseNamesTheError)
{
    CBlockingSocket first;
    first.Create();
    first.Bind(CSockAddr("127.0.0.1", 0));
    first.Listen();
    CBlockingSocket second;
    second.Create();
    EXPECT_EQ(MessageOf([&] { second.Bind(CSockAddr("127.0.0.1", first.GetLocalAddress().Port())); }),
              "Bind: EADDRINUSE");
}

TEST(BlockingSocketTest, ReadsAndWritesLargeCountsWhole)
{
    Pair pair;
    std::string data(3000000, '\0');
    // The i / 7 term breaks the 256-byte repeat of i * 31: byte 0 is 0 but byte 256 is 36, so a
    // block lost or repeated shows.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + i / 7);
    std::size_t written = 0;
    std::thread writer([&] { written = pair.client.Write(data.data(), data.size(), 10); });
    std::string received(data.size(), '\0');
    pair.server->_Read(received.data(), received.size(), 10);
    writer.join();
    EXPECT_EQ(written, data.size());
    EXPECT_EQ(received, data);
}

TEST(BlockingSocketTest, ReceiveWithoutDataTimesOut)
{
    Pair pair;
    char byte;
    EXPECT_EQ(MessageOf([&] { pair.server->Receive(&byte, 1, 1); }), "Receive timeout");
}

TEST(BlockingSocketTest, PeerCloseEndsTheNextReceive)
{
    Pair pair;
    pair.client.Close();
    char byte;
    const std::string message = MessageOf([&] { pair.server->Receive(&byte, 1, 5); });
    EXPECT_TRUE(message == "Receive - Socket has been closed" || message == "Receive: Connection Closed") << message;
    // Nothing closed the server's own socket, so the failed receive itself must have marked it
    // unconnected.
    EXPECT_FALSE(pair.server->IsConnected());
}

TEST(BlockingSocketTest, WriteToAClosedPeerGivesAShortCountAndNoSignal)
{
    Pair pair;
    pair.server->Close();
    std::string data(8 << 20, 'x');
    // Write reports this failure by printing and returning the count so far, not by throwing, so
    // the output is captured. A SIGPIPE left to its default would end the process before the
    // checks.
    testing::internal::CaptureStdout();
    std::size_t sent = pair.client.Write(data.data(), data.size(), 5);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_LT(sent, data.size());
    EXPECT_EQ(printed, "CBlockingSocket::Write() Exception \n");
}

TEST(BlockingSocketTest, CloseTwiceIsHarmlessAndSendOnAClosedSocketIsRefused)
{
    Pair pair;
    pair.client.Close();
    pair.client.Close();
    EXPECT_EQ(pair.client.GetSocket(), -1);
    EXPECT_EQ(MessageOf([&] { pair.client.Send("x", 1, 1); }), "Send: ENOTSOCK");
}

TEST(BlockingSocketTest, WakeAcceptReleasesABlockedAcceptFromAnotherThread)
{
    CBlockingSocket listener;
    listener.Create();
    listener.Bind(CSockAddr("127.0.0.1", 0));
    listener.Listen();
    // Starts non-null, so the null seen after the join can only come from Accept.
    std::shared_ptr<CBlockingSocket> accepted = std::make_shared<CBlockingSocket>();
    std::thread waiter([&] {
        CSockAddr peer;
        accepted = listener.Accept(peer);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    listener.WakeAccept();
    waiter.join();
    EXPECT_EQ(accepted, nullptr);
    CSockAddr peer;
    // The wake lasts: a later Accept returns null as well, without another WakeAccept.
    EXPECT_EQ(listener.Accept(peer), nullptr);
}

TEST(BlockingSocketTest, ConnectFailureNamesTheHostAndCode)
{
    CBlockingSocket probe;
    probe.Create();
    probe.Bind(CSockAddr("127.0.0.1", 0));
    const unsigned short port = probe.GetLocalAddress().Port();
    probe.Close(); // nothing listens there now
    CBlockingSocket client;
    client.Create();
    const std::string message = MessageOf([&] { client.Connect(CSockAddr("127.0.0.1", port)); });
    EXPECT_NE(message.find("Connect failed to "), std::string::npos) << message;
    // 10061 is the Winsock number for a refused connection. The address before it holds a varying
    // port, so only the fixed parts are matched.
    EXPECT_NE(message.find(" [10061]: ECONNREFUSED"), std::string::npos) << message;
}

TEST(BlockingSocketTest, GetHostByNameResolvesAddressesAndNamesFailures)
{
    const CSockAddr address = CBlockingSocket::GetHostByName("127.0.0.1", 33336);
    EXPECT_EQ(address.GetIP(), "127.0.0.1");
    EXPECT_EQ(address.Port(), 33336);
    // The .invalid domain is reserved and never resolves; only the start of the message is
    // compared.
    const std::string message = MessageOf([] { CBlockingSocket::GetHostByName("no-such-host.invalid", 1); });
    EXPECT_EQ(message.rfind("GetAddrInfo", 0), 0u) << message;
}

} // namespace

/*
 * Runs the receiver against scripted senders and checks its replies, its log, the files left in
 * the folder and the paths handed to the callback. A SenderScript lays down everything the sender
 * will say beforehand, a ScriptedConnection plays it and records the answers, and Receive gathers
 * the outcome. Since the script cannot react, each test must write what a real sender would have
 * said to the replies it expects. Data goes into an .incoming file first and gets its final name
 * only when the transfer is complete.
 */
#include "common/transfer/TransferReceiver.h"

#include "common/transfer/TransferTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string kPeer = "10.0.0.5";

struct ReceiveResult {
    std::shared_ptr<ScriptedConnection> connection;
    std::vector<std::string> delivered;
    std::string log;
};

// The settings are taken by value, so the test key can be filled in without touching the caller's
// copy. The log is read after the receiver has returned, when its last lines are in.
ReceiveResult Receive(const TempDir& folder, const std::string& script, TransferReceiverSettings settings = {})
{
    LogCapture log;
    ReceiveResult result;
    result.connection = std::make_shared<ScriptedConnection>(script);
    settings.key = kTestKey;
    rcvtarnxferV2_f(result.connection, kPeer, folder.Str(), settings, nullptr,
                    [&](const std::string& path, const std::string&) { result.delivered.push_back(path); });
    result.log = log.Text();
    return result;
}

std::string FileText(const fs::path& path)
{
    return ReadWholeFile(path);
}

// The last byte of the raw name is the version marker: 2 means 25, 3 means 30, and 0 or an empty
// name means 20. What follows the last slash or backslash is the name; it comes out empty when it
// is "..", or holds a control character or a colon. The length 6 in the third case takes in the
// literal's closing zero as the marker.
TEST(ReceivedNameTest, TakesTheMarkerAndOnlyAPlainLastComponent)
{
    struct Case {
        std::string raw;
        std::string name;
        int version;
    } cases[] = {
        {std::string("\\x.dat\x02"), "x.dat", 25},
        {std::string("x.dat\x03"), "x.dat", 30},
        {std::string("x.dat", 6), "x.dat", 20},
        {std::string("..\\..\\evil.dat\x02"), "evil.dat", 25},
        {std::string("/etc/passwd\x02"), "passwd", 25},
        {std::string("a/b\\..\x02"), "", 25},
        {std::string("dir/\x02"), "", 25},
        {std::string("bad\x01name\x02"), "", 25},
        {std::string("tab\tname\x02"), "", 25},
        {std::string("c:x\x02"), "", 25},
        {std::string("\x02"), "", 25},
        {std::string(), "", 20},
    };
    for (const Case& c : cases) {
        const ReceivedName parsed = ParseReceivedName(c.raw);
        EXPECT_EQ(parsed.name, c.name) << c.raw;
        EXPECT_EQ(parsed.version, c.version) << c.raw;
    }
}

TEST(TransferReceiverTest, Version25FileArrivesWithEveryBlockConfirmed)
{
    TempDir folder;
    const std::string data = PatternBytes(100000);
    SenderScript sender;
    // A transfer is a header with size and marked name, the blocks, then a zero word as the end.
    // The true asks for a CRC with each block, which version 25 expects.
    sender.Header(100000, std::string("\\x.dat\x02")).Blocks(data, 0, true).Word(0);
    const ReceiveResult r = Receive(folder, sender.Bytes());

    const fs::path final = folder.Path() / "10.0.0.5.x.dat";
    ASSERT_EQ(r.delivered, std::vector<std::string>{final.string()});
    EXPECT_EQ(FileText(final), data);
    EXPECT_FALSE(fs::exists(folder.Path() / "10.0.0.5.x.dat.incoming"));
    const auto replies = r.connection->Replies();
    // One reply opens the transfer and one follows each block. 4096-byte blocks give 25 for 100000
    // bytes: 24 full ones and a last one of 1696.
    ASSERT_EQ(replies.size(), 1u + 25u);
    EXPECT_EQ(replies[0], 16u);
    for (std::size_t i = 1; i < replies.size(); ++i)
        EXPECT_EQ(replies[i], 160u);
    EXPECT_TRUE(r.connection->Closed());
    EXPECT_NE(r.log.find("INFO: Tarn Connection from [10.0.0.5]"), std::string::npos);
    EXPECT_NE(r.log.find("INFO: Receiving V2.50 File [10.0.0.5.x.dat]"), std::string::npos);
    // Three blocks are 12288 bytes, and 12288 of 100000 is 12.288 percent, rounded to 12.29.
    EXPECT_NE(r.log.find("INFO: Received 12.29% of file [12288]"), std::string::npos);
    // Whole seconds are counted: a fast transfer that crosses a second boundary reports a speed instead.
    EXPECT_TRUE(r.log.find("INFO: Transfer Instantenious") != std::string::npos ||
                r.log.find("INFO: Transfer Speed ") != std::string::npos)
        << r.log;
    // The key must not find its way into the log.
    EXPECT_EQ(r.log.find(kTestKey), std::string::npos);
}

TEST(TransferReceiverTest, Version2And3SendNoBlockChecks)
{
    for (char marker : {'\0', '\x03'}) {
        TempDir folder;
        const std::string data = PatternBytes(20000, 7);
        SenderScript sender;
        // Adding the marker as a char keeps a zero byte in the string, where a C string would end
        // before it.
        sender.Header(20000, std::string("v.dat") + marker).Blocks(data, 0, false).Word(0);
        const ReceiveResult r = Receive(folder, sender.Bytes());
        EXPECT_EQ(r.delivered.size(), 1u);
        EXPECT_EQ(FileText(folder.Path() / "10.0.0.5.v.dat"), data);
        // The single 0 is the opening reply; without block checks nothing is sent back per block.
        EXPECT_EQ(r.connection->Replies(), std::vector<std::uint32_t>{0});
        EXPECT_NE(r.log.find(marker ? "Receiving V3.00" : "Receiving V2.00"), std::string::npos);
    }
}

TEST(TransferReceiverTest, RefusedBlockIsAnswered239AndStoredOnceWhenResent)
{
    TempDir folder;
    const std::string data = PatternBytes(16384, 3);
    SenderScript sender;
    sender.Header(16384, std::string("c.dat\x02"));
    sender.Block(data.substr(0, 8192), true, 1); // a damaged CRC
    sender.Block(data.substr(0, 8192), true).Block(data.substr(8192), true).Word(0);
    const ReceiveResult r = Receive(folder, sender.Bytes());
    // 16 starts the file, 239 refuses the damaged block, and the two 160s accept its repeat and
    // the second block.
    EXPECT_EQ(r.connection->Replies(), (std::vector<std::uint32_t>{16, 239, 160, 160}));
    EXPECT_EQ(FileText(folder.Path() / "10.0.0.5.c.dat"), data);
}

TEST(TransferReceiverTest, ResumesAPartThatMatchesAndRestartsOneThatDoesNot)
{
    const std::string data = PatternBytes(40000, 5);
    for (bool intact : {true, false}) {
        TempDir folder;
        std::string part = data.substr(0, 16384);
        if (!intact)
            part[100] ^= 0x55;
        {
            std::ofstream(folder.Path() / "10.0.0.5.r.dat.incoming", std::ios::binary) << part;
        }
        SenderScript sender;
        // The sender answers the offered count with the CRC of its own first 16384 bytes. One
        // flipped part byte is enough to make the two differ.
        sender.Header(40000, std::string("r.dat\x02")).Word(Crc32(data.substr(0, 16384)));
        // After a match the sender goes on from byte 16384, otherwise it starts again from 0.
        sender.Blocks(data, intact ? 16384 : 0, true, 8192).Word(0);
        const ReceiveResult r = Receive(folder, sender.Bytes());
        const auto replies = r.connection->Replies();
        ASSERT_GE(replies.size(), 3u);
        // 17 announces a part and the next word says how many bytes it holds. The third reply is
        // the verdict on the sender's CRC: 17 to resume, 16 to start over.
        EXPECT_EQ(replies[0], 17u);
        EXPECT_EQ(replies[1], 16384u);
        EXPECT_EQ(replies[2], intact ? 17u : 16u);
        EXPECT_EQ(FileText(folder.Path() / "10.0.0.5.r.dat"), data) << intact;
        EXPECT_NE(r.log.find("INFO: Checking Existing File"), std::string::npos);
        // Both sides are booleans, so the warning must be missing for the intact part and present
        // for the damaged one.
        EXPECT_EQ(r.log.find("WARNING: Checksum Failed Restarting") == std::string::npos, intact);
        if (intact) {
            // Progress includes the resumed bytes: 16384 + 8192 = 24576, which is 61.44 percent of
            // 40000.
            EXPECT_NE(r.log.find("INFO: Received 61.44% of file [24576]"), std::string::npos) << r.log;
        }
    }
}

TEST(TransferReceiverTest, PartThatCannotBeReadBackOffersNothingAndRestartsInStep)
{
    // The sender answers the offered count with a CRC whatever the count is: the receiver must read and drop
    // that word, then ask for the whole file, or both sides lose step and the file arrives corrupted.
    const std::string data = PatternBytes(20000, 7);
    TempDir folder;
    {
        std::ofstream(folder.Path() / "10.0.0.5.u.dat.incoming", std::ios::binary) << data.substr(0, 8192);
    }
    SenderScript sender;
    sender.Header(20000, std::string("u.dat\x02")).Word(0x12345678);
    sender.Blocks(data, 0, true, 8192).Word(0);
    TransferReceiverSettings settings;
    // Replacing the checksum step with one that fails stands for a part that opens but cannot be
    // read back.
    settings.partChecksum = [](std::FILE*, long long, std::uint32_t&) { return false; };
    const ReceiveResult r = Receive(folder, sender.Bytes(), settings);
    const auto replies = r.connection->Replies();
    ASSERT_GE(replies.size(), 3u);
    EXPECT_EQ(replies[0], 17u);
    // The part holds 8192 bytes, but none were verified, so the count offered is 0.
    EXPECT_EQ(replies[1], 0u);
    EXPECT_EQ(replies[2], 16u);
    EXPECT_NE(r.log.find("WARNING: Unable to read whole file, Restarting"), std::string::npos) << r.log;
    EXPECT_EQ(FileText(folder.Path() / "10.0.0.5.u.dat"), data);
    EXPECT_EQ(r.delivered.size(), 1u);
}

TEST(TransferReceiverTest, CompletePartIsResumedAndFinishedByAnImmediateEnd)
{
    TempDir folder;
    const std::string data = PatternBytes(4096, 9);
    {
        std::ofstream(folder.Path() / "10.0.0.5.d.dat.incoming", std::ios::binary) << data;
    }
    SenderScript sender;
    // The CRC is followed at once by the end word, because no bytes are left to send. The receiver
    // has to finish without having seen a block.
    sender.Header(4096, std::string("d.dat\x02")).Word(Crc32(data)).Word(0);
    const ReceiveResult r = Receive(folder, sender.Bytes());
    EXPECT_EQ(r.connection->Replies(), (std::vector<std::uint32_t>{17, 4096, 17}));
    EXPECT_EQ(FileText(folder.Path() / "10.0.0.5.d.dat"), data);
}

TEST(TransferReceiverTest, PartLargerThanTheFileOrInVersion3IsEmptiedNotResumed)
{
    for (char marker : {'\x02', '\x03'}) {
        TempDir folder;
        const std::string data = PatternBytes(800, 2);
        {
            std::ofstream(folder.Path() / "10.0.0.5.e.dat.incoming", std::ios::binary)
                << PatternBytes(marker == 2 ? 900 : 400, 4);
        }
        SenderScript sender;
        sender.Header(800, std::string("e.dat") + marker).Blocks(data, 0, marker == 2).Word(0);
        const ReceiveResult r = Receive(folder, sender.Bytes());
        // A resume would open with 17. Here 16 and 0 are the plain starts of the two versions.
        EXPECT_EQ(r.connection->Replies().front(), marker == 2 ? 16u : 0u);
        // Had the 900-byte part not been emptied, its last 100 bytes would remain behind the new
        // data.
        EXPECT_EQ(FileText(folder.Path() / "10.0.0.5.e.dat"), data);
    }
}

TEST(TransferReceiverTest, ZeroSizeFileCompletesOnAnImmediateEnd)
{
    TempDir folder;
    SenderScript sender;
    sender.Header(0, std::string("z.dat\x02")).Word(0);
    const ReceiveResult r = Receive(folder, sender.Bytes());
    ASSERT_EQ(r.delivered.size(), 1u);
    EXPECT_EQ(fs::file_size(folder.Path() / "10.0.0.5.z.dat"), 0u);
}

TEST(TransferReceiverTest, ExistingFinalFileIsKeptAndTheNewOneGetsATimeName)
{
    TempDir folder;
    {
        std::ofstream(folder.Path() / "10.0.0.5.t.dat") << "older";
    }
    const std::string data = PatternBytes(64, 8);
    // Both rounds find the older file in place, so the second also has to avoid the name chosen by
    // the first.
    for (int round = 0; round < 2; ++round) {
        SenderScript sender;
        sender.Header(64, std::string("t.dat\x02")).Blocks(data, 0, true).Word(0);
        const ReceiveResult r = Receive(folder, sender.Bytes());
        ASSERT_EQ(r.delivered.size(), 1u);
        const std::string name = fs::path(r.delivered[0]).filename().string();
        // The new name starts with T and still contains the usual peer and file name.
        EXPECT_EQ(name.front(), 'T') << name;
        EXPECT_NE(name.find("10.0.0.5.t.dat"), std::string::npos);
        EXPECT_EQ(FileText(r.delivered[0]), data);
    }
    EXPECT_EQ(FileText(folder.Path() / "10.0.0.5.t.dat"), "older");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path()))
        ++files;
    // The older file and two new ones make three. The count takes in every entry, so it also shows
    // that no .incoming file was left behind.
    EXPECT_EQ(files, 3); // two transfers in the same second do not replace each other either
}

// Every hostile or broken sender ends the transfer with its log line, writes no final file and calls
// no callback.
TEST(TransferReceiverTest, BrokenSendersEndTheTransferWithTheirError)
{
    const std::string block = PatternBytes(64, 6);
    struct Case {
        const char* what;
        std::string script;
        const char* error;
    };
    std::vector<Case> cases;
    // A new script for each case keeps the words of one broken sender out of the next.
    auto script = [] { return SenderScript(); };
    cases.push_back({"length not a multiple of 8",
                     script().Header(64, std::string("a\x02")).Word(12).Raw(std::string(12, 'x')).Bytes(),
                     "Received Illegal Number of Bytes"});
    // 40000 is a multiple of 8 and less than the announced 80000, so only the buffer limit can
    // refuse it.
    cases.push_back({"length above the buffer", script().Header(80000, std::string("a\x02")).Word(40000).Bytes(),
                     "Received Illegal Number of Bytes"});
    // 0xFFFFFFF8 is -8 as a signed word and divides by 8, so the multiple-of-8 rule alone would
    // let it pass.
    cases.push_back({"negative length", script().Header(64, std::string("a\x02")).Word(0xFFFFFFF8u).Bytes(),
                     "Received Illegal Number of Bytes"});
    // The block of 64 bytes is 0x40, against an announced size of 32, or 0x20.
    cases.push_back({"more than announced", script().Header(32, std::string("a\x02")).Block(block, true).Bytes(),
                     "Received 0x40 from 0x20 bytes of file"});
    cases.push_back({"fewer than announced",
                     script().Header(128, std::string("a\x02")).Block(block, true).Word(0).Bytes(),
                     "Received 0x40 from 0x80 bytes of file"});
    // The words are written by hand because Header would supply the true name length. 0xFFFFFFF0
    // is 4294967280, refused before any name bytes arrive.
    cases.push_back(
        {"huge name length", script().Word(64).Word(0xFFFFFFF0u).Bytes(), "Received name length 4294967280 exceeds"});
    // Nothing follows the last backslash, so no name remains. The log shows backslashes and the
    // marker as hex escapes.
    cases.push_back({"path name", script().Header(64, std::string("..\\..\\\x02")).Bytes(),
                     "Refused file name [..\\x5c..\\x5c\\x02]"});
    // 64 bytes are announced but only 7 arrive before the script runs out.
    cases.push_back({"disconnect mid-block", script().Header(64, std::string("a\x02")).Word(64).Raw("partial").Bytes(),
                     "Receive: Connection Closed"});
    cases.push_back({"disconnect in the header", script().Word(64).Bytes(), "Receive: Connection Closed"});
    for (const Case& c : cases) {
        TempDir folder;
        const ReceiveResult r = Receive(folder, c.script);
        EXPECT_TRUE(r.delivered.empty()) << c.what;
        EXPECT_NE(r.log.find(c.error), std::string::npos) << c.what << "\n" << r.log;
        EXPECT_NE(r.log.find("ERROR: Exception: ["), std::string::npos) << c.what;
        EXPECT_TRUE(r.connection->Closed()) << c.what;
        EXPECT_FALSE(fs::exists(folder.Path() / "10.0.0.5.a")) << c.what;
        // What was received may stay as an .incoming part, but nothing else may. An empty folder
        // passes too.
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            EXPECT_EQ(entry.path().extension(), ".incoming") << c.what;
    }
}

} // namespace

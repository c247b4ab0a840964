// The receiving side of the TarnXFERv2 protocol: one file over one accepted connection, written under
// "<folder><peer>.<name>.incoming", resumable after a CRC-32 check, then moved to its final name.
#pragma once

#include "common/transfer/TransferConnection.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

using TransferProgressCallback =
    std::function<void(std::uint32_t fileSize, std::uint32_t received, const std::string& text)>;
using TransferFileCallback = std::function<void(const std::string& finalPath, const std::string& folder)>;

// Up to 3 threads, fewer on small machines.
unsigned DefaultDecoderHelpers();

struct TransferReceiverSettings {
    // The key shared with the sending servers (24 bytes); never logged.
    std::string key;
    int timeoutSeconds = 300;
    // The file's announcement (size and name) must have arrived within this many seconds of the start:
    // a sender announces at once, so a peer that does not holds a receiver for nothing.
    int headerTimeoutSeconds = 10;
    // Threads besides the receiver's own that decipher parts of each block.
    unsigned decoderHelpers = DefaultDecoderHelpers();
    // Reads the CRC-32 of a part file's first count bytes; false when they cannot all be read back. Empty: the
    // file is read with pread. Tests replace it to reach a part that cannot be read.
    std::function<bool(std::FILE* part, long long count, std::uint32_t& crc)> partChecksum;
};

// Protocol limits and values.
namespace TarnXfer {
constexpr std::uint32_t kMaxBlockLength = 32768;
// No sender has a reason for a longer name; the cap keeps a hostile length from allocating gigabytes.
constexpr std::uint32_t kMaxNameLength = 1024;
constexpr std::uint32_t kStatusResume = 1;
constexpr std::uint32_t kStatusBlockChecks = 16;
constexpr std::uint32_t kBlockGood = 160;
constexpr std::uint32_t kBlockRefused = 239;
constexpr std::size_t kKeyLength = 24;
} // namespace TarnXfer

// The name a sender gives, reduced to the file name it is stored under (without the peer prefix), and
// the protocol version its marker byte announces (30, 25 or 20). Empty when the name cannot be stored.
struct ReceivedName {
    std::string name;
    int version = 20;
};
ReceivedName ParseReceivedName(std::string raw);

// Receives one file; logs every step and error, calls onFile after a successful transfer, and always
// closes the connection before returning. Never throws.
void rcvtarnxferV2_f(const std::shared_ptr<ITransferConnection>& connection, const std::string& peerAddress,
                     const std::string& folder, const TransferReceiverSettings& settings,
                     const TransferProgressCallback& progress, const TransferFileCallback& onFile);

/*
 * Receives one file over a connection into a part file and moves it to its final name once
 * complete. rcvtarnxferV2_f runs ReceiveFile, logs what it throws, closes the connection and then
 * passes the path to the callback. ReceiveFile reads the size and name, settles with the sender
 * whether to resume, then takes enciphered blocks, each after its length, until a length of 0. A
 * block is deciphered and summed while the one before may still be going to disk. The words must
 * be read and written in exactly this order, or the two sides fall out of step.
 */
#include "common/transfer/TransferReceiver.h"

#include "common/LittleEndian.h"
#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "common/transfer/Blowfish.h"
#include "common/transfer/Crc32.h"
#include "common/transfer/ParallelBlockDecoder.h"
#include "common/transfer/PartFileWriter.h"
#include "common/transfer/RenameWithoutReplacing.h"

#include <boost/thread/thread.hpp>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using FileHandle = std::unique_ptr<FILE, decltype(&std::fclose)>;

std::uint32_t ReadWord(ITransferConnection& connection, int timeoutSeconds)
{
    unsigned char bytes[4];
    connection.ReadExact(bytes, sizeof bytes, timeoutSeconds);
    return mervok::tarn::ReadLittleEndian32(bytes);
}

// WriteAll reports a failure by a short count instead of throwing, so the count is turned into an
// exception here.
void WriteWord(ITransferConnection& connection, std::uint32_t value, int timeoutSeconds)
{
    unsigned char bytes[4];
    mervok::tarn::WriteLittleEndian32(bytes, value);
    if (connection.WriteAll(bytes, sizeof bytes, timeoutSeconds) != sizeof bytes)
        TARN_THROW("Unable to send to the peer");
}

// Gives -1 on failure, which ReceiveFile treats as a part file that cannot be resumed and must be
// emptied.
long long FileSizeOf(FILE* file)
{
    struct stat status {};
    if (::fstat(::fileno(file), &status) != 0)
        return -1;
    return status.st_size;
}

// CRC-32 of the first count bytes of the file, read in pieces; false when they cannot all be read.
bool StreamCrc(FILE* file, long long count, std::uint32_t& crc)
{
    // Summed locally, so crc is left untouched when reading fails.
    std::uint32_t sum = 0;
    std::vector<unsigned char> buffer(1 << 20);
    long long offset = 0;
    while (offset < count) {
        const std::size_t want = static_cast<std::size_t>(std::min<long long>(buffer.size(), count - offset));
        ssize_t got = ::pread(::fileno(file), buffer.data(), want, offset);
        if (got < 0 && errno == EINTR)
            continue;
        // A result of 0 means the file ended before count bytes, which counts as a failure too.
        if (got <= 0)
            return false;
        sum = Crc32Update(sum, buffer.data(), static_cast<std::size_t>(got));
        offset += got;
    }
    crc = sum;
    return true;
}

double Percentage(std::uint32_t received, std::uint32_t size)
{
    // A file of size 0 is complete from the start.
    return size == 0 ? 100.0 : static_cast<double>(received) / static_cast<double>(size) * 100.0;
}

// The final path: "<folder><name>", or "<folder>T<seconds><name>" when that exists, with "-n" after the
// seconds when even that is taken. Gives the path the part file now has, or empty when it could not move.
std::string MoveToFinalName(const std::string& partPath, const std::string& folder, const std::string& name,
                            std::string& lastTarget)
{
    // The parts are joined as they stand, so folder must end in a separator. With folder "in/",
    // name "a" and seconds 1000 the tries are "in/a", "in/T1000a", "in/T1000-1a" and so on up to
    // "-999". lastTarget keeps the latest try for the caller's log message.
    lastTarget = folder + name;
    if (RenameWithoutReplacing(partPath, lastTarget))
        return lastTarget;
    // Only a taken name is worth another try; any other error would meet the next name as well.
    if (errno != EEXIST)
        return {};
    const long seconds = static_cast<long>(std::time(nullptr));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char stamp[48];
        if (attempt == 0)
            std::snprintf(stamp, sizeof stamp, "T%ld", seconds);
        else
            std::snprintf(stamp, sizeof stamp, "T%ld-%d", seconds, attempt);
        lastTarget = folder + stamp + name;
        if (RenameWithoutReplacing(partPath, lastTarget))
            return lastTarget;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Gives the final path, or an empty string when only the rename failed; other failures throw. No
// failure deletes the part file, so a later transfer of the same name can find it and try to
// resume.
std::string ReceiveFile(ITransferConnection& connection, const std::string& peerAddress, const std::string& folder,
                        const TransferReceiverSettings& settings, const TransferProgressCallback& progress)
{
    const int timeout = settings.timeoutSeconds;
    const std::time_t started = std::time(nullptr);
    // One deadline covers all reads of the announcement, on a clock that changes to the system
    // time do not move.
    const auto headerDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.headerTimeoutSeconds);
    // Each read of the announcement waits only for what is left of its time.
    auto headerTimeout = [&] {
        // Rounded up so that a remaining fraction does not become a time-out of 0: 2.3 seconds
        // left gives 3, and 0 or less means the time is over.
        const auto left =
            std::chrono::ceil<std::chrono::seconds>(headerDeadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            TARN_THROW(boost::format("No file announced within %d seconds") % settings.headerTimeoutSeconds);
        return static_cast<int>(std::min<long long>(left, timeout));
    };
    const std::uint32_t fileSize = ReadWord(connection, headerTimeout());
    const std::uint32_t nameLength = ReadWord(connection, headerTimeout());
    // Checked before the string is allocated, because the length comes straight from the peer.
    if (nameLength > TarnXfer::kMaxNameLength)
        TARN_THROW(boost::format("Received name length %u exceeds %u bytes") % nameLength % TarnXfer::kMaxNameLength);
    std::string rawName(nameLength, '\0');
    if (nameLength > 0)
        connection.ReadExact(rawName.data(), nameLength, headerTimeout());

    const ReceivedName received = ParseReceivedName(rawName);
    if (received.name.empty())
        TARN_THROW(boost::format("Refused file name [%s]") % LogPrintable(rawName));
    const bool blockChecks = received.version == 25;
    // The address in front keeps files of the same name from different peers apart.
    const std::string name = peerAddress + "." + received.name;
    LogMessage("INFO: Receiving V%.2f File [%s]", received.version / 10.0, name.c_str());

    const std::string partPath = folder + name + ".incoming";
    // A transfer file carries patient images: owner-only, as the viewer cache.
    const int partFd = ::open(partPath.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, kOwnerOnlyFileMode);
    FileHandle part(partFd >= 0 ? ::fdopen(partFd, "a+b") : nullptr, &std::fclose);
    if (!part) {
        // fdopen takes the descriptor over only when it succeeds, so after its failure the
        // descriptor must be closed by hand.
        if (partFd >= 0)
            ::close(partFd);
        TARN_THROW(boost::format("Unable to Open Tarn File [%s]") % partPath);
    }
    // Two transfers of one name from one peer would interleave their blocks in the same part file.
    if (::flock(::fileno(part.get()), LOCK_EX | LOCK_NB) != 0)
        TARN_THROW(boost::format("Tarn File is being received already [%s]") % partPath);

    const long long partSize = FileSizeOf(part.get());
    // Version 30 always starts afresh. A part longer than the announced size cannot belong to this
    // file, and the upper bound also makes the later casts of partSize to 32 bits lossless.
    bool resume = received.version != 30 && partSize > 0 && partSize <= static_cast<long long>(fileSize);
    const std::uint32_t baseStatus = blockChecks ? TarnXfer::kStatusBlockChecks : 0;
    WriteWord(connection, baseStatus | (resume ? TarnXfer::kStatusResume : 0), timeout);

    std::uint32_t receivedCount = 0;
    if (resume) {
        LogMessage("INFO: Checking Existing File");
        std::uint32_t ownCrc = 0;
        const bool readable = settings.partChecksum ? settings.partChecksum(part.get(), partSize, ownCrc)
                                                    : StreamCrc(part.get(), partSize, ownCrc);
        if (!readable) {
            // The sender still expects a count and answers with a CRC: offering 0 bytes keeps both in
            // step, and the restart status that follows tells it to send everything.
            LogMessage("WARNING: Unable to read whole file, Restarting");
            WriteWord(connection, 0, timeout);
            ReadWord(connection, timeout);
            resume = false;
        } else {
            // The sender answers the count with the CRC of its own first partSize bytes; only an
            // equal CRC lets the transfer go on from there.
            WriteWord(connection, static_cast<std::uint32_t>(partSize), timeout);
            const std::uint32_t senderCrc = ReadWord(connection, timeout);
            if (senderCrc == ownCrc) {
                receivedCount = static_cast<std::uint32_t>(partSize);
            } else {
                LogMessage("WARNING: Checksum Failed Restarting");
                resume = false;
            }
        }
        // The second status settles the matter: the resume bit is repeated when the part was
        // accepted and dropped when everything is to be sent again.
        WriteWord(connection, baseStatus | (resume ? TarnXfer::kStatusResume : 0), timeout);
    }
    // Also reached when the size could not be read (-1). Old bytes must be gone before the writer
    // starts at offset 0.
    if (!resume && partSize != 0) {
        if (::ftruncate(::fileno(part.get()), 0) != 0)
            TARN_THROW(boost::format("Unable to empty Tarn File [%s]") % partPath);
    }

    // The order of these locals matters. The decoder keeps a reference to the cipher, and the
    // writer uses the blocks and the descriptor. Being declared last, the writer is destroyed
    // first and joins its thread before any of them goes, also when an exception leaves the
    // function.
    CBlowfish cipher;
    cipher.SetKey(reinterpret_cast<const unsigned char*>(settings.key.data()), settings.key.size());

    CParallelBlockDecoder decoder(cipher, settings.decoderHelpers);
    // Two blocks: one being written while the next is received into the other.
    std::vector<unsigned char> blocks[2] = {std::vector<unsigned char>(TarnXfer::kMaxBlockLength),
                                            std::vector<unsigned char>(TarnXfer::kMaxBlockLength)};
    int current = 0;
    CPartFileWriter writer(::fileno(part.get()), receivedCount);
    double lastLogged = Percentage(receivedCount, fileSize);
    std::uint32_t length = ReadWord(connection, timeout);
    while (length != 0) {
        const double percentage = Percentage(receivedCount, fileSize);
        // The cipher works on whole 8-byte blocks, and the buffers hold kMaxBlockLength bytes, so
        // both are checked before anything is read into them.
        if (length % 8 != 0 || length > TarnXfer::kMaxBlockLength)
            TARN_THROW("Received Illegal Number of Bytes");
        // Added in 64 bits because a 32-bit sum could wrap: 0xFFFFFFF8 + 16 would give 8 and pass
        // the test.
        if (static_cast<std::uint64_t>(receivedCount) + length > fileSize)
            TARN_THROW(boost::format("Received 0x%x from 0x%x bytes of file") %
                       (static_cast<std::uint64_t>(receivedCount) + length) % fileSize);
        // Measured from the last logged value, not in fixed tens: after a message at 12% the next
        // comes at 22% or later.
        if (percentage - lastLogged >= 10.0) {
            LogMessage("INFO: Received %.02f%% of file [%ld]", percentage, static_cast<long>(receivedCount));
            lastLogged = percentage;
        }
        std::vector<unsigned char>& block = blocks[current];
        connection.ReadExact(block.data(), length, timeout);
        const std::uint32_t crc = decoder.DecipherAndCrc(block.data(), length);

        bool keep = true;
        if (blockChecks) {
            const std::uint32_t senderCrc = ReadWord(connection, timeout);
            // The CRC is that of the deciphered bytes. A refused block leaves receivedCount and
            // current alone, so the next block read goes into the same buffer and takes the same
            // place in the file.
            keep = crc == senderCrc;
            WriteWord(connection, keep ? TarnXfer::kBlockGood : TarnXfer::kBlockRefused, timeout);
        }
        if (keep) {
            // Write returns once the block before is on file, which frees the other buffer for the
            // next read. This one now belongs to the writer, so current must change before
            // anything more is received.
            writer.Write(block.data(), length);
            current = 1 - current;
            receivedCount += length;
            if (progress)
                progress(fileSize, receivedCount, {});
        }
        length = ReadWord(connection, timeout);
    }

    // Brings out a failure of the last block, which no further Write would report, and ensures
    // that the fsync below covers every block.
    writer.Finish();
    const long seconds = static_cast<long>(std::time(nullptr) - started);
    if (seconds > 0)
        LogMessage("INFO: Transfer Speed %.02f kb/s [%ld s]", fileSize / 1024.0 / seconds, seconds);
    else
        LogMessage("INFO: Transfer Instantenious");

    // The sender may end with a length of 0 too early; the part file then keeps its incoming name.
    if (receivedCount != fileSize)
        TARN_THROW(boost::format("Received 0x%x from 0x%x bytes of file") % receivedCount % fileSize);

    // The final name must never stand for a file that a crash could still leave short.
    if (::fsync(::fileno(part.get())) != 0)
        TARN_THROW("failed writing data to disk");
    part.reset();
    std::string target;
    std::string finalPath = MoveToFinalName(partPath, folder, name, target);
    if (finalPath.empty())
        LogMessage("ERROR: Failed To Rename File [%s -> %s]", partPath.c_str(), target.c_str());
    return finalPath;
}

} // namespace

unsigned DefaultDecoderHelpers()
{
    return CParallelBlockDecoder::DefaultHelpers();
}

// Takes the version from the last byte and the bare file name from the rest. For "\dir\a.dat"
// followed by a byte of 2 the version is 25 and the name "a.dat". A name that is not acceptable is
// left unset, which ReceiveFile refuses.
ReceivedName ParseReceivedName(std::string raw)
{
    ReceivedName result;
    if (!raw.empty()) {
        const unsigned char marker = static_cast<unsigned char>(raw.back());
        // Any marker other than 2 or 3 means version 20, and the byte is dropped from the name all
        // the same.
        result.version = marker == 2 ? 25 : marker == 3 ? 30 : 20;
        raw.pop_back();
    }
    if (!raw.empty() && raw.front() == '\\')
        raw.erase(0, 1);
    const std::size_t separator = raw.find_last_of("\\/");
    if (separator != std::string::npos)
        raw.erase(0, separator + 1);
    // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and be
    // taken for control characters.
    for (unsigned char c : raw) {
        if (c < 0x20 || c == 0x7f)
            return result;
    }
    if (IsPlainName(raw))
        result.name = raw;
    return result;
}

// Exceptions from the transfer and from onFile are logged here and go no further. After a failed
// transfer finalPath stays empty, so onFile is called only for a file that has reached its final
// name.
void rcvtarnxferV2_f(const std::shared_ptr<ITransferConnection>& connection, const std::string& peerAddress,
                     const std::string& folder, const TransferReceiverSettings& settings,
                     const TransferProgressCallback& progress, const TransferFileCallback& onFile)
{
    SetThreadName("TarnXFERv2Receiver");
    LogText(("INFO: Tarn Connection from [" + peerAddress + "]").c_str());
    if (!connection)
        return;
    if (boost::this_thread::interruption_requested()) {
        connection->Close();
        return;
    }
    std::string finalPath;
    try {
        finalPath = ReceiveFile(*connection, peerAddress, folder, settings, progress);
    } catch (...) {
        LogCurrentException();
    }
    // The sender is not kept waiting through the import.
    connection->Close();
    if (!finalPath.empty() && onFile) {
        try {
            onFile(finalPath, folder);
        } catch (...) {
            LogCurrentException();
        }
    }
}

// Deciphers one received block and computes the CRC-32 of its plain bytes, spread over a few threads.
// Blowfish is slow and the protocol waits for the answer to every block before the next one is sent, so
// the time spent on a block is what limits a transfer's rate.
#pragma once

#include "common/transfer/Blowfish.h"
#include "common/transfer/Crc32.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class CParallelBlockDecoder {
public:
    // Below this many bytes a block is not worth splitting.
    static constexpr std::size_t kMinSplit = 4096;
    // Pieces per thread: a block is cut finer than the threads, so that whoever is running takes the next
    // piece and a helper the scheduler has not woken yet holds nobody up.
    static constexpr std::size_t kPiecesPerThread = 4;

    // helpers: threads besides the caller's (0 does everything on the caller's thread).
    CParallelBlockDecoder(const CBlowfish& cipher, unsigned helpers);
    CParallelBlockDecoder(const CParallelBlockDecoder&) = delete;
    CParallelBlockDecoder& operator=(const CParallelBlockDecoder&) = delete;
    ~CParallelBlockDecoder();

    // Deciphers length bytes in place (a multiple of 8) and gives the CRC-32 of the plain bytes.
    std::uint32_t DecipherAndCrc(unsigned char* data, std::size_t length);

    // Helpers for a receiver on this machine: none on one or two cores, one with AVX-512, else up to three.
    static unsigned DefaultHelpers();

private:
    struct Piece {
        unsigned char* data = nullptr;
        std::size_t length = 0;
        std::uint32_t crc = 0;
        // Kept while the lengths repeat, as they do for every full block.
        CCrc32Shift shift;
    };
    // Takes pieces of the current block until none is left.
    void WorkPieces();
    void Helper();

    const CBlowfish& m_cipher;
    std::vector<Piece> m_pieces;
    std::vector<std::thread> m_helpers;
    // The next piece to take and the count of pieces done; m_next stays at or past the piece count between
    // blocks, so a helper that wakes late takes nothing.
    std::atomic<std::size_t> m_next;
    std::atomic<std::size_t> m_done{0};
    // Waiting threads sleep on these rather than spin or yield: on a busy machine a spinning helper takes
    // the core that the receiver's own thread or the sender needs.
    std::mutex m_mutex;
    std::condition_variable m_handedOut;
    std::condition_variable m_finished;
    // Counts the blocks handed out, so that a helper wakes once per block.
    std::uint64_t m_generation = 0;
    bool m_stop = false;
};

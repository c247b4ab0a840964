// Deciphers one received block and computes the CRC-32 of its plain bytes, spread over a few threads.
// Blowfish is slow and the protocol waits for the answer to every block before the next one is sent, so
// the time spent on a block is what limits a transfer's rate.
#pragma once

#include "common/transfer/Blowfish.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

// CRC-32 (the standard one) of the concatenation of two pieces, from the CRC of each and the second's length.
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::size_t secondLength);

class CParallelBlockDecoder {
public:
    // Below this many bytes a block is not worth splitting.
    static constexpr std::size_t kMinSplit = 4096;

    // helpers: threads besides the caller's (0 does everything on the caller's thread).
    CParallelBlockDecoder(const CBlowfish& cipher, unsigned helpers);
    CParallelBlockDecoder(const CParallelBlockDecoder&) = delete;
    CParallelBlockDecoder& operator=(const CParallelBlockDecoder&) = delete;
    ~CParallelBlockDecoder();

    // Deciphers length bytes in place (a multiple of 8) and gives the CRC-32 of the plain bytes.
    std::uint32_t DecipherAndCrc(unsigned char* data, std::size_t length);

    // Helpers for a receiver on this machine: up to 3, fewer on small machines.
    static unsigned DefaultHelpers();

private:
    struct Part {
        unsigned char* data = nullptr;
        std::size_t length = 0;
        std::uint32_t crc = 0;
        // The linear map that moves a CRC past shiftLength zero bytes, kept while the lengths repeat.
        std::size_t shiftLength = 0;
        std::uint32_t shift[32] = {};
    };
    void Work(std::size_t index);
    void Helper(std::size_t index);

    const CBlowfish& m_cipher;
    std::vector<Part> m_parts;
    std::vector<std::thread> m_helpers;
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<unsigned> m_pending{0};
    std::atomic<bool> m_stop{false};
};

// The Blowfish block cipher in electronic-codebook use over 8-byte blocks. Each block is read as two
// 32-bit words in little-endian byte order, which is the order the sending servers use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class CBlowfish {
public:
    static constexpr std::size_t kBlockSize = 8;
    static constexpr std::size_t kMinKeyLength = 4;
    static constexpr std::size_t kMaxKeyLength = 56;

    CBlowfish();
    CBlowfish(const CBlowfish&) = delete;
    CBlowfish& operator=(const CBlowfish&) = delete;
    virtual ~CBlowfish() = default;

    // The published key schedule; the key bytes enter most significant first. Throws for a length
    // outside 4 to 56 bytes.
    void SetKey(const unsigned char* key, std::size_t length);

    void Encipher(std::uint32_t& left, std::uint32_t& right) const;
    void Decipher(std::uint32_t& left, std::uint32_t& right) const;

    // The ways of deciphering many blocks: the portable one, and those with vector table look-ups where
    // the processor has them. All give the same bytes.
    enum class Path { Portable, Avx2, Avx512 };
    static bool Supports(Path path);

    // Deciphers length bytes (a multiple of 8; anything else throws and touches nothing) the fastest way
    // this processor allows. Input and output may be the same buffer.
    void DecipherBuffer(const unsigned char* input, unsigned char* output, std::size_t length) const;
    // The same by the given path, which must be supported.
    void DecipherBuffer(const unsigned char* input, unsigned char* output, std::size_t length, Path path) const;

private:
    std::uint32_t Round(std::uint32_t x) const;
    // Deciphers Lanes independent blocks side by side.
    template <std::size_t Lanes>
    void DecipherLanes(std::uint32_t* left, std::uint32_t* right) const;

    // On the heap: one cipher lives per connection, on a thread's stack frame.
    std::unique_ptr<std::array<std::uint32_t, 18>> m_p;
    std::unique_ptr<std::array<std::array<std::uint32_t, 256>, 4>> m_s;
};

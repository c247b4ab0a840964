// The MD5 message digest (RFC 1321): the anonymiser's pseudonym of a patient ID.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class MD5 {
public:
    MD5() { init(); }
    // Starts a new digest (RFC 1321 initial state, not finalized).
    void init();
    // Adds bytes; on a finalized digest it reports the misuse on standard error and does nothing.
    void update(const void* bytes, std::size_t count);
    void update(std::string_view text) { update(text.data(), text.size()); }
    // Pads, appends the bit count and stores the digest; a second call does nothing.
    void finalize();
    // 32 lower-case hexadecimal digits; empty (with a message on standard error) before finalize.
    std::string hex_digest() const;

private:
    void transform(const std::uint8_t block[64]);

    std::array<std::uint32_t, 4> m_state{};
    std::array<std::uint32_t, 2> m_count{}; // bits processed, low word first
    std::array<std::uint8_t, 64> m_buffer{};
    std::array<std::uint8_t, 16> m_digest{};
    bool m_finalized = false;
};

// The hex digest of a text in one call.
std::string Md5Hex(std::string_view text);

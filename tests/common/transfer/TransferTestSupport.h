// The sending side of the transfer protocol, scripted in memory for receiver tests: the sender's bytes
// are known in advance because the test knows what the receiver will answer.
#pragma once

#include "common/Log.h"
#include "common/TarnException.h"
#include "common/transfer/Blowfish.h"
#include "common/transfer/TransferConnection.h"
#include "support/TempDir.h"

#include <boost/crc.hpp>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Default key of SenderScript. A receiver under test must be given the same 24 characters, or it
// deciphers the blocks to other bytes and their CRCs no longer match.
inline const std::string kTestKey = "0123456789abcdefghijklmn";

// Plays the input back in order whatever the receiver writes, so a test that expects a different
// answer needs a different script. The timeouts are ignored: running out of input shows as an
// exception, never as a wait.
class ScriptedConnection : public ITransferConnection {
public:
    explicit ScriptedConnection(std::string input) : m_input(std::move(input)) {}
    void ReadExact(void* buffer, std::size_t count, int) override
    {
        // m_position never passes the input's size, so the subtraction cannot wrap. With 6 bytes
        // of input and 4 read, asking for 4 more compares 4 > 2 and throws before anything is
        // copied or the position moves.
        if (count > m_input.size() - m_position)
            TARN_THROW("Receive: Connection Closed");
        std::memcpy(buffer, m_input.data() + m_position, count);
        m_position += count;
    }
    std::size_t WriteAll(const void* bytes, std::size_t count, int) override
    {
        m_output.append(static_cast<const char*>(bytes), count);
        return count;
    }
    void Close() override { m_closed = true; }

    // The 32-bit words the receiver sent.
    std::vector<std::uint32_t> Replies() const
    {
        // The division drops an incomplete last word: 10 bytes of output give 2 words.
        std::vector<std::uint32_t> words(m_output.size() / 4);
        std::memcpy(words.data(), m_output.data(), words.size() * 4);
        return words;
    }
    bool Closed() const { return m_closed; }
    // False when the receiver stopped before the end of the script, which a test of an early
    // refusal can check.
    bool Consumed() const { return m_position == m_input.size(); }

private:
    std::string m_input;
    std::size_t m_position = 0;
    std::string m_output;
    bool m_closed = false;
};

inline std::uint32_t Crc32(const std::string& bytes)
{
    boost::crc_32_type sum;
    sum.process_bytes(bytes.data(), bytes.size());
    return sum.checksum();
}

// Builds what a sender writes.
class SenderScript {
public:
    explicit SenderScript(const std::string& key = kTestKey)
    {
        m_cipher.SetKey(reinterpret_cast<const unsigned char*>(key.data()), key.size());
    }
    SenderScript& Word(std::uint32_t value)
    {
        // Least significant byte first on any host: 0x01020304 is appended as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>(value >> (8 * i)));
        return *this;
    }
    SenderScript& Header(std::uint32_t size, const std::string& name)
    {
        Word(size).Word(static_cast<std::uint32_t>(name.size()));
        m_bytes += name;
        return *this;
    }
    // One block: length, enciphered bytes and, with checks, the CRC of the plain bytes (or a given one).
    SenderScript& Block(const std::string& plain, bool withCrc, std::uint32_t crcDelta = 0)
    {
        // Length and CRC both describe the plain bytes. A non-zero crcDelta spoils just the
        // checksum, so a test can send a block that deciphers well and still fails its check.
        Word(static_cast<std::uint32_t>(plain.size()));
        m_bytes += Encipher(plain);
        if (withCrc)
            Word(Crc32(plain) + crcDelta);
        return *this;
    }
    SenderScript& Blocks(const std::string& data, std::size_t from, bool withCrc, std::size_t blockSize = 4096)
    {
        // from is the offset at which a resumed transfer goes on. For 10000 bytes from 4096 this
        // writes blocks of 4096 and 1808 bytes; from at or past the end writes none.
        for (std::size_t at = from; at < data.size(); at += blockSize)
            Block(data.substr(at, blockSize), withCrc);
        return *this;
    }
    SenderScript& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    std::string Encipher(const std::string& plain) const
    {
        std::string out = plain;
        // Only whole groups of 8 bytes are enciphered and the rest stays plain: of 20 bytes the
        // first 16 change and the last 4 do not. The output therefore keeps the length that Block
        // announces.
        for (std::size_t at = 0; at + 8 <= out.size(); at += 8) {
            std::uint32_t words[2];
            std::memcpy(words, out.data() + at, 8);
            m_cipher.Encipher(words[0], words[1]);
            std::memcpy(out.data() + at, words, 8);
        }
        return out;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    CBlowfish m_cipher;
    std::string m_bytes;
};

// Repeatable test data: the same count and seed give the same bytes. With seed 1 the first state
// is 1103527590, and its bits 16 to 23 give the byte 0xC6.
inline std::string PatternBytes(std::size_t count, unsigned seed = 1)
{
    std::string bytes(count, '\0');
    std::uint32_t state = seed;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

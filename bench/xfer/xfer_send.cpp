// A TarnXFERv2 sender for the benchmark: pushes one file in 32 KiB blocks with block checks (version 2.5),
// as fast as the receiver answers. It prints "ready" when its blocks are enciphered and starts sending
// at the next line of standard input. Usage: xfer_send <host> <port> <name> <file>; key in TARN_XFER_KEY.
#include "common/LittleEndian.h"
#include "common/transfer/Blowfish.h"
#include "network/BlockingSocket.h"

#include <boost/crc.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

constexpr int kTimeout = 60;
constexpr std::size_t kBlock = 32768;

void SendWord(CBlockingSocket& socket, std::uint32_t value)
{
    unsigned char bytes[4];
    mervok::tarn::WriteLittleEndian32(bytes, value);
    if (socket.Write(bytes, 4, kTimeout) != 4)
        throw std::runtime_error("send failed");
}

std::uint32_t ReadWord(CBlockingSocket& socket)
{
    unsigned char bytes[4];
    socket._Read(bytes, 4, kTimeout);
    return mervok::tarn::ReadLittleEndian32(bytes);
}

void Encipher(const CBlowfish& cipher, unsigned char* data, std::size_t length)
{
    for (std::size_t at = 0; at < length; at += 8) {
        std::uint32_t words[2];
        std::memcpy(words, data + at, 8); // little-endian words on the wire (and on this machine)
        cipher.Encipher(words[0], words[1]);
        std::memcpy(data + at, words, 8);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || !std::getenv("TARN_XFER_KEY")) {
        std::cerr << "usage: TARN_XFER_KEY=... xfer_send <host> <port> <name> <file>\n";
        return 2;
    }
    const std::string key = std::getenv("TARN_XFER_KEY");
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(argv[4], "rb"), &std::fclose);
    if (!file) {
        std::cerr << "cannot open " << argv[4] << "\n";
        return 1;
    }
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    try {
        CBlowfish cipher;
        cipher.SetKey(reinterpret_cast<const unsigned char*>(key.data()), key.size());
        CBlockingSocket socket;
        socket.Create();
        socket.Connect(CBlockingSocket::GetHostByName(argv[1], static_cast<unsigned short>(std::atoi(argv[2]))));
        std::string name = std::string(argv[3]) + '\x02';
        SendWord(socket, static_cast<std::uint32_t>(size));
        SendWord(socket, static_cast<std::uint32_t>(name.size()));
        socket.Write(name.data(), name.size(), kTimeout);
        if (ReadWord(socket) & 1) {
            std::cerr << "the receiver holds a part of this file; remove it first\n";
            return 1;
        }
        // Every block is enciphered before the first is sent, so the figures measure the receiver.
        std::vector<unsigned char> wire;
        wire.reserve(static_cast<std::size_t>(size) + (static_cast<std::size_t>(size) / kBlock + 1) * 8);
        std::vector<unsigned char> plain(kBlock);
        std::size_t length;
        while ((length = std::fread(plain.data(), 1, kBlock, file.get())) > 0) {
            boost::crc_32_type crc;
            crc.process_bytes(plain.data(), length);
            const std::size_t at = wire.size();
            wire.resize(at + length + 8);
            const std::uint32_t header = static_cast<std::uint32_t>(length), sum = crc.checksum();
            std::memcpy(wire.data() + at, &header, 4);
            std::memcpy(wire.data() + at + 4, plain.data(), length);
            Encipher(cipher, wire.data() + at + 4, length);
            std::memcpy(wire.data() + at + 4 + length, &sum, 4);
        }
        std::cout << "ready" << std::endl;
        std::string go;
        std::getline(std::cin, go);
        for (std::size_t at = 0; at < wire.size();) {
            std::uint32_t blockLength;
            std::memcpy(&blockLength, wire.data() + at, 4);
            // Plain system calls here: the sender's own overhead is not what is measured.
            for (;;) {
                if (::send(socket.GetSocket(), wire.data() + at, blockLength + 8, MSG_NOSIGNAL) !=
                    static_cast<ssize_t>(blockLength + 8))
                    throw std::runtime_error("send failed");
                std::uint32_t reply = 0;
                if (::recv(socket.GetSocket(), &reply, 4, MSG_WAITALL) != 4)
                    throw std::runtime_error("no reply");
                if (reply == 160)
                    break;
            }
            at += blockLength + 8;
        }
        SendWord(socket, 0);
        char byte;
        try {
            socket.Receive(&byte, 1, kTimeout);
        } catch (const CBlockingSocketException&) {
            // the receiver closes when it has the file
        }
    } catch (const std::exception& e) {
        std::cerr << "xfer_send: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

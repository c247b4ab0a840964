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
#include <unistd.h>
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
        // Every block is enciphered before the first is sent, so the figures measure the receiver. The
        // enciphered blocks wait in a file, read back one at a time into one buffer as a plain copy reads its
        // file: sent from a gigabyte held in memory, every block would cost the sender's kernel a walk through
        // memory it has not touched for a while, and that, not the receiver, would set the pace.
        const std::string wirePath = std::string(argv[4]) + ".wire";
        std::unique_ptr<FILE, decltype(&std::fclose)> wire(std::fopen(wirePath.c_str(), "w+b"), &std::fclose);
        if (!wire) {
            std::cerr << "cannot write " << wirePath << "\n";
            return 1;
        }
        std::remove(wirePath.c_str()); // gone when closed; the open handle keeps it until then
        std::vector<unsigned char> record(kBlock + 8);
        std::size_t length;
        while ((length = std::fread(record.data() + 4, 1, kBlock, file.get())) > 0) {
            boost::crc_32_type crc;
            crc.process_bytes(record.data() + 4, length);
            const std::uint32_t header = static_cast<std::uint32_t>(length), sum = crc.checksum();
            std::memcpy(record.data(), &header, 4);
            Encipher(cipher, record.data() + 4, length);
            std::memcpy(record.data() + 4 + length, &sum, 4);
            if (std::fwrite(record.data(), 1, length + 8, wire.get()) != length + 8)
                throw std::runtime_error("cannot write the enciphered blocks");
        }
        if (std::fflush(wire.get()) != 0)
            throw std::runtime_error("cannot write the enciphered blocks");
        std::cout << "ready" << std::endl;
        std::string go;
        std::getline(std::cin, go);
        const int wireFd = ::fileno(wire.get());
        for (off_t at = 0;;) {
            std::uint32_t blockLength;
            if (::pread(wireFd, &blockLength, 4, at) != 4)
                break;
            const std::size_t size = blockLength + 8;
            if (::pread(wireFd, record.data(), size, at) != static_cast<ssize_t>(size))
                throw std::runtime_error("cannot read the enciphered blocks");
            // Plain system calls here: the sender's own overhead is not what is measured.
            for (;;) {
                if (::send(socket.GetSocket(), record.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size))
                    throw std::runtime_error("send failed");
                std::uint32_t reply = 0;
                if (::recv(socket.GetSocket(), &reply, 4, MSG_WAITALL) != 4)
                    throw std::runtime_error("no reply");
                if (reply == 160)
                    break;
            }
            at += static_cast<off_t>(size);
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

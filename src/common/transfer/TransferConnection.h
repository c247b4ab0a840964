// What the transfer receiver needs of its connection: exact reads and whole writes with a time-out.
// The network layer adapts its sockets to it; tests and fuzzers feed the receiver from memory.
#pragma once

#include <cstddef>
#include <string>

class ITransferConnection {
public:
    virtual ~ITransferConnection() = default;
    // Reads exactly count bytes or throws (time-out, closed connection).
    virtual void ReadExact(void* buffer, std::size_t count, int timeoutSeconds) = 0;
    // Sends all bytes; gives the count sent before a failure, never throws.
    virtual std::size_t WriteAll(const void* bytes, std::size_t count, int timeoutSeconds) = 0;
    virtual void Close() = 0;
};

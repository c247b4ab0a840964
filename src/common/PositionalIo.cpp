/*
 * Both entry points wrap their system call in a lambda and share one loop, which passes the offset
 * with each call, so the descriptor's own file position is neither used nor moved.
 */
#include "common/PositionalIo.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Repeats `transfer` (pread or pwrite) until count bytes have gone, each time from where the last one stopped.
template <typename Byte, typename Transfer>
bool TransferAllAt(Byte* bytes, std::size_t count, std::uint64_t offset, const Transfer& transfer)
{
    while (count > 0) {
        const ssize_t done = transfer(bytes, count, static_cast<off_t>(offset));
        // An interrupted call moved nothing, so the same range is tried again.
        if (done < 0 && errno == EINTR)
            continue;
        // Zero must end the loop too: a read gives it at the end of the file, and repeating it
        // would never finish.
        if (done <= 0)
            return false;
        bytes += done;
        offset += static_cast<std::uint64_t>(done);
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace

bool ReadAllAt(int fd, void* data, std::size_t count, std::uint64_t offset)
{
    return TransferAllAt(static_cast<unsigned char*>(data), count, offset,
                         [fd](unsigned char* p, std::size_t n, off_t at) { return ::pread(fd, p, n, at); });
}

bool WriteAllAt(int fd, const void* data, std::size_t count, std::uint64_t offset)
{
    return TransferAllAt(static_cast<const unsigned char*>(data), count, offset,
                         [fd](const unsigned char* p, std::size_t n, off_t at) { return ::pwrite(fd, p, n, at); });
}

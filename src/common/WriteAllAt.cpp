/*
 * Repeats pwrite until the buffer is written, moving pointer, offset and count on by what each
 * call wrote; the descriptor's own file position is not used.
 */
#include "common/WriteAllAt.h"

#include <cerrno>
#include <unistd.h>

bool WriteAllAt(int fd, const void* data, std::size_t count, std::uint64_t offset)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (count > 0) {
        const ssize_t put = ::pwrite(fd, bytes, count, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying without progress might never end.
        if (put <= 0)
            return false;
        bytes += put;
        offset += static_cast<std::uint64_t>(put);
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

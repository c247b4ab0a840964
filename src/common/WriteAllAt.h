// Writes a whole buffer to a file descriptor at an offset, through short writes and interruptions.
#pragma once

#include <cstddef>
#include <cstdint>

// False when a write fails or writes nothing (errno tells why); the file may then hold part of the bytes.
bool WriteAllAt(int fd, const void* data, std::size_t count, std::uint64_t offset);

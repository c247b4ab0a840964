// Reading and writing a whole buffer at an offset of a file descriptor, through short transfers and
// interruptions.
#pragma once

#include <cstddef>
#include <cstdint>

// False when a read fails or finds the file ending before count bytes (errno tells why after a failure).
bool ReadAllAt(int fd, void* data, std::size_t count, std::uint64_t offset);
// False when a write fails or writes nothing (errno tells why); the file may then hold part of the bytes.
bool WriteAllAt(int fd, const void* data, std::size_t count, std::uint64_t offset);

/*
 * Implements the byte streams over a file descriptor and over a vector. Reads name their offset
 * and appends go to the current end, so neither depends on a shared file position.
 */
#include "dicom/pixel/ByteStream.h"

#include "common/PositionalIo.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mervok::tarn {

CFileByteStream::CFileByteStream(const std::filesystem::path& path, Mode mode)
{
    // Create mode empties a file that already exists, and a new one is accessible to its owner
    // only.
    int flags = mode == Mode::Read ? O_RDONLY : (O_RDWR | O_CREAT | O_TRUNC);
    m_fd.Reset(::open(path.c_str(), flags | O_CLOEXEC, 0600));
}

std::uint64_t CFileByteStream::Size() const
{
    struct stat st {};
    if (!m_fd.Valid() || ::fstat(m_fd.Get(), &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

bool CFileByteStream::ReadAt(std::uint64_t offset, void* out, std::size_t count) const
{
    return m_fd.Valid() && ReadAllAt(m_fd.Get(), out, count, offset);
}

bool CFileByteStream::Append(const void* bytes, std::size_t count)
{
    if (!Good())
        return false;
    if (!WriteAllAt(m_fd.Get(), bytes, count, Size())) {
        // The failure sticks: Good() stays false and later appends are refused, while ReadAt,
        // which looks only at the descriptor, can still be used.
        m_failed = true;
        return false;
    }
    return true;
}

bool CFileByteStream::Flush()
{
    return Good();
}

void CFileByteStream::Close()
{
    m_fd.Reset();
}

bool CVectorByteStream::ReadAt(std::uint64_t offset, void* out, std::size_t count) const
{
    // The count is compared with what remains after the offset, because offset + count could wrap.
    // With 10 bytes, offset 8 and count 3, 3 > 2 refuses the read.
    if (m_bytes == nullptr || offset > m_bytes->size() || count > m_bytes->size() - offset)
        return false;
    if (count > 0)
        std::memcpy(out, m_bytes->data() + offset, count);
    return true;
}

bool CVectorByteStream::Append(const void* bytes, std::size_t count)
{
    if (m_bytes == nullptr)
        return false;
    auto* p = static_cast<const std::uint8_t*>(bytes);
    m_bytes->insert(m_bytes->end(), p, p + count);
    return true;
}

} // namespace mervok::tarn

// Seekable byte streams behind pixel data: a file (read-only window or a spool file we write) or a byte vector.
#pragma once

#include "common/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace mervok::tarn {

class CByteStream {
public:
    virtual ~CByteStream() = default;
    virtual bool Good() const = 0;
    virtual std::uint64_t Size() const = 0;
    // Exactly `count` bytes from `offset`, or false.
    virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const = 0;
    virtual bool Append(const void* bytes, std::size_t count) = 0;
    virtual bool Flush() = 0;
    virtual void Close() = 0;
};

class CFileByteStream : public CByteStream {
public:
    enum class Mode { Read, CreateReadWrite };
    CFileByteStream(const std::filesystem::path& path, Mode mode);
    CFileByteStream(const CFileByteStream&) = delete;
    CFileByteStream& operator=(const CFileByteStream&) = delete;

    bool Good() const override { return m_fd.Valid() && !m_failed; }
    std::uint64_t Size() const override;
    bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const override;
    bool Append(const void* bytes, std::size_t count) override;
    bool Flush() override;
    void Close() override;

private:
    UniqueFd m_fd;
    bool m_failed = false;
};

// Over a caller's vector (which must outlive the stream) or over one the stream shares.
class CVectorByteStream : public CByteStream {
public:
    explicit CVectorByteStream(std::vector<std::uint8_t>& bytes) : m_bytes(&bytes) {}
    explicit CVectorByteStream(std::shared_ptr<std::vector<std::uint8_t>> bytes)
        : m_owned(std::move(bytes)),
          m_bytes(m_owned.get())
    {}

    bool Good() const override { return m_bytes != nullptr; }
    std::uint64_t Size() const override { return m_bytes ? m_bytes->size() : 0; }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const override;
    bool Append(const void* bytes, std::size_t count) override;
    bool Flush() override { return Good(); }
    void Close() override {}
    const std::vector<std::uint8_t>& Bytes() const { return *m_bytes; }

private:
    std::shared_ptr<std::vector<std::uint8_t>> m_owned;
    std::vector<std::uint8_t>* m_bytes;
};

} // namespace mervok::tarn

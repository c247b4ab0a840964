/*
 * Decodes a pushed transfer file from front to back and converts its header to and from raw bytes.
 * ReadHeader must run once before NextImage, because it sets the record size for the file's
 * version and leaves the position at the first image record. Damage in the magic, version or
 * header throws, while a cut-short extra text or image just ends the reading. The expected image
 * count is only logged here; the end of the data decides when the images stop.
 */
#include "service/transfer/TransferFile.h"

#include "common/LittleEndian.h"
#include "common/Log.h"
#include "common/TarnException.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

using mervok::tarn::ReadLittleEndian32;
using mervok::tarn::WriteLittleEndian32;

// Stops at the first zero byte or at the limit, and N - 1 keeps room for the terminator even when
// the raw field is full.
template <std::size_t N>
void CopyText(const unsigned char* from, std::size_t limit, std::array<char, N>& to)
{
    to.fill('\0');
    const std::size_t count = std::min(limit, N - 1);
    for (std::size_t i = 0; i < count && from[i] != 0; ++i)
        to[i] = static_cast<char>(from[i]);
}

} // namespace

void TransferFileHeader::Init()
{
    *this = TransferFileHeader();
    checkValue = kCheckValue;
}

// Needs kSize readable bytes. Fixed offsets and explicit little-endian reads keep the layout
// independent of struct padding and the host's byte order. The check value is copied, not tested;
// ReadHeader does that.
TransferFileHeader TransferFileHeader::FromBytes(const unsigned char* raw)
{
    TransferFileHeader header;
    std::memcpy(header.text1.data(), raw, 64);
    std::memcpy(header.text2.data(), raw + 64, 64);
    header.imagesExpected = static_cast<std::int32_t>(ReadLittleEndian32(raw + 128));
    std::memcpy(header.text3.data(), raw + 132, 64);
    std::memcpy(header.text4.data(), raw + 196, 64);
    header.firstExtraText = raw[260];
    header.secondExtraText = raw[261];
    header.reserved = {raw[262], raw[263]};
    header.checkValue = ReadLittleEndian32(raw + 264);
    return header;
}

// The offsets mirror FromBytes, so a change to one needs the same change in the other.
std::array<unsigned char, TransferFileHeader::kSize> TransferFileHeader::ToBytes() const
{
    std::array<unsigned char, kSize> raw{};
    std::memcpy(raw.data(), text1.data(), 64);
    std::memcpy(raw.data() + 64, text2.data(), 64);
    WriteLittleEndian32(raw.data() + 128, static_cast<std::uint32_t>(imagesExpected));
    std::memcpy(raw.data() + 132, text3.data(), 64);
    std::memcpy(raw.data() + 196, text4.data(), 64);
    raw[260] = firstExtraText;
    raw[261] = secondExtraText;
    raw[262] = reserved[0];
    raw[263] = reserved[1];
    WriteLittleEndian32(raw.data() + 264, checkValue);
    return raw;
}

void ReadTransferImageRecord(const unsigned char* raw, std::size_t size, TransferImageRecord& record)
{
    record = TransferImageRecord();
    record.number = static_cast<std::int32_t>(ReadLittleEndian32(raw));
    // The first three texts lie 65 bytes apart, and the last byte of each is skipped. The fourth
    // starts at 199 and takes 65 bytes in version 1, up to the record's end at 264, or 69 in
    // version 2.
    CopyText(raw + 4, 64, record.patientId);
    CopyText(raw + 69, 64, record.studyUid);
    CopyText(raw + 134, 64, record.seriesUid);
    CopyText(raw + 199, size == TransferImageRecord::kSizeVersion1 ? 65 : 69, record.sopUid);
}

CTransferFileReader::CTransferFileReader(const std::string& path) : m_file(std::fopen(path.c_str(), "rb"), &std::fclose)
{
    if (!m_file)
        TARN_THROW("TarnFile not Open");
    struct stat status {};
    if (::fstat(::fileno(m_file.get()), &status) != 0)
        TARN_THROW("TarnFile not Open");
    // Measured once on opening; Remaining() counts against this size.
    m_size = status.st_size;
}

bool CTransferFileReader::ReadExact(void* buffer, std::size_t count)
{
    return std::fread(buffer, 1, count, m_file.get()) == count;
}

long long CTransferFileReader::Remaining()
{
    const off_t position = ::ftello(m_file.get());
    // A position that cannot be told counts as nothing left, which makes NextImage refuse any
    // image that has a length.
    return position < 0 ? 0 : m_size - position;
}

void CTransferFileReader::ReadHeader()
{
    char magic[4];
    if (!ReadExact(magic, sizeof magic) || std::memcmp(magic, "TARN", 4) != 0)
        TARN_THROW("BAD MAGIC IN FILE !!!");
    unsigned char version = 0;
    if (!ReadExact(&version, 1) || (version != 1 && version != 2))
        TARN_THROW("BAD TARNFILE VERSION !!!");
    m_version = version;
    m_recordSize = version == 1 ? TransferImageRecord::kSizeVersion1 : TransferImageRecord::kSizeVersion2;

    std::array<unsigned char, TransferFileHeader::kSize> raw{};
    if (!ReadExact(raw.data(), raw.size()))
        TARN_THROW("BAD FILE HEADER");
    m_header = TransferFileHeader::FromBytes(raw.data());
    if (m_header.checkValue != TransferFileHeader::kCheckValue)
        TARN_THROW("BAD FILE HEADER");
    LogMessage("DEBUG: File Info\nVersion: [%d]\nImagesExpected = [%d]", m_version, m_header.imagesExpected);

    // Each text has its own length prefix, and the skip is capped at the end of the file: a length
    // of 1000 with 300 bytes left moves 300.
    for (bool present : {m_header.firstExtraText != 0, m_header.secondExtraText != 0}) {
        if (!present)
            continue;
        unsigned char length[4];
        // A text cut short leaves nothing to read: the image loop then ends at once.
        if (!ReadExact(length, sizeof length))
            break;
        ::fseeko(m_file.get(), std::min<long long>(ReadLittleEndian32(length), Remaining()), SEEK_CUR);
    }
}

// The outputs are valid only on true: the record may already be filled when the image after it
// turns out to be cut short.
bool CTransferFileReader::NextImage(TransferImageRecord& record, std::vector<unsigned char>& bytes)
{
    std::array<unsigned char, TransferImageRecord::kSizeVersion2> raw{};
    if (!ReadExact(raw.data(), m_recordSize))
        return false;
    ReadTransferImageRecord(raw.data(), m_recordSize, record);
    unsigned char lengthBytes[4];
    if (!ReadExact(lengthBytes, sizeof lengthBytes))
        return false;
    const std::uint32_t length = ReadLittleEndian32(lengthBytes);
    // Tested before the resize, since a four-byte length can claim almost 4 GB. A length equal to
    // the rest is accepted, as for the last image.
    if (static_cast<long long>(length) > Remaining()) {
        LogMessage("WARNING: Image of %u bytes passes the end of the transfer file", length);
        return false;
    }
    bytes.resize(length);
    // An image of length 0 succeeds with empty bytes, and reading goes on with the next record.
    return length == 0 || ReadExact(bytes.data(), length);
}

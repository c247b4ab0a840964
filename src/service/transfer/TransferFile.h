// The transfer file a server pushes: "TARN", a version byte, a fixed header, optional extra texts, then
// per image a fixed record and a length-prefixed DICOM Part 10 file. All integers are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct TransferFileHeader {
    static constexpr std::size_t kSize = 268;
    static constexpr std::uint32_t kCheckValue = 0x02040608;

    std::array<char, 64> text1{};
    std::array<char, 64> text2{};
    std::int32_t imagesExpected = 0;
    std::array<char, 64> text3{};
    std::array<char, 64> text4{};
    std::uint8_t firstExtraText = 0;  // not 0: the first extra text follows the header
    std::uint8_t secondExtraText = 0; // not 0: the second extra text follows
    std::array<std::uint8_t, 2> reserved{};
    std::uint32_t checkValue = kCheckValue;

    // Every field zero and the check value set.
    void Init();
    static TransferFileHeader FromBytes(const unsigned char* raw);
    std::array<unsigned char, kSize> ToBytes() const;
};

// Texts are kept zero-terminated within their fields.
struct TransferImageRecord {
    static constexpr std::size_t kSizeVersion1 = 264;
    static constexpr std::size_t kSizeVersion2 = 269;

    std::int32_t number = 0;
    std::array<char, 65> patientId{}; // at most 64 characters
    std::array<char, 65> studyUid{};  // at most 64
    std::array<char, 65> seriesUid{}; // at most 64
    std::array<char, 70> sopUid{};    // at most 69 (version 1: 65, the whole shorter field)
};

// Fills a record from a raw one of kSizeVersion1 or kSizeVersion2 bytes: each text is copied up to its
// limit into a zero-filled field.
void ReadTransferImageRecord(const unsigned char* raw, std::size_t size, TransferImageRecord& record);

// Reads a transfer file from the start; errors in the file throw with the texts the import logs.
class CTransferFileReader {
public:
    // Throws "TarnFile not Open" when the file cannot be opened.
    explicit CTransferFileReader(const std::string& path);

    // Magic, version, header and the extra texts (skipped: nothing uses them).
    void ReadHeader();
    int Version() const { return m_version; }
    const TransferFileHeader& Header() const { return m_header; }

    // The next image: false at the end of the file or at a record or image that is cut short. An image
    // length beyond the end of the file ends the reading before anything is allocated.
    bool NextImage(TransferImageRecord& record, std::vector<unsigned char>& bytes);

private:
    bool ReadExact(void* buffer, std::size_t count);
    long long Remaining();

    std::unique_ptr<FILE, decltype(&std::fclose)> m_file;
    long long m_size = 0;
    int m_version = 0;
    std::size_t m_recordSize = 0;
    TransferFileHeader m_header;
};

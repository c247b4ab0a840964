// Builds transfer files in memory for tests: header, extra texts, records and image bytes.
#pragma once

#include "service/transfer/TransferFile.h"

#include <cstring>
#include <fstream>
#include <string>

struct TransferImageSpec {
    std::string patientId = "PID1";
    std::string studyUid = "1.2.3";
    std::string seriesUid = "1.2.3.4";
    std::string sopUid = "1.2.3.4.5";
    std::string bytes;
};

class TransferFileBuilder {
public:
    explicit TransferFileBuilder(int version = 2, int expected = 0) : m_version(version)
    {
        m_header.Init();
        // Set after Init, which puts the count back to zero.
        m_header.imagesExpected = expected;
    }
    TransferFileHeader& Header() { return m_header; }
    TransferFileBuilder& ExtraText(const std::string& text)
    {
        m_extra.push_back(text);
        return *this;
    }
    TransferFileBuilder& Image(const TransferImageSpec& image)
    {
        m_images.push_back(image);
        return *this;
    }
    std::string Bytes() const
    {
        std::string out = "TARN";
        out.push_back(static_cast<char>(m_version));
        // The flags go into a copy, so Bytes stays const and can be called again. Only the first
        // two texts have a flag; a third would be written with none to announce it.
        TransferFileHeader header = m_header;
        if (m_extra.size() > 0)
            header.firstExtraText = 1;
        if (m_extra.size() > 1)
            header.secondExtraText = 1;
        const auto raw = header.ToBytes();
        out.append(reinterpret_cast<const char*>(raw.data()), raw.size());
        for (const std::string& text : m_extra)
            out += Word(static_cast<std::uint32_t>(text.size())) + text;
        const std::size_t recordSize =
            m_version == 1 ? TransferImageRecord::kSizeVersion1 : TransferImageRecord::kSizeVersion2;
        for (const TransferImageSpec& image : m_images) {
            // The record starts as zero bytes, so a text shorter than its slot is padded with
            // NULs, while one of 65 or more characters fills a 65-byte slot with no terminator.
            std::string record(recordSize, '\0');
            std::memcpy(record.data(), "\x07\0\0\0", 4);
            Put(record, 4, 65, image.patientId);
            Put(record, 69, 65, image.studyUid);
            Put(record, 134, 65, image.seriesUid);
            // The last field takes the rest of the record, so its width follows the version.
            Put(record, 199, recordSize - 199, image.sopUid);
            out += record + Word(static_cast<std::uint32_t>(image.bytes.size())) + image.bytes;
        }
        return out;
    }
    void Write(const std::string& path) const { std::ofstream(path, std::ios::binary) << Bytes(); }

    // Gives the four bytes low byte first, whatever the byte order of the machine: 3000, which is
    // 0x0BB8, becomes B8 0B 00 00.
    static std::string Word(std::uint32_t value)
    {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(value >> (8 * i));
        return bytes;
    }

private:
    // Copies at most field bytes and writes no terminator. The caller must keep at + field within
    // the record.
    static void Put(std::string& record, std::size_t at, std::size_t field, const std::string& text)
    {
        std::memcpy(record.data() + at, text.data(), std::min(field, text.size()));
    }

    int m_version;
    TransferFileHeader m_header;
    std::vector<std::string> m_extra;
    std::vector<TransferImageSpec> m_images;
};

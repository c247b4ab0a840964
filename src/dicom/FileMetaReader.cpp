/*
 * Splits a DICOM file held in memory into its group-0002 header and its data set. A first walk
 * over the header elements only finds where they end; CDicomFile then parses that range into the
 * meta fields, and the rest under the transfer syntax found there, or implicit little endian when
 * that field is empty. Without the DICM mark, parsing starts at byte 0. Header problems are only
 * logged; the data set's parse decides the result.
 */
#include "dicom/FileMetaReader.h"

#include "common/LittleEndian.h"
#include "common/Log.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/TransferSyntax.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

namespace mervok::tarn {

namespace {

// These VRs put two reserved bytes after the VR and a 32-bit length at offset 8; the others have a
// 16-bit length at offset 6.
bool HasLongHeader(std::string_view vr)
{
    static constexpr std::string_view kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                                 "SV", "UC", "UN", "UR", "UT", "UV"};
    return std::find(std::begin(kLong), std::end(kLong), vr) != std::end(kLong);
}

// Header size of a group-0002 element. The group is explicit VR little endian, so the VR in the stream decides;
// only when those two bytes are no VR at all does the dictionary decide.
std::size_t HeaderLength(const std::uint8_t* element)
{
    // The tag fills bytes 0 to 3 and the VR bytes 4 and 5, so the caller must have checked that
    // they can be read.
    std::string vr(reinterpret_cast<const char*>(element + 4), 2);
    if (!(vr[0] >= 'A' && vr[0] <= 'Z' && vr[1] >= 'A' && vr[1] <= 'Z'))
        vr = DictionaryVR(DicomTag{ReadLittleEndian16(element), ReadLittleEndian16(element + 2)});
    return HasLongHeader(vr) ? 12 : 8;
}

// The bytes are the tag (FFFE,E0DD) in little endian. Both 8-byte delimiters must lie between
// start and end, so header bytes never count as one.
bool EndsWithTwoSequenceDelimiters(const std::uint8_t* buffer, std::size_t start, std::size_t end)
{
    static constexpr std::uint8_t kDelimiter[] = {0xFE, 0xFF, 0xDD, 0xE0};
    if (end - start < 16)
        return false;
    const std::uint8_t* last = buffer + end - 8;
    const std::uint8_t* before = buffer + end - 16;
    return std::memcmp(last, kDelimiter, 4) == 0 && ReadLittleEndian32(last + 4) == 0 &&
           std::memcmp(before, kDelimiter, 4) == 0;
}

} // namespace

bool ReadFileMetaInfo(const std::uint8_t* buffer, std::size_t length, CElementList& list, FileMetaInfo& meta)
{
    // Both outputs are reset first, so a failed call leaves no values from an earlier file.
    meta = FileMetaInfo{};
    list = CElementList();
    if (buffer == nullptr)
        length = 0;
    std::size_t metaLength = 0;
    if (length < 132 || std::memcmp(buffer + 128, "DICM", 4) != 0) {
        LogMessage("ERROR: File Meta Information Missing");
    } else {
        // Starts after the 128-byte preamble and the 4-byte mark. 64 bits keep the sum from
        // wrapping on a 32-bit length. A UI element at 132 with length 20 gives 132 + 8 + 20 =
        // 160.
        std::uint64_t walked = 132;
        // The tags alone end the walk; the group length stated in the header is not consulted.
        while (walked + 2 <= length && ReadLittleEndian16(buffer + walked) == 0x0002) {
            const std::uint8_t* element = buffer + walked;
            std::uint64_t next = 0;
            if (walked + 8 <= length) {
                std::size_t header = HeaderLength(element);
                if (walked + header <= length)
                    next = walked + header +
                           (header == 12 ? ReadLittleEndian32(element + 8) : ReadLittleEndian16(element + 6));
            }
            // Zero means the element's header did not fit. Either way the whole buffer then counts
            // as header, which leaves an empty data set.
            if (next == 0 || next > length) {
                LogMessage("WARNING: DirReadFileMetaInfo Element Length Exceeds buffer length");
                walked = length;
                break;
            }
            walked = next;
        }
        metaLength = static_cast<std::size_t>(walked);
        std::memcpy(meta.preamble.data(), buffer, 128);

        CElementList group = CDicomFile::ParseMetaGroup(std::span<const std::uint8_t>(buffer, metaLength));
        auto version = group.GetBytes(tags::FileMetaInformationVersion);
        if (!version || version->size() < 2) {
            LogMessage("WARNING: Missing or Invalid T_0002_0001_fileMetaInformationVersion");
            meta.version = 1;
        } else {
            // The first byte is the high one: 00 01 gives 1, and 01 00 gives 0x0100, which is
            // accepted too.
            meta.version = static_cast<std::uint16_t>((*version)[0] * 256 + (*version)[1]);
            if (meta.version != 0 && meta.version != 1 && meta.version != 0x0100)
                LogMessage("ERROR: Invalid or unsupported version 0x%04x", meta.version);
        }
        CDicomFile::ReadMetaFields(group, meta);
    }

    std::string transferSyntax = meta.transferSyntax.empty() ? ts::ImplicitLittle : meta.transferSyntax;
    std::size_t end = length;
    // Only the last delimiter is cut off: an end of 1000 becomes 992 and the one before it stays.
    if (EndsWithTwoSequenceDelimiters(buffer, metaLength, end))
        end -= 8;
    auto result = CDicomFile::ParseDataset(std::span<const std::uint8_t>(buffer + metaLength, end - metaLength),
                                           transferSyntax, list);
    if (!result.ok) {
        if (result.code == 0)
            LogMessage("ERROR: DICOM data set refused: %s", result.text.c_str());
        LogMessage("ERROR: DcElemList.parse() [%x][%d]", result.code, static_cast<int>(length));
        return false;
    }
    return true;
}

} // namespace mervok::tarn

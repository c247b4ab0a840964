#include "dicom/toolkit/ElementLengthGuard.h"

#include "dicom/toolkit/DicomTag.h"
#include "dicom/toolkit/pch.h"

#include <array>
#include <boost/format.hpp>
#include <cstring>
#include <string_view>

namespace mervok::tarn {

namespace {

constexpr std::uint32_t kUndefinedLength = 0xFFFFFFFF;
constexpr std::uint16_t kItemGroup = tags::Item.group;
constexpr std::uint16_t kItem = tags::Item.element;
constexpr std::uint16_t kItemDelimiter = tags::ItemDelimitationItem.element;
constexpr std::uint16_t kSequenceDelimiter = tags::SequenceDelimitationItem.element;
// Far deeper than any real data set nests; deeper input is refused rather than walked (or read) without end.
constexpr int kMaxDepth = 64;

struct Encoding {
    bool explicitVr = true;
    bool bigEndian = false;
};

constexpr Encoding kImplicitLittle{false, false};
constexpr Encoding kExplicitLittle{true, false};

// How the toolkit reads an element's value, which decides what the walk must look into.
enum class ValueKind {
    Value,         // bytes allocated at the declared length
    Sequence,      // items holding data sets in the enclosing encoding
    SequenceAsUN,  // items holding data sets in implicit VR little endian (UN of undefined length)
    PixelSequence, // encapsulated pixel data: fragments of bytes
    Unknown,       // an internal VR the walk does not model: the toolkit judges it
};

enum class Outcome {
    Done,    // the container was walked to its end or its delimiter
    Stop,    // the encoding took a turn the walk does not follow: no verdict on the rest
    Refused, // an oversized element was found; the text says which
};

std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t at, Encoding enc)
{
    const std::uint8_t* p = bytes.data() + at;
    return enc.bigEndian ? static_cast<std::uint16_t>((p[0] << 8) | p[1])
                         : static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at, Encoding enc)
{
    const std::uint32_t low = Read16(bytes, at, enc);
    const std::uint32_t high = Read16(bytes, at + 2, enc);
    return enc.bigEndian ? (low << 16) | high : (high << 16) | low;
}

// The VR an explicit header names. The toolkit finds a VR by comparing its name with each VR's in turn; the
// walk asks for every element's, so the answers for the names of two capitals are taken once.
DcmVR ExplicitVr(std::uint8_t first, std::uint8_t second)
{
    constexpr int kLetters = 26;
    constexpr int kNames = kLetters * kLetters;
    static const std::array<DcmVR, kNames> capitals = [] {
        std::array<DcmVR, kNames> table;
        for (int i = 0; i < kNames; ++i) {
            const char name[3] = {static_cast<char>('A' + i / kLetters), static_cast<char>('A' + i % kLetters), 0};
            table[i] = DcmVR(name);
        }
        return table;
    }();
    if (first >= 'A' && first <= 'Z' && second >= 'A' && second <= 'Z')
        return capitals[(first - 'A') * kLetters + (second - 'A')];
    const char name[3] = {static_cast<char>(first), static_cast<char>(second), 0};
    return DcmVR(name);
}

bool IsOverlayData(DcmTagKey key)
{
    return (key.getGroup() & 0xFFE1) == 0x6000 && key.getElement() == 0x3000;
}

// Mirrors the toolkit's choice of element class for a tag, VR and length.
ValueKind KindOf(DcmTagKey key, DcmEVR vr, std::uint32_t length)
{
    if (vr == EVR_SQ)
        return ValueKind::Sequence;
    if (length != kUndefinedLength)
        return ValueKind::Value;
    switch (vr) {
    case EVR_OB:
    case EVR_OW:
        if (key == DCM_PixelData)
            return ValueKind::PixelSequence;
        return IsOverlayData(key) ? ValueKind::Value : ValueKind::Sequence;
    case EVR_ox:
        return key == DCM_PixelData ? ValueKind::PixelSequence : ValueKind::Value;
    case EVR_UN:
    case EVR_UNKNOWN:
    case EVR_UNKNOWN2B:
        return ValueKind::SequenceAsUN;
    case EVR_xs:
    case EVR_lt:
    case EVR_up:
        return ValueKind::Value;
    default:
        return DcmVR(vr).isStandard() ? ValueKind::Value : ValueKind::Unknown;
    }
}

class Walker {
public:
    explicit Walker(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    // Walks the elements of a data set from `pos` to `end`. `inUndefinedItem`: an item delimiter ends it.
    Outcome Dataset(std::size_t& pos, std::size_t end, Encoding enc, int depth, bool inUndefinedItem)
    {
        if (depth > kMaxDepth)
            return Refuse(
                boost::str(boost::format("data set nested deeper than %d levels at offset %u") % kMaxDepth % pos));
        while (pos < end) {
            if (end - pos < 8)
                return Outcome::Stop; // a truncated header: the toolkit reports it
            const DcmTagKey key(U16(pos, enc), U16(pos + 2, enc));
            if (key.getGroup() == kItemGroup && (key.getElement() == kItem || key.getElement() == kItemDelimiter ||
                                                 key.getElement() == kSequenceDelimiter)) {
                if (inUndefinedItem && key.getElement() == kItemDelimiter) {
                    pos += 8;
                    return Outcome::Done;
                }
                if (depth == 0 && key.getElement() == kSequenceDelimiter && pos + 8 == end && U32(pos + 4, enc) == 0)
                    m_strayDelimiterAt = pos;
                return Outcome::Stop;
            }
            std::size_t header = 8;
            std::uint32_t length = 0;
            DcmEVR vr = EVR_UNKNOWN;
            if (enc.explicitVr) {
                const DcmVR explicitVr = ExplicitVr(m_bytes[pos + 4], m_bytes[pos + 5]);
                vr = explicitVr.getEVR();
                if (explicitVr.usesExtendedLengthEncoding()) {
                    header = 12;
                    if (end - pos < header)
                        return Outcome::Stop;
                    length = U32(pos + 8, enc);
                } else {
                    length = U16(pos + 6, enc);
                }
            } else {
                length = U32(pos + 4, enc);
                vr = DcmTag(key).getEVR();
            }
            const std::size_t start = pos + header;
            const std::size_t remaining = end - start;
            ValueKind kind = KindOf(key, vr, length);
            // Private data sets in implicit VR may hold sequences the public dictionary does not know of; when
            // the value opens with an item it is walked as one, as the toolkit may read it so.
            bool probed = false;
            if (kind == ValueKind::Value && !enc.explicitVr && length != kUndefinedLength && length >= 8 &&
                length <= remaining && (key.isPrivate() || vr == EVR_UN || vr == EVR_UNKNOWN) &&
                U16(start, enc) == kItemGroup && U16(start + 2, enc) == kItem) {
                kind = ValueKind::Sequence;
                probed = true;
            }
            if (kind == ValueKind::Unknown)
                return Outcome::Stop;
            if (length != kUndefinedLength && length > remaining)
                return Oversized(key, length, remaining, pos);

            if (kind == ValueKind::Value) {
                if (length == kUndefinedLength)
                    return Oversized(key, length, remaining, pos);
                pos = start + length;
                continue;
            }
            const Encoding inner = kind == ValueKind::SequenceAsUN ? kImplicitLittle : enc;
            std::size_t inside = start;
            Outcome outcome = Outcome::Done;
            if (kind == ValueKind::PixelSequence)
                outcome = Fragments(inside, end, enc);
            else if (length == kUndefinedLength)
                outcome = Items(inside, end, inner, depth + 1, true);
            else
                outcome = Items(inside, start + length, inner, depth + 1, false);
            if (outcome == Outcome::Refused)
                return outcome;
            if (outcome == Outcome::Stop && !probed)
                return outcome;
            pos = length == kUndefinedLength ? inside : start + length;
        }
        return inUndefinedItem ? Outcome::Stop : Outcome::Done;
    }

    const std::string& Text() const { return m_text; }
    // Where a sequence delimiter stands alone as the data set's last 8 bytes.
    std::optional<std::size_t> StrayDelimiterAt() const { return m_strayDelimiterAt; }

private:
    // The items of a sequence, each a data set; an undefined-length sequence ends at its delimiter.
    Outcome Items(std::size_t& pos, std::size_t end, Encoding enc, int depth, bool undefinedLength)
    {
        while (pos < end) {
            if (end - pos < 8)
                return Outcome::Stop;
            const std::uint16_t group = U16(pos, enc);
            const std::uint16_t element = U16(pos + 2, enc);
            const std::uint32_t length = U32(pos + 4, enc);
            if (group == kItemGroup && element == kSequenceDelimiter && undefinedLength) {
                pos += 8;
                return Outcome::Done;
            }
            if (group != kItemGroup || element != kItem)
                return Outcome::Stop;
            const std::size_t start = pos + 8;
            if (length == kUndefinedLength) {
                pos = start;
                Outcome outcome = Dataset(pos, end, enc, depth, true);
                if (outcome != Outcome::Done)
                    return outcome;
                continue;
            }
            if (length > end - start)
                return Oversized(DcmTagKey(group, element), length, end - start, pos);
            std::size_t inside = start;
            Outcome outcome = Dataset(inside, start + length, enc, depth, false);
            if (outcome != Outcome::Done)
                return outcome;
            pos = start + length;
        }
        return undefinedLength ? Outcome::Stop : Outcome::Done;
    }

    // Encapsulated pixel data: the fragments are bytes, only their lengths matter.
    Outcome Fragments(std::size_t& pos, std::size_t end, Encoding enc)
    {
        while (end - pos >= 8) {
            const std::uint16_t group = U16(pos, enc);
            const std::uint16_t element = U16(pos + 2, enc);
            const std::uint32_t length = U32(pos + 4, enc);
            if (group == kItemGroup && element == kSequenceDelimiter) {
                pos += 8;
                return Outcome::Done;
            }
            if (group != kItemGroup || element != kItem)
                return Outcome::Stop;
            if (length > end - pos - 8)
                return Oversized(DcmTagKey(group, element), length, end - pos - 8, pos);
            pos += 8 + length;
        }
        return Outcome::Stop;
    }

    Outcome Oversized(DcmTagKey key, std::uint32_t length, std::size_t remaining, std::size_t offset)
    {
        const DicomTag tag{key.getGroup(), key.getElement()};
        const std::string declared = length == kUndefinedLength
                                         ? std::string("an undefined length")
                                         : boost::str(boost::format("a length of %u bytes") % length);
        return Refuse(boost::str(boost::format("element %s at offset %u declares %s but only %u bytes remain") %
                                 tag.ToString() % offset % declared % remaining));
    }

    Outcome Refuse(std::string text)
    {
        m_text = std::move(text);
        return Outcome::Refused;
    }

    std::uint16_t U16(std::size_t at, Encoding enc) const { return Read16(m_bytes, at, enc); }
    std::uint32_t U32(std::size_t at, Encoding enc) const { return Read32(m_bytes, at, enc); }

    std::span<const std::uint8_t> m_bytes;
    std::string m_text;
    std::optional<std::size_t> m_strayDelimiterAt;
};

// The toolkit's own guess of the encoding, for a data set whose transfer syntax is not known.
class EncodingProbe : public DcmDataset {
public:
    using DcmItem::checkTransferSyntax;
};

E_TransferSyntax DetectedSyntax(std::span<const std::uint8_t> bytes)
{
    DcmInputBufferStream stream;
    stream.setBuffer(bytes.data(), static_cast<offile_off_t>(bytes.size()));
    stream.setEos();
    EncodingProbe probe;
    return probe.checkTransferSyntax(stream);
}

// A standard VR whose element the toolkit reads as one value: not a sequence, nor UN (which it may read as one).
bool IsValueVr(const DcmVR& vr)
{
    return vr.isStandard() && vr.getEVR() != EVR_SQ && vr.getEVR() != EVR_UN;
}

// Whether an element of this tag and VR is read as a plain value under its own VR, with nothing the toolkit
// turns, corrects or warns about on the way.
bool IsPlainElement(DcmTagKey key, const DcmVR& vr, std::uint32_t length)
{
    const DcmEVR evr = vr.getEVR();
    if (!IsValueVr(vr) || key.getGroup() < 0x0008 || key.getGroup() == kItemGroup || key.getGroup() == 0xFFFF)
        return false;
    if (key.getElement() == 0x0000)
        return evr == EVR_UL && length == 4;
    if (key == DCM_PixelData)
        return evr == EVR_OB || evr == EVR_OW;
    if (key.isPrivate() && key.getElement() < 0x0100)
        return key.getElement() >= 0x0010 && evr == EVR_LO;
    return true;
}

// One element of explicit VR little endian whose value lies within the bytes.
struct ExplicitLittleElement {
    DcmTagKey key;
    DcmVR vr;
    std::uint32_t length = 0;
    std::size_t valueAt = 0; // offset of the value
    std::size_t end = 0;     // offset after the value
};

// The element at `pos`; nothing when its header or a defined length would reach past the bytes, or its length
// is undefined.
std::optional<ExplicitLittleElement> ExplicitLittleElementAt(std::span<const std::uint8_t> bytes, std::size_t pos)
{
    if (bytes.size() - pos < 8)
        return std::nullopt;
    ExplicitLittleElement element;
    element.key = DcmTagKey(Read16(bytes, pos, kExplicitLittle), Read16(bytes, pos + 2, kExplicitLittle));
    element.vr = ExplicitVr(bytes[pos + 4], bytes[pos + 5]);
    element.valueAt = pos + 8;
    element.length = Read16(bytes, pos + 6, kExplicitLittle);
    if (element.vr.usesExtendedLengthEncoding()) {
        element.valueAt = pos + 12;
        if (bytes.size() - pos < 12)
            return std::nullopt;
        element.length = Read32(bytes, pos + 8, kExplicitLittle);
    }
    if (element.length == kUndefinedLength || element.length > bytes.size() - element.valueAt)
        return std::nullopt;
    element.end = element.valueAt + element.length;
    return element;
}

// The meta information group of a Part 10 file when the toolkit reads it exactly as it stands: "DICM" after the
// preamble, then a group length of 4 bytes naming exactly the elements after it, all of group 0002 in ascending
// order, values of standard VRs other than SQ and UN of at most maxValue bytes, among them the transfer syntax
// "1.2.840.10008.1.2.1" padded as the standard pads it. The offset of the data set behind it; nothing otherwise.
std::optional<std::size_t> PlainExplicitLittleMeta(std::span<const std::uint8_t> bytes, std::uint32_t maxValue)
{
    constexpr std::size_t kMetaStart = 132;
    static constexpr std::string_view kExplicitLittleUid("1.2.840.10008.1.2.1\0", 20);
    if (bytes.size() < kMetaStart || std::memcmp(bytes.data() + 128, "DICM", 4) != 0)
        return std::nullopt;
    const auto groupLength = ExplicitLittleElementAt(bytes, kMetaStart);
    if (!groupLength || groupLength->key != DcmTagKey(0x0002, 0x0000) || groupLength->vr.getEVR() != EVR_UL ||
        groupLength->length != 4)
        return std::nullopt;
    const std::uint32_t groupBytes = Read32(bytes, groupLength->valueAt, kExplicitLittle);
    if (groupBytes > bytes.size() - groupLength->end)
        return std::nullopt;
    const std::size_t end = groupLength->end + groupBytes;
    std::size_t pos = groupLength->end;
    DcmTagKey last = groupLength->key;
    bool explicitLittle = false;
    while (pos < end) {
        const auto element = ExplicitLittleElementAt(bytes.first(end), pos);
        if (!element || element->key.getGroup() != 0x0002 || !(last < element->key) || !IsValueVr(element->vr) ||
            element->length > maxValue)
            return std::nullopt;
        if (element->key == DCM_TransferSyntaxUID)
            explicitLittle = std::string_view(reinterpret_cast<const char*>(bytes.data() + element->valueAt),
                                              element->length) == kExplicitLittleUid;
        last = element->key;
        pos = element->end;
    }
    if (!explicitLittle)
        return std::nullopt;
    return end;
}

} // namespace

std::optional<std::size_t> PlainElementCount(std::span<const std::uint8_t> bytes)
{
    std::size_t count = 0;
    std::size_t pos = 0;
    std::optional<DcmTagKey> last;
    while (pos < bytes.size()) {
        const auto element = ExplicitLittleElementAt(bytes, pos);
        if (!element || (last && !(*last < element->key)) ||
            !IsPlainElement(element->key, element->vr, element->length))
            return std::nullopt;
        last = element->key;
        pos = element->end;
        ++count;
    }
    if (count < 2)
        return std::nullopt;
    return count;
}

std::optional<std::size_t> PlainFileElementCount(std::span<const std::uint8_t> bytes, std::uint32_t maxMetaValue)
{
    const std::optional<std::size_t> dataSet = PlainExplicitLittleMeta(bytes, maxMetaValue);
    if (!dataSet)
        return std::nullopt;
    return PlainElementCount(bytes.subspan(*dataSet));
}

DataSetCheck CheckDataSet(std::span<const std::uint8_t> bytes, std::string_view transferSyntax)
{
    DataSetCheck check;
    check.readLength = bytes.size();
    if (bytes.empty())
        return check;
    E_TransferSyntax syntax = DcmXfer(std::string(transferSyntax).c_str()).getXfer();
    if (syntax == EXS_Unknown)
        syntax = DetectedSyntax(bytes);
    const DcmXfer xfer(syntax);
    if (xfer.getStreamCompression() != ESC_none)
        return check;
    Walker walker(bytes);
    std::size_t pos = 0;
    if (walker.Dataset(pos, bytes.size(), Encoding{xfer.isExplicitVR() == OFTrue, xfer.isBigEndian() == OFTrue}, 0,
                       false) == Outcome::Refused)
        check.refusal = walker.Text();
    else if (auto stray = walker.StrayDelimiterAt())
        check.readLength = *stray;
    return check;
}

} // namespace mervok::tarn

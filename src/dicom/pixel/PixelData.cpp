/*
 * Turns a DICOM pixel value into a table of frames, decodes single frames into an image container,
 * and builds new pixel values to put back in an element list. The reading constructors settle the
 * stream, its window and the image description; parse then fills the frame table, and both
 * getFrame forms look frames up there, so parse has to run before them. Writing goes the other
 * way: addFrame appends to a spool file or vector and records each frame, and add hands the
 * finished value and its describing elements to the list. Both directions share the frame table,
 * the image description, which decoding may alter, and the start and length of the window.
 */
#include "dicom/pixel/PixelData.h"

#include "common/LittleEndian.h"
#include "common/Log.h"
#include "common/TarnException.h"
#include "dicom/pixel/CompressedFrames.h"
#include "dicom/pixel/NativeRleDecoding.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/TransferSyntax.h"

#include <algorithm>
#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/format.hpp>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

namespace mervok::tarn {

namespace {

// More items than this in one value is no image of ours; it bounds the table a hostile value can make.
constexpr std::size_t kMaxItems = 1u << 20;

// The frames were written behind an empty offset table, since their count was not known yet; now that it is,
// the table gets each frame's offset from the first byte of the first frame item, so readers find every frame
// without walking the items. Gives the value with its table, or nothing when the value keeps its empty one:
// beyond 4 GiB the offsets do not fit, and an empty table is allowed.
std::optional<std::vector<std::uint8_t>> WithOffsetTable(std::span<const std::uint8_t> bytes,
                                                         const std::deque<dcm_pixdata_t::FrameEntry>& frames)
{
    // Only a value that opens with the zero-length item addFrame writes is rewritten. The 32-bit
    // size limit guarantees that every offset below fits its four-byte entry.
    if (bytes.size() < 8 || ReadLittleEndian32(bytes.data()) != 0xE000FFFEu ||
        ReadLittleEndian32(bytes.data() + 4) != 0 || bytes.size() > 0xFFFFFFFFull || frames.empty())
        return std::nullopt;
    std::vector<std::uint8_t> value;
    // The new value drops the old 8-byte table header and gains an 8-byte header plus 4 bytes per
    // frame, so the reserved size is exact and the insert below does not reallocate.
    value.reserve(bytes.size() + 4 * frames.size());
    value.resize(8 + 4 * frames.size());
    WriteLittleEndian32(value.data(), 0xE000FFFEu);
    WriteLittleEndian32(value.data() + 4, static_cast<std::uint32_t>(4 * frames.size()));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A frame entry points at the frame's bytes, behind the 8-byte empty table and the frame's
        // own 8-byte item header, so the first possible offset is 16 and becomes table entry 0.
        // With a first frame of 101 bytes, padded to 102, the second has offset 16 + 102 + 8 = 126
        // and gets entry 110. Smaller offsets would wrap in the subtraction, hence the refusal.
        if (frames[i].offset < 16)
            return std::nullopt;
        WriteLittleEndian32(value.data() + 8 + 4 * i, static_cast<std::uint32_t>(frames[i].offset - 16));
    }
    // The first 8 bytes are the empty table that the new one replaces; the frame items follow
    // unchanged, so offsets relative to the first of them stay valid.
    value.insert(value.end(), bytes.begin() + 8, bytes.end());
    return value;
}

bool IsVideo(const std::string& uid)
{
    return GroupOfTransferSyntax(uid) == TransferSyntaxGroup::Video;
}

} // namespace

// Walks the JPEG marker segments until a frame header or the scan header decides the process.
// Baseline, extended and progressive are settled by their frame header alone; a lossless one needs
// the walk to go on to the scan header for the predictor. Bytes that do not start with FF D8, or
// that run out first, give lossless SV1.
std::string JpegTransferSyntaxFromStream(const std::uint8_t* bytes, std::size_t count)
{
    std::string lossless = ts::JpegLosslessSv1;
    if (count < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return lossless;
    std::size_t pos = 2;
    int sof = -1;
    while (pos + 4 <= count) {
        if (bytes[pos] != 0xFF)
            return sof == 0xC3 ? lossless : (sof < 0 ? lossless : std::string(ts::JpegBaseline));
        std::uint8_t marker = bytes[pos + 1];
        // A marker may be preceded by any number of 0xFF fill bytes; moving one byte at a time
        // lines the last 0xFF up with the marker code.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // The length is big-endian and counts its own two bytes but not the marker, which is why
        // the step at the loop's end adds 2. A segment FF E0 00 10 has length 16 and the next
        // marker lies 18 bytes on. Even a length of 0 moves the walk forward.
        std::size_t segment = static_cast<std::size_t>(bytes[pos + 2] << 8 | bytes[pos + 3]);
        if (marker == 0xC0)
            return ts::JpegBaseline;
        if (marker == 0xC1)
            return ts::JpegExtended;
        if (marker == 0xC2)
            return ts::JpegProgressive;
        if (marker == 0xC3)
            sof = 0xC3;
        if (marker == 0xDA) {
            // Lossless: the predictor (Ss of the scan header) tells first-order prediction (SV1) from the others.
            std::size_t components = pos + 4 < count ? bytes[pos + 4] : 0;
            // Ss follows the marker (2 bytes), the length (2), the component count (1) and two
            // bytes per component. With one component it lies at pos + 7, with three at pos + 11.
            std::size_t ss = pos + 5 + 2 * components;
            if (sof == 0xC3 && ss < count && bytes[ss] != 1)
                return ts::JpegLossless;
            return lossless;
        }
        pos += 2 + segment;
    }
    return lossless;
}

// Creates the spool file that addFrame fills. A failed open is kept in error instead of thrown, so
// callers learn of it through _throw. The path is stored even then, and the destructor removes
// whatever file it names.
dcm_pixdata_t::dcm_pixdata_t(const std::string& spoolPathIn, const std::string& transferSyntaxIn)
    : transferSyntax(transferSyntaxIn),
      m_origin(Origin::Spool)
{
    auto file = std::make_shared<CFileByteStream>(spoolPathIn, CFileByteStream::Mode::CreateReadWrite);
    spoolPath = spoolPathIn;
    if (!file->Good())
        error = (boost::format("dcm_pixdata unable to open file [%s]") % spoolPathIn).str();
    stream = file;
    compressed = !IsNativeTransferSyntax(transferSyntax);
}

dcm_pixdata_t::dcm_pixdata_t(std::vector<std::uint8_t>& bytes, const std::string& transferSyntaxIn)
    : stream(std::make_shared<CVectorByteStream>(bytes)),
      transferSyntax(transferSyntaxIn),
      m_origin(Origin::Vector)
{
    compressed = !IsNativeTransferSyntax(transferSyntax);
}

// Reads the value an element list holds, either from memory, which the stream takes over, or from
// a window of a file given by offset and length. The value counts as compressed until
// finishReadingSetup sees a native transfer syntax.
dcm_pixdata_t::dcm_pixdata_t(const FileMetaInfo& meta, const CElementList& list) : m_origin(Origin::ElementList)
{
    transferSyntax = meta.transferSyntax;
    compressed = true;
    PixelValueSource source = list.PixelValue(transferSyntax);
    if (source.kind == PixelValueSource::Kind::Memory) {
        length = source.bytes.size();
        stream =
            std::make_shared<CVectorByteStream>(std::make_shared<std::vector<std::uint8_t>>(std::move(source.bytes)));
    } else if (source.kind == PixelValueSource::Kind::File) {
        auto file = std::make_shared<CFileByteStream>(source.path, CFileByteStream::Mode::Read);
        if (!file->Good()) {
            error = (boost::format("dcm_pixdata unable to open file [%s]") % source.path.string()).str();
            return;
        }
        stream = file;
        start = source.offset;
        length = source.length;
    }
    finishReadingSetup(meta, list);
}

// Reads a window of a file, or all of it when startIn is kWholeFile. As with the other
// constructors, a file that does not open leaves a message in error and ends the setup early, with
// no image description read.
dcm_pixdata_t::dcm_pixdata_t(const FileMetaInfo& meta, const CElementList& list, const std::string& path,
                             std::uint64_t startIn, std::uint64_t lengthIn)
    : m_origin(Origin::FileWindow)
{
    auto file = std::make_shared<CFileByteStream>(path, CFileByteStream::Mode::Read);
    if (!file->Good()) {
        error = (boost::format("dcm_pixdata unable to open file [%s]") % path).str();
        return;
    }
    stream = file;
    transferSyntax = meta.transferSyntax;
    compressed = true;
    if (startIn == kWholeFile) {
        start = 0;
        length = file->Size();
    } else {
        start = startIn;
        length = lengthIn;
    }
    std::uint8_t head[2] = {0, 0};
    // An encapsulated value begins with an item tag, stored as FE FF 00 E0, so FF D8 at the start
    // means a JPEG stream without items. Clearing compressed keeps parse from looking for items,
    // and the real JPEG process is then read from at most the first 64 KiB. If that read fails,
    // the declared syntax stays.
    if (transferSyntax == ts::JpegLosslessSv1 && stream->ReadAt(start, head, 2) && head[0] == 0xFF && head[1] == 0xD8) {
        bareJpeg = true;
        compressed = false;
        std::vector<std::uint8_t> probe(static_cast<std::size_t>(std::min<std::uint64_t>(streamLength(), 65536)));
        if (stream->ReadAt(start, probe.data(), probe.size()))
            transferSyntax = JpegTransferSyntaxFromStream(probe.data(), probe.size());
    }
    finishReadingSetup(meta, list);
}

// Common end of the reading constructors. Video stops here with no image description, so rows,
// columns and the rest keep their initial values. The native test has to precede readImageInfo,
// which may still change the transfer syntax for a bare JPEG.
void dcm_pixdata_t::finishReadingSetup(const FileMetaInfo& meta, const CElementList& list)
{
    if (IsVideo(transferSyntax)) {
        video = true;
        return;
    }
    if (IsNativeTransferSyntax(transferSyntax))
        compressed = false;
    readImageInfo(meta, list);
}

dcm_pixdata_t::~dcm_pixdata_t()
{
    // The stream is closed before the file is removed, since some platforms refuse to delete an
    // open file. The error_code form of remove keeps a failed deletion from throwing out of the
    // destructor.
    if (stream)
        stream->Close();
    if (!spoolPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(spoolPath, ec);
    }
}

// Raises the message a constructor stored, and does nothing when there is none.
void dcm_pixdata_t::_throw() const
{
    if (!error.empty())
        TARN_THROW(error);
}

// Length of the window from start. Zero stands for not known yet: the stream is then asked and the
// answer cached, so code that appends has to refresh length itself, as addFrame and add do. A
// start beyond the end of the stream gives 0 instead of a wrapped difference.
std::uint64_t dcm_pixdata_t::streamLength()
{
    if (length != 0)
        return length;
    if (!stream || !stream->Good())
        return 0;
    std::uint64_t size = stream->Size();
    length = size > start ? size - start : 0;
    return length;
}

// Fills info and frameCount from the elements; an element that is absent or unusable leaves its
// field at the value it had.
void dcm_pixdata_t::readImageInfo(const FileMetaInfo& meta, const CElementList& list)
{
    (void)meta;
    // Zero and negative counts are ignored and larger ones capped at INT32_MAX, so the 64-bit
    // element value never wraps in the 32-bit frameCount.
    if (auto frames = list.GetInteger(tags::NumberOfFrames); frames && *frames >= 1)
        frameCount = static_cast<std::int32_t>(std::min<long long>(*frames, INT32_MAX));
    info.hadNumberOfFrames = list.Has(tags::NumberOfFrames);
    // Values outside the 32-bit range are skipped, not truncated. The field is taken by reference
    // and its type drives the cast, so one lambda serves fields of different integer types.
    auto readInt = [&](DicomTag tag, auto& field) {
        if (auto value = list.GetInteger(tag); value && *value >= INT32_MIN && *value <= INT32_MAX)
            field = static_cast<std::remove_reference_t<decltype(field)>>(*value);
    };
    readInt(tags::Rows, info.rows);
    readInt(tags::Columns, info.columns);
    readInt(tags::BitsAllocated, info.bitsAllocated);
    readInt(tags::BitsStored, info.bitsStored);
    readInt(tags::SamplesPerPixel, info.samplesPerPixel);

    // Presence is kept apart from the value, because add writes Planar Configuration back for a
    // single-sample image only if the source had it. getFrame tests planarConfiguration for the
    // stored layout, while add writes planar.
    info.hadPlanarConfiguration = list.Has(tags::PlanarConfiguration);
    if (list.GetInteger(tags::PlanarConfiguration).value_or(0) == 1)
        info.planar = info.planarConfiguration = true;
    if (transferSyntax == ts::ExplicitBig)
        info.bigEndian = true;

    // The marker element alone is not enough: the bytes must also start with FF D8. The value is
    // then handled as one item-less JPEG frame whose process comes from its own markers, with
    // lossless SV1 as the answer when the probe cannot be read.
    if (auto marker = list.GetText(tags::BareJpegMarker);
        marker && boost::algorithm::iequals(*marker, "TRUE") && stream) {
        std::uint8_t head[2] = {0, 0};
        if (stream->ReadAt(start, head, 2) && head[0] == 0xFF && head[1] == 0xD8) {
            bareJpeg = true;
            compressed = false;
            std::vector<std::uint8_t> probe(static_cast<std::size_t>(std::min<std::uint64_t>(streamLength(), 65536)));
            transferSyntax = stream->ReadAt(start, probe.data(), probe.size())
                                 ? JpegTransferSyntaxFromStream(probe.data(), probe.size())
                                 : std::string(ts::JpegLosslessSv1);
        }
    }

    info.isSigned = list.GetInteger(tags::PixelRepresentation).value_or(0) == 1;
    std::string photometric = list.GetText(tags::PhotometricInterpretation, 16).value_or("");
    // getFrame and add compare this string exactly or by its prefix, in capitals, so a value such
    // as "monochrome2 " has to become "MONOCHROME2" first. The classic locale keeps the case
    // conversion independent of the user's language settings.
    boost::algorithm::to_upper(photometric, std::locale::classic());
    boost::algorithm::trim(photometric);
    info.photometric = photometric;

    // One element of the pair is enough to set the flag, and add then writes both back, the
    // missing one with its initial value.
    info.hadRescale = list.Has(tags::RescaleSlope) || list.Has(tags::RescaleIntercept);
    if (auto slope = list.GetDouble(tags::RescaleSlope))
        info.rescaleSlope = *slope;
    if (auto intercept = list.GetDouble(tags::RescaleIntercept))
        info.rescaleIntercept = *intercept;
    if (auto center = list.GetDouble(tags::WindowCenter))
        info.windowCenter = *center;
    if (auto width = list.GetDouble(tags::WindowWidth))
        info.windowWidth = *width;

    const std::size_t lutItems = list.ItemCount(tags::VoiLutSequence);
    for (std::size_t i = 0; i < lutItems; ++i) {
        // The entry is added before it is filled, so the handler below can drop exactly this one
        // when its item is broken. Tables already read stay, and the loop goes on with the next
        // item. An item without LUT Data is kept with its descriptor values and no entries.
        info.voiLuts.emplace_back();
        try {
            CElementList item = list.Item(tags::VoiLutSequence, i);
            VoiLut& lut = info.voiLuts.back();
            long long entries = item.GetInteger(tags::LutDescriptor, 0).value_or(0);
            if (entries == 0 && item.Has(tags::LutDescriptor))
                entries = 65536; // a descriptor count of 0 means 2^16 entries
            lut.firstMapped = static_cast<std::int32_t>(item.GetInteger(tags::LutDescriptor, 1).value_or(0));
            lut.bitsPerEntry = static_cast<std::int32_t>(item.GetInteger(tags::LutDescriptor, 2).value_or(0));
            lut.explanation = item.GetText(tags::LutExplanation, 64).value_or("");
            if (item.Has(tags::LutData)) {
                auto bytes = item.GetBytes(tags::LutData).value_or(std::vector<std::uint8_t>());
                if (entries < 0 || entries > 65536)
                    TARN_THROW(boost::format("invalid VOI LUT entry count [%d]") % entries);
                if (bytes.size() < static_cast<std::size_t>(lut.bitsPerEntry / 8) * static_cast<std::size_t>(entries))
                    lut.bitsPerEntry = 8;
                // Entries are read as 16-bit words whatever their declared width, so the data must
                // hold two bytes for each: 4096 entries need 8192 bytes. Without this check the
                // loop below would read past the buffer.
                if (bytes.size() < static_cast<std::size_t>(entries) * 2)
                    TARN_THROW(boost::format("VOI LUT data holds %u bytes for %d entries") % bytes.size() % entries);
                lut.data.resize(static_cast<std::size_t>(entries));
                for (std::size_t e = 0; e < lut.data.size(); ++e) {
                    lut.data[e] = ReadLittleEndian16(bytes.data() + 2 * e);
                    lut.minValue = std::min<std::int32_t>(lut.minValue, lut.data[e]);
                    lut.maxValue = std::max<std::int32_t>(lut.maxValue, lut.data[e]);
                }
            }
        } catch (...) {
            LogCurrentException();
            info.voiLuts.pop_back();
        }
    }
}

// Rebuilds the frame table from scratch, so it may be called again; with firstOnly at most one
// frame is listed. An empty value is no error: it gives true and an empty table, and asking for a
// frame then throws.
bool dcm_pixdata_t::parse(bool firstOnly)
{
    frames.clear();
    if (streamLength() == 0)
        return true;
    if (bareJpeg) {
        // The whole window is one frame. length can be used directly because the streamLength call
        // above has filled it in.
        frames.push_back(FrameEntry{start, length, {}});
        return true;
    }
    if (compressed)
        return parseFileEncapsulated(firstOnly);
    parseFileUncompressed(firstOnly);
    return true;
}

// Native frames lie back to back with no headers, so their positions follow from the geometry
// alone. For 512 x 512 pixels of one 16-bit sample a frame takes 524288 bytes, and the third
// starts 1048576 bytes after start. Trailing bytes such as the even-length pad are ignored.
void dcm_pixdata_t::parseFileUncompressed(bool firstOnly)
{
    CheckDecodableGeometry(info);
    const std::uint64_t frameSize = NativeFrameSize(info);
    // With firstOnly the value only has to hold one frame; otherwise a value too short for the
    // declared count is refused as a whole, before any frame is listed.
    const std::uint64_t n = firstOnly ? 1 : static_cast<std::uint64_t>(std::max(frameCount, 1));
    // Sizes in 64 bits, compared by division, so no header can make the product wrap.
    if (frameSize == 0 || streamLength() / frameSize < n)
        TARN_THROW("pixdata file short");
    for (std::uint64_t i = 0; i < n; ++i)
        frames.push_back(FrameEntry{start + i * frameSize, frameSize, {}});
}

// Walks the items of an encapsulated value, then assigns them to frames. The first item is the
// offset table, the others are fragments. A single frame takes all fragments; with more fragments
// than frames a consistent offset table decides; otherwise each fragment is one frame. Too few
// fragments leave a shorter frame table, and getFrame reports the frames not found. An unexpected
// tag among the items throws.
bool dcm_pixdata_t::parseFileEncapsulated(bool firstOnly)
{
    if (!stream)
        return false;
    const std::uint64_t end = start + streamLength();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> items; // (value offset, length) of every item
    std::uint64_t pos = start;
    bool first = true;
    while (pos + 8 <= end) {
        std::uint8_t header[8];
        if (!stream->ReadAt(pos, header, 8))
            break;
        const DicomTag tag{ReadLittleEndian16(header), ReadLittleEndian16(header + 2)};
        std::uint32_t itemLength = ReadLittleEndian32(header + 4);
        if (tag == tags::SequenceDelimitationItem)
            break;
        if (tag != tags::Item) {
            // Only the very first tag can show that the value has no items at all, and start must
            // leave room for the four length bytes in front of it. An undefined length
            // (0xFFFFFFFF) takes the whole window; a defined one is accepted only if it fits the
            // window.
            if (first && frameCount == 1 && start >= 4) {
                // One compressed frame stored without items: the value length precedes the value in its file.
                std::uint8_t lengthField[4];
                if (stream->ReadAt(start - 4, lengthField, 4)) {
                    std::uint32_t valueLength = ReadLittleEndian32(lengthField);
                    if (valueLength == 0xFFFFFFFFu) {
                        frames.push_back(FrameEntry{start, end - start, {}});
                        return true;
                    }
                    if (end - start >= valueLength) {
                        frames.push_back(FrameEntry{start, valueLength, {}});
                        return true;
                    }
                }
            }
            TARN_THROW("bad encapsulated pixeldata file");
        }
        first = false;
        pos += 8;
        if (itemLength > end - pos)
            break; // an item cut short is not entered: its frame is reported missing, never read past the end
        items.emplace_back(pos, itemLength);
        if (items.size() > kMaxItems)
            TARN_THROW("bad encapsulated pixeldata file");
        pos += itemLength;
    }
    if (items.empty())
        return true;

    const std::uint64_t wanted = firstOnly ? 1 : static_cast<std::uint64_t>(std::max(frameCount, 1));
    const auto& offsetTable = items.front();
    // The first item is left out even when it is empty, since an encapsulated value always starts
    // with the offset table item.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> fragments(items.begin() + 1, items.end());
    if (fragments.empty())
        return true;

    // Joins a non-empty run of fragments into one entry whose size is their sum: 1000 and 600
    // bytes give 1600. A run of one drops its list, because readFrame takes an empty list to mean
    // one contiguous block at offset.
    auto wholeFrame = [](auto begin, auto finish) {
        FrameEntry entry;
        entry.offset = begin->first;
        for (auto it = begin; it != finish; ++it) {
            entry.fragments.push_back(*it);
            entry.size += it->second;
        }
        if (entry.fragments.size() == 1)
            entry.fragments.clear();
        return entry;
    };

    if (frameCount == 1) {
        // A single frame may be split over several fragments: all of them up to the delimiter make the frame.
        frames.push_back(wholeFrame(fragments.begin(), fragments.end()));
        return true;
    }
    // The table is used only if it has four bytes for every frame: 10 frames in 12 fragments need
    // at least 40.
    if (fragments.size() > static_cast<std::size_t>(frameCount) && offsetTable.second >= 4u * frameCount) {
        // More fragments than frames: the offset table says where each frame's first fragment begins.
        std::vector<std::uint64_t> offsets(static_cast<std::size_t>(frameCount));
        std::vector<std::uint8_t> table(static_cast<std::size_t>(offsetTable.second));
        if (stream->ReadAt(offsetTable.first, table.data(), table.size())) {
            for (std::size_t i = 0; i < offsets.size(); ++i)
                offsets[i] = ReadLittleEndian32(table.data() + 4 * i);
            std::vector<std::uint64_t> fragmentStarts; // relative to the first fragment's item header
            // Table offsets point at item headers, while fragments are stored by the position of
            // their value, 8 bytes later. Values at 100 and 158 give the starts 0 and 58: a
            // 50-byte fragment plus the next item's 8-byte header.
            for (const auto& fragment : fragments)
                fragmentStarts.push_back(fragment.first - 8 - (fragments.front().first - 8));
            std::vector<std::size_t> firstFragment;
            bool consistent = true;
            // Each offset must match a fragment's start exactly and lie beyond the previous
            // frame's, so every frame gets at least one fragment. With starts 0, 58, 116 and
            // offsets 0, 116 the frames begin at fragments 0 and 2. One mismatch discards the
            // whole table, and the code falls through to one fragment per frame.
            for (std::size_t i = 0; i < offsets.size() && consistent; ++i) {
                auto it = std::find(fragmentStarts.begin(), fragmentStarts.end(), offsets[i]);
                consistent = it != fragmentStarts.end() &&
                             (firstFragment.empty() ||
                              static_cast<std::size_t>(it - fragmentStarts.begin()) > firstFragment.back());
                if (consistent)
                    firstFragment.push_back(static_cast<std::size_t>(it - fragmentStarts.begin()));
            }
            if (consistent) {
                // The fragment count closes the last frame, so each frame runs from its own entry
                // to the next: 0, 2, 3 gives the first frame fragments 0 and 1 and the second
                // frame fragment 2.
                firstFragment.push_back(fragments.size());
                for (std::size_t i = 0; i + 1 < firstFragment.size() && i < wanted; ++i)
                    frames.push_back(wholeFrame(fragments.begin() + static_cast<std::ptrdiff_t>(firstFragment[i]),
                                                fragments.begin() + static_cast<std::ptrdiff_t>(firstFragment[i + 1])));
                return true;
            }
        }
    }
    for (std::size_t i = 0; i < fragments.size() && i < wanted; ++i)
        frames.push_back(FrameEntry{fragments[i].first, fragments[i].second, {}});
    return true;
}

// Gives the stored bytes of one frame, still encoded, with its fragments joined; the pointer is
// empty when there is no stream.
std::shared_ptr<std::vector<std::uint8_t>> dcm_pixdata_t::getFrame(int n)
{
    if (!stream)
        return {};
    // A negative n turns into a very large unsigned number, -1 into 4294967295, so the upper bound
    // check below catches it too.
    const auto index = static_cast<unsigned>(n);
    if (index > frames.size())
        TARN_THROW(boost::format("asking for frame %d of %d") % n % frames.size());
    if (index == frames.size())
        TARN_THROW(boost::format("asking for frame %d of %d [no frame] ") % n % frames.size());
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    readFrame(index, *bytes);
    return bytes;
}

// Reads an entry into out, replacing its contents. The caller must have checked n against the
// frame table.
void dcm_pixdata_t::readFrame(unsigned n, std::vector<std::uint8_t>& out)
{
    const FrameEntry& entry = frames[n];
    // Checked before the resize, so an entry claiming more bytes than the stream holds cannot
    // cause a huge allocation.
    if (entry.size > stream->Size())
        TARN_THROW("pixdata file short");
    out.resize(static_cast<std::size_t>(entry.size));
    bool ok = true;
    if (entry.fragments.empty()) {
        ok = stream->ReadAt(entry.offset, out.data(), out.size());
    } else {
        std::size_t filled = 0;
        for (const auto& [offset, size] : entry.fragments) {
            // out was sized to the sum of the fragments, so filled stays within it. After one
            // failed read the others are skipped and the error is thrown below.
            ok = ok && stream->ReadAt(offset, out.data() + filled, static_cast<std::size_t>(size));
            filled += static_cast<std::size_t>(size);
        }
    }
    if (!ok)
        TARN_THROW("pixdata file short");
}

// Decodes one frame into image by the route its transfer syntax calls for: native, RLE, or a
// JPEG-family codec. Colour and sampling are set from the photometric interpretation first, since
// the decoders start from them, and sign and precision are brought into line afterwards. info is
// updated to describe the decoded image, which is what add later writes.
void dcm_pixdata_t::getFrame(int n, CPixelImage& image, const filter_t& filter, J2KDECODER decoder)
{
    const auto index = static_cast<unsigned>(n);
    if (index > frames.size())
        TARN_THROW(boost::format("asking for frame %d of %d") % n % frames.size());
    if (info.photometric == "MONOCHROME1" || info.photometric == "MONOCHROME2") {
        image.SetColor(ColorModel::Grey);
        image.SetSampling(Sampling::S444);
    } else if (info.photometric == "RGB") {
        image.SetColor(ColorModel::RGB);
        image.SetSampling(Sampling::S444);
    } else if (info.photometric == "YBR_FULL") {
        image.SetColor(ColorModel::YCbCr);
        image.SetSampling(Sampling::S444);
    } else if (info.photometric == "YBR_FULL_422") {
        image.SetColor(ColorModel::YCbCr);
        image.SetSampling(Sampling::S422);
    } else {
        image.SetColor(ColorModel::Unknown);
        image.SetSampling(Sampling::S444);
    }

    const TransferSyntaxGroup group = GroupOfTransferSyntax(transferSyntax);
    if (group == TransferSyntaxGroup::Native && !bareJpeg) {
        if (!stream)
            TARN_THROW("no stream");
        if (index == frames.size())
            TARN_THROW(boost::format("asking for frame %d of %d [no frame] ") % n % frames.size());
        dcm_pixdata_overlay_list noOverlays;
        const FrameEntry& entry = frames[index];
        // Planar colour has to be interleaved and 4:2:2 data, with four samples for two pixels,
        // has to be expanded, so neither can be read straight into the container. Fragments need
        // joining first.
        const bool sameLayout = !(info.planarConfiguration && info.samplesPerPixel > 1) &&
                                info.photometric != "YBR_FULL_422" && entry.fragments.empty();
        CheckDecodableGeometry(info);
        const std::uint64_t frameSize = NativeFrameSize(info);
        // The allocation happens only after the cheaper tests pass, and the container's size must
        // equal the frame's exactly, or the frame goes through the buffer in the other branch.
        if (sameLayout && entry.size >= frameSize &&
            image.Alloc(info.columns, info.rows, static_cast<int>(info.samplesPerPixel), info.bitsAllocated) &&
            image.ByteSize() == frameSize) {
            // Stored and decoded frames have the same layout: read straight into the container.
            if (!stream->ReadAt(entry.offset, image.Data(), image.ByteSize()))
                TARN_THROW("pixdata file short");
            readImageRAW(std::span<const std::uint8_t>(image.Data(), image.ByteSize()), info, image, noOverlays,
                         info.bigEndian, filter);
        } else {
            readFrame(index, m_frameBuffer);
            readImageRAW(m_frameBuffer, info, image, noOverlays, info.bigEndian, filter);
        }
    } else {
        // Undoes the 4:2:2 sampling set above for YBR_FULL_422, so RLE and the codecs all start
        // from 4:4:4.
        image.SetSampling(Sampling::S444);
        if (index >= frames.size())
            TARN_THROW(boost::format("unable to find frame %d of %d") % n % frames.size());
        if (group == TransferSyntaxGroup::Rle) {
            CheckDecodableGeometry(info);
            if (!stream)
                TARN_THROW("no stream");
            readFrame(index, m_frameBuffer);
            if (!image.Alloc(info.columns, info.rows, static_cast<int>(info.samplesPerPixel), info.bitsAllocated))
                TARN_THROW("failed to allocate destination for RLE image");
            if (decodeRLE(m_frameBuffer, image) != 0)
                TARN_THROW("failed to decode RLE image");
            // With 12 bits stored, the precision of 12 makes the step near the end compute 16
            // allocated and 12 stored. For 8 stored bits or fewer the precision is left alone: 8
            // would make that step announce 8 allocated bits while the samples still take 16.
            if (info.bitsAllocated == 16 && info.bitsStored > 8 && info.bitsStored < 16)
                image.SetPrecision(info.bitsStored);
            if (info.photometric == "YBR_FULL" && info.samplesPerPixel == 3) {
                // RLE keeps the colour encoding of the source; hand out RGB as the native path does.
                ConvertYbrFullToRgb(image.Data(), static_cast<std::size_t>(info.columns) * info.rows);
                image.SetColor(ColorModel::RGB);
            }
        } else if (group == TransferSyntaxGroup::Jpeg || group == TransferSyntaxGroup::JpegLs ||
                   group == TransferSyntaxGroup::Jpeg2000) {
            auto bytes = getFrame(n);
            DecodeCompressedFrame(transferSyntax, *bytes, image, info, decoder);
        } else {
            TARN_THROW(boost::format("unsupported type [%s]") % TransferSyntaxName(transferSyntax));
        }
    }

    // Photometric values not listed above, such as PALETTE COLOR, arrive here without a colour
    // model unless a decoder set one; the channel count then decides.
    if (image.Color() == ColorModel::Unknown)
        image.SetColor(image.Channels() == 3 ? ColorModel::RGB : ColorModel::Grey);
    // The sign belongs to the values whatever their width: a signed 8-bit image that lost it would read -32 as 224.
    // Encoders that code the sign (JPEG 2000) take it from the container.
    image.SetFormat(info.isSigned ? SampleFormat::Signed : SampleFormat::Unsigned);
    // A decoder may give another depth than the header declared. The allocated bits become the
    // precision rounded up to whole bytes: 10 gives (10 + 7) / 8 * 8 = 16, and 8 gives 8.
    if (image.Precision() != info.bitsAllocated) {
        info.bitsAllocated = (image.Precision() + 7) / 8 * 8;
        info.bitsStored = image.Precision();
    }
    // Limits clamping to unsigned single-channel samples wider than 8 bits, which can be handled
    // as 16-bit words. With 12 bits stored, anything above 4095 becomes 4095. Signed samples must
    // stay out: -1 is 0xFFFF as an unsigned word and would turn into 4095.
    if (filter.clamp && info.bitsAllocated > 8 && image.Channels() == 1 && !info.isSigned && info.bitsStored > 0 &&
        info.bitsStored < 16) {
        for (int y = 0; y < image.Height(); ++y)
            KeepStoredBits(reinterpret_cast<std::uint16_t*>(image.Row(y)), std::size_t(image.Width()), info.bitsStored,
                           true);
    }
}

// Appends one already encoded frame to the stream and lists it. Encapsulated frames each get one
// item of their own; the first is preceded by an empty offset table, which WithOffsetTable may
// fill in once all frames are known.
void dcm_pixdata_t::addFrame(const std::vector<std::uint8_t>& bytes)
{
    if (!stream)
        TARN_THROW("no stream");
    if (frames.empty() && !bytes.empty() && compressed) {
        std::uint8_t offsetTable[8] = {0xFE, 0xFF, 0x00, 0xE0, 0, 0, 0, 0};
        if (!stream->Append(offsetTable, sizeof offsetTable))
            TARN_THROW("failed to write to stream");
    }
    std::uint64_t position = stream->Size();
    if (compressed) {
        std::uint8_t itemHeader[8] = {0xFE, 0xFF, 0x00, 0xE0, 0, 0, 0, 0};
        // The item length is rounded up to even, 101 to 102 while 100 stays 100, and so includes
        // the pad byte written below. The frame entry keeps the unpadded size, so reading the
        // frame back gives just its own bytes.
        WriteLittleEndian32(itemHeader + 4, static_cast<std::uint32_t>((bytes.size() + 1) & ~std::size_t{1}));
        if (!stream->Append(itemHeader, sizeof itemHeader))
            TARN_THROW("failed to write to stream");
        position += 8;
    }
    frames.push_back(FrameEntry{position, bytes.size(), {}});
    // Each item of encapsulated data has an even length of its own. Native frames follow each other without
    // a gap: they are one value, padded once at its end by add.
    const std::uint8_t pad = 0;
    if (!stream->Append(bytes.data(), bytes.size()) ||
        (compressed && bytes.size() % 2 != 0 && !stream->Append(&pad, 1)))
        TARN_THROW("failed to write to stream");
    ++frameCount;
    // streamLength returns a non-zero length without asking the stream again, so it must be
    // renewed after each append.
    length = stream->Size() - start;
}

// Stores the frames written by addFrame in the list, together with the elements that describe
// them. Without frames it does nothing. An object opened for reading is refused, since its value
// was not built here.
void dcm_pixdata_t::add(CElementList& list, FileMetaInfo* meta)
{
    if (frames.empty())
        return;
    const bool native = IsNativeTransferSyntax(transferSyntax);
    const bool written = m_origin == Origin::Vector || m_origin == Origin::Spool;
    // A DICOM value must have an even length. The pad comes once behind the last native frame, so
    // no frame should be added after it: the extra byte would shift every later frame.
    if (written && native && streamLength() % 2 != 0) {
        const std::uint8_t pad = 0;
        if (!stream->Append(&pad, 1))
            TARN_THROW("failed to write to stream");
        length = stream->Size() - start;
    }
    stream->Flush();
    bool changed = true;
    if (meta != nullptr) {
        // The comparison has to come before the assignment that overwrites the old syntax. Without
        // meta the syntax counts as changed, so a YBR photometric becomes RGB.
        changed = meta->transferSyntax != transferSyntax;
        meta->transferSyntax = transferSyntax;
    }
    if (changed && boost::algorithm::starts_with(info.photometric, "YBR"))
        info.photometric = "RGB";

    // Write the pixel value first: a failure leaves the list as it was.
    if (written) {
        // A native spool file is handed over by path and size instead of being loaded into memory.
        // The Flush above and the Close here make sure all written bytes are in the file before
        // the list uses it.
        if (m_origin == Origin::Spool && native) {
            const std::uint64_t size = streamLength();
            stream->Close();
            list.PutNativePixelDataFromFile(spoolPath, 0, size, info.bitsAllocated);
        } else {
            // Bytes built in memory are used where they are; a spool file is read back once.
            auto* memory = dynamic_cast<CVectorByteStream*>(stream.get());
            std::vector<std::uint8_t> spooled;
            if (memory == nullptr) {
                spooled.resize(static_cast<std::size_t>(stream->Size()));
                if (!stream->ReadAt(0, spooled.data(), spooled.size()))
                    TARN_THROW("failed to write to stream");
            }
            std::span<const std::uint8_t> bytes = memory != nullptr ? std::span<const std::uint8_t>(memory->Bytes())
                                                                    : std::span<const std::uint8_t>(spooled);
            if (native) {
                list.PutNativePixelData(bytes, info.bitsAllocated);
            } else if (auto withTable = WithOffsetTable(bytes, frames)) {
                list.PutEncapsulatedPixelData(*withTable, transferSyntax);
            } else {
                list.PutEncapsulatedPixelData(bytes, transferSyntax);
            }
        }
    } else {
        TARN_THROW("saving without conversion not supported");
    }

    if (!info.photometric.empty())
        list.PutText(tags::PhotometricInterpretation, info.photometric);
    // Planar Configuration, Number of Frames and the rescale pair only where the source had them or the
    // image needs them, so no element appears that the image's definition does not allow.
    if (info.samplesPerPixel > 1 || info.hadPlanarConfiguration)
        list.PutInteger(tags::PlanarConfiguration, info.planar ? 1 : 0);
    if (frames.size() > 1 || info.hadNumberOfFrames)
        list.PutInteger(tags::NumberOfFrames, static_cast<long long>(frames.size()));
    list.PutInteger(tags::BitsAllocated, info.bitsAllocated);
    list.PutInteger(tags::BitsStored, info.bitsStored);
    // High Bit counts from 0, so 12 stored bits give 11, which places the value in the low bits of
    // each sample.
    list.PutInteger(tags::HighBit, info.bitsStored - 1);
    list.PutInteger(tags::PixelRepresentation, info.isSigned ? 1 : 0);
    list.PutInteger(tags::SamplesPerPixel, info.samplesPerPixel);
    if (info.hadRescale) {
        list.PutDouble(tags::RescaleSlope, info.rescaleSlope);
        list.PutDouble(tags::RescaleIntercept, info.rescaleIntercept);
    }
    if (list.Has(tags::IconImageSequence))
        list.MarkIconPixelDataNative();
}

} // namespace mervok::tarn

#include "dicom/toolkit/DicomDirectory.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/PositionalIo.h"
#include "common/TarnException.h"
#include "common/UniqueFd.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/ElementListImpl.h"

#include <dcmtk/dcmdata/dcostrmb.h>

#include <algorithm>
#include <boost/format.hpp>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <stdio.h>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace mervok::tarn {

namespace {

// The toolkit's directory also writes itself back from its destructor when it changed since it was read. Our
// users write after every change that completes and take back the changes of one that fails, so that last write
// holds what the file already holds.

DcmDirectoryRecord* AsRecord(void* record)
{
    return static_cast<DcmDirectoryRecord*>(record);
}

E_DirRecType ToolkitType(DirRecordType type)
{
    switch (type) {
    case DirRecordType::Patient:
        return ERT_Patient;
    case DirRecordType::Study:
        return ERT_Study;
    case DirRecordType::Series:
        return ERT_Series;
    case DirRecordType::Image:
        return ERT_Image;
    default:
        return ERT_Private;
    }
}

DirRecordType OurType(E_DirRecType type)
{
    switch (type) {
    case ERT_root:
        return DirRecordType::Root;
    case ERT_Patient:
        return DirRecordType::Patient;
    case ERT_Study:
        return DirRecordType::Study;
    case ERT_Series:
        return DirRecordType::Series;
    case ERT_Image:
        return DirRecordType::Image;
    default:
        return DirRecordType::Other;
    }
}

using Bytes = std::vector<Uint8>;
constexpr E_TransferSyntax kXfer = DICOMDIR_DEFAULT_TRANSFERSYNTAX;
constexpr E_EncodingType kEncoding = EET_UndefinedLength;
// The sequence delimitation item that closes the record sequence: FFFE,E0DD with length 0.
constexpr Uint8 kSequenceEnd[8] = {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0};

Uint16 Le16(const Uint8* p)
{
    return static_cast<Uint16>(p[0] | (p[1] << 8));
}
Uint32 Le32(const Uint8* p)
{
    return static_cast<Uint32>(p[0]) | (static_cast<Uint32>(p[1]) << 8) | (static_cast<Uint32>(p[2]) << 16) |
           (static_cast<Uint32>(p[3]) << 24);
}
void PutLe32(Uint8* p, Uint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<Uint8>(value >> (8 * i));
}
Bytes Le32Bytes(Uint32 value)
{
    Bytes bytes(4);
    PutLe32(bytes.data(), value);
    return bytes;
}

// One element of explicit VR little endian bytes: its tag, where its value starts and where the next element does.
struct ElementAt {
    DcmTagKey tag;
    std::size_t value = 0;
    Uint32 length = 0;
    std::size_t next = 0; // for an undefined length: the value's start (its items follow)
};

std::optional<ElementAt> ReadElement(std::span<const Uint8> bytes, std::size_t pos)
{
    if (pos + 8 > bytes.size())
        return std::nullopt;
    ElementAt at;
    at.tag = DcmTagKey(Le16(&bytes[pos]), Le16(&bytes[pos + 2]));
    if (at.tag.getGroup() == 0xFFFE) { // item and delimitation tags carry no VR
        at.length = Le32(&bytes[pos + 4]);
        at.value = pos + 8;
    } else {
        const DcmVR vr(std::string(reinterpret_cast<const char*>(&bytes[pos + 4]), 2).c_str());
        if (DcmXfer(kXfer).sizeofTagHeader(vr.getEVR()) == 12) {
            if (pos + 12 > bytes.size())
                return std::nullopt;
            at.length = Le32(&bytes[pos + 8]);
            at.value = pos + 12;
        } else {
            at.length = Le16(&bytes[pos + 6]);
            at.value = pos + 8;
        }
    }
    at.next = at.length == DCM_UndefinedLength ? at.value : at.value + at.length;
    if (at.next > bytes.size())
        return std::nullopt;
    return at;
}

// The object's encoding as the toolkit writes it into a file; `write` is one call of its write function.
template <typename WriteCall>
Bytes Encode(DcmObject& object, WriteCall write)
{
    Bytes out;
    Uint8 buffer[16384];
    DcmOutputBufferStream stream(buffer, sizeof(buffer));
    object.transferInit();
    OFCondition cond;
    do {
        cond = write(stream);
        void* chunk = nullptr;
        offile_off_t length = 0;
        stream.flushBuffer(chunk, length);
        const Uint8* first = static_cast<const Uint8*>(chunk);
        out.insert(out.end(), first, first + length);
    } while (cond == EC_StreamNotifyClient);
    object.transferEnd();
    if (cond.bad())
        TARN_THROW(boost::format("unable to encode a DICOMDIR part: %s") % cond.text());
    return out;
}

// A record as it goes into the file, with its two link offsets at 0 and where they stand in the bytes.
struct EncodedRecord {
    Bytes bytes;
    std::size_t nextAt = 0;  // value of (0004,1400) Offset of the Next Directory Record
    std::size_t lowerAt = 0; // value of (0004,1420) Offset of Referenced Lower-Level Directory Entity
};

EncodedRecord EncodeRecord(DcmDirectoryRecord& record)
{
    // A copy without the toolkit's own link elements (they hold the offsets of the last toolkit write).
    DcmItem item;
    for (unsigned long i = 0; i < record.card(); ++i) {
        DcmElement* element = record.getElement(i);
        const DcmTagKey key = element->getTag();
        if (key == DCM_OffsetOfTheNextDirectoryRecord || key == DCM_OffsetOfReferencedLowerLevelDirectoryEntity)
            continue;
        item.insert(static_cast<DcmElement*>(element->clone()), OFTrue);
    }
    for (const DcmTagKey& key : {DCM_OffsetOfTheNextDirectoryRecord, DCM_OffsetOfReferencedLowerLevelDirectoryEntity}) {
        auto link = std::make_unique<DcmUnsignedLong>(DcmTag(key, EVR_UL));
        link->putUint32(0);
        item.insert(link.release(), OFTrue);
    }
    EncodedRecord encoded{
        Encode(item, [&](DcmOutputStream& out) { return item.write(out, kXfer, kEncoding, nullptr); })};
    const std::span<const Uint8> bytes(encoded.bytes);
    std::optional<ElementAt> at = ReadElement(bytes, 0); // the item's own header
    std::size_t pos = at ? at->value : bytes.size();
    while ((at = ReadElement(bytes, pos)) && at->tag != DCM_ItemDelimitationItem) {
        if (at->tag == DCM_OffsetOfTheNextDirectoryRecord)
            encoded.nextAt = at->value;
        else if (at->tag == DCM_OffsetOfReferencedLowerLevelDirectoryEntity)
            encoded.lowerAt = at->value;
        if (at->length == DCM_UndefinedLength)
            break; // a nested sequence of undefined length comes after both links
        pos = at->next;
    }
    if (encoded.nextAt == 0 || encoded.lowerAt == 0)
        TARN_THROW("unable to encode a directory record: its offsets are not where they belong");
    return encoded;
}

std::size_t HashOf(const Bytes& bytes)
{
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

struct Patch {
    Uint32 offset = 0;
    Bytes bytes;
};

CDicomDirectory::WriteResult Failure(const std::string& text, std::uint32_t code = 0)
{
    CDicomDirectory::WriteResult result;
    result.code = code;
    result.text = text;
    return result;
}

CDicomDirectory::WriteResult Success()
{
    CDicomDirectory::WriteResult result;
    result.ok = true;
    result.text = "Normal";
    return result;
}

} // namespace

struct CDirectoryRecord::State {
    std::unique_ptr<DcmDicomDir> dir;
    std::filesystem::path path;
    std::filesystem::path spare;

    // Where each record written so far stands in the file.
    struct Placed {
        Uint32 offset = 0;
        Uint32 length = 0;
        Uint32 nextAt = 0;  // file position of its (0004,1400) value
        Uint32 lowerAt = 0; // file position of its (0004,1420) value
        Uint32 next = 0;    // the values there
        Uint32 lower = 0;
        std::size_t hash = 0; // of its encoding with both links at 0
    };
    bool layoutKnown = false; // false: the next write rewrites the whole file
    bool canSwap = true;      // false once the file system refused to exchange two names
    std::unordered_map<DcmDirectoryRecord*, Placed> placed;
    Uint32 firstRootAt = 0;        // file position of the (0004,1200) value
    Uint32 lastRootAt = 0;         // file position of the (0004,1202) value
    Uint32 sequenceEnd = 0;        // file position of the delimitation item that closes the record sequence
    std::vector<Patch> spareLacks; // the last write's changes, which the spare copy does not hold yet

    // Changes since the last write.
    std::vector<DcmDirectoryRecord*> appended;                            // in the order they were made
    std::unordered_map<DcmDirectoryRecord*, DcmDirectoryRecord*> parents; // of the appended records
    std::unordered_set<DcmDirectoryRecord*> touched;                      // records whose elements were taken

    void Forget(DcmDirectoryRecord* record)
    {
        for (unsigned long i = 0; i < record->cardSub(); ++i)
            Forget(record->getSub(i));
        if (placed.erase(record) != 0)
            layoutKnown = false;
        touched.erase(record);
        parents.erase(record);
        appended.erase(std::remove(appended.begin(), appended.end(), record), appended.end());
    }

    void ForgetLayout()
    {
        layoutKnown = false;
        placed.clear();
        spareLacks.clear();
        std::error_code ec;
        std::filesystem::remove(spare, ec);
    }
};

DirRecordType CDirectoryRecord::Type() const
{
    return m_record == nullptr ? DirRecordType::Other : OurType(AsRecord(m_record)->getRecordType());
}

CElementList CDirectoryRecord::Elements() const
{
    if (m_record == nullptr)
        TARN_THROW("no directory record");
    if (m_state->placed.count(AsRecord(m_record)) != 0)
        m_state->touched.insert(AsRecord(m_record));
    auto impl = std::make_shared<CElementList::Impl>();
    // The view keeps the whole directory alive, as a view on a sequence item keeps its data set alive.
    impl->root = std::shared_ptr<DcmFileFormat>(m_state, &m_state->dir->getDirFileFormat());
    impl->item = AsRecord(m_record);
    return CElementList(impl);
}

std::size_t CDirectoryRecord::ChildCount() const
{
    return m_record == nullptr ? 0 : AsRecord(m_record)->cardSub();
}

CDirectoryRecord CDirectoryRecord::Child(std::size_t index) const
{
    if (index >= ChildCount())
        TARN_THROW(boost::format("no directory record %u of %u") % index % ChildCount());
    return CDirectoryRecord(m_state, AsRecord(m_record)->getSub(static_cast<unsigned long>(index)));
}

std::vector<CDirectoryRecord> CDirectoryRecord::Children(DirRecordType type) const
{
    std::vector<CDirectoryRecord> children;
    for (std::size_t i = 0; i < ChildCount(); ++i) {
        CDirectoryRecord child = Child(i);
        if (child.Type() == type)
            children.push_back(child);
    }
    return children;
}

CDirectoryRecord CDirectoryRecord::AppendChild(DirRecordType type)
{
    if (m_record == nullptr)
        TARN_THROW("no directory record");
    auto record = std::make_unique<DcmDirectoryRecord>(ToolkitType(type), nullptr, OFFilename());
    OFCondition cond = record->error();
    if (cond.good())
        cond = AsRecord(m_record)->insertSub(record.get());
    if (cond.bad())
        TARN_THROW(boost::format("unable to add a directory record: %s") % cond.text());
    m_state->appended.push_back(record.get());
    m_state->parents[record.get()] = AsRecord(m_record);
    return CDirectoryRecord(m_state, record.release());
}

bool CDirectoryRecord::RemoveChild(const CDirectoryRecord& child)
{
    if (m_record == nullptr || child.m_record == nullptr)
        return false;
    DcmDirectoryRecord* removed = AsRecord(m_record)->removeSub(AsRecord(child.m_record));
    if (removed != nullptr)
        m_state->Forget(removed);
    delete removed;
    return removed != nullptr;
}

std::uint32_t CDirectoryRecord::SetReferencedFileId(const std::vector<std::string>& components)
{
    if (m_record == nullptr)
        return OFCondition(EC_IllegalCall).code();
    std::string value;
    for (const auto& component : components) {
        if (!value.empty())
            value += '\\';
        value += component;
    }
    OFCondition cond = AsRecord(m_record)->putAndInsertString(DCM_ReferencedFileID, value.c_str());
    return cond.good() ? 0 : cond.code();
}

std::vector<std::string> CDirectoryRecord::ReferencedFileId() const
{
    std::vector<std::string> components;
    if (m_record == nullptr)
        return components;
    DcmElement* element = nullptr;
    if (AsRecord(m_record)->findAndGetElement(DCM_ReferencedFileID, element, OFFalse).bad() || element == nullptr)
        return components;
    for (unsigned long i = 0; i < element->getVM(); ++i) {
        OFString value;
        if (element->getOFString(value, i, OFTrue).good())
            components.emplace_back(value.c_str());
    }
    return components;
}

CDicomDirectory::CDicomDirectory(const std::filesystem::path& folder)
    : m_path(folder / "DICOMDIR"),
      m_state(std::make_shared<CDirectoryRecord::State>())
{
    InitDicomToolkit();
    m_state->path = m_path;
    m_state->spare = folder / kSpareName;
    // A spare copy left by a process that died while changing it may be torn; the DICOMDIR itself is whole.
    std::error_code ec;
    std::filesystem::remove(m_state->spare, ec);
    m_state->dir = std::make_unique<DcmDicomDir>(OFFilename(m_path.c_str()), nullptr);
    OFCondition cond = m_state->dir->error();
    if (cond.bad())
        TARN_THROW(boost::format("unable to read DICOMDIR [%s]: %s") % m_path.string() % cond.text());
}

CDicomDirectory::~CDicomDirectory()
{
    std::error_code ec;
    std::filesystem::remove(m_state->spare, ec);
}

CDirectoryRecord CDicomDirectory::Root() const
{
    return CDirectoryRecord(m_state, &m_state->dir->getRootRecord());
}

CDicomDirectory::WriteResult CDicomDirectory::WriteWithToolkit()
{
    m_state->ForgetLayout();
    WriteResult result;
    OFCondition cond = m_state->dir->write(DICOMDIR_DEFAULT_TRANSFERSYNTAX, EET_UndefinedLength, EGL_withoutGL);
    result.ok = cond.good();
    result.code = cond.code();
    result.text = cond.text();
    return result;
}

CDicomDirectory::WriteResult CDicomDirectory::WriteWhole()
{
    using State = CDirectoryRecord::State;
    State& state = *m_state;
    state.ForgetLayout();
    state.appended.clear();
    state.parents.clear();
    state.touched.clear();
    DcmDicomDir& dir = *state.dir;
    DcmFileFormat& fileFormat = dir.getDirFileFormat();
    DcmDataset& dataset = *fileFormat.getDataset();
    DcmSequenceOfItems* sequence = nullptr;
    if (dataset.findAndGetSequence(DCM_DirectoryRecordSequence, sequence).bad() || sequence == nullptr ||
        sequence->card() != 0) {
        // Records no other record reaches (read from another writer's file) are the toolkit's business.
        return WriteWithToolkit();
    }
    try {
        // The meta information as the toolkit's writer gives it.
        DcmMetaInfo& meta = *fileFormat.getMetaInfo();
        meta.putAndInsertString(DCM_MediaStorageSOPClassUID, UID_MediaStorageDirectoryStorage);
        fileFormat.validateMetaInfo(kXfer, EWM_fileformat);
        dataset.computeGroupLengthAndPadding(EGL_withoutGL, EPD_noChange, kXfer, kEncoding);
        Bytes file = Encode(meta, [&](DcmOutputStream& out) {
            return meta.write(out, META_HEADER_DEFAULT_TRANSFERSYNTAX, kEncoding, nullptr);
        });
        const Bytes body = Encode(
            dataset, [&](DcmOutputStream& out) { return dataset.write(out, kXfer, kEncoding, nullptr, EGL_noChange); });
        const std::size_t datasetStart = file.size();
        file.insert(file.end(), body.begin(), body.end());

        // Find the root's two offsets and check that the record sequence closes the file.
        std::size_t pos = datasetStart;
        std::optional<ElementAt> at;
        while ((at = ReadElement(file, pos)) && at->tag != DCM_DirectoryRecordSequence) {
            if (at->tag == DCM_OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity)
                state.firstRootAt = static_cast<Uint32>(at->value);
            else if (at->tag == DCM_OffsetOfTheLastDirectoryRecordOfTheRootDirectoryEntity)
                state.lastRootAt = static_cast<Uint32>(at->value);
            pos = at->next;
        }
        if (!at || at->length != DCM_UndefinedLength || at->value + sizeof(kSequenceEnd) != file.size() ||
            !std::equal(std::begin(kSequenceEnd), std::end(kSequenceEnd), file.end() - sizeof(kSequenceEnd)) ||
            state.firstRootAt == 0 || state.lastRootAt == 0)
            return WriteWithToolkit();
        file.resize(file.size() - sizeof(kSequenceEnd));

        // Every record in tree order (each followed by its lower level), then the links between them.
        std::vector<DcmDirectoryRecord*> order;
        std::function<void(DcmDirectoryRecord&)> walk = [&](DcmDirectoryRecord& parent) {
            for (unsigned long i = 0; i < parent.cardSub(); ++i) {
                order.push_back(parent.getSub(i));
                walk(*parent.getSub(i));
            }
        };
        walk(dir.getRootRecord());
        for (DcmDirectoryRecord* record : order) {
            EncodedRecord encoded = EncodeRecord(*record);
            State::Placed place;
            place.offset = static_cast<Uint32>(file.size());
            place.length = static_cast<Uint32>(encoded.bytes.size());
            place.nextAt = place.offset + static_cast<Uint32>(encoded.nextAt);
            place.lowerAt = place.offset + static_cast<Uint32>(encoded.lowerAt);
            place.hash = HashOf(encoded.bytes);
            state.placed[record] = place;
            file.insert(file.end(), encoded.bytes.begin(), encoded.bytes.end());
        }
        state.sequenceEnd = static_cast<Uint32>(file.size());
        file.insert(file.end(), std::begin(kSequenceEnd), std::end(kSequenceEnd));
        std::function<void(DcmDirectoryRecord&)> link = [&](DcmDirectoryRecord& parent) {
            for (unsigned long i = 0; i < parent.cardSub(); ++i) {
                State::Placed& place = state.placed[parent.getSub(i)];
                if (i + 1 < parent.cardSub())
                    place.next = state.placed[parent.getSub(i + 1)].offset;
                if (parent.getSub(i)->cardSub() > 0)
                    place.lower = state.placed[parent.getSub(i)->getSub(0)].offset;
                PutLe32(&file[place.nextAt], place.next);
                PutLe32(&file[place.lowerAt], place.lower);
                link(*parent.getSub(i));
            }
        };
        link(dir.getRootRecord());
        DcmDirectoryRecord& root = dir.getRootRecord();
        if (root.cardSub() > 0) {
            PutLe32(&file[state.firstRootAt], state.placed[root.getSub(0)].offset);
            PutLe32(&file[state.lastRootAt], state.placed[root.getSub(root.cardSub() - 1)].offset);
        }

        if (!WriteFileAtomically(state.path.string(), file.data(), file.size()))
            return Failure(
                (boost::format("unable to write [%s]: %s") % state.path.string() % std::strerror(errno)).str(),
                static_cast<std::uint32_t>(errno));
        // Without a spare copy the next write makes one from the DICOMDIR.
        if (!WriteFileAtomically(state.spare.string(), file.data(), file.size())) {
            std::error_code ec;
            std::filesystem::remove(state.spare, ec);
        }
        state.layoutKnown = true;
        return Success();
    } catch (...) {
        LogCurrentException();
        state.ForgetLayout();
        return Failure("unable to write the DICOMDIR [" + state.path.string() + "]");
    }
}

CDicomDirectory::WriteResult CDicomDirectory::Write()
{
    using State = CDirectoryRecord::State;
    State& state = *m_state;
    if (!state.layoutKnown || !state.canSwap)
        return WriteWhole();
    std::vector<Patch> patches;
    try {
        // Changed records are rewritten where they stand when they keep their length.
        for (DcmDirectoryRecord* record : state.touched) {
            State::Placed& place = state.placed.at(record);
            EncodedRecord encoded = EncodeRecord(*record);
            const std::size_t hash = HashOf(encoded.bytes);
            if (hash == place.hash)
                continue;
            if (encoded.bytes.size() != place.length)
                return WriteWhole();
            place.hash = hash;
            PutLe32(&encoded.bytes[encoded.nextAt], place.next);
            PutLe32(&encoded.bytes[encoded.lowerAt], place.lower);
            patches.push_back({place.offset, std::move(encoded.bytes)});
        }

        // New records go where the sequence ended, and a new end follows them.
        Patch tail{state.sequenceEnd, {}};
        std::unordered_map<DcmDirectoryRecord*, EncodedRecord> encodings;
        for (DcmDirectoryRecord* record : state.appended) {
            EncodedRecord encoded = EncodeRecord(*record);
            State::Placed place;
            place.offset = static_cast<Uint32>(state.sequenceEnd + tail.bytes.size());
            place.length = static_cast<Uint32>(encoded.bytes.size());
            place.nextAt = place.offset + static_cast<Uint32>(encoded.nextAt);
            place.lowerAt = place.offset + static_cast<Uint32>(encoded.lowerAt);
            place.hash = HashOf(encoded.bytes);
            state.placed[record] = place;
            tail.bytes.insert(tail.bytes.end(), encoded.bytes.begin(), encoded.bytes.end());
        }
        const Uint32 newEnd = static_cast<Uint32>(state.sequenceEnd + tail.bytes.size());
        tail.bytes.insert(tail.bytes.end(), std::begin(kSequenceEnd), std::end(kSequenceEnd));

        // The links that reach the new records: from the record before each, or from its parent when it is the
        // first child, and the root's first and last records.
        const std::unordered_set<DcmDirectoryRecord*> fresh(state.appended.begin(), state.appended.end());
        auto setLink = [&](DcmDirectoryRecord* record, bool next, Uint32 value) {
            State::Placed& place = state.placed.at(record);
            (next ? place.next : place.lower) = value;
            const Uint32 at = next ? place.nextAt : place.lowerAt;
            if (fresh.count(record) != 0)
                PutLe32(&tail.bytes[at - state.sequenceEnd], value);
            else
                patches.push_back({at, Le32Bytes(value)});
        };
        DcmDirectoryRecord& root = state.dir->getRootRecord();
        bool rootGrew = false;
        for (DcmDirectoryRecord* record : state.appended) {
            DcmDirectoryRecord* parent = state.parents.at(record);
            unsigned long index = parent->cardSub();
            while (index > 0 && parent->getSub(index - 1) != record)
                --index;
            if (index == 0)
                TARN_THROW("a new directory record is missing from its parent");
            --index;
            const Uint32 offset = state.placed.at(record).offset;
            if (index > 0)
                setLink(parent->getSub(index - 1), true, offset);
            else if (parent == &root)
                patches.push_back({state.firstRootAt, Le32Bytes(offset)});
            else
                setLink(parent, false, offset);
            rootGrew = rootGrew || parent == &root;
        }
        if (rootGrew)
            patches.push_back({state.lastRootAt, Le32Bytes(state.placed.at(root.getSub(root.cardSub() - 1)).offset)});
        if (!tail.bytes.empty() && !state.appended.empty())
            patches.push_back(std::move(tail));
        state.sequenceEnd = newEnd;
    } catch (...) {
        LogCurrentException();
        return WriteWhole();
    }
    state.appended.clear();
    state.parents.clear();
    state.touched.clear();
    if (patches.empty())
        return Success();

    // The spare copy is one write behind: it takes the last write's changes and this one's, then trades names
    // with the DICOMDIR. A failure leaves the DICOMDIR as it was and the next write rewrites the whole file.
    auto failed = [&](const char* what) {
        const int error = errno;
        state.ForgetLayout();
        return Failure(
            (boost::format("unable to %s [%s]: %s") % what % state.spare.string() % std::strerror(error)).str(),
            static_cast<std::uint32_t>(error));
    };
    UniqueFd spare(::open(state.spare.c_str(), O_WRONLY | O_CLOEXEC));
    if (!spare && errno == ENOENT) {
        // Removed by Sync: a copy of the DICOMDIR holds everything but this write's changes.
        std::error_code ec;
        if (!std::filesystem::copy_file(state.path, state.spare, std::filesystem::copy_options::overwrite_existing, ec))
            return failed("copy the DICOMDIR to");
        state.spareLacks.clear();
        spare.Reset(::open(state.spare.c_str(), O_WRONLY | O_CLOEXEC));
    }
    if (!spare)
        return failed("open");
    for (const std::vector<Patch>* list : {&state.spareLacks, &patches})
        for (const Patch& patch : *list)
            if (!WriteAllAt(spare.Get(), patch.bytes.data(), patch.bytes.size(), patch.offset))
                return failed("write");
    if (::close(spare.Release()) != 0)
        return failed("write");
    if (::renameat2(AT_FDCWD, state.spare.c_str(), AT_FDCWD, state.path.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            // This file system cannot swap two names in one step: every write rewrites the whole file.
            state.canSwap = false;
            return WriteWhole();
        }
        return failed("swap the DICOMDIR with");
    }
    state.spareLacks = std::move(patches);
    return Success();
}

bool CDicomDirectory::Sync()
{
    bool ok = true;
    for (const std::filesystem::path& path : {m_path, m_path.parent_path()}) {
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd && ::fsync(fd.Get()) == 0)
            continue;
        ok = false;
    }
    std::error_code ec;
    std::filesystem::remove(m_state->spare, ec);
    m_state->spareLacks.clear();
    return ok;
}

} // namespace mervok::tarn

#include "dicom/toolkit/DicomFile.h"

#include "common/PositionalIo.h"
#include "common/TarnException.h"
#include "common/TempFileBeside.h"
#include "common/UniqueFd.h"
#include "dicom/toolkit/BorrowedFileStream.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/ElementLengthGuard.h"
#include "dicom/toolkit/ElementListImpl.h"
#include "dicom/toolkit/GuardedBufferStream.h"
#include "dicom/toolkit/Uid.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cerrno>
#include <cstring>
#include <dcmtk/dcmdata/dcwcache.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace mervok::tarn {

namespace {

// Values longer than this stay in their file until used, so large pixel data is never loaded whole.
constexpr Uint32 kMaxLoadedValueLength = 4096;

std::shared_ptr<CElementList::Impl> ImplOver(std::shared_ptr<DcmFileFormat> root, DcmItem* item)
{
    auto impl = std::make_shared<CElementList::Impl>();
    impl->root = std::move(root);
    impl->item = item;
    return impl;
}

E_TransferSyntax XferOf(std::string_view uid)
{
    return DcmXfer(std::string(uid).c_str()).getXfer();
}

// A value not yet read from the file it was left in must still be there in whole: the toolkit would otherwise write
// it empty and report nothing. Throws naming the element and that file.
void RequireValuesLeftInFiles(DcmDataset& data, const std::filesystem::path& target)
{
    DcmStack stack;
    while (data.nextObject(stack, OFTrue).good()) {
        auto* element = dynamic_cast<DcmElement*>(stack.top());
        const DcmInputFileStreamFactory* factory = element != nullptr && !element->valueLoaded() ? FileFactory(element)
                                                                                              : nullptr;
        if (factory == nullptr)
            continue;
        const std::filesystem::path source = factory->getFilename().getCharPointer();
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(source, ec);
        const std::uintmax_t end = std::uintmax_t(factory->getOffset()) + element->getLength();
        if (ec || size < end)
            TARN_THROW(boost::format("unable to write [%s]: the value of %s left in [%s] can no longer be read") %
                       target.string() % element->getTag().toString().c_str() % source.string());
    }
}

std::string WholeBuffer(std::size_t size)
{
    return boost::str(boost::format("the %u bytes of the whole buffer") % size);
}

// Where a file's data set starts and how it is encoded, from its meta information (none: at the start, detected).
struct FileLayout {
    bool opened = false;
    std::string text;   // why the file could not be opened
    bool known = false; // the meta information was read (or found missing) and the fields below hold
    offile_off_t datasetOffset = 0;
    std::string transferSyntax;
    bool deflated = false;
};

// Reads the meta information at the start of `stream` into `meta`, which must be ready for reading; the group
// holds no long values, anything it declares longer stays in the file. The layout it gives; `unreadValue`, when
// given, tells whether a value of the group was left unread (one longer than a few kilobytes, from a guarded stream).
FileLayout ReadMetaFrom(DcmInputStream& stream, DcmMetaInfo& meta, bool* unreadValue)
{
    FileLayout layout;
    if (stream.status().bad()) {
        layout.text = stream.status().text();
        return layout;
    }
    layout.opened = true;
    const OFCondition cond = meta.read(stream, EXS_Unknown, EGL_noChange, kMaxLoadedValueLength);
    if (unreadValue != nullptr)
        *unreadValue = TakeRefusedElements(meta, stream, std::string()).has_value();
    if (cond.bad())
        return layout; // the toolkit's read reports it
    layout.known = true;
    layout.datasetOffset = stream.tell();
    OFString uid;
    if (meta.findAndGetOFString(DCM_TransferSyntaxUID, uid).good())
        layout.transferSyntax = uid.c_str();
    layout.deflated = DcmXfer(XferOf(layout.transferSyntax)).getStreamCompression() != ESC_none;
    return layout;
}

// The layout from the meta information at the start of the file.
FileLayout ReadLayout(const std::filesystem::path& path)
{
    DcmInputFileStream stream(OFFilename(path.c_str()));
    DcmMetaInfo meta;
    meta.transferInit();
    FileLayout layout = ReadMetaFrom(stream, meta, nullptr);
    meta.transferEnd();
    return layout;
}

// The number of bytes the deflated data set that `stream` holds inflates to, as a read limit: no value of the
// data set can be longer. Counted, not kept.
Uint32 InflatedReadLimit(DcmInputStream& stream)
{
    if (stream.status().bad() || stream.installCompressionFilter(ESC_zlib).bad())
        return 0;
    std::uint64_t total = 0;
    while (const offile_off_t skipped = stream.skip(1 << 20))
        total += static_cast<std::uint64_t>(skipped);
    return static_cast<Uint32>(std::min<std::uint64_t>(total, DCM_UndefinedLength - 1));
}

std::string InflatedSize(Uint32 size)
{
    return boost::str(boost::format("the %u bytes the data set inflates to") % size);
}

// Files up to this size are read for the walk rather than mapped: unmapping stops every other thread of the
// process for a TLB flush, which costs a busy downloader more than copying a small file.
constexpr std::size_t kMaxReadForCheck = 1 << 20;

// The buffer the checks of small files read into on a thread that keeps it (KeepReadBufferOnThisThread).
thread_local bool t_keepsReadBuffer = false;
thread_local std::unique_ptr<std::uint8_t[]> t_readBuffer;

// Reads exactly size bytes from the start of the file; false on a read error or a file that got shorter.
bool ReadWhole(int fd, std::vector<std::uint8_t>& bytes, std::size_t size)
{
    bytes.resize(size);
    return ReadAllAt(fd, bytes.data(), size, 0);
}

// The nesting and length walk over the uncompressed data set of a file, read (small files) or mapped; nothing
// when the file cannot be read or mapped (the toolkit's read reports what is wrong with it).
std::optional<DataSetCheck> CheckInPlace(const std::filesystem::path& path, const FileLayout& layout)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.Get(), &info) != 0 || info.st_size <= layout.datasetOffset)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(info.st_size);
    const auto offset = static_cast<std::size_t>(layout.datasetOffset);
    if (size <= kMaxReadForCheck) {
        std::vector<std::uint8_t> own;
        std::uint8_t* buffer = nullptr;
        if (t_keepsReadBuffer) {
            if (!t_readBuffer)
                t_readBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(kMaxReadForCheck);
            buffer = t_readBuffer.get();
        } else {
            own.resize(size);
            buffer = own.data();
        }
        if (!ReadAllAt(fd.Get(), buffer, size, 0))
            return std::nullopt;
        return CheckDataSet(std::span<const std::uint8_t>(buffer, size).subspan(offset), layout.transferSyntax);
    }
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
    if (mapped == MAP_FAILED)
        return std::nullopt;
    const std::unique_ptr<void, std::function<void(void*)>> unmap(mapped, [size](void* p) { ::munmap(p, size); });
    const auto* bytes = static_cast<const std::uint8_t*>(mapped);
    return CheckDataSet(std::span<const std::uint8_t>(bytes + offset, size - offset), layout.transferSyntax);
}

[[noreturn]] void RefuseFile(const std::filesystem::path& path, const std::string& why)
{
    TARN_THROW(boost::format("unable to read DICOM file [%s]: %s") % path.string() % why);
}

// The toolkit's read of a whole file from `stream`, refused when it ran too deep, met a value longer than what
// `available()` names, or failed. A root given has read its meta information already and is in the middle of
// its reading: it goes on with the data set where `stream` stands.
template <class Stream, class Available>
std::shared_ptr<DcmFileFormat> ReadFileFrom(Stream& stream, Uint32 readLimit, const Available& available,
                                            const std::filesystem::path& path,
                                            std::shared_ptr<DcmFileFormat> root = nullptr)
{
    if (!root) {
        root = std::make_shared<DcmFileFormat>();
        root->transferInit();
    }
    OFCondition cond = root->read(stream, EXS_Unknown, EGL_noChange, readLimit);
    root->transferEnd();
    if (stream.NestedTooDeep())
        RefuseFile(path, NestedTooDeepText());
    if (auto refused = TakeRefusedElements(*root->getDataset(), stream, available))
        RefuseFile(path, *refused);
    if (cond.bad())
        RefuseFile(path, cond.text());
    return root;
}

// The whole content of a file small enough to be read for a check; nothing for a large, unreadable or vanished
// file, which takes the reading of Load (which also says what is wrong).
std::optional<std::vector<std::uint8_t>> SmallFileBytes(const std::filesystem::path& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    std::vector<std::uint8_t> bytes;
    if (!fd || ::fstat(fd.Get(), &info) != 0 || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) > kMaxReadForCheck ||
        !ReadWhole(fd.Get(), bytes, static_cast<std::size_t>(info.st_size)))
        return std::nullopt;
    return bytes;
}

std::size_t VisitedElements(const CDicomFile& file)
{
    std::size_t visited = 0;
    file.Dataset().ForEach([&visited](const ElementInfo&) { ++visited; });
    return visited;
}

} // namespace

CDicomFile::CDicomFile() = default;

void CDicomFile::KeepReadBufferOnThisThread()
{
    t_keepsReadBuffer = true;
}

CDicomFile CDicomFile::LoadForCheck(const std::filesystem::path& path)
{
    if (std::optional<std::vector<std::uint8_t>> bytes = SmallFileBytes(path))
        return LoadForCheck(*bytes, path);
    return Load(path);
}

std::size_t CDicomFile::ElementCountForCheck(const std::filesystem::path& path)
{
    if (std::optional<std::vector<std::uint8_t>> bytes = SmallFileBytes(path))
        return ElementCountForCheck(*bytes, path);
    return VisitedElements(Load(path));
}

std::size_t CDicomFile::ElementCountForCheck(std::span<const std::uint8_t> bytes, const std::filesystem::path& path)
{
    if (const std::optional<std::size_t> plainElements = PlainFileElementCount(bytes, kMaxLoadedValueLength))
        return *plainElements;
    return VisitedElements(LoadForCheck(bytes, path));
}

CDicomFile CDicomFile::LoadForCheck(std::span<const std::uint8_t> bytes, const std::filesystem::path& path)
{
    InitDicomToolkit();
    // The meta information is read once, into the file's own root, whose reading then goes on with the data set.
    auto root = std::make_shared<DcmFileFormat>();
    FileLayout layout;
    bool unreadValue = false;
    bool metaRead = false;
    {
        // Guarded: a long value of the group is skipped, never allocated, as the file's reading leaves it in the file.
        CGuardedBufferStream stream(bytes);
        root->transferInit();
        DcmMetaInfo& meta = *root->getMetaInfo();
        layout = ReadMetaFrom(stream, meta, &unreadValue);
        metaRead = layout.known && meta.transferState() == ERW_ready;
    }
    // A deflated data set is measured before it is read, and a meta value left unread could only be read from the
    // file: both take the file's own reading.
    if (layout.deflated || unreadValue)
        return Load(path);
    // The same walk as Load's, over the same bytes; then the toolkit reads them from memory, where every value
    // the bytes can hold is read and one they cannot hold is refused, as a value past the end of the file is.
    std::span<const std::uint8_t> data(bytes);
    const auto offset = static_cast<std::size_t>(layout.datasetOffset);
    if (layout.known && bytes.size() > offset) {
        const DataSetCheck check = CheckDataSet(data.subspan(offset), layout.transferSyntax);
        if (check.refusal)
            RefuseFile(path, *check.refusal);
        data = data.first(offset + check.readLength);
    }
    CGuardedBufferStream stream(data);
    if (metaRead && data.size() > offset &&
        stream.skip(static_cast<offile_off_t>(offset)) == static_cast<offile_off_t>(offset)) {
        root = ReadFileFrom(
            stream, stream.ReadLimit(), [&] { return WholeBuffer(data.size()); }, path, std::move(root));
    } else {
        // Nothing to go on with (the meta information failed, or no data set follows it): a reading of the whole
        // says what the file is.
        CGuardedBufferStream whole(data);
        root = ReadFileFrom(
            whole, whole.ReadLimit(), [&] { return WholeBuffer(data.size()); }, path);
    }
    CDicomFile file;
    file.m_dataset = CElementList(ImplOver(root, root->getDataset()));
    file.m_path = path;
    return file;
}

CDicomFile CDicomFile::Load(const std::filesystem::path& path)
{
    InitDicomToolkit();
    const FileLayout layout = ReadLayout(path);
    if (!layout.opened)
        RefuseFile(path, layout.text);
    // Checked before the toolkit reads anything: an uncompressed data set is walked for nesting and lengths in
    // place; a deflated one is measured, so that no value longer than what it inflates to is allocated.
    Uint32 readLimit = kMaxLoadedValueLength;
    std::optional<offile_off_t> end;
    if (layout.deflated) {
        DcmInputFileStream deflated(OFFilename(path.c_str()), layout.datasetOffset);
        readLimit = InflatedReadLimit(deflated);
    } else if (layout.known) {
        if (auto check = CheckInPlace(path, layout)) {
            if (check->refusal)
                RefuseFile(path, *check->refusal);
            end = layout.datasetOffset + static_cast<offile_off_t>(check->readLength);
        }
    }
    CGuardedFileStream stream(path, end);
    if (stream.status().bad())
        RefuseFile(path, stream.status().text());
    auto root = ReadFileFrom(
        stream, readLimit, [&] { return InflatedSize(readLimit); }, path);
    CDicomFile file;
    file.m_dataset = CElementList(ImplOver(root, root->getDataset()));
    file.m_path = path;
    return file;
}

FileMetaInfo CDicomFile::Meta() const
{
    FileMetaInfo meta;
    const auto& impl = m_dataset.impl();
    CElementList group(ImplOver(impl.root, impl.root->getMetaInfo()));
    if (auto bytes = group.GetBytes(tags::FileMetaInformationVersion); bytes && bytes->size() >= 2)
        meta.version = static_cast<std::uint16_t>((*bytes)[0] * 256 + (*bytes)[1]);
    ReadMetaFields(group, meta);
    return meta;
}

void CDicomFile::ReadMetaFields(const CElementList& group, FileMetaInfo& meta)
{
    meta.mediaStorageSopClass = group.GetText(tags::MediaStorageSopClassUid, 64).value_or("");
    meta.mediaStorageSopInstance = group.GetText(tags::MediaStorageSopInstanceUid, 64).value_or("");
    meta.transferSyntax = group.GetText(tags::TransferSyntaxUid, 64).value_or("");
    meta.implementationClassUid = group.GetText(tags::ImplementationClassUid, 64).value_or("");
    meta.implementationVersionName = group.GetText(tags::ImplementationVersionName, 16).value_or("");
    meta.sourceAeTitle = group.GetText(tags::SourceApplicationEntityTitle, 16).value_or("");
    meta.privateInformationCreatorUid = group.GetText(tags::PrivateInformationCreatorUid, 64).value_or("");
    meta.privateInformation = group.GetBytes(tags::PrivateInformation).value_or(std::vector<std::uint8_t>());
}

void CDicomFile::LoadValuesIntoMemory(std::uintmax_t largest)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(m_path, ec);
    if (ec || size > largest)
        return;
    m_dataset.impl().root->loadAllDataIntoMemory();
}

std::string CDicomFile::TransferSyntax() const
{
    const auto& impl = m_dataset.impl();
    CElementList group(ImplOver(impl.root, impl.root->getMetaInfo()));
    if (auto uid = group.GetText(tags::TransferSyntaxUid, 64); uid && !uid->empty())
        return *uid;
    return DcmXfer(impl.root->getDataset()->getOriginalXfer()).getXferID();
}

void CDicomFile::Save(const CElementList& dataset, const std::filesystem::path& path, std::string_view transferSyntax,
                      std::string_view sourceAeTitle, Durability durability)
{
    const std::unique_ptr<TempFileBeside> temporary =
        WriteBeside(dataset, path, transferSyntax, sourceAeTitle, durability);
    // On disk before it takes the name: after a crash the name holds the old file or the whole new one.
    if (!temporary->Commit(durability == Durability::Synced))
        TARN_THROW(boost::format("unable to write [%s]: %s") % path.string() % std::strerror(errno));
}

std::unique_ptr<TempFileBeside> CDicomFile::WriteBeside(const CElementList& dataset, const std::filesystem::path& path,
                                                        std::string_view transferSyntax,
                                                        std::string_view sourceAeTitle, Durability durability)
{
    InitDicomToolkit();
    auto& impl = dataset.impl();
    if (impl.item != impl.root->getDataset())
        TARN_THROW(boost::format("unable to write [%s]: a sequence item is not a data set") % path.string());
    E_TransferSyntax xfer = XferOf(transferSyntax);
    if (xfer == EXS_Unknown)
        TARN_THROW(boost::format("unable to write [%s]: unknown transfer syntax [%s]") % path.string() %
                   std::string(transferSyntax));
    DcmFileFormat& fileFormat = *impl.root;
    DcmDataset* data = fileFormat.getDataset();

    // Values still in the file being replaced must be read before the file goes.
    PixelValueSource source = dataset.PixelValue("");
    std::error_code ec;
    if (source.kind == PixelValueSource::Kind::File && std::filesystem::equivalent(source.path, path, ec))
        fileFormat.loadAllDataIntoMemory();
    RequireValuesLeftInFiles(*data, path);

    OFCondition cond = data->chooseRepresentation(xfer, nullptr);
    if (cond.bad())
        TARN_THROW(boost::format("unable to write [%s] as [%s]: %s") % path.string() %
                   TransferSyntaxName(transferSyntax) % cond.text());
    cond = fileFormat.validateMetaInfo(xfer);
    DcmMetaInfo* meta = fileFormat.getMetaInfo();
    if (cond.good())
        cond = meta->putAndInsertString(DCM_ImplementationClassUID, kTarnImplementationClassUid);
    if (cond.good())
        cond = meta->putAndInsertString(DCM_ImplementationVersionName, kTarnImplementationVersionName);
    if (cond.good() && !sourceAeTitle.empty())
        cond = meta->putAndInsertString(DCM_SourceApplicationEntityTitle, std::string(sourceAeTitle).c_str());
    if (cond.good())
        cond =
            meta->computeGroupLengthAndPadding(EGL_withGL, EPD_noChange, EXS_LittleEndianExplicit, EET_ExplicitLength);
    if (cond.bad())
        TARN_THROW(boost::format("unable to write [%s]: meta information: %s") % path.string() % cond.text());

    auto temporary = std::make_unique<TempFileBeside>(path.string());
    if (!temporary->IsOpen())
        TARN_THROW(boost::format("unable to write [%s]: %s") % path.string() % std::strerror(errno));
    // Written through the file the temporary name was created with. Reopening it by name would truncate it, and
    // ext4 starts writing back a file truncated to nothing when it is closed.
    {
        DcmWriteCache cache;
        CBorrowedFileStream stream(temporary->File());
        fileFormat.transferInit();
        cond = fileFormat.write(stream, xfer, EET_ExplicitLength, &cache, EGL_recalcGL, EPD_noChange, 0, 0, 0,
                                EWM_dontUpdateMeta);
        fileFormat.transferEnd();
        if (cond.good()) {
            stream.flush(); // a deflated data set keeps its last bytes in the stream until flushed
            cond = stream.status();
        }
    }
    if (cond.bad())
        TARN_THROW(boost::format("unable to write [%s]: %s") % path.string() % cond.text());
    // A file synced later, with the others written in a row, starts on its way to the disk now (without waiting
    // for it): the caller's sync then finds it written instead of writing every file at the end. A flush that fails
    // drops what it could not write, and the close would then report nothing: it fails the file here.
    if (durability == Durability::Deferred) {
        if (std::fflush(temporary->File()) != 0)
            TARN_THROW(boost::format("unable to write [%s]: %s") % path.string() % std::strerror(errno));
        ::sync_file_range(::fileno(temporary->File()), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    return temporary;
}

CElementList CDicomFile::ParseMetaGroup(std::span<const std::uint8_t> bytes)
{
    InitDicomToolkit();
    auto root = std::make_shared<DcmFileFormat>();
    DcmMetaInfo* group = root->getMetaInfo();
    CGuardedBufferStream stream(bytes);
    // Read as a whole file of which only the meta information is present.
    root->transferInit();
    root->read(stream, EXS_Unknown, EGL_noChange, stream.ReadLimit());
    root->transferEnd();
    // An element of the group too long for the bytes ends what is kept of it.
    TakeRefusedElements(*group, stream, WholeBuffer(bytes.size()));
    TakeRefusedElements(*root->getDataset(), stream, WholeBuffer(bytes.size()));
    return CElementList(ImplOver(root, group));
}

CDicomFile::ParseResult CDicomFile::ParseDataset(std::span<const std::uint8_t> bytes, std::string_view transferSyntax,
                                                 CElementList& list)
{
    InitDicomToolkit();
    ParseResult result;
    auto& impl = list.impl();
    if (impl.item != impl.root->getDataset())
        TARN_THROW("a data set can only be parsed into a whole element list");
    const DataSetCheck check = CheckDataSet(bytes, transferSyntax);
    if (check.refusal) {
        result.text = *check.refusal;
        return result;
    }
    bytes = bytes.first(check.readLength);
    DcmDataset* data = impl.root->getDataset();
    E_TransferSyntax xfer = XferOf(transferSyntax);
    // A deflated data set inflates to more than its bytes, so the buffer's size says nothing of its values: what
    // it inflates to does.
    const bool deflated = DcmXfer(xfer).getStreamCompression() != ESC_none;
    Uint32 readLimit = 0;
    if (deflated) {
        CGuardedBufferStream measured(bytes);
        readLimit = InflatedReadLimit(measured);
    }
    CGuardedBufferStream stream(bytes);
    if (!deflated)
        readLimit = stream.ReadLimit();
    data->transferInit();
    OFCondition cond = data->read(stream, xfer, EGL_noChange, readLimit);
    data->transferEnd();
    if (stream.NestedTooDeep()) {
        result.text = NestedTooDeepText();
        return result;
    }
    if (auto refused =
            TakeRefusedElements(*data, stream, deflated ? InflatedSize(readLimit) : WholeBuffer(bytes.size()))) {
        result.text = std::move(*refused);
        return result;
    }
    result.code = cond.code();
    result.text = cond.text();
    result.truncated = cond == EC_StreamNotifyClient || cond == EC_PrematureSequDelimitationItem;
    result.ok = (cond.good() || cond == EC_EndOfStream) && !result.truncated;
    return result;
}

} // namespace mervok::tarn

#include "dicom/toolkit/DicomFile.h"

#include "common/TarnException.h"
#include "common/UniqueFd.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/ElementLengthGuard.h"
#include "dicom/toolkit/ElementListImpl.h"
#include "dicom/toolkit/GuardedBufferStream.h"
#include "dicom/toolkit/Uid.h"

#include <boost/format.hpp>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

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

} // namespace

CDicomFile::CDicomFile() = default;

CDicomFile CDicomFile::Load(const std::filesystem::path& path)
{
    InitDicomToolkit();
    auto root = std::make_shared<DcmFileFormat>();
    OFCondition cond = root->loadFile(path.c_str(), EXS_Unknown, EGL_noChange, kMaxLoadedValueLength, ERM_autoDetect);
    if (cond.bad())
        TARN_THROW(boost::format("unable to read DICOM file [%s]: %s") % path.string() % cond.text());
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

    OFCondition cond = data->chooseRepresentation(xfer, nullptr);
    if (cond.bad())
        TARN_THROW(boost::format("unable to write [%s] as [%s]: %s") % path.string() % TransferSyntaxName(transferSyntax) %
                   cond.text());
    cond = fileFormat.validateMetaInfo(xfer);
    DcmMetaInfo* meta = fileFormat.getMetaInfo();
    if (cond.good())
        cond = meta->putAndInsertString(DCM_ImplementationClassUID, kTarnImplementationClassUid);
    if (cond.good())
        cond = meta->putAndInsertString(DCM_ImplementationVersionName, kTarnImplementationVersionName);
    if (cond.good() && !sourceAeTitle.empty())
        cond = meta->putAndInsertString(DCM_SourceApplicationEntityTitle, std::string(sourceAeTitle).c_str());
    if (cond.good())
        cond = meta->computeGroupLengthAndPadding(EGL_withGL, EPD_noChange, EXS_LittleEndianExplicit, EET_ExplicitLength);
    if (cond.bad())
        TARN_THROW(boost::format("unable to write [%s]: meta information: %s") % path.string() % cond.text());

    std::filesystem::path temporary = path;
    temporary += ".tmp";
    cond = fileFormat.saveFile(temporary.c_str(), xfer, EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0, 0,
                               EWM_dontUpdateMeta);
    if (cond.bad()) {
        std::filesystem::remove(temporary, ec);
        TARN_THROW(boost::format("unable to write [%s]: %s") % path.string() % cond.text());
    }
    // On disk before it takes the name: after a crash the name holds the old file or the whole new one.
    if (durability == Durability::Synced) {
        UniqueFd written(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
        if (!written || ::fsync(written.Get()) != 0) {
            std::filesystem::remove(temporary, ec);
            TARN_THROW(boost::format("unable to write [%s]: flushing failed") % path.string());
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        TARN_THROW(boost::format("unable to write [%s]: rename failed") % path.string());
    }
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
    TakeRefusedElements(*group, bytes.size());
    TakeRefusedElements(*root->getDataset(), bytes.size());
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
    if (auto oversized = FindOversizedElement(bytes, transferSyntax)) {
        result.text = std::move(*oversized);
        return result;
    }
    DcmDataset* data = impl.root->getDataset();
    E_TransferSyntax xfer = XferOf(transferSyntax);
    // A deflated data set inflates to more than its bytes, so the buffer's size says nothing of its values: only
    // an undefined length on a value is refused there.
    const bool deflated = DcmXfer(xfer).getStreamCompression() != ESC_none;
    CGuardedBufferStream stream(bytes);
    data->transferInit();
    OFCondition cond = data->read(stream, xfer, EGL_noChange, deflated ? DCM_UndefinedLength - 1 : stream.ReadLimit());
    data->transferEnd();
    if (auto refused = TakeRefusedElements(*data, bytes.size())) {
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

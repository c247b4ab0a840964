#include "dicom/toolkit/DicomDirectory.h"

#include "common/TarnException.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/ElementListImpl.h"

#include <boost/format.hpp>

namespace mervok::tarn {

namespace {

// The toolkit's directory also writes itself back from its destructor when it changed since it was read. Our
// users write after every change that completes and take back the changes of one that fails, so that last write
// holds what the file already holds.

DcmDirectoryRecord* AsRecord(void* record) { return static_cast<DcmDirectoryRecord*>(record); }

E_DirRecType ToolkitType(DirRecordType type)
{
    switch (type) {
    case DirRecordType::Patient: return ERT_Patient;
    case DirRecordType::Study: return ERT_Study;
    case DirRecordType::Series: return ERT_Series;
    case DirRecordType::Image: return ERT_Image;
    default: return ERT_Private;
    }
}

DirRecordType OurType(E_DirRecType type)
{
    switch (type) {
    case ERT_root: return DirRecordType::Root;
    case ERT_Patient: return DirRecordType::Patient;
    case ERT_Study: return DirRecordType::Study;
    case ERT_Series: return DirRecordType::Series;
    case ERT_Image: return DirRecordType::Image;
    default: return DirRecordType::Other;
    }
}

} // namespace

struct CDirectoryRecord::State {
    std::unique_ptr<DcmDicomDir> dir;
};

DirRecordType CDirectoryRecord::Type() const
{
    return m_record == nullptr ? DirRecordType::Other : OurType(AsRecord(m_record)->getRecordType());
}

CElementList CDirectoryRecord::Elements() const
{
    if (m_record == nullptr)
        TARN_THROW("no directory record");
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
    return CDirectoryRecord(m_state, record.release());
}

bool CDirectoryRecord::RemoveChild(const CDirectoryRecord& child)
{
    if (m_record == nullptr || child.m_record == nullptr)
        return false;
    DcmDirectoryRecord* removed = AsRecord(m_record)->removeSub(AsRecord(child.m_record));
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
    : m_path(folder / "DICOMDIR"), m_state(std::make_shared<CDirectoryRecord::State>())
{
    InitDicomToolkit();
    m_state->dir = std::make_unique<DcmDicomDir>(OFFilename(m_path.c_str()), nullptr);
    OFCondition cond = m_state->dir->error();
    if (cond.bad())
        TARN_THROW(boost::format("unable to read DICOMDIR [%s]: %s") % m_path.string() % cond.text());
}

CDicomDirectory::~CDicomDirectory() = default;

CDirectoryRecord CDicomDirectory::Root() const
{
    return CDirectoryRecord(m_state, &m_state->dir->getRootRecord());
}

CDicomDirectory::WriteResult CDicomDirectory::Write()
{
    WriteResult result;
    OFCondition cond = m_state->dir->write(DICOMDIR_DEFAULT_TRANSFERSYNTAX, EET_UndefinedLength, EGL_withoutGL);
    result.ok = cond.good();
    result.code = cond.code();
    result.text = cond.text();
    return result;
}

} // namespace mervok::tarn

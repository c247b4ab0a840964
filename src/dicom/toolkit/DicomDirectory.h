// The DICOMDIR of a file set: its tree of directory records (PATIENT, STUDY, SERIES, IMAGE ...) read from the
// folder's DICOMDIR when there is one, changed in memory, and written back as a whole.
#pragma once

#include "dicom/toolkit/ElementList.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace mervok::tarn {

enum class DirRecordType { Root, Patient, Study, Series, Image, Other };

// A handle on one record; valid while the CDicomDirectory it came from lives.
class CDirectoryRecord {
public:
    CDirectoryRecord() = default;
    explicit operator bool() const { return m_record != nullptr; }
    bool operator==(const CDirectoryRecord& other) const { return m_record == other.m_record; }

    DirRecordType Type() const;
    // The record's elements, to read and write its keys like those of any element list.
    CElementList Elements() const;

    std::size_t ChildCount() const;
    CDirectoryRecord Child(std::size_t index) const;
    // Children of one type, in order.
    std::vector<CDirectoryRecord> Children(DirRecordType type) const;
    // A new, empty record of the type appended as the last child. Throws tarnexception_t.
    CDirectoryRecord AppendChild(DirRecordType type);
    // Removes the child (and its subtree) from the tree; false when it is no child of this record.
    bool RemoveChild(const CDirectoryRecord& child);

    // The Referenced File ID (0004,1500): one value per folder level and the file name. Gives the toolkit's
    // condition code (0 on success).
    std::uint32_t SetReferencedFileId(const std::vector<std::string>& components);
    // The values of (0004,1500); empty when the record references no file.
    std::vector<std::string> ReferencedFileId() const;

private:
    friend class CDicomDirectory;
    struct State;
    CDirectoryRecord(std::shared_ptr<State> state, void* record) : m_state(std::move(state)), m_record(record) {}
    std::shared_ptr<State> m_state;
    void* m_record = nullptr;  // the toolkit's record
};

class CDicomDirectory {
public:
    // The DICOMDIR at folder/DICOMDIR: read when it exists (throws tarnexception_t naming it when it cannot be
    // read), otherwise empty until the first Write.
    explicit CDicomDirectory(const std::filesystem::path& folder);
    ~CDicomDirectory();
    CDicomDirectory(const CDicomDirectory&) = delete;
    CDicomDirectory& operator=(const CDicomDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The root: its children are the PATIENT records (and any other top-level records).
    CDirectoryRecord Root() const;

    struct WriteResult {
        bool ok = false;
        std::uint32_t code = 0;  // the toolkit's condition code
        std::string text;
    };
    // Writes the whole DICOMDIR (explicit VR little endian, record offsets recomputed). The toolkit writes it
    // under a temporary name in the folder and renames it into place.
    WriteResult Write();

private:
    std::filesystem::path m_path;
    std::shared_ptr<CDirectoryRecord::State> m_state;
};

} // namespace mervok::tarn

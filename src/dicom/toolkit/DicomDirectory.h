// The DICOMDIR of a file set: its tree of directory records (PATIENT, STUDY, SERIES, IMAGE ...) read from the
// folder's DICOMDIR when there is one, changed in memory, and written back after each change. A write costs what
// changed, not the size of the directory: new records go at the end of the file and the offsets that link them in
// are patched, in a spare copy of the file that then trades names with the DICOMDIR.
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
    // The record's elements, to read and write its keys like those of any element list. The next write looks at
    // every record whose elements were taken since the last one: take them again after a write to change them.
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
    void* m_record = nullptr; // the toolkit's record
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
        std::uint32_t code = 0; // the toolkit's condition code, or errno for a failed file operation
        std::string text;
    };
    // Brings the DICOMDIR on disk up to the tree (explicit VR little endian, undefined-length items, records of
    // a whole write in tree order). Records appended since the last write go at the end of the file and the
    // offsets that reach them are patched; changed records of unchanged length are rewritten where they are;
    // anything else (removed records, records that grew, a directory read from disk) rewrites the whole file.
    // The changes go into the spare copy DIRSPARE, one write behind the DICOMDIR, which then swaps names with
    // the DICOMDIR in one step: whenever the process dies, DICOMDIR is the previous whole file or the new one.
    // Appends and patches are not synced here (see Sync).
    WriteResult Write();
    // Rewrites the whole file from the tree, synced under a temporary name and renamed into place.
    WriteResult WriteWhole();
    // The toolkit's own writer (all records in tree order, offsets recomputed): the reference the writes above
    // are checked against. It leaves the spare copy out of step, so the next Write rewrites the whole file.
    WriteResult WriteWithToolkit();
    // Makes the DICOMDIR durable (file and folder synced) and removes the spare copy; false when a sync fails.
    bool Sync();
    // Name of the spare copy beside the DICOMDIR: a name a file set may hold (8 characters, A-Z), in case a crash
    // leaves it behind.
    static constexpr const char* kSpareName = "DIRSPARE";

private:
    std::filesystem::path m_path;
    std::shared_ptr<CDirectoryRecord::State> m_state;
};

} // namespace mervok::tarn

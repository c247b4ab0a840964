// DICOM Part 10 files: read with file meta information (large values left in the file until used) and written
// in a chosen transfer syntax with the program's own implementation identity.
#pragma once

#include "common/TempFileBeside.h"
#include "dicom/toolkit/ElementList.h"
#include "dicom/toolkit/FileMetaInfo.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace mervok::tarn {

class CDicomFile {
public:
    // An empty data set with no meta information.
    CDicomFile();
    // Reads the file; values longer than a few kilobytes (pixel data) stay in the file until needed.
    // Throws tarnexception_t naming the file on failure.
    static CDicomFile Load(const std::filesystem::path& path);
    // Reads the file as Load does and refuses what Load refuses, but a small file is read once into memory and
    // all its values are loaded: for a check that looks at a file once, such as a download's before it takes
    // its name.
    static CDicomFile LoadForCheck(const std::filesystem::path& path);
    // The same for a file whose bytes are in memory already (a download as it was written): `bytes` must be the
    // whole content of the file at `path`, which is read itself only where the check needs the file (a deflated
    // data set, an overlong meta value) and named in errors.
    static CDicomFile LoadForCheck(std::span<const std::uint8_t> bytes, const std::filesystem::path& path);
    // The elements, sequence items and nested elements a walk (ForEach) of LoadForCheck's data set visits, counted;
    // refuses what LoadForCheck refuses. A file in explicit VR little endian whose meta information and data set
    // hold only plain values (see PlainFileElementCount) is counted from its bytes: the toolkit would read each
    // one as it stands.
    static std::size_t ElementCountForCheck(std::span<const std::uint8_t> bytes, const std::filesystem::path& path);
    // The same for the file at `path`, read as LoadForCheck reads it.
    static std::size_t ElementCountForCheck(const std::filesystem::path& path);

    // Lets the calling thread keep, from one Load to the next, the buffer a small file is read into for its check:
    // a thread that reads file after file (an export's read-ahead) then reuses its pages, where a buffer of its own
    // for each file was given back to the system and faulted in anew every time. Other threads take one per file.
    static void KeepReadBufferOnThisThread();

    // Reads the values still left in the file (large ones, the pixel data) into memory when the file holds at most
    // `largest` bytes, so that writing the data set later reads nothing more from it; a larger file keeps them
    // there. A value that cannot be read stays where it was, and fails where it is used.
    void LoadValuesIntoMemory(std::uintmax_t largest);

    CElementList& Dataset() { return m_dataset; }
    const CElementList& Dataset() const { return m_dataset; }
    FileMetaInfo Meta() const;
    // Transfer syntax of the data set as read (from the meta information, else as detected).
    std::string TransferSyntax() const;
    const std::filesystem::path& Path() const { return m_path; }

    // Synced: the file is on disk before it takes its name. Deferred: the caller syncs it later (many files
    // written in a row and synced at the end), and its writing to disk is started at once; after a crash of the
    // process the name still holds a whole file.
    enum class Durability { Synced, Deferred };
    // Writes `dataset` as a Part 10 file in `transferSyntax` under a temporary name and renames it into place.
    // The meta information is rebuilt from the data set, with our implementation class UID and version name;
    // `sourceAeTitle` is kept when given. Throws tarnexception_t naming the file on failure.
    static void Save(const CElementList& dataset, const std::filesystem::path& path, std::string_view transferSyntax,
                     std::string_view sourceAeTitle = {}, Durability durability = Durability::Synced);
    // Save's writing without its renaming: the file written under its temporary name beside `path`, still open,
    // for the caller to rename into place (Commit, synced for Synced) or to drop. A Deferred file is flushed and
    // its writing to disk started. Throws tarnexception_t naming the file on failure (nothing is left behind).
    static std::unique_ptr<TempFileBeside> WriteBeside(const CElementList& dataset, const std::filesystem::path& path,
                                                       std::string_view transferSyntax,
                                                       std::string_view sourceAeTitle = {},
                                                       Durability durability = Durability::Synced);

    // Fills the meta record's fields from a group 0002 list, all but the version.
    static void ReadMetaFields(const CElementList& group, FileMetaInfo& meta);
    // Parses the file meta information (preamble, "DICM" and group 0002) into a list that can only be read.
    static CElementList ParseMetaGroup(std::span<const std::uint8_t> bytes);

    struct ParseResult {
        bool ok = false;
        bool truncated = false; // the bytes ended inside an element
        std::uint32_t code = 0; // the toolkit's condition code when not ok
        std::string text;       // the toolkit's condition text, or which element was refused
    };
    // Parses a data set held in memory with the given transfer syntax into `list` (which must be a fresh list).
    // An element whose declared length exceeds the bytes left is refused before the toolkit reads anything
    // (not ok, not truncated, code 0, the text naming the element).
    static ParseResult ParseDataset(std::span<const std::uint8_t> bytes, std::string_view transferSyntax,
                                    CElementList& list);

private:
    CElementList m_dataset;
    std::filesystem::path m_path;
};

} // namespace mervok::tarn

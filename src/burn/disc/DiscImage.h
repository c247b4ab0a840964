// The ISO 9660 + Joliet file-system image of a burn job's output folder, produced as one stream of
// 2048-byte sectors. ISO 9660 names are level 1 without version suffix or forced dot, so a DICOM file
// set reads as DICOMDIR and 0001/01/I0010001; Joliet (and Rock Ridge) keep the lite viewer's own names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class IDiscRecordingSink;

class DiscImageStream {
public:
    static constexpr std::size_t kSectorSize = 2048;

    virtual ~DiscImageStream() = default;

    // The image's size in sectors, known before it is read.
    virtual std::int64_t SectorCount() const = 0;
    // Reads the next bytes (a multiple of kSectorSize); gives the count read, 0 at the end, -1 on failure.
    virtual std::int64_t Read(void* buffer, std::size_t size) = 0;
    // Writes the whole image into a file; false (with errno-style text in the error) on failure.
    virtual bool WriteToFile(const std::string& path, std::string& error) = 0;
};

// Builds the image of the output folder: each top-level folder under its own name with everything in it,
// each top-level file at the root. Shows its steps on the sink's status line. On failure it reports the
// failure as the recording's outcome (kRecordingFailed with its text) and gives null. The folder's files
// are left in place. A missing or empty folder gives an empty image.
std::unique_ptr<DiscImageStream> CreateFileSystemImage(const std::string& outputFolder, const std::string& volumeName,
                                                       IDiscRecordingSink& sink);

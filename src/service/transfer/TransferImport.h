// The import of a received transfer file: every image into the viewer cache with a tarn_images row at
// progress 100, in one transaction under DatabaseLock; the file is deleted when every expected image was
// stored, and kept with ".error" appended otherwise.
#pragma once

#include <string>

struct TransferImportCounts {
    int processed = 0;
    int stored = 0;
    int expected = 0;
    // False when the import ended by an error and was rolled back (the file stays as it was).
    bool completed = false;
};

// Imports the file at path and gives what it counted. Never throws; every failure is logged.
TransferImportCounts ImportTransferFile(const std::string& path);

// The receiver's on-file callback: imports the file; the folder is not used.
void pproctarnxferV2_f(const std::string& path, const std::string& folder);

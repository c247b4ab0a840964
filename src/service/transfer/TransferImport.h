// The import of a received transfer file: every image into the viewer cache with a tarn_images row at
// progress 100, in one transaction under DatabaseLock; the file is deleted when every expected image was
// stored, and kept with ".error" appended otherwise, or when it cannot be read as a transfer file at all.
#pragma once

#include <string>

struct TransferImportCounts {
    int processed = 0;
    int stored = 0;
    int expected = 0;
    // False when the import ended by an error and was rolled back: the file keeps its name for the next start,
    // unless the error lay in the file itself (it is then kept with ".error" appended).
    bool completed = false;
};

// Imports the file at path and gives what it counted; every failure is logged. Throws only
// boost::thread_interrupted, when its thread is asked to stop: the import is rolled back, and the file
// stays as it was for the next start.
TransferImportCounts ImportTransferFile(const std::string& path);

// Imports every complete transfer file left in folder by an earlier run (a file that arrived whole but was
// not imported before a crash or a shutdown): every plain file but the ".incoming" part files and the
// ".error" files, in name order. Throws boost::thread_interrupted like ImportTransferFile.
void ImportLeftoverTransferFiles(const std::string& folder);

// The receiver's on-file callback: imports the file (an import stopped by a shutdown ends quietly); the
// folder is not used.
void pproctarnxferV2_f(const std::string& path, const std::string& folder);

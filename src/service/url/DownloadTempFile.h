// A file under a temporary name beside its final path: filled by a download or copy, then renamed onto
// the final path, or removed when it is dropped without being committed.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class DownloadTempFile {
public:
    // Creates a new, empty file beside finalPath; check IsOpen() (errno tells why it failed).
    explicit DownloadTempFile(std::string finalPath);
    ~DownloadTempFile();
    DownloadTempFile(const DownloadTempFile&) = delete;
    DownloadTempFile& operator=(const DownloadTempFile&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    std::FILE* File() const { return m_file.get(); }
    const std::string& TempPath() const { return m_tempPath; }
    const std::string& FinalPath() const { return m_finalPath; }

    // Closes the file and renames it onto the final path; false (and the file removed) on failure.
    bool Commit();
    // Closes the file, keeping the temporary name (for a copy that writes the name itself); false when
    // closing failed (errno tells why).
    bool Close();

private:
    std::string m_finalPath;
    std::string m_tempPath;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file{nullptr, &std::fclose};
    bool m_committed = false;
};

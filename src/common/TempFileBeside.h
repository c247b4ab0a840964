// A file under a temporary name beside its final path: filled by a download, a copy or a writer, then renamed
// onto the final path, or removed when it is dropped without being committed. Every writer whose file must never
// be seen half-written goes through it; the name is unique across threads and processes.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

class TempFileBeside {
public:
    // Creates a new, empty file beside finalPath; check IsOpen() (errno tells why it failed). The file takes
    // the access mode of the file at finalPath when there is one, else newFileMode less the umask.
    explicit TempFileBeside(std::string finalPath, mode_t newFileMode = 0666);
    // What a temporary name of this kind (one a process killed while writing leaves behind) tells: the name of
    // the file it was for and the id of the process that wrote it.
    struct TempName {
        std::string finalName;
        std::string process;
    };
    // Nothing for any other name.
    static std::optional<TempName> ParseTempName(const std::string& name);
    // The name of the file a temporary name was for; empty for any other name.
    static std::string FinalNameOf(const std::string& name);
    ~TempFileBeside();
    TempFileBeside(const TempFileBeside&) = delete;
    TempFileBeside& operator=(const TempFileBeside&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    std::FILE* File() const { return m_file.get(); }
    const std::string& TempPath() const { return m_tempPath; }
    const std::string& FinalPath() const { return m_finalPath; }

    // Closes the file and renames it onto the final path; false (and the file removed) on failure. With
    // syncToDisk the bytes reach the disk before the rename, so after a crash the final path holds the old file
    // or the whole new one.
    bool Commit(bool syncToDisk = false);
    // Closes the file, keeping the temporary name (for a copy or a writer that writes the name itself); false
    // when closing failed (errno tells why).
    bool Close();

private:
    std::string m_finalPath;
    std::string m_tempPath;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file{nullptr, &std::fclose};
    bool m_committed = false;
};

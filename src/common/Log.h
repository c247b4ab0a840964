// The one process-wide text log: every thread writes prefixed lines into <install root>/log/<program>.log
// and onto standard output; the file is moved aside when it reaches its size limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

class CTarnLogFile {
public:
    static constexpr std::uint64_t kSizeLimit = 4194304;
    // Rotated files kept beside the current one; a rotation removes the oldest beyond this many.
    static constexpr std::size_t kMaxRotatedFiles = 20;

    // Lives until the process ends (never destroyed), so detached threads may log during exit.
    static CTarnLogFile& Instance();

    virtual ~CTarnLogFile() = default;

    // Creates the folders of the path (owner-only) and stores it as the base name (path without ".log").
    void SetBaseName(const std::string& basePath);
    std::string BaseName() const;
    std::string CurrentFileName() const;
    bool IsStarted() const;

    // Writes one finished line: to standard output, then (when started) to the file after a rotation check.
    void WriteLine(const std::string& text);
    // Dumps bytes into the file without prefix and without standard output (standard output only before start).
    void WriteRaw(const void* bytes, std::size_t count);

    // The file belongs to the service. Until a start knows whether it becomes the service, its lines reach
    // standard output at once and are kept back from the file; ReleaseHeldLines(true) writes them (and every
    // later line) into the file, ReleaseHeldLines(false) drops them and keeps every later line out of it too.
    void HoldLines();
    void ReleaseHeldLines(bool intoFile);

private:
    enum class FileUse { Writing, Holding, Unused };

    CTarnLogFile() = default;
    void RotateIfNeeded();
    std::shared_ptr<FILE> OpenFile();
    // Under the mutex: the bytes into the file, or kept back while held, or nowhere once the file is unused.
    void WriteToFile(const void* bytes, std::size_t count);

    mutable std::mutex m_mutex;
    std::string m_baseName;
    std::string m_currentFileName;
    std::shared_ptr<FILE> m_file;
    FileUse m_use = FileUse::Writing;
    std::string m_held;
};

// Starts logging once per process; a second call does nothing and gives 0.
int LogInit(const char* path, const char* startText);
// printf-style line with the log prefix. Before LogInit it writes nothing anywhere and gives 0.
int LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text taken literally, with the log prefix. Before LogInit it reaches standard output only.
int LogText(const char* text);

// A document from a peer (a server's reply, a list) goes into a log line only up to this many bytes.
constexpr std::size_t kLogExcerptBytes = 1024;
// The document's first kLogExcerptBytes bytes (escaped as LogPrintable does), followed by a note of how many
// bytes were left out.
std::string LogExcerpt(const std::string& document);
// Text from outside (a client's command or URL, a peer's file name, an image's UID, a document) as a log line
// may show it: control bytes and backslashes become "\xNN" escapes, so the text can neither break the line
// nor pass for other lines.
std::string LogPrintable(const std::string& name);

// The prefix "[%08x @ dd-mm-yyyy hh:mm:ss.mmm]: " for the calling thread and the current local time.
std::string LogLinePrefix();

/*
 * Builds prefixed log lines and sends them to standard output and to a size-limited file.
 * LogMessage and LogText format a line and hand it to the single CTarnLogFile, whose mutex guards
 * the base name, the open file and the held text. WriteToFile then decides by FileUse whether the
 * bytes go to the file, into memory or nowhere. LogInit has to run first, as it gives the file its
 * name and lets LogMessage write. The private methods take no lock, because their callers already
 * hold the mutex, which is not recursive.
 */
#include "common/Log.h"

#include "common/Paths.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Atomic because LogMessage reads it without the log's mutex; LogInit sets it and nothing here
// clears it.
std::atomic<bool> g_logStarted{false};

struct LocalTime {
    std::tm tm{};
    unsigned milliseconds = 0;
};

LocalTime Now()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    LocalTime now;
    // localtime_r fills the caller's own struct, where localtime would share one static buffer
    // between logging threads.
    localtime_r(&ts.tv_sec, &now.tm);
    // Rounded down to whole milliseconds: 987654321 ns gives 987, so the value stays within 0 to
    // 999.
    now.milliseconds = static_cast<unsigned>(ts.tv_nsec / 1000000);
    return now;
}

std::string WithLineBreak(std::string text)
{
    if (text.empty() || text.back() != '\n')
        text.push_back('\n');
    return text;
}

// Renames without ever replacing an earlier rotated file: two rotations in one second get "-1", "-2", ...
// True when the file was moved.
bool RenameAside(const std::string& from, const std::string& base, const std::string& stamp)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string target = base + "-" + stamp + (attempt ? "-" + std::to_string(attempt) : "") + ".log";
        // RENAME_NOREPLACE makes the existence test and the move one step, so a file created in
        // between cannot be overwritten.
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EEXIST)
            return false; // a failed rename is ignored: the same file is written on and tried again later
    }
    return false;
}

// The age order of a rotated file: its time stamp, then its "-n" counter. Nothing for any other name.
std::optional<std::pair<std::string, long>> RotatedOrder(const std::string& name, const std::string& prefix)
{
    static const std::string ending = ".log";
    constexpr std::size_t kStampLength = 15; // YYYYMMDDTHHMMSS
    // The length test comes first so that the compares and substr stay within the name:
    // "app-20200115T102030.log" with the prefix "app-" has just the smallest length, 4 + 15 + 4 =
    // 23.
    if (name.size() < prefix.size() + kStampLength + ending.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
        return std::nullopt;
    const std::string stamp = name.substr(prefix.size(), kStampLength);
    for (std::size_t i = 0; i < kStampLength; ++i) {
        if (i == 8 ? stamp[i] != 'T' : !std::isdigit(static_cast<unsigned char>(stamp[i])))
            return std::nullopt;
    }
    const std::string rest =
        name.substr(prefix.size() + kStampLength, name.size() - prefix.size() - kStampLength - ending.size());
    long counter = 0;
    if (!rest.empty()) {
        // At most a minus and five digits pass, so stol cannot overflow; "-12" gives 12, while a
        // bare "-" is refused.
        if (rest.size() < 2 || rest[0] != '-' ||
            !std::all_of(rest.begin() + 1, rest.end(), [](unsigned char c) { return std::isdigit(c); }) ||
            rest.size() > 6)
            return std::nullopt;
        counter = std::stol(rest.substr(1));
    }
    // The counter compares as a number, so 10 sorts after 9, which text order would reverse.
    return std::make_pair(stamp, counter);
}

// Removes the oldest rotated files of the log beyond the number kept.
void RemoveOldRotatedFiles(const std::string& base)
{
    const std::filesystem::path basePath(base);
    const std::string prefix = basePath.filename().string() + "-";
    std::vector<std::pair<std::pair<std::string, long>, std::filesystem::path>> rotated;
    std::error_code error;
    for (std::filesystem::directory_iterator it(basePath.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        if (auto order = RotatedOrder(it->path().filename().string(), prefix))
            rotated.emplace_back(std::move(*order), it->path());
    }
    if (rotated.size() <= CTarnLogFile::kMaxRotatedFiles)
        return;
    std::sort(rotated.begin(), rotated.end());
    // With 23 files and 20 kept, i runs over 0, 1 and 2, the three oldest. Adding to i avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 0; i + CTarnLogFile::kMaxRotatedFiles < rotated.size(); ++i)
        std::filesystem::remove(rotated[i].second, error);
}

} // namespace

CTarnLogFile& CTarnLogFile::Instance()
{
    static CTarnLogFile* instance = new CTarnLogFile();
    return *instance;
}

void CTarnLogFile::SetBaseName(const std::string& basePath)
{
    CreateDirectoryTree(basePath, kOwnerOnlyFolderMode);
    std::lock_guard lock(m_mutex);
    m_baseName = basePath;
}

std::string CTarnLogFile::BaseName() const
{
    std::lock_guard lock(m_mutex);
    return m_baseName;
}

std::string CTarnLogFile::CurrentFileName() const
{
    std::lock_guard lock(m_mutex);
    return m_currentFileName;
}

bool CTarnLogFile::IsStarted() const
{
    return g_logStarted.load();
}

std::shared_ptr<FILE> CTarnLogFile::OpenFile()
{
    m_currentFileName = m_baseName + ".log";
    // Owner-only: the log carries patient names and image URLs.
    int fd = ::open(m_currentFileName.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, kOwnerOnlyFileMode);
    if (fd < 0)
        return {};
    // Once fdopen succeeds the FILE owns the descriptor, and fclose in the shared pointer closes
    // both; only on failure is the descriptor closed by hand.
    FILE* file = fdopen(fd, "a+");
    if (!file) {
        ::close(fd);
        return {};
    }
    return std::shared_ptr<FILE>(file, &fclose);
}

void CTarnLogFile::RotateIfNeeded()
{
    bool rotate = false;
    // The size is checked before the very first line too, so a full log left by an earlier run rotates at once.
    if (m_currentFileName.empty())
        m_currentFileName = m_baseName + ".log";
    {
        struct stat st {};
        // Goes by path and not by the open handle, so a file that has disappeared is noticed. The
        // test precedes the write, so the last write before a rotation may carry the file past
        // kSizeLimit.
        if (::stat(m_currentFileName.c_str(), &st) == 0)
            rotate = static_cast<std::uint64_t>(st.st_size) >= kSizeLimit;
        else
            m_file.reset(); // deleted or moved by someone else: open a fresh file below
    }
    if (!rotate && m_file)
        return;
    if (rotate) {
        // Closed before the rename, as the old handle would go on writing into the moved file.
        // OpenFile below creates a new file, or reopens the same one when the rename failed.
        m_file.reset();
        try {
            LocalTime now = Now();
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02d", now.tm.tm_year + 1900, now.tm.tm_mon + 1,
                          now.tm.tm_mday, now.tm.tm_hour, now.tm.tm_min, now.tm.tm_sec);
            if (RenameAside(m_currentFileName, m_baseName, stamp))
                RemoveOldRotatedFiles(m_baseName);
        } catch (const std::exception& e) {
            // Goes to standard error, since a log call from here would lock m_mutex a second time
            // on the same thread.
            std::cerr << e.what() << '\n';
        }
    }
    m_file = OpenFile();
}

void CTarnLogFile::WriteLine(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    // Standard output gets the line whatever FileUse says; one lock around both writes keeps the
    // lines in the same order in both places.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (!m_baseName.empty())
        WriteToFile(text.data(), text.size());
}

void CTarnLogFile::WriteRaw(const void* bytes, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    if (m_baseName.empty()) {
        std::fwrite(bytes, 1, count, stdout);
        std::fflush(stdout);
        return;
    }
    WriteToFile(bytes, count);
}

void CTarnLogFile::WriteToFile(const void* bytes, std::size_t count)
{
    if (m_use == FileUse::Holding) {
        m_held.append(static_cast<const char*>(bytes), count);
        return;
    }
    if (m_use == FileUse::Unused)
        return;
    RotateIfNeeded();
    // Null when the file could not be opened: these bytes are dropped, and the next write tries to
    // open it again.
    if (m_file) {
        std::fwrite(bytes, 1, count, m_file.get());
        // Flushed after each write so that the next size check counts these bytes too.
        std::fflush(m_file.get());
    }
}

void CTarnLogFile::HoldLines()
{
    std::lock_guard lock(m_mutex);
    // Only Writing may change to Holding, so a file given up by ReleaseHeldLines(false) stays
    // unused.
    if (m_use == FileUse::Writing)
        m_use = FileUse::Holding;
}

void CTarnLogFile::ReleaseHeldLines(bool intoFile)
{
    std::lock_guard lock(m_mutex);
    if (m_use != FileUse::Holding)
        return;
    // Changed before the write below, because WriteToFile would append the text to m_held again
    // while still Holding.
    m_use = intoFile ? FileUse::Writing : FileUse::Unused;
    std::string held;
    held.swap(m_held);
    if (intoFile && !held.empty() && !m_baseName.empty())
        WriteToFile(held.data(), held.size());
}

std::string LogLinePrefix()
{
    LocalTime now = Now();
    char prefix[64];
    // With a four-digit year the prefix has 38 characters, well within the buffer.
    std::snprintf(prefix, sizeof prefix, "[%08x @ %02d-%02d-%d %02d:%02d:%02d.%03u]: ", static_cast<unsigned>(gettid()),
                  now.tm.tm_mday, now.tm.tm_mon + 1, now.tm.tm_year + 1900, now.tm.tm_hour, now.tm.tm_min,
                  now.tm.tm_sec, now.milliseconds);
    return prefix;
}

std::string LogExcerpt(const std::string& document)
{
    if (document.size() <= kLogExcerptBytes)
        return LogPrintable(document);
    // The cut comes before the escaping, so the limit counts document bytes: one escaped byte
    // takes four characters, and 1024 bytes can give up to 4096. For 1500 bytes the note reports
    // 476.
    return LogPrintable(document.substr(0, kLogExcerptBytes)) + "\n[... " +
           std::to_string(document.size() - kLogExcerptBytes) + " more bytes not logged]";
}

std::string LogPrintable(const std::string& name)
{
    std::string text;
    // Unsigned, so UTF-8 bytes from 0x80 up fail the control test and pass unchanged; as negative
    // signed values they would all be escaped.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            text += escape;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

int LogInit(const char* path, const char* startText)
{
    if (g_logStarted.load() || !path)
        return 0;
    std::string base = path;
    static const std::string ending = ".log";
    // "/x/log/app" and "/x/log/app.log" both give the base "/x/log/app", to which OpenFile adds
    // the ending again.
    if (base.size() >= ending.size() && base.compare(base.size() - ending.size(), ending.size(), ending) == 0)
        base.erase(base.size() - ending.size());
    CTarnLogFile::Instance().SetBaseName(base);
    // Set after the base name is stored, so a thread that sees the flag also finds the name.
    g_logStarted = true;
    if (startText)
        LogText(startText);
    return 1;
}

int LogMessage(const char* format, ...)
{
    if (!g_logStarted.load() || !format)
        return 0;
    try {
        std::string prefix = LogLinePrefix();
        va_list args;
        va_start(args, format);
        // vsnprintf uses up the list it is given, so measuring works on a copy and formatting on
        // the original.
        va_list measure;
        va_copy(measure, args);
        int length = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (length < 0) {
            va_end(args);
            return 0;
        }
        // The length leaves out the terminating zero that vsnprintf writes: "abc" measures 3 and
        // needs 4 bytes.
        std::vector<char> body(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(body.data(), body.size(), format, args);
        va_end(args);
        CTarnLogFile::Instance().WriteLine(WithLineBreak(prefix + std::string(body.data(), length)));
        return 1;
    } catch (...) {
        // No exception leaves a log call; running out of memory costs the line and gives 0.
        return 0;
    }
}

int LogText(const char* text)
{
    try {
        // The start flag is not tested: before LogInit it is the empty base name that keeps the
        // line out of the file.
        CTarnLogFile::Instance().WriteLine(WithLineBreak(LogLinePrefix() + (text ? text : "")));
        return 1;
    } catch (...) {
        return 0;
    }
}

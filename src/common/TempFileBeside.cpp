#include "common/TempFileBeside.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <mutex>
#include <string_view>
#include <unistd.h>

namespace {

// Creating or renaming an entry takes the kernel's lock of its folder, and a thread that finds it taken spins
// for as long as the holder runs. Sixteen download workers filling one study folder spent a tenth of their CPU
// so; holding a lock of our own for the folder first makes the others sleep instead. Folders share the locks
// by their name's hash, so writers of different folders rarely wait for each other.
std::mutex& FolderEntryLock(const std::string& path)
{
    static std::array<std::mutex, 16> locks;
    const std::size_t slash = path.rfind('/');
    const std::string_view folder =
        slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash);
    return locks[std::hash<std::string_view>{}(folder) % locks.size()];
}

// Unique across the threads of this process (counter) and across processes (pid).
std::string TempNameFor(const std::string& finalPath)
{
    static std::atomic<unsigned> counter{0};
    // Asked once: the process never forks, and O_EXCL refuses a name that is taken all the same.
    static const std::string process = std::to_string(::getpid());
    return finalPath + "." + process + "-" + std::to_string(counter++) + ".part";
}

// Both names lie in one folder, so one folder lock covers the rename.
bool RenameInFolder(const std::string& from, const std::string& to)
{
    std::lock_guard lock(FolderEntryLock(from));
    return ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

std::optional<TempFileBeside::TempName> TempFileBeside::ParseTempName(const std::string& name)
{
    // "<final>.<pid>-<counter>.part"
    static const std::string kEnd = ".part";
    if (name.size() <= kEnd.size() || name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
        return std::nullopt;
    const std::string stem = name.substr(0, name.size() - kEnd.size());
    const std::size_t dash = stem.rfind('-');
    const std::size_t dot = dash == std::string::npos ? std::string::npos : stem.rfind('.', dash);
    auto digits = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dot == std::string::npos || dot == 0 || !digits(stem.substr(dot + 1, dash - dot - 1)) ||
        !digits(stem.substr(dash + 1)))
        return std::nullopt;
    return TempName{stem.substr(0, dot), stem.substr(dot + 1, dash - dot - 1)};
}

std::string TempFileBeside::FinalNameOf(const std::string& name)
{
    const std::optional<TempName> temp = ParseTempName(name);
    return temp ? temp->finalName : std::string();
}

TempFileBeside::TempFileBeside(std::string finalPath, mode_t newFileMode) : m_finalPath(std::move(finalPath))
{
    for (int tries = 0; tries < 100; ++tries) {
        m_tempPath = TempNameFor(m_finalPath);
        int fd = -1;
        {
            std::lock_guard lock(FolderEntryLock(m_tempPath));
            fd = ::open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
        }
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            m_tempPath.clear();
            return;
        }
        // A file written over an existing one keeps who may read it: an owner-only image stays owner-only
        // through a rewrite, and a shared settings file stays shared.
        struct stat replaced {};
        if (::stat(m_finalPath.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
            ::fchmod(fd, replaced.st_mode & 07777);
        m_file.reset(::fdopen(fd, "wb"));
        if (!m_file) {
            int error = errno;
            ::close(fd);
            ::unlink(m_tempPath.c_str());
            m_tempPath.clear();
            errno = error;
        }
        return;
    }
    m_tempPath.clear();
    errno = EEXIST;
}

TempFileBeside::~TempFileBeside()
{
    m_file.reset();
    if (!m_committed && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
}

bool TempFileBeside::Close()
{
    if (!m_file)
        return true;
    return std::fclose(m_file.release()) == 0;
}

bool TempFileBeside::Commit(bool syncToDisk)
{
    if (m_tempPath.empty())
        return false;
    bool closed = true;
    if (m_file) {
        if (syncToDisk)
            closed = std::fflush(m_file.get()) == 0 && ::fsync(::fileno(m_file.get())) == 0;
        closed = std::fclose(m_file.release()) == 0 && closed;
    } else if (syncToDisk) {
        const int fd = ::open(m_tempPath.c_str(), O_RDONLY | O_CLOEXEC);
        closed = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    if (!closed || !RenameInFolder(m_tempPath, m_finalPath)) {
        int error = errno;
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        errno = error;
        return false;
    }
    m_committed = true;
    return true;
}

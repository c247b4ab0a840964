/*
 * Locates the program's folders and handles files: creating folders, writing through a temporary
 * file, syncing to disk and checking names and paths. The log, configuration, cache and data paths
 * all build on GetAppRootPath, whose result ends in a slash so that names can be appended
 * directly. The functions share no state. Failures come back as false or an empty result, except
 * that WriteFileAtomically throws when its temporary file cannot be opened.
 */
#include "common/Paths.h"

#include "common/TarnException.h"
#include "common/TempFileBeside.h"

#include <algorithm>
#include <atomic>
#include <boost/format.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ProgramStem(const std::string& programPath)
{
    std::string name = fs::path(programPath).filename().string();
    auto dot = name.rfind('.');
    // Only the last ending goes: "/x/bin/app.1.so" gives "app.1".
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

} // namespace

std::string GetModulePath()
{
    char buffer[4096] = {};
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no terminating zero, so its return value sets the length; a failure gives an
    // empty path.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string GetAppRootPath()
{
    // An empty variable counts as unset, and a relative one is resolved against the current
    // folder.
    if (const char* root = std::getenv("TARN_INSTALL_ROOT"); root && *root)
        return WithSlash(fs::absolute(root).lexically_normal().string());
    fs::path program(GetModulePath());
    // Drops the program's name and its folder: "/opt/x/bin/app" gives "/opt/x/".
    return WithSlash(program.parent_path().parent_path().string());
}

std::string GetLogPath(const std::string& programPath)
{
    return GetAppRootPath() + "log/" + ProgramStem(programPath);
}

std::string GetConfigPath(const std::string& name, const std::string& programPath)
{
    return GetAppRootPath() + "cfg/" + (name.empty() ? ProgramStem(programPath) : name) + ".xml";
}

std::string GetCachePath()
{
    return GetAppRootPath() + "cache/";
}

std::string GetDataPath()
{
    return GetAppRootPath() + "data/";
}

// Creates only what stands before a slash: "/a/b/c" makes /a and /a/b, and "/a/b/c/" makes c as
// well. Relative paths are refused.
bool CreateDirectoryTree(const std::string& path, mode_t mode)
{
    if (path.empty() || path.front() != '/')
        return false;
    // Most calls find the folder there already: one look instead of one creation per level.
    if (const std::size_t last = path.rfind('/'); last != 0 && DirectoryExists(path.substr(0, last)))
        return true;
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        // EEXIST also comes from a plain file of that name, under which no deeper folder could be
        // made.
        if (errno == EEXIST && !DirectoryExists(folder))
            return false;
    }
    return true;
}

void RemoveFolderOfFileWhenEmpty(const std::string& file)
{
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(file).parent_path(), ec); // fails, as wanted, on a folder in use
}

bool DirectoryExists(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::wstring ToWide(std::string_view text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow: 0xC3 >> 5 is 6, so one; a stray
        // continuation byte such as 0xA9 gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc >> 6) != 2)
                valid = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!valid) {
            // Skips just one byte, so a valid character right after a broken sequence is still
            // decoded.
            wide.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        wide.push_back(static_cast<wchar_t>(cp));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return wide;
}

bool WriteFileAtomically(const std::string& path, const void* bytes, std::size_t count, mode_t mode)
{
    // No bytes counts as a failure, so this function cannot write an empty file.
    if (path.empty() || !bytes || count == 0)
        return false;
    TempFileBeside file(path);
    if (!file.IsOpen())
        TARN_THROW(boost::format("Failed to open file for writing [%d][%s]") % errno % path);
    // fchmod sets the exact mode, which the umask would narrow at creation, before any content is
    // written.
    if (::fchmod(::fileno(file.File()), mode) != 0 || std::fwrite(bytes, 1, count, file.File()) != count)
        return false;
    return file.Commit(true);
}

bool SyncFileSystem(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Flushes the whole file system that holds the path, not just this one file.
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

bool SyncFolderTree(const std::string& folder)
{
    std::vector<std::string> paths;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Looks at links themselves and not their targets, so they are left out of the list.
        const std::filesystem::file_status status = it->symlink_status(ec);
        if (std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status))
            paths.push_back(it->path().string());
    }
    if (ec) {
        errno = ec.value();
        return false;
    }
    // The iterator does not report the starting folder, whose own entries need a sync too.
    paths.push_back(folder);
    // A sync waits for the disk; syncs waiting at the same time share the device's flushes.
    constexpr std::size_t kSyncsAtOnce = 16;
    std::atomic<std::size_t> next{0};
    std::atomic<int> firstError{0};
    const auto syncSome = [&] {
        // The atomic increment hands each index to one thread only, so no path is synced twice.
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            const bool synced = fd >= 0 && ::fsync(fd) == 0;
            // Kept before close, which may overwrite errno.
            int error = errno;
            if (fd >= 0)
                ::close(fd);
            if (!synced) {
                int none = 0;
                // Succeeds only while firstError is 0, so the first recorded failure stays. errno
                // belongs to each thread, hence the copy back into the caller's errno after the
                // joins.
                firstError.compare_exchange_strong(none, error != 0 ? error : EIO);
            }
        }
    };
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread works too: 5 paths start 4 helpers, 100 paths 15.
    for (std::size_t i = 1; i < std::min(kSyncsAtOnce, paths.size()); ++i)
        helpers.emplace_back(syncSome);
    syncSome();
    for (std::thread& helper : helpers)
        helper.join();
    if (firstError != 0) {
        errno = firstError;
        return false;
    }
    return true;
}

bool WriteFile2(const std::string& path, const void* bytes, std::size_t count)
{
    return WriteFileAtomically(path, bytes, count);
}

long long GetFileSize(FILE* stream)
{
    if (!stream)
        return 0;
    // Remembered and restored, so the caller's next read or write goes on where it was.
    off_t position = ftello(stream);
    fseeko(stream, 0, SEEK_END);
    off_t size = ftello(stream);
    fseeko(stream, position, SEEK_SET);
    return size;
}

std::shared_ptr<FILE> OpenSharedFile(const std::string& path, const char* mode)
{
    FILE* file = std::fopen(path.c_str(), mode);
    if (!file)
        return {};
    return std::shared_ptr<FILE>(file, &std::fclose);
}

bool IsPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length 4 keeps the zero byte in the set; without it the literal would end
    // there.
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    std::error_code ec;
    // Resolves links and ".." in the part that exists, so neither can disguise where a path leads.
    fs::path base = fs::weakly_canonical(fs::absolute(folder), ec);
    if (ec || base.empty())
        return false;
    fs::path target = fs::weakly_canonical(fs::absolute(path), ec);
    if (ec)
        return false;
    // Compares whole path elements: "/ab" against "/a" gives "../ab" and is outside, though a
    // plain prefix test would accept it. The folder itself gives "." and does not count as inside.
    fs::path relative = target.lexically_relative(base);
    if (relative.empty() || relative == ".")
        return false;
    return *relative.begin() != "..";
}

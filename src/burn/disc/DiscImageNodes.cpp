/*
 * Building a folder node reads its whole subtree at once, so an unreadable entry throws before
 * that folder is added to the image; sizes are summed later by recursion.
 */
#include "burn/disc/DiscImageNodes.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kSector = 2048;

} // namespace

std::string CBaseObject::GetName() const
{
    const auto slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::uint64_t CFileObject::GetSize() const
{
    struct stat status {};
    if (stat(Path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return 0;
    }
    // A 5000-byte file gives (2 + 1) x 2048 = 6144; an empty one still counts 2048.
    return (static_cast<std::uint64_t>(status.st_size) / kSector + 1) * kSector;
}

CDirObject::CDirObject(std::string path) : CBaseObject(std::move(path))
{
    for (const auto& entry : fs::directory_iterator(fs::path(Path()))) {
        const std::string childPath = entry.path().string();
        // The status follows symbolic links: a link to a folder is walked too, a dangling one
        // becomes a file node of size 0.
        if (fs::is_directory(fs::status(entry.path()))) {
            m_folders.push_back(std::make_shared<CDirObject>(childPath));
        } else {
            m_files.push_back(std::make_shared<CFileObject>(childPath));
        }
    }
}

std::uint64_t CDirObject::GetSize() const
{
    std::uint64_t size = 0;
    for (const auto& folder : m_folders) {
        size += folder->GetSize();
    }
    for (const auto& file : m_files) {
        size += file->GetSize();
    }
    return size;
}

/*
 * Loads, parses and saves an XML document. PugiBridge converts both ways and, on success, replaces
 * the root, the declaration and the surrounding markup together. Save renders the whole text in
 * memory before it settles the target and permissions for the write.
 */
#include "common/xml/XMLTree.h"

#include "common/Paths.h"
#include "common/xml/PugiBridge.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sys/stat.h>

namespace xmlcc {

// The declaration and outer markup of an earlier load stay and are written around the new root.
ElementPtr XMLTree::SetRoot(ElementPtr root)
{
    m_root = std::move(root);
    return m_root;
}

bool XMLTree::Load(const std::string& path)
{
    m_filePath = path;
    return PugiBridge::LoadFile(*this, path);
}

bool XMLTree::Parse(std::string_view text)
{
    return PugiBridge::LoadText(*this, text);
}

std::string XMLTree::ToDocumentText() const
{
    return PugiBridge::DocumentText(*this);
}

bool XMLTree::Save(const std::string& path)
{
    m_filePath = path;
    const std::string text = ToDocumentText();
    // Replacing a link would cut the viewer's file loose from wherever the link points: write its target.
    std::string target = path;
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        auto resolved = std::filesystem::canonical(path, error);
        if (!error)
            target = resolved.string();
    }
    // A file that exists keeps its permissions.
    mode_t mode = 0644;
    struct stat status {};
    // The mask drops the file type bits: 0100640 becomes 0640.
    if (::stat(target.c_str(), &status) == 0)
        mode = status.st_mode & 07777;
    try {
        // Cleared so that a failure without a system error reads as a short write, not as some
        // older error.
        errno = 0;
        if (!WriteFileAtomically(target, text.data(), text.size(), mode)) {
            m_lastError = std::string("cannot write the file: ") + (errno ? std::strerror(errno) : "short write");
            return false;
        }
    } catch (const std::exception& e) {
        m_lastError = e.what();
        return false;
    }
    m_lastError.clear();
    return true;
}

} // namespace xmlcc

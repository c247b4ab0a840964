// The entries of a folder that goes onto a disc: a folder node walks its folder at once, a file node
// only keeps its path. Sizes are counted in whole 2048-byte disc sectors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseObject {
public:
    explicit CBaseObject(std::string path) : m_path(std::move(path)) {}
    virtual ~CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    const std::string& Path() const { return m_path; }
    // The part of the path after its last "/"; the whole path when it has none.
    virtual std::string GetName() const;
    virtual std::uint64_t GetSize() const = 0;
    virtual bool IsDirectory() const = 0;

private:
    std::string m_path;
};

class CFileObject : public CBaseObject {
public:
    explicit CFileObject(std::string path) : CBaseObject(std::move(path)) {}
    // A regular file: (size div 2048 + 1) x 2048 (an exact multiple still gets one more sector); otherwise 0.
    std::uint64_t GetSize() const override;
    bool IsDirectory() const override { return false; }
};

class CDirObject : public CBaseObject {
public:
    // Walks the folder recursively; throws std::filesystem::filesystem_error when an entry cannot be read.
    explicit CDirObject(std::string path);
    std::uint64_t GetSize() const override;
    bool IsDirectory() const override { return true; }

    const std::vector<std::shared_ptr<CBaseObject>>& Folders() const { return m_folders; }
    const std::vector<std::shared_ptr<CBaseObject>>& Files() const { return m_files; }

private:
    std::vector<std::shared_ptr<CBaseObject>> m_folders;
    std::vector<std::shared_ptr<CBaseObject>> m_files;
};

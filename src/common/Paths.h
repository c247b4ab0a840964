// Where the program's files live (everything under one install root) and small file helpers.
// Folders are written with '/' and folder results end in '/'.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

// Full path of the running program.
std::string GetModulePath();
// The install root with a trailing '/': TARN_INSTALL_ROOT when set, else the folder above the program's folder.
std::string GetAppRootPath();
// <root>log/<program name without extension>: the log base name.
std::string GetLogPath(const std::string& programPath);
// <root>cfg/<name>.xml; an empty name means the program's own name.
std::string GetConfigPath(const std::string& name, const std::string& programPath = GetModulePath());
// <root>cache/ and <root>data/.
std::string GetCachePath();
std::string GetDataPath();

// The viewer cache, received transfer files, the log and the database hold patient data: only the user the
// service runs as may read them.
inline constexpr mode_t kOwnerOnlyFolderMode = 0700;
inline constexpr mode_t kOwnerOnlyFileMode = 0600;

// Creates every folder of an absolute path up to its last '/' (the rest is a file name).
// False for a relative path or when a folder cannot be made.
bool CreateDirectoryTree(const std::string& path, mode_t mode = 0755);
// Removes the folder that holds the file (a study's folder in the viewer cache) when nothing is left in it.
void RemoveFolderOfFileWhenEmpty(const std::string& file);
bool DirectoryExists(const std::string& path);
bool FileExists(const std::string& path);

// UTF-8 text as wide characters (invalid bytes become U+FFFD).
std::wstring ToWide(std::string_view text);

// Writes the whole buffer; false on bad arguments or a short write. Throws when the file cannot be made.
// The file is written under a temporary name and renamed into place, so it is never seen half-written.
bool WriteFile2(const std::string& path, const void* bytes, std::size_t count);
// The same as WriteFile2, with an explicit mode for the new file.
bool WriteFileAtomically(const std::string& path, const void* bytes, std::size_t count, mode_t mode = 0644);

// Puts everything written so far to the file system that holds `path` on disk, with one sync: many files
// written in a row cost one wait instead of one each. False when the path cannot be opened or the sync fails.
bool SyncFileSystem(const std::string& path);
// Puts every file and folder under `folder` (itself included) on disk, each with a sync of its own, several at a
// time: only what the folder holds is waited for, never another program's writes to the same file system.
// Symbolic links are not followed. False when any cannot be opened or synced, with errno of the first failure.
bool SyncFolderTree(const std::string& folder);

// Size of the stream's file; 0 for a null stream. The position is kept.
long long GetFileSize(FILE* stream);
// An fopen'ed stream that the last holder closes; empty on failure.
std::shared_ptr<FILE> OpenSharedFile(const std::string& path, const char* mode);

// True when a name from outside (UID, transfer file name, job entry) names exactly one file or folder:
// not empty, not "." or "..", and without '/', '\\', ':' or NUL.
bool IsPlainName(std::string_view name);
// True when path lies strictly inside folder (after resolving "." and ".." lexically and any symlinks present).
bool IsInsideFolder(const std::string& path, const std::string& folder);

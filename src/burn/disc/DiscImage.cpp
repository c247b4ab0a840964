#include "burn/disc/DiscImage.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#define LIBISOFS_WITHOUT_LIBBURN
#include <libisofs/libisofs.h>

#include "burn/disc/DiscImageNodes.h"
#include "burn/disc/DiscImageSource.h"
#include "burn/disc/DiscRecordingSink.h"
#include "common/Log.h"
#include "common/UniqueFd.h"

namespace fs = std::filesystem;

namespace {

void InitIsofsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (iso_init() < 0) {
            LogText("ERROR: the disc image library could not be initialised");
        }
        // File names are UTF-8 whatever the process locale says; with the locale's character set a service
        // started without a UTF-8 locale would write every non-ASCII name as underscores.
        char utf8[] = "UTF-8";
        if (iso_set_local_charset(utf8, 0) <= 0) {
            LogText("ERROR: the disc image library does not accept UTF-8 file names");
        }
    });
}

std::string Hex(long long code)
{
    char text[32];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(code));
    return text;
}

// Reports the failure as the recording's outcome; gives null for the caller to return.
std::unique_ptr<DiscImageStream> Fail(IDiscRecordingSink& sink, const std::string& text)
{
    LogText(text.c_str());
    sink.RecordingFinished(kRecordingFailed, text);
    return nullptr;
}

// A top-level file must be a regular file this process can read. Gives 0, or the errno of the failure.
int OpenForImageError(const std::string& path)
{
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        return errno;
    }
    struct stat status {};
    if (fstat(fd.Get(), &status) != 0) {
        return errno;
    }
    return S_ISREG(status.st_mode) ? 0 : EINVAL;
}

// The image as libisofs makes it: its tree and the sector source it is read from.
class IsoImageStream final : public DiscImageStream {
public:
    IsoImageStream() = default;
    IsoImageStream(const IsoImageStream&) = delete;
    IsoImageStream& operator=(const IsoImageStream&) = delete;
    ~IsoImageStream() override
    {
        if (source) {
            if (!finished && source->cancel) {
                source->cancel(source);
            }
            // The source is shared with libburn through its reference count.
            if (--source->refcount <= 0) {
                if (source->free_data) {
                    source->free_data(source);
                }
                std::free(source);
            }
        }
        if (image) {
            iso_image_unref(image);
        }
    }

    std::int64_t SectorCount() const override;
    std::int64_t Read(void* buffer, std::size_t size) override;
    bool WriteToFile(const std::string& path, std::string& error) override;

    IsoImage* image = nullptr;
    burn_source* source = nullptr;
    bool finished = false;
};

std::int64_t IsoImageStream::SectorCount() const
{
    return static_cast<std::int64_t>(source->get_size(source)) / kSectorSize;
}

std::int64_t IsoImageStream::Read(void* buffer, std::size_t size)
{
    // The source gives whole requests only: a larger one at the end of the image would lose the last sectors.
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::int64_t total = 0;
    while (static_cast<std::size_t>(total) + kSectorSize <= size) {
        const int count = source->read_xt(source, bytes + total, static_cast<int>(kSectorSize));
        if (count <= 0) {
            finished = count == 0;
            return total > 0 ? total : count;
        }
        total += count;
    }
    return total;
}

bool IsoImageStream::WriteToFile(const std::string& path, std::string& error)
{
    UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<unsigned char> buffer(kSectorSize * 32);
    for (;;) {
        const std::int64_t count = Read(buffer.data(), buffer.size());
        if (count == 0) {
            return true;
        }
        if (count < 0) {
            error = "the image of " + path + " could not be produced";
            return false;
        }
        for (std::int64_t done = 0; done < count;) {
            const ssize_t written = write(fd.Get(), buffer.data() + done, static_cast<std::size_t>(count - done));
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                error = "cannot write " + path + ": " + std::strerror(errno);
                return false;
            }
            done += written;
        }
    }
}

} // namespace

void* DiscImageSectorSource(DiscImageStream& image)
{
    // Every image the recording layer gets was made by CreateFileSystemImage.
    return static_cast<IsoImageStream&>(image).source;
}

std::unique_ptr<DiscImageStream> CreateFileSystemImage(const std::string& givenFolder, const std::string& volumeName,
                                                       IDiscRecordingSink& sink)
{
    // The image library resolves paths from the root only.
    const std::string outputFolder = fs::absolute(fs::path(givenFolder)).string();
    InitIsofsOnce();
    auto stream = std::make_unique<IsoImageStream>();
    if (iso_image_new(volumeName.empty() ? nullptr : volumeName.c_str(), &stream->image) < 0 || !stream->image) {
        return Fail(sink, "Failed to create IFileSystemImage Interface");
    }
    sink.ShowStatus("Creating File System...");

    IsoDir* root = iso_image_get_root(stream->image);
    if (!root) {
        return Fail(sink, "Failed IFileSystemImage->getRoot [" + Hex(ISO_NULL_POINTER) + "]");
    }

    std::error_code folderError;
    if (fs::is_directory(fs::path(outputFolder), folderError)) {
        const std::string prefix = outputFolder.ends_with('/') ? outputFolder : outputFolder + "/";
        for (const auto& entry : fs::directory_iterator(fs::path(outputFolder))) {
            const std::string path = entry.path().string();
            const std::string relative = path.substr(prefix.size());
            // An entry whose status cannot be read is taken for a file, which then fails to open with the reason.
            std::error_code statusError;
            const bool isFolder = fs::is_directory(fs::status(entry.path(), statusError));
            std::shared_ptr<CBaseObject> node;
            try {
                node = isFolder ? std::shared_ptr<CBaseObject>(std::make_shared<CDirObject>(path))
                                : std::make_shared<CFileObject>(path);
            } catch (const fs::filesystem_error& error) {
                // A folder with an entry that cannot be read cannot go onto the disc whole.
                LogMessage("ERROR: %s", error.what());
                return Fail(sink,
                            "Failed to Add Directory [" + path + "] to DiskImage [" + Hex(error.code().value()) + "]");
            }
            const std::string adding = "Adding \"" + path + "\" to file system...";
            LogText((adding + " " + relative).c_str());
            sink.ShowStatus(adding);
            if (node->IsDirectory()) {
                IsoDir* folder = nullptr;
                int result = iso_tree_add_new_dir(root, node->GetName().c_str(), &folder);
                if (result >= 0) {
                    result = iso_tree_add_dir_rec(stream->image, folder, path.c_str());
                }
                if (result < 0) {
                    return Fail(sink, "Failed to Add Directory [" + path + "] to DiskImage [" + Hex(result) + "]");
                }
            } else {
                if (const int openError = OpenForImageError(path); openError != 0) {
                    return Fail(sink, "Failed to Open File [" + path + "] for DiskImage [" + Hex(openError) + "]");
                }
                if (const int result = iso_tree_add_node(stream->image, root, path.c_str(), nullptr); result < 0) {
                    return Fail(sink, "Failed to Add File [" + path + "] To DiskImage [" + Hex(result) + "]");
                }
            }
        }
    }

    IsoWriteOpts* options = nullptr;
    int result = iso_write_opts_new(&options, 0);
    if (result >= 0) {
        // Level 1 names without ";1" and without a forced dot: the names a DICOM file set is read by.
        iso_write_opts_set_iso_level(options, 1);
        iso_write_opts_set_omit_version_numbers(options, 1);
        iso_write_opts_set_no_force_dots(options, 3);
        iso_write_opts_set_joliet(options, 1);
        iso_write_opts_set_rockridge(options, 1);
        result = iso_image_create_burn_source(stream->image, options, &stream->source);
        iso_write_opts_free(options);
    }
    if (result < 0) {
        return Fail(sink, "Failed IFileSystemImage->CreateResultImage! [" + Hex(result) + "]");
    }
    if (!stream->source) {
        return Fail(sink, "Failed IFileSystemImageResult->get_ImageStream! [" + Hex(ISO_NULL_POINTER) + "]");
    }
    return stream;
}

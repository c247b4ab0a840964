// The viewer-cache side of burning an image: whether the prefetch database holds it complete, a private name for
// the file the burn reads (so a rewrite or a download of the cache file meanwhile cannot change it), the download
// of an image that is not cached, and the bookkeeping of an image the job leaves in the cache.
#pragma once

#include "common/TempFileBeside.h"

#include <string>
#include <vector>

class DImage;

namespace mervok::tarn {

struct CacheRowState {
    bool rowFound = false; // tarn_images has a row for the image
    bool complete = false; // that row says the image is complete (progress 100)
};

// The tarn_images row of the SOP Instance UID, read under DatabaseLock; nothing found without a database.
CacheRowState LookUpCacheRow(const std::string& sopUid);

// Makes target's temporary name another name of the file at source (a hard link, or a copy where links are not
// possible): renaming another file onto source later leaves it unchanged. False when source cannot be read.
bool ShareFileInto(const std::string& source, TempFileBeside& target);

// True when a URL named by a job may be loaded: any network URL, and a file URL only inside the viewer cache
// (a job must not put other local files on a disc). Logs what it refuses.
bool JobEntryUrlAllowed(const std::string& url);

// Loads a job document or a report into memory: false when nothing arrived or the server answered with an error
// status (its error page is no document of the job).
bool LoadJobResource(const std::string& url, std::vector<unsigned char>& buffer);

// Downloads the image into target's temporary file. Throws tarnexception_t "Failed to load Image [url]" when
// nothing arrived; false when what arrived is no DICOM file (logged with the start of what arrived, control
// characters masked); the temporary file goes with target.
bool DownloadBurnImage(const std::string& url, TempFileBeside& target);

// Marks a downloaded image complete in tarn_images (its row updated, or a new row inserted), under DatabaseLock;
// failures are logged as warnings.
void RecordCachedImage(const DImage& image, bool rowFound, const std::string& url);

} // namespace mervok::tarn

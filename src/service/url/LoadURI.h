// The one loader of documents and images by URL: "http" and "https" go to the web server, "file" reads or
// copies a local file. Into memory (prefetch lists, on-call lists, burn jobs) or into a file (cache images).
#pragma once

#include "common/http/HttpRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TempFileBeside;

// The parts of a URL that LoadURI accepts.
struct LoadURIParts {
    std::string scheme;     // "http", "https" or "file"
    std::string host;       // empty for "file"
    std::int32_t port = 0;  // 0: the scheme's default
    std::string objectPath; // everything after the "/" behind host and port (for "file": after "://")
    bool IsNetwork() const { return scheme == "http" || scheme == "https"; }
    bool IsSecure() const { return scheme == "https"; }
};

// Splits a URL with the loader's one pattern; nothing when the whole URL does not match it.
std::optional<LoadURIParts> SplitLoadURI(const std::string& url);

// Memory form: true with the body or file content in buffer (never empty on true); false leaves it empty.
// httpStatus, when given, receives the status of the server's final answer (an error page is a body like
// any other), or 0 when no answer came or the URL is not a network one. tooLarge, when given, tells whether
// the document was refused for its size (asking again would bring the same).
bool LoadURI(const std::string& url, std::vector<unsigned char>& buffer, const HttpClient& client = DefaultHttpClient(),
             int* httpStatus = nullptr, bool* tooLarge = nullptr);

// File form: true when the body or file is stored at path. The file appears under its name only when
// complete: a failed download leaves no file behind (and an earlier file at path as it was).
// Throws tarnexception_t "failed to open [path] for writing" when the target cannot be written, and the
// file-system library's exception when the target's missing folder cannot be made.
bool LoadURI(const std::string& url, const std::string& path, const HttpClient& client = DefaultHttpClient());

// Temporary-file form: the body or file lands in target's temporary file, which is closed afterwards and not
// renamed, so the caller decides when it takes its final name. False when nothing complete arrived.
// wholeBody: when given, receives a downloaded body of up to a megabyte as written to the file (empty for a
// larger body, a local file or on failure).
bool LoadURI(const std::string& url, TempFileBeside& target, const HttpClient& client = DefaultHttpClient(),
             std::vector<unsigned char>* wholeBody = nullptr);

// Appends the "|"-separated UIDs of pattern's first group, found anywhere in url, to list. With
// seriesBeforeImages set and "images" in the URL, the pattern becomes "series=(.*)&images".
// False when nothing (or an empty group) was found.
bool ParseUidList(const std::string& url, const std::string& pattern, std::vector<std::string>& list,
                  bool seriesBeforeImages);

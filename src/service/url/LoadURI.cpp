#include "service/url/LoadURI.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/TempFileBeside.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/format.hpp>
#include <boost/regex.hpp>
#include <boost/thread/exceptions.hpp>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Groups: 1 scheme, 2 network scheme (http and https only), 3 a scheme before "@" (ignored), 4 host,
// 5 port, 6 the rest after the first "/" behind host and port; for "file" everything after "://" is 6.
const boost::regex& LoadURIPattern()
{
    // A function-local static: compiled once, safely against concurrent first use, then only read.
    static const boost::regex pattern(
        "((?<network>http|https)|file)://(?(<network>)(?:|(?:(?:)|(http|https)@)([-\\w\\.]+?)(?::(\\d*))?)/|)(.*)");
    return pattern;
}

// "/C:/dir/file" (three slashes before a drive letter) names the drive path; any other path stays as it is.
std::string LocalPathOf(const std::string& objectPath)
{
    if (objectPath.size() >= 3 && objectPath[0] == '/' && std::isalpha(static_cast<unsigned char>(objectPath[1])) &&
        objectPath[2] == ':')
        return objectPath.substr(1);
    return objectPath;
}

bool ReadLocalFile(const std::string& path, std::vector<unsigned char>& buffer)
{
    try {
        const std::uintmax_t size = fs::file_size(path);
        if (size == 0)
            TARN_THROW(boost::format("no file [%s]") % path);
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
        if (!file)
            TARN_THROW(boost::format("unable to open file [%s]") % path);
        std::vector<unsigned char> content(static_cast<std::size_t>(size));
        if (std::fread(content.data(), 1, content.size(), file.get()) != content.size())
            TARN_THROW(boost::format("failed to read complete file [%s]") % path);
        buffer = std::move(content);
        return true;
    } catch (const boost::thread_interrupted&) {
        throw;
    } catch (...) {
        LogCurrentException();
    }
    LogMessage("ERROR: LoadURI unreachable code");
    return false;
}

[[noreturn]] void ThrowCannotWrite(const std::string& path)
{
    TARN_THROW(boost::format("failed to open [%s] for writing") % path);
}

// A new temporary file beside path. When its folder is missing, that one folder is made (not its parents).
std::unique_ptr<TempFileBeside> OpenTargetBeside(const std::string& path)
{
    auto temp = std::make_unique<TempFileBeside>(path);
    if (temp->IsOpen())
        return temp;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (folder.empty() || DirectoryExists(folder))
        ThrowCannotWrite(path);
    fs::create_directory(folder); // throws when it cannot be made, e.g. its parent is missing
    temp = std::make_unique<TempFileBeside>(path);
    if (!temp->IsOpen())
        ThrowCannotWrite(path);
    return temp;
}

// Copies a local file into the temporary file; no log line, as the caller reports the failure.
bool CopyLocalFile(const std::string& source, TempFileBeside& target)
{
    if (!target.Close())
        return false;
    std::error_code error;
    return fs::copy_file(source, target.TempPath(), fs::copy_options::overwrite_existing, error) && !error;
}

// Copies a local file onto path through a temporary name.
bool CopyLocalFile(const std::string& source, const std::string& path)
{
    TempFileBeside temp(path);
    return temp.IsOpen() && CopyLocalFile(source, temp) && temp.Commit();
}

bool StreamInto(const LoadURIParts& parts, TempFileBeside& target, const HttpClient& client,
                std::vector<unsigned char>* wholeBody = nullptr)
{
    // The client gathers a body of up to a megabyte before it writes: a stdio buffer as well would only split
    // that one write in two (the file is new, nothing has gone through the stream yet).
    std::setvbuf(target.File(), nullptr, _IONBF, 0);
    return client.SendRequest(parts.host, parts.port, parts.IsSecure(), parts.objectPath, nullptr, 0, target.File(),
                              nullptr, wholeBody) > 0;
}

} // namespace

std::optional<LoadURIParts> SplitLoadURI(const std::string& url)
{
    boost::smatch match;
    if (!boost::regex_match(url, match, LoadURIPattern()))
        return std::nullopt;
    LoadURIParts parts;
    parts.scheme = match[1].str();
    parts.host = match[4].str();
    parts.objectPath = match[6].str();
    if (match[5].matched && match[5].length() > 0) {
        const std::string digits = match[5].str();
        int port = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (error != std::errc() || end != digits.data() + digits.size() || port > 65535)
            return std::nullopt;
        parts.port = port;
    }
    return parts;
}

namespace {

// The code of the status line that starts a response's header block ("HTTP/1.1 503 ..."); 0 without one.
int StatusOfHeaders(const std::string& headers)
{
    const std::size_t space = headers.find(' ');
    if (headers.compare(0, 5, "HTTP/") != 0 || space == std::string::npos)
        return 0;
    int status = 0;
    const char* first = headers.data() + space + 1;
    const auto [last, error] = std::from_chars(first, headers.data() + headers.size(), status);
    return error == std::errc() && last - first == 3 ? status : 0;
}

std::optional<LoadURIParts> SplitLoggingInvalid(const std::string& url)
{
    std::optional<LoadURIParts> parts = SplitLoadURI(url);
    if (!parts)
        LogMessage("ERROR: Invalid URL %s", LogPrintable(url).c_str());
    return parts;
}

} // namespace

bool LoadURI(const std::string& url, std::vector<unsigned char>& buffer, const HttpClient& client, int* httpStatus,
             bool* tooLarge)
{
    buffer.clear();
    if (httpStatus)
        *httpStatus = 0;
    if (tooLarge)
        *tooLarge = false;
    if (url.empty())
        return false;
    const std::optional<LoadURIParts> parts = SplitLoggingInvalid(url);
    if (!parts)
        return false;
    if (parts->IsNetwork()) {
        std::string headers;
        const bool answered = client.SendRequest(parts->host, parts->port, parts->IsSecure(), parts->objectPath,
                                                 nullptr, 0, buffer, httpStatus ? &headers : nullptr, tooLarge);
        if (httpStatus)
            *httpStatus = StatusOfHeaders(headers);
        if (answered && !buffer.empty())
            return true;
        buffer.clear();
        buffer.shrink_to_fit();
        return false;
    }
    return ReadLocalFile(LocalPathOf(parts->objectPath), buffer);
}

bool LoadURI(const std::string& url, const std::string& path, const HttpClient& client)
{
    if (url.empty())
        return false;
    const std::optional<LoadURIParts> parts = SplitLoggingInvalid(url);
    if (!parts)
        return false;
    if (!parts->IsNetwork()) {
        const std::string source = url.substr(7);
        if (source == path)
            return true;
        return CopyLocalFile(source, path);
    }
    std::unique_ptr<TempFileBeside> target = OpenTargetBeside(path);
    if (!StreamInto(*parts, *target, client))
        return false; // the temporary file goes with target
    if (!target->Commit()) {
        LogMessage("ERROR: LoadURI cannot store the download (%s) [%s]", std::strerror(errno), path.c_str());
        ThrowCannotWrite(path);
    }
    return true;
}

bool LoadURI(const std::string& url, TempFileBeside& target, const HttpClient& client,
             std::vector<unsigned char>* wholeBody)
{
    if (wholeBody)
        wholeBody->clear();
    if (url.empty() || !target.IsOpen())
        return false;
    const std::optional<LoadURIParts> parts = SplitLoggingInvalid(url);
    if (!parts)
        return false;
    if (!parts->IsNetwork())
        return CopyLocalFile(url.substr(7), target);
    if (!StreamInto(*parts, target, client, wholeBody))
        return false;
    if (!target.Close()) {
        if (wholeBody)
            wholeBody->clear();
        LogMessage("ERROR: LoadURI cannot store the download (%s) [%s]", std::strerror(errno),
                   target.TempPath().c_str());
        return false;
    }
    return true;
}

bool ParseUidList(const std::string& url, const std::string& pattern, std::vector<std::string>& list,
                  bool seriesBeforeImages)
{
    try {
        const std::string text =
            (seriesBeforeImages && url.find("images") != std::string::npos) ? "series=(.*)&images" : pattern;
        const boost::regex expression(text);
        boost::smatch match;
        if (!boost::regex_search(url, match, expression) || match.size() < 2 || match[1].length() == 0)
            return false;
        std::vector<std::string> pieces;
        const std::string found = match[1].str();
        boost::split(pieces, found, boost::is_any_of("|"));
        list.insert(list.end(), pieces.begin(), pieces.end());
        return true;
    } catch (const boost::thread_interrupted&) {
        throw;
    } catch (const std::exception& e) {
        LogMessage("ERROR: Exception: [%s]", e.what());
    } catch (...) {
        LogMessage("ERROR: Unhandled Exception");
    }
    return false;
}

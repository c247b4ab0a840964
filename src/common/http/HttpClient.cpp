#include "common/http/HttpRequest.h"

#include "common/Log.h"
#include "common/ShortenedLimit.h"
#include "common/TarnException.h"
#include "common/http/CurlTransfer.h"

#include <boost/thread/exceptions.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using http_detail::BodyReceiver;
using http_detail::RunTransfer;
using http_detail::TransferOutcome;
using http_detail::TransferSettings;
using http_detail::TransferStage;

namespace {

constexpr std::size_t kGrowthBlock = 8192;
// An announced length is a hint, not a promise: a hostile or broken header must not reserve gigabytes.
constexpr std::int64_t kMaxPreallocation = 64LL * 1024 * 1024;
constexpr std::int64_t kMaxStreamBuffer = 1048575;
constexpr std::size_t kLargeStreamBuffer = 1048576;

// Collects the body in memory up to a size limit. The buffer at least doubles whenever it is full, so a
// body without an announced length costs linear time, not a copy of everything received per block.
class MemoryReceiver : public BodyReceiver {
public:
    MemoryReceiver(std::vector<unsigned char>& body, std::size_t limit) : m_body(body), m_limit(limit)
    {
        m_body.clear();
        m_body.shrink_to_fit();
    }

    void Begin(std::int64_t contentLength) override
    {
        if (contentLength > static_cast<std::int64_t>(m_limit))
            m_tooLarge = true;
        else if (contentLength > 0)
            m_body.reserve(static_cast<std::size_t>(std::min(contentLength, kMaxPreallocation)));
    }

    bool Receive(const char* data, std::size_t size) override
    {
        if (m_tooLarge || size > m_limit - m_body.size()) {
            m_tooLarge = true;
            return false;
        }
        const std::size_t needed = m_body.size() + size;
        if (needed > m_body.capacity())
            m_body.reserve(std::min(m_limit, std::max(needed + 2 * kGrowthBlock, 2 * m_body.capacity())));
        const auto* bytes = reinterpret_cast<const unsigned char*>(data); // of one type, the insert is a memmove
        m_body.insert(m_body.end(), bytes, bytes + size);
        return true;
    }

    bool TooLarge() const { return m_tooLarge; }

private:
    std::vector<unsigned char>& m_body;
    const std::size_t m_limit;
    bool m_tooLarge = false;
};

// Streams the body into a file through one buffer of the announced length (at most 1 MiB).
class FileReceiver : public BodyReceiver {
public:
    explicit FileReceiver(std::FILE* out) : m_out(out) {}

    void Begin(std::int64_t contentLength) override
    {
        std::size_t size = (contentLength <= 0 || contentLength > kMaxStreamBuffer)
                               ? kLargeStreamBuffer
                               : static_cast<std::size_t>(contentLength);
        m_buffer.reserve(size);
    }

    bool Receive(const char* data, std::size_t size) override
    {
        m_written += static_cast<std::int64_t>(size);
        const auto* bytes = reinterpret_cast<const unsigned char*>(data); // of one type, the insert is a memmove
        while (size > 0) {
            std::size_t room = m_buffer.capacity() - m_buffer.size();
            if (room == 0) {
                if (!Flush())
                    return false;
                continue;
            }
            std::size_t part = std::min(room, size);
            m_buffer.insert(m_buffer.end(), bytes, bytes + part);
            bytes += part;
            size -= part;
        }
        return true;
    }

    // Writes what is buffered through to the file; false (with the error kept) when the file refuses it.
    bool Flush()
    {
        if (!WriteBuffer())
            return false;
        m_buffer.clear();
        return true;
    }

    // The last flush of a complete body. A body that went out in this one write stays in the buffer as written,
    // for TakeWholeBody.
    bool Finish()
    {
        m_wholeInBuffer = static_cast<std::int64_t>(m_buffer.size()) == m_written;
        if (!WriteBuffer())
            return false;
        if (!m_wholeInBuffer)
            m_buffer.clear();
        return true;
    }

    // After Finish: the body as written when all of it went out in that last write (a body of up to a
    // megabyte), so that whoever checks it need not read the file back; empty otherwise.
    void TakeWholeBody(std::vector<unsigned char>& body)
    {
        body.clear();
        if (m_wholeInBuffer)
            body.swap(m_buffer);
    }

    std::int64_t Written() const { return m_written; }
    int Error() const { return m_error; }

private:
    bool WriteBuffer()
    {
        if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out) != m_buffer.size()) {
            m_error = errno;
            return false;
        }
        if (std::fflush(m_out) != 0) {
            m_error = errno;
            return false;
        }
        return true;
    }

    std::FILE* m_out;
    std::vector<unsigned char> m_buffer;
    std::int64_t m_written = 0;
    int m_error = 0;
    bool m_wholeInBuffer = false;
};

// Puts the file back to the state it had at the start of the call: position and length.
bool CutBack(std::FILE* out, off_t start)
{
    std::fflush(out);
    return ::ftruncate(fileno(out), start) == 0 && ::fseeko(out, start, SEEK_SET) == 0;
}

void LogFailure(const TransferOutcome& outcome, const std::string& objectPath)
{
    if (outcome.gaveWay) {
        // No fault of the request's own: it is tried again once its turn comes.
        LogMessage("WARNING: SendRequest [%s]: %s", outcome.url.c_str(), outcome.errorText.c_str());
        return;
    }
    const int code = outcome.code;
    const int pathLength = static_cast<int>(objectPath.size());
    switch (outcome.stage) {
    case TransferStage::Connect:
        LogMessage("ERROR: InternetConnect Failed [%x:%d] [%d][%s]", code, code, pathLength,
                   LogPrintable(objectPath).c_str());
        break;
    case TransferStage::Open:
        LogMessage("ERROR: SendingRequest [%x:%d] [%d][%s]", code, code, pathLength, LogPrintable(objectPath).c_str());
        break;
    case TransferStage::Send:
        LogMessage("ERROR: Request Send Failed %d", code);
        break;
    case TransferStage::Body:
    case TransferStage::Done:
        LogMessage("ERROR: Incomplete Download %lld of %lld", static_cast<long long>(outcome.wireBytes),
                   static_cast<long long>(outcome.contentLength));
        break;
    }
    if (!outcome.errorText.empty())
        LogMessage("ERROR: SendRequest [%s]: %s", LogPrintable(outcome.url).c_str(), outcome.errorText.c_str());
}

// Completeness is judged on the bytes that came over the wire, so a compressed body is not "short".
bool IsShort(const TransferOutcome& outcome)
{
    return outcome.contentLength >= 0 && outcome.wireBytes != outcome.contentLength;
}

void WarnOnErrorStatus(const TransferOutcome& outcome)
{
    if (outcome.status >= 400)
        LogMessage("WARNING: HTTP status %ld [%s]", outcome.status, LogPrintable(outcome.url).c_str());
}

void LogStopped(const TransferOutcome& outcome)
{
    LogMessage("INFO: SendRequest stopped, the thread is ending [%s]", LogPrintable(outcome.url).c_str());
}

// A transfer that moved too little for too long, or ran out of the call's time, is not tried again: the
// same server would hold the connection just as long once more.
bool EndsTheCall(const TransferOutcome& outcome, const TransferSettings& settings)
{
    return outcome.tooSlow || outcome.pastDeadline ||
           (settings.deadline && std::chrono::steady_clock::now() >= *settings.deadline);
}

TransferSettings MakeSettings(const std::string& server, std::int32_t port, bool secure, const std::string& objectPath,
                              const void* requestData, std::size_t dataLength, bool acceptLanguage,
                              const HttpLimits& limits)
{
    TransferSettings settings;
    settings.server = server;
    settings.port = port;
    settings.secure = secure;
    settings.objectPath = objectPath;
    settings.requestData = requestData;
    settings.dataLength = requestData ? dataLength : 0;
    settings.acceptLanguage = acceptLanguage;
    settings.inactivityTimeout = limits.inactivityTimeout;
    settings.lowSpeedBytes = limits.lowSpeedBytes;
    settings.lowSpeedWindow = limits.lowSpeedWindow;
    settings.slowBytes = limits.slowBytes;
    settings.slowWindow = limits.slowWindow;
    if (limits.deadline.count() > 0)
        settings.deadline = std::chrono::steady_clock::now() + limits.deadline;
    return settings;
}

} // namespace

HttpClient::HttpClient(std::chrono::seconds inactivityTimeout)
    : HttpClient(HttpLimits{.inactivityTimeout = inactivityTimeout})
{}

HttpClient::HttpClient(const HttpLimits& limits) : m_limits(limits)
{
    HttpGlobalInit();
}

bool HttpClient::SendRequest(const std::string& server, std::int32_t port, bool secure, const std::string& objectPath,
                             const void* requestData, std::size_t dataLength, std::vector<unsigned char>& body,
                             std::string* rawHeaders, bool* tooLarge) const
{
    if (tooLarge)
        *tooLarge = false;
    if (!body.empty())
        LogMessage("WARNING: pBuffer Needs to be Empty");
    try {
        const TransferSettings settings =
            MakeSettings(server, port, secure, objectPath, requestData, dataLength, true, m_limits);
        // A failure to set up the request keeps the decision of the attempt before it (none at first).
        bool retry = false;
        bool gaveWay = false;
        for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
            if (attempt > 1 || gaveWay)
                LogMessage("WARNING: SendRequest Retrying");
            MemoryReceiver receiver(body, m_limits.maxDocumentBytes);
            TransferOutcome outcome = RunTransfer(settings, receiver, rawHeaders, gaveWay);
            gaveWay = outcome.gaveWay;
            if (gaveWay)
                --attempt; // a turn given up to others is no failed attempt
            if (outcome.interrupted) {
                LogStopped(outcome);
                break;
            }
            if (receiver.TooLarge()) {
                LogMessage("ERROR: Document larger than %zu bytes refused [%s]", m_limits.maxDocumentBytes,
                           outcome.url.c_str());
                if (tooLarge)
                    *tooLarge = true;
                break;
            }
            if (outcome.stage == TransferStage::Done && !IsShort(outcome)) {
                WarnOnErrorStatus(outcome);
                return true;
            }
            LogFailure(outcome, objectPath);
            if (EndsTheCall(outcome, settings))
                break;
            if (outcome.stage == TransferStage::Done || outcome.gaveWay)
                retry = true; // a body shorter than announced (the connection was cut), or a turn given up
            else if (outcome.stage == TransferStage::Send || outcome.stage == TransferStage::Body)
                retry = http_detail::IsRetryableFailure(outcome.code);
            if (!retry)
                break;
        }
    } catch (const boost::thread_interrupted&) {
        body.clear();
        throw;
    } catch (...) {
        LogCurrentException();
    }
    body.clear();
    body.shrink_to_fit();
    return false;
}

std::int64_t HttpClient::SendRequest(const std::string& server, std::int32_t port, bool secure,
                                     const std::string& objectPath, const void* requestData, std::size_t dataLength,
                                     std::FILE* out, std::string* rawHeaders,
                                     std::vector<unsigned char>* wholeBody) const
{
    if (wholeBody)
        wholeBody->clear();
    if (!out) {
        LogMessage("ERROR: SendRequest without an output file [%s]", objectPath.c_str());
        return 0;
    }
    const off_t start = ::ftello(out);
    if (start < 0) {
        LogMessage("ERROR: SendRequest cannot use its output file (%s) [%s]", std::strerror(errno), objectPath.c_str());
        return 0;
    }
    try {
        const TransferSettings settings =
            MakeSettings(server, port, secure, objectPath, requestData, dataLength, false, m_limits);
        bool gaveWay = false;
        for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
            if (attempt > 1 || gaveWay) {
                LogMessage("WARNING: SendRequest Retrying");
                if (!CutBack(out, start)) {
                    LogMessage("ERROR: SendRequest cannot reset its output file (%s) [%s]", std::strerror(errno),
                               objectPath.c_str());
                    return 0;
                }
            }
            FileReceiver receiver(out);
            TransferOutcome outcome = RunTransfer(settings, receiver, rawHeaders, gaveWay);
            gaveWay = outcome.gaveWay;
            if (gaveWay)
                --attempt; // a turn given up to others is no failed attempt
            if (outcome.interrupted) {
                LogStopped(outcome);
                break;
            }
            if (outcome.receiverStopped || (outcome.stage == TransferStage::Done && !receiver.Finish())) {
                LogMessage("ERROR: Writing the download failed (%s) [%s]", std::strerror(receiver.Error()),
                           outcome.url.c_str());
                continue;
            }
            if (outcome.stage != TransferStage::Done || IsShort(outcome)) {
                LogFailure(outcome, objectPath);
                if (EndsTheCall(outcome, settings))
                    break;
                continue;
            }
            if (receiver.Written() == 0) {
                LogMessage("ERROR: InternetReadFile read empty file [%x:%d]", outcome.code, outcome.code);
                return 0;
            }
            WarnOnErrorStatus(outcome);
            if (wholeBody)
                receiver.TakeWholeBody(*wholeBody);
            return receiver.Written();
        }
    } catch (const boost::thread_interrupted&) {
        CutBack(out, start);
        throw;
    } catch (...) {
        LogCurrentException();
    }
    CutBack(out, start);
    return 0;
}

HttpLimits DefaultHttpLimits()
{
    HttpLimits limits;
    limits.lowSpeedWindow = ShortenedLimit("TARN_TEST_HTTP_LOW_SPEED_SECONDS", limits.lowSpeedWindow);
    return limits;
}

const HttpClient& DefaultHttpClient()
{
    static const HttpClient* client = new HttpClient(DefaultHttpLimits());
    return *client;
}

void HttpGlobalInit()
{
    http_detail::GlobalInitOnce();
}

bool SendRequest(const std::string& server, std::int32_t port, bool secure, const std::string& objectPath,
                 const void* requestData, std::size_t dataLength, std::vector<unsigned char>& body,
                 std::string* rawHeaders)
{
    return DefaultHttpClient().SendRequest(server, port, secure, objectPath, requestData, dataLength, body, rawHeaders);
}

std::int64_t SendRequest(const std::string& server, std::int32_t port, bool secure, const std::string& objectPath,
                         const void* requestData, std::size_t dataLength, std::FILE* out, std::string* rawHeaders)
{
    return DefaultHttpClient().SendRequest(server, port, secure, objectPath, requestData, dataLength, out, rawHeaders);
}

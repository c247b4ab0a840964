#include "common/http/CurlTransfer.h"

#include "common/TarnException.h"
#include "common/http/HostConnectionLimit.h"
#include "common/http/HttpRequest.h"

#include <boost/thread/thread.hpp>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace http_detail {

namespace {

// Plain HTTP/1.1, one connection per handle, so that a transfer holds exactly one connection slot.
constexpr long kReceiveBlock = 8192;
constexpr long kMaxRedirects = 10;

struct CurlHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;

// Idle handles per server. A handle keeps its connection (and the TLS session) open, so the next transfer to
// the same server skips the connect and the handshake. A handle is only taken while a connection slot of its
// server is held and comes back before the slot is given back, so a server never has more open connections
// than slots. Only a handle whose transfer completed comes back: after a failed one (a refused redirect, for
// one) the library may refuse options on the handle for good, and one such handle would fail every later
// request to its server.
class IdleHandles {
public:
    // Never destroyed: detached threads may still finish a transfer while the process exits.
    static IdleHandles& Process()
    {
        static IdleHandles* handles = new IdleHandles();
        return *handles;
    }

    CurlHandle Take(const std::string& key)
    {
        {
            std::lock_guard lock(m_mutex);
            auto it = m_idle.find(key);
            if (it != m_idle.end() && !it->second.empty()) {
                CurlHandle handle = std::move(it->second.back());
                it->second.pop_back();
                return handle;
            }
        }
        return CurlHandle(curl_easy_init());
    }

    void Give(const std::string& key, CurlHandle handle)
    {
        // Options point into the finished attempt's state: cleared now, set again by the next attempt.
        curl_easy_reset(handle.get());
        std::lock_guard lock(m_mutex);
        m_idle[key].push_back(std::move(handle));
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::vector<CurlHandle>> m_idle;
};

// A handle taken for one attempt. It goes back among the idle ones only when the attempt marked it reusable;
// otherwise it is closed with its connection when the attempt ends.
class BorrowedHandle {
public:
    explicit BorrowedHandle(std::string key) : m_key(std::move(key)), m_handle(IdleHandles::Process().Take(m_key)) {}
    ~BorrowedHandle()
    {
        if (m_handle && m_reusable)
            IdleHandles::Process().Give(m_key, std::move(m_handle));
    }
    BorrowedHandle(const BorrowedHandle&) = delete;
    BorrowedHandle& operator=(const BorrowedHandle&) = delete;
    CURL* get() const { return m_handle.get(); }
    explicit operator bool() const { return m_handle != nullptr; }
    void MarkReusable() { m_reusable = true; }

private:
    std::string m_key;
    CurlHandle m_handle;
    bool m_reusable = false;
};

// Windows of a fixed length, one after the other from the answer's first byte: the speed of a transfer is
// judged on the bytes each one moved.
class SpeedWindows {
public:
    explicit SpeedWindows(std::chrono::seconds length) : m_length(length) {}

    // moved: the bytes of the answer so far. Gives the bytes of the window that ends now, nothing while it runs.
    std::optional<curl_off_t> Ending(std::chrono::steady_clock::time_point now, curl_off_t moved)
    {
        if (m_start && now - *m_start < m_length)
            return std::nullopt;
        std::optional<curl_off_t> bytes;
        if (m_start)
            bytes = moved - m_startBytes;
        m_start = now;
        m_startBytes = moved;
        return bytes;
    }
    std::chrono::seconds Length() const { return m_length; }

private:
    std::chrono::seconds m_length;
    std::optional<std::chrono::steady_clock::time_point> m_start;
    curl_off_t m_startBytes = 0;
};

// State the library's callbacks share with the attempt.
struct CallbackContext {
    CallbackContext(const TransferSettings& settings, HostConnectionLimit::Slot& connection)
        : slot(connection),
          inactivityTimeout(std::max(std::chrono::seconds(1), settings.inactivityTimeout)),
          lowSpeedBytes(settings.lowSpeedBytes),
          lowSpeed(std::max(std::chrono::seconds(1), settings.lowSpeedWindow)),
          slowBytes(settings.slowBytes),
          slowSpeed(std::max(std::chrono::seconds(1), settings.slowWindow)),
          deadline(settings.deadline)
    {}

    CURL* handle = nullptr;
    BodyReceiver* receiver = nullptr;
    HostConnectionLimit::Slot& slot;
    bool begun = false;
    bool bodySeen = false;
    bool receiverStopped = false;
    bool interrupted = false;
    bool stalled = false;
    bool tooSlow = false;
    bool gaveWay = false;
    bool pastDeadline = false;
    const std::chrono::seconds inactivityTimeout;
    const std::int64_t lowSpeedBytes;
    SpeedWindows lowSpeed;
    const std::int64_t slowBytes;
    SpeedWindows slowSpeed;
    const std::optional<std::chrono::steady_clock::time_point> deadline;
    std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
    curl_off_t lastReceived = 0;
    curl_off_t lastSent = 0;
    // Bytes of header lines received; with the body bytes they measure the answer's speed.
    curl_off_t headerBytes = 0;
    std::exception_ptr failure;
    std::string headers; // the header block of the latest response

    void BeginOnce()
    {
        if (begun)
            return;
        begun = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
            length = -1;
        receiver->Begin(static_cast<std::int64_t>(length));
    }
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* context = static_cast<CallbackContext*>(user);
    size_t bytes = size * count;
    try {
        context->bodySeen = true;
        context->BeginOnce();
        if (!context->receiver->Receive(data, bytes)) {
            context->receiverStopped = true;
            return 0;
        }
        return bytes;
    } catch (...) {
        // An exception must not cross the library's C frames: keep it and stop the transfer.
        context->failure = std::current_exception();
        return 0;
    }
}

size_t WriteHeader(char* data, size_t size, size_t count, void* user)
{
    auto* context = static_cast<CallbackContext*>(user);
    size_t bytes = size * count;
    try {
        // A status line starts the block of a new response (after a redirect or an interim answer).
        if (bytes >= 5 && std::equal(data, data + 5, "HTTP/"))
            context->headers.clear();
        context->headers.append(data, bytes);
        context->headerBytes += static_cast<curl_off_t>(bytes);
        return bytes;
    } catch (...) {
        context->failure = std::current_exception();
        return 0;
    }
}

// Called by the library about once a second, also while nothing arrives: ends an attempt whose thread
// is asked to stop, that has not moved a byte for the inactivity time-out, whose answer moves fewer than
// the low-speed bytes within a window, that is slow while every connection to its server is slow and
// another request waits, or whose deadline has come.
int CheckProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto* context = static_cast<CallbackContext*>(user);
    if (boost::this_thread::interruption_requested()) {
        context->interrupted = true;
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    if (context->deadline && now >= *context->deadline) {
        context->pastDeadline = true;
        return 1;
    }
    if (received != context->lastReceived || sent != context->lastSent) {
        context->lastReceived = received;
        context->lastSent = sent;
        context->lastProgress = now;
    } else if (now - context->lastProgress >= context->inactivityTimeout) {
        context->stalled = true;
        return 1;
    }
    // The windows start with the answer, so a server may think as long as the inactivity time-out allows.
    const curl_off_t answered = received + context->headerBytes;
    if (answered > 0) {
        if (const auto moved = context->lowSpeed.Ending(now, answered); moved && *moved < context->lowSpeedBytes) {
            context->tooSlow = true;
            return 1;
        }
        if (const auto moved = context->slowSpeed.Ending(now, answered))
            context->slot.SetSlow(*moved < context->slowBytes);
    }
    if (context->slot.MustGiveWay()) {
        context->gaveWay = true;
        return 1;
    }
    return 0;
}

std::string BuildUrl(const TransferSettings& settings)
{
    std::string url = settings.secure ? "https://" : "http://";
    url += settings.server;
    if (settings.port != 0)
        url += ":" + std::to_string(settings.port);
    if (settings.objectPath.empty() || settings.objectPath.front() != '/')
        url += "/";
    url += settings.objectPath;
    return url;
}

// The first option of a request that the library refused, and its code.
struct RefusedOption {
    CURLcode code = CURLE_OK;
    CURLoption option{};
};

// The library's own name of an option ("BUFFERSIZE"), for the log line of a refused one.
std::string OptionName(CURLoption option)
{
    const curl_easyoption* known = curl_easy_option_by_id(option);
    return known && known->name ? known->name : "option " + std::to_string(static_cast<int>(option));
}

// Sets the options of one request; stops at the first option the library refuses.
RefusedOption Configure(CURL* handle, CURLU* url, curl_slist* headers, const TransferSettings& settings,
                        CallbackContext& context, char* errorBuffer)
{
    const long timeout = static_cast<long>(std::max<std::chrono::seconds::rep>(1, settings.inactivityTimeout.count()));
    RefusedOption refused;
    auto set = [&](CURLoption option, auto value) {
        if (refused.code == CURLE_OK) {
            refused.code = curl_easy_setopt(handle, option, value);
            refused.option = option;
        }
    };
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_MAXCONNECTS, 1L); // the handle's one connection stays open for its next transfer
    set(CURLOPT_CURLU, url);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_USERAGENT, HttpClient::kUserAgent);
    // Sends "Accept-Encoding: gzip, deflate" and decodes such bodies on the fly.
    set(CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    set(CURLOPT_HTTPHEADER, headers);
    // The receive time-out is a time without progress (see CheckProgress), never a cap on the whole
    // transfer; the library's own low-speed check stays as a second guard.
    set(CURLOPT_CONNECTTIMEOUT, timeout);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, timeout);
    if (settings.deadline) {
        // Also bounds the connect and the wait for the answer, where the progress check may not run.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*settings.deadline -
                                                                                std::chrono::steady_clock::now());
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, left.count())));
    }
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // The usual OpenSSL variables name further trusted certificates (a site's own CA, a test server).
    if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file)
        set(CURLOPT_CAINFO, file);
    if (const char* dir = std::getenv("SSL_CERT_DIR"); dir && *dir)
        set(CURLOPT_CAPATH, dir);
    set(CURLOPT_BUFFERSIZE, kReceiveBlock);
    set(CURLOPT_WRITEFUNCTION, &WriteBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&context));
    set(CURLOPT_HEADERFUNCTION, &WriteHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&context));
    set(CURLOPT_XFERINFOFUNCTION, &CheckProgress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&context));
    set(CURLOPT_NOPROGRESS, 0L);
    if (settings.dataLength != 0) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(settings.dataLength));
        set(CURLOPT_POSTFIELDS, settings.requestData);
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    return refused;
}

} // namespace

void GlobalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsRetryableFailure(int code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_PARTIAL_FILE:
        return true;
    default:
        return false;
    }
}

std::string ServerKey(const std::string& server, std::int32_t port, bool secure)
{
    std::string key = server;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    std::int32_t effectivePort = port != 0 ? port : (secure ? 443 : 80);
    return key + ":" + std::to_string(effectivePort);
}

TransferOutcome RunTransfer(const TransferSettings& settings, BodyReceiver& receiver, std::string* rawHeaders,
                            bool afterGivingWay)
{
    GlobalInitOnce();
    TransferOutcome outcome;
    outcome.url = BuildUrl(settings);

    // Declared before the handle, so the handle is back among the idle ones before the slot is given back.
    const std::string key = ServerKey(settings.server, settings.port, settings.secure);
    std::optional<HostConnectionLimit::Slot> slot = HostConnectionLimit::Process().Acquire(key, afterGivingWay);
    if (!slot) {
        outcome.interrupted = true;
        return outcome;
    }

    BorrowedHandle handle(key);
    if (!handle)
        TARN_THROW("InternetOpen Failed ::SendRequest");

    std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
    if (!url)
        TARN_THROW("InternetOpen Failed ::SendRequest");
    CURLUcode urlCode =
        curl_url_set(url.get(), CURLUPART_URL, outcome.url.c_str(), CURLU_ALLOW_SPACE | CURLU_URLENCODE);
    if (urlCode != CURLUE_OK) {
        outcome.stage = TransferStage::Connect;
        outcome.code = static_cast<int>(urlCode);
        outcome.errorText = curl_url_strerror(urlCode);
        return outcome;
    }

    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    auto addHeader = [&headers](const char* line) {
        curl_slist* list = curl_slist_append(headers.get(), line);
        if (!list)
            return false;
        (void)headers.release();
        headers.reset(list);
        return true;
    };
    // "Expect:" keeps the library from waiting for an interim answer before a POST body.
    bool headersMade = addHeader("Expect:") && (!settings.acceptLanguage || addHeader("Accept-Language: *"));

    CallbackContext context(settings, *slot);
    context.handle = handle.get();
    context.receiver = &receiver;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    if (!headersMade) {
        outcome.stage = TransferStage::Open;
        outcome.code = static_cast<int>(CURLE_OUT_OF_MEMORY);
        outcome.errorText = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
        return outcome;
    }
    if (const RefusedOption refused = Configure(handle.get(), url.get(), headers.get(), settings, context, errorBuffer);
        refused.code != CURLE_OK) {
        outcome.stage = TransferStage::Open;
        outcome.code = static_cast<int>(refused.code);
        outcome.errorText =
            "the library refused the option " + OptionName(refused.option) + ": " + curl_easy_strerror(refused.code);
        return outcome;
    }

    CURLcode code = curl_easy_perform(handle.get());
    if (context.failure)
        std::rethrow_exception(context.failure);

    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &outcome.status);
    curl_off_t length = -1;
    if (curl_easy_getinfo(handle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        outcome.contentLength = static_cast<std::int64_t>(length);
    curl_off_t wire = 0;
    if (curl_easy_getinfo(handle.get(), CURLINFO_SIZE_DOWNLOAD_T, &wire) == CURLE_OK)
        outcome.wireBytes = static_cast<std::int64_t>(wire);
    outcome.interrupted = context.interrupted;
    outcome.receiverStopped = context.receiverStopped;
    if (rawHeaders)
        *rawHeaders = context.headers;

    if (code == CURLE_OK) {
        handle.MarkReusable();
        context.BeginOnce(); // an empty body still tells the receiver its announced length
        outcome.stage = TransferStage::Done;
        return outcome;
    }
    outcome.stage = context.bodySeen ? TransferStage::Body : TransferStage::Send;
    if (context.stalled) {
        outcome.code = CURLE_OPERATION_TIMEDOUT;
        outcome.errorText = "no data for " + std::to_string(context.inactivityTimeout.count()) + " seconds";
        return outcome;
    }
    if (context.tooSlow) {
        outcome.tooSlow = true;
        outcome.code = CURLE_OPERATION_TIMEDOUT;
        outcome.errorText = "too slow: fewer than " + std::to_string(context.lowSpeedBytes) + " bytes in " +
                            std::to_string(context.lowSpeed.Length().count()) + " seconds";
        return outcome;
    }
    if (context.gaveWay) {
        outcome.gaveWay = true;
        outcome.code = CURLE_OPERATION_TIMEDOUT;
        outcome.errorText = "gave way: fewer than " + std::to_string(context.slowBytes) + " bytes in " +
                            std::to_string(context.slowSpeed.Length().count()) + " seconds while every connection to " +
                            key + " was as slow and another request waited";
        return outcome;
    }
    // The library's own time-out, set from the deadline, may end the attempt a moment before our clock says so.
    constexpr auto kClockSlack = std::chrono::milliseconds(250);
    if (context.pastDeadline || (code == CURLE_OPERATION_TIMEDOUT && settings.deadline &&
                                 std::chrono::steady_clock::now() + kClockSlack >= *settings.deadline)) {
        outcome.pastDeadline = true;
        outcome.code = CURLE_OPERATION_TIMEDOUT;
        outcome.errorText = "deadline passed";
        return outcome;
    }
    outcome.code = static_cast<int>(code);
    outcome.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    return outcome;
}

} // namespace http_detail

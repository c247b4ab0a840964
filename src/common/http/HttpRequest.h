// One HTTP or HTTPS request to the PACS web server with a bounded number of attempts: the body either
// collected in memory (prefetch lists, on-call lists, burn jobs) or streamed into a file (cache images).
// An error page is a body like any other: callers judge the content. A boost thread that is asked to end
// stops its transfer at once; the call then fails and the request stays pending for the thread's next
// interruption point.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// What one call may cost. Every figure lies far beyond what a working server needs, so only a broken or
// hostile peer meets it.
struct HttpLimits {
    // An attempt fails when no byte arrives for this long (connect, answer or body).
    std::chrono::seconds inactivityTimeout{120};
    // Once the answer has begun, an attempt fails when fewer than lowSpeedBytes arrive within a window of
    // lowSpeedWindow: a server that trickles must not hold a connection slot for ever. Such an attempt is
    // not repeated within the call; the caller counts it as failed.
    std::int64_t lowSpeedBytes = 1024;
    std::chrono::seconds lowSpeedWindow{60};
    // Once the answer has begun, an attempt that moves fewer than slowBytes within a slowWindow is slow. Slow
    // attempts never hold every connection to their server while other requests wait for one: the newest of
    // them gives its connection to the request that waited longest and waits for its turn again behind the
    // others. A turn given up counts as no failed attempt.
    std::int64_t slowBytes = 4096;
    std::chrono::seconds slowWindow{2};
    // The memory form refuses a body (as decoded) larger than this, without further attempts.
    std::size_t maxDocumentBytes = 64 * 1024 * 1024;
    // The whole call, every attempt included; zero sets none.
    std::chrono::seconds deadline{0};
};

class HttpClient {
public:
    static constexpr int kMaxAttempts = 5;
    static constexpr std::chrono::seconds kDefaultInactivityTimeout{120};
    static constexpr const char* kUserAgent = "InetURL/1.0";

    // inactivityTimeout: an attempt fails when no byte arrives for this long (connect, answer or body);
    // the other limits keep their defaults.
    explicit HttpClient(std::chrono::seconds inactivityTimeout = kDefaultInactivityTimeout);
    explicit HttpClient(const HttpLimits& limits);

    std::chrono::seconds InactivityTimeout() const { return m_limits.inactivityTimeout; }
    const HttpLimits& Limits() const { return m_limits; }

    // Memory form. port 0 means the scheme's default. requestData with a non-zero length makes it a POST.
    // body: should come in empty; holds the whole body on true and is empty on false.
    // rawHeaders: when given, receives the final response's header block (lines ended by CR LF).
    // tooLarge: when given, tells whether the body was refused for passing maxDocumentBytes; the same
    // server would send it again, so such a document is not worth asking for again.
    // True when the request was answered and the whole body arrived.
    bool SendRequest(const std::string& server, std::int32_t port, bool secure, const std::string& objectPath,
                     const void* requestData, std::size_t dataLength, std::vector<unsigned char>& body,
                     std::string* rawHeaders = nullptr, bool* tooLarge = nullptr) const;

    // Stream form: the body is written to out as it arrives, starting at out's position at the call.
    // A new attempt first cuts the file back to that position, so it never holds more than one copy;
    // on failure the file is cut back as well. Gives the body bytes of the successful attempt, 0 on failure.
    // wholeBody: when given, receives a body of up to a megabyte as it was written (empty for a larger one and on
    // failure), for a check that would otherwise read the file back.
    std::int64_t SendRequest(const std::string& server, std::int32_t port, bool secure, const std::string& objectPath,
                             const void* requestData, std::size_t dataLength, std::FILE* out,
                             std::string* rawHeaders = nullptr, std::vector<unsigned char>* wholeBody = nullptr) const;

private:
    HttpLimits m_limits;
};

// The default limits; the low-speed window is shortened by TARN_TEST_HTTP_LOW_SPEED_SECONDS (tests only).
HttpLimits DefaultHttpLimits();

// The client with the default limits that the service uses.
const HttpClient& DefaultHttpClient();

// Initialises the HTTP library once per process; safe to call from any thread, any number of times.
void HttpGlobalInit();

// The same two forms on the default client.
bool SendRequest(const std::string& server, std::int32_t port, bool secure, const std::string& objectPath,
                 const void* requestData, std::size_t dataLength, std::vector<unsigned char>& body,
                 std::string* rawHeaders = nullptr);
std::int64_t SendRequest(const std::string& server, std::int32_t port, bool secure, const std::string& objectPath,
                         const void* requestData, std::size_t dataLength, std::FILE* out,
                         std::string* rawHeaders = nullptr);

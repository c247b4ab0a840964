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

class HttpClient {
public:
    static constexpr int kMaxAttempts = 5;
    static constexpr std::chrono::seconds kDefaultInactivityTimeout{120};
    static constexpr const char* kUserAgent = "InetURL/1.0";

    // inactivityTimeout: an attempt fails when no byte arrives for this long (connect, answer or body);
    // a slow but moving transfer never times out, however large the file.
    explicit HttpClient(std::chrono::seconds inactivityTimeout = kDefaultInactivityTimeout);

    std::chrono::seconds InactivityTimeout() const { return m_inactivityTimeout; }

    // Memory form. port 0 means the scheme's default. requestData with a non-zero length makes it a POST.
    // body: should come in empty; holds the whole body on true and is empty on false.
    // rawHeaders: when given, receives the final response's header block (lines ended by CR LF).
    // True when the request was answered and the whole body arrived.
    bool SendRequest(const std::string& server, std::int32_t port, bool secure, const std::string& objectPath,
                     const void* requestData, std::size_t dataLength, std::vector<unsigned char>& body,
                     std::string* rawHeaders = nullptr) const;

    // Stream form: the body is written to out as it arrives, starting at out's position at the call.
    // A new attempt first cuts the file back to that position, so it never holds more than one copy;
    // on failure the file is cut back as well. Gives the body bytes of the successful attempt, 0 on failure.
    std::int64_t SendRequest(const std::string& server, std::int32_t port, bool secure,
                             const std::string& objectPath, const void* requestData, std::size_t dataLength,
                             std::FILE* out, std::string* rawHeaders = nullptr) const;

private:
    std::chrono::seconds m_inactivityTimeout;
};

// The client with the default time-out that the service uses.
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

// One attempt of an HTTP request over libcurl: the layer's only contact with the library's easy interface.
// Kept free of curl's header so that the retry rules above it read in the program's own terms.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace http_detail {

// Takes the body of one attempt as it arrives.
class BodyReceiver {
public:
    virtual ~BodyReceiver() = default;
    // Once per attempt, before the first body byte (or at the end for an empty body): the announced
    // Content-Length, -1 when the response announced none.
    virtual void Begin(std::int64_t contentLength) = 0;
    // False stops the transfer. An exception is carried out of the library and rethrown by RunTransfer.
    virtual bool Receive(const char* data, std::size_t size) = 0;
};

struct TransferSettings {
    std::string server;
    std::int32_t port = 0; // 0: the scheme's default
    bool secure = false;
    std::string objectPath;
    const void* requestData = nullptr;
    std::size_t dataLength = 0;  // not 0: a POST of these bytes
    bool acceptLanguage = false; // send "Accept-Language: *"
    std::chrono::seconds inactivityTimeout{120};
    // Once the answer has begun: fewer than lowSpeedBytes within a lowSpeedWindow ends the attempt.
    std::int64_t lowSpeedBytes = 1024;
    std::chrono::seconds lowSpeedWindow{60};
    // Once the answer has begun: fewer than slowBytes within a slowWindow make the attempt slow, and a slow
    // attempt ends when every connection to its server carries a slow one and another request waits.
    std::int64_t slowBytes = 4096;
    std::chrono::seconds slowWindow{2};
    // When set, the attempt ends at this moment.
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

// Where an attempt stopped. Connect: the server and path do not form a usable URL; Open: the request
// could not be set up; Send: no body byte arrived; Body: the body broke off; Done: the transfer completed.
enum class TransferStage { Connect, Open, Send, Body, Done };

struct TransferOutcome {
    TransferStage stage = TransferStage::Connect;
    int code = 0;                    // the library's result code of the failing step (0 when Done)
    std::string errorText;           // the library's description of the failure
    std::string url;                 // the URL that was requested
    long status = 0;                 // HTTP status of the final response, 0 when none arrived
    std::int64_t contentLength = -1; // announced by the final response, -1 when none
    std::int64_t wireBytes = 0;      // body bytes as they came over the wire, before content decoding
    bool interrupted = false;        // the calling boost thread was asked to end
    bool receiverStopped = false;    // the receiver refused data
    bool tooSlow = false;            // ended for moving fewer than lowSpeedBytes within a window
    bool gaveWay = false;            // ended, being slow, to hand its connection to a waiting request
    bool pastDeadline = false;       // ended by the settings' deadline
};

// Runs one attempt while holding a connection slot of the server (waiting for one when all are taken, behind
// the callers that waited before). afterGivingWay: the call's attempt before this one gave way, so this one
// waits behind every caller that did not and counts as slow from its start.
// Throws tarnexception_t "InternetOpen Failed ::SendRequest" when the library gives no handle.
TransferOutcome RunTransfer(const TransferSettings& settings, BodyReceiver& receiver, std::string* rawHeaders,
                            bool afterGivingWay = false);

// The memory form tries again only after failures of these kinds: time-out, no connection, connection
// aborted or reset, an answer that is not HTTP, and a body cut short.
bool IsRetryableFailure(int code);

// The key of a server in the process-wide connection limit: lower-case host and effective port.
std::string ServerKey(const std::string& server, std::int32_t port, bool secure);

// Initialises libcurl once per process.
void GlobalInitOnce();

} // namespace http_detail

// Subcommands over the HTTP layer and the URL loader, for checks from outside.
#include "DevtoolCommand.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/http/HttpRequest.h"
#include "service/url/LoadURI.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>

namespace {

void StartHttpLog()
{
    LogInit(GetLogPath(GetModulePath()).c_str(), nullptr);
}

// The status code of the first line of a raw header block ("HTTP/1.1 200 OK"), 0 when there is none.
int StatusOf(const std::string& headers)
{
    // In "HTTP/1.1 200 OK" the first space is at index 8, so parsing starts at index 9 and stops
    // at the next space, giving 200.
    std::size_t space = headers.find(' ');
    if (headers.compare(0, 5, "HTTP/") != 0 || space == std::string::npos)
        return 0;
    // from_chars leaves the value untouched when no digits follow, so the 0 set here is then the
    // result.
    int status = 0;
    std::from_chars(headers.data() + space + 1, headers.data() + headers.size(), status);
    return status;
}

// Creates or replaces the file and returns false when it cannot be opened or fwrite takes fewer
// bytes than given. An empty body counts as written, 0 of 0 bytes, and leaves an empty file.
bool WriteAll(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches
    // fclose.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

struct HttpGetArguments {
    bool memory = false;
    long timeoutSeconds = HttpClient::kDefaultInactivityTimeout.count();
    std::string postData;
    // Kept apart from postData so that --post with an empty text still counts as a post.
    bool post = false;
    std::string url;
    std::string outFile;
};

// Options may stand before, between or after the positional words. The first positional word is
// the URL and the second the output file; none or more than two returns false, which the command
// turns into exit code 2.
bool ParseHttpGetArguments(const std::vector<std::string>& args, HttpGetArguments& parsed)
{
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--mem") {
            parsed.memory = true;
        } else if (args[i] == "--timeout" && i + 1 < args.size()) {
            // std::stol throws when the word does not start with a number, so such a value does
            // not come back as false.
            parsed.timeoutSeconds = std::stol(args[++i]);
        } else if (args[i] == "--post" && i + 1 < args.size()) {
            parsed.post = true;
            parsed.postData = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.empty() || positional.size() > 2)
        return false;
    parsed.url = positional[0];
    if (positional.size() == 2)
        parsed.outFile = positional[1];
    return true;
}

// Exit code 2 stands for bad arguments or an unsuitable URL, 1 for a failed request or a file that
// could not be written.
TARN_DEVTOOL_COMMAND(
    "http-get",
    "[--mem] [--timeout SECONDS] [--post DATA] <http(s) URL> [outfile]  (prints status and length; streams the "
    "body into outfile, or with --mem loads it into memory first)",
    [](const std::vector<std::string>& args) {
        HttpGetArguments parsed;
        if (!ParseHttpGetArguments(args, parsed))
            return 2;
        StartHttpLog();
        std::optional<LoadURIParts> parts = SplitLoadURI(parsed.url);
        // A URL that splits well may still not be a network one, so both tests are needed before
        // host and port are used.
        if (!parts || !parts->IsNetwork()) {
            std::cerr << "http-get: not an http or https URL: " << parsed.url << "\n";
            return 2;
        }
        const HttpClient client{std::chrono::seconds(parsed.timeoutSeconds)};
        // A null pointer means that there is nothing to post. An empty --post text still gives a
        // non-null pointer, with length 0.
        const void* data = parsed.post ? parsed.postData.data() : nullptr;
        const std::size_t dataLength = parsed.post ? parsed.postData.size() : 0;
        std::string headers;
        long long length = 0;
        bool ok = false;
        // Without an output file there is nothing to stream into, so the body goes to memory even
        // without --mem.
        if (parsed.memory || parsed.outFile.empty()) {
            std::vector<unsigned char> body;
            ok = client.SendRequest(parts->host, parts->port, parts->IsSecure(), parts->objectPath, data, dataLength,
                                    body, &headers);
            length = static_cast<long long>(body.size());
            // The file is opened only after the request succeeded, so a failed one leaves an
            // existing file as it was.
            if (ok && !parsed.outFile.empty() && !WriteAll(parsed.outFile, body)) {
                std::cerr << "http-get: cannot write " << parsed.outFile << "\n";
                return 1;
            }
        } else {
            // Opening with "wb" empties an existing file before the request is sent, unlike the
            // branch above. If it cannot be opened, no request is made.
            std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(parsed.outFile.c_str(), "wb"), &std::fclose);
            if (!out) {
                std::cerr << "http-get: cannot open " << parsed.outFile << "\n";
                return 1;
            }
            length = client.SendRequest(parts->host, parts->port, parts->IsSecure(), parts->objectPath, data,
                                        dataLength, out.get(), &headers);
            // This overload returns a length and not a flag; a value above zero is taken as
            // success.
            ok = length > 0;
            // Buffered bytes may reach the disk only at the close, so a full disk can show up here
            // first. release() gives up ownership, otherwise the unique_ptr would close the file a
            // second time.
            if (std::fclose(out.release()) != 0) {
                std::cerr << "http-get: cannot write " << parsed.outFile << "\n";
                return 1;
            }
        }
        // Printed for failed requests too, so the caller sees the status that came with exit code
        // 1, or 0 when no status line was received.
        std::cout << "status " << StatusOf(headers) << "\nlength " << length << "\n" << std::flush;
        return ok ? 0 : 1;
    });

TARN_DEVTOOL_COMMAND("load-uri",
                     "<http, https or file URL> [outfile]  (without outfile: loads into memory and prints the length)",
                     [](const std::vector<std::string>& args) {
                         if (args.empty() || args.size() > 2)
                             return 2;
                         StartHttpLog();
                         // The argument count picks the LoadURI overload: one loads into the
                         // buffer, the other writes to the named file.
                         if (args.size() == 1) {
                             std::vector<unsigned char> buffer;
                             bool ok = LoadURI(args[0], buffer);
                             std::cout << "length " << buffer.size() << "\n" << std::flush;
                             return ok ? 0 : 1;
                         }
                         // Keeps a thrown error apart from a plain false result: the first prints
                         // its text and exits with 3, the second exits with 1.
                         try {
                             bool ok = LoadURI(args[0], args[1]);
                             std::cout << "result " << (ok ? "true" : "false") << "\n" << std::flush;
                             return ok ? 0 : 1;
                         } catch (const std::exception& e) {
                             std::cout << "exception " << e.what() << "\n" << std::flush;
                             return 3;
                         }
                     });

} // namespace

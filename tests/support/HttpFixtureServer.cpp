/*
 * Forks a child that runs a Python script with its standard output on a pipe, and holds the
 * constructor until the script has printed its port there. Url builds addresses from that port,
 * and the destructor kills and reaps the child, so addresses are good only while the object lives.
 * The free functions prepare the surroundings of such tests: the environment, a certificate and an
 * unoccupied port.
 */
#include "support/HttpFixtureServer.h"

#include "support/SourceTree.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::filesystem::path FixtureScript()
{
    return SourceTreePath("tests/fixtures/http_fixture.py");
}

// Reads the child's first line ("PORT <n>") within a few seconds.
int ReadPort(int fd)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        // Waiting in slices of 200 ms lets the loop look at the deadline again while the script is
        // silent.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char c;
        ssize_t n = ::read(fd, &c, 1);
        // The constructor has closed its own write end by now, so a child that exits early gives
        // end of file here and the caller gets 0 without waiting out the 15 seconds.
        if (n <= 0)
            break;
        if (c == '\n') {
            // "PORT 8123" gives 8123; a line that starts otherwise is dropped and reading goes on.
            if (line.rfind("PORT ", 0) == 0)
                return std::stoi(line.substr(5));
            line.clear();
        } else {
            line += c;
        }
    }
    return 0;
}

} // namespace

HttpFixtureServer::HttpFixtureServer(const std::filesystem::path& root, const std::string& certFile,
                                     const std::string& keyFile)
    : m_tls(!certFile.empty())
{
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> args = {"/usr/bin/python3", FixtureScript().string(), "--root", root.string()};
    if (m_tls) {
        args.insert(args.end(), {"--tls", certFile, keyFile});
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        // The pointers lead into args, which the child holds as its own copy after the fork; execv
        // needs the list to end with a null pointer.
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (m_pid < 0) {
        ::close(out[0]);
        throw std::runtime_error("fork failed");
    }
    m_port = ReadPort(out[0]);
    ::close(out[0]);
    // No destructor runs for an object whose constructor throws, so the child is killed and reaped
    // here.
    if (m_port == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        throw std::runtime_error("the HTTP fixture server did not start: " + FixtureScript().string());
    }
}

HttpFixtureServer::~HttpFixtureServer()
{
    // The guard matters: kill with -1, the member's initial value, would signal every process it
    // may reach. The wait afterwards leaves no zombie.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

std::string HttpFixtureServer::Url(const std::string& pathAndQuery) const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + pathAndQuery;
}

void ClearProxyEnvironment()
{
    // This changes the whole process and the children it starts later, not just one test.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    ::setenv("no_proxy", "*", 1);
}

void MakeSelfSignedCertificate(const std::filesystem::path& folder, const std::string& subjectAltName)
{
    // -nodes leaves the key without a passphrase, so loading it asks for nothing.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=tarn-test -keyout '" +
                                (folder / "key.pem").string() + "' -out '" + (folder / "cert.pem").string() +
                                "' -addext 'subjectAltName=" + subjectAltName + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("openssl could not make a certificate: " + command);
}

int UnusedLocalPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 here, which makes bind pick a free one; getsockname then reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("no free port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

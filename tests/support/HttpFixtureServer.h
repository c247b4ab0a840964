// Runs tests/fixtures/http_fixture.py on 127.0.0.1 with a free port for the life of the object, and the
// helpers that HTTP tests share (proxy-free environment, a self-signed certificate).
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

class HttpFixtureServer {
public:
    // Serves the files of root; with a certificate and key it speaks TLS. Throws when it does not start.
    explicit HttpFixtureServer(const std::filesystem::path& root, const std::string& certFile = {},
                               const std::string& keyFile = {});
    ~HttpFixtureServer();
    HttpFixtureServer(const HttpFixtureServer&) = delete;
    HttpFixtureServer& operator=(const HttpFixtureServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" + pathAndQuery (https with TLS).
    std::string Url(const std::string& pathAndQuery) const;

private:
    pid_t m_pid = -1;
    int m_port = 0;
    bool m_tls = false;
};

// libcurl sends even loopback requests through a proxy named in the environment: tests clear them.
void ClearProxyEnvironment();

// Makes cert.pem and key.pem in folder with openssl: self-signed, for the given subjectAltName
// (e.g. "IP:127.0.0.1" or "DNS:localhost"). Throws when openssl fails.
void MakeSelfSignedCertificate(const std::filesystem::path& folder, const std::string& subjectAltName);

// A TCP port on 127.0.0.1 on which nothing listens (bound for a moment, then closed).
int UnusedLocalPort();

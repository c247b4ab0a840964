// The program's exception types, the error-name table and the catch ladder that every thread loop uses.
#pragma once

#include <boost/exception/exception.hpp>
#include <boost/format.hpp>
#include <boost/throw_exception.hpp>
#include <exception>
#include <string>

namespace mervok::tarn {

// A message text thrown with the throwing function, file and line attached (through TARN_THROW);
// cloneable, so it can be carried across threads.
class tarnexception_t : public virtual boost::exception, public virtual std::exception {
public:
    explicit tarnexception_t(std::string message) : m_message(std::move(message)) {}
    explicit tarnexception_t(const boost::format& message) : m_message(message.str()) {}
    tarnexception_t(const tarnexception_t&) = default;
    ~tarnexception_t() override = default;
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

} // namespace mervok::tarn

// Throws tarnexception_t (or a class derived from it) with the source location.
#define TARN_THROW(text) BOOST_THROW_EXCEPTION(::mervok::tarn::tarnexception_t(text))
#define TARN_THROW_AS(type, ...) BOOST_THROW_EXCEPTION(type(__VA_ARGS__))

// A plain exception with a text.
class Exception : public std::exception {
public:
    explicit Exception(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

// The short name of an error number of the Winsock-style table ("EADDRINUSE"); "UNKNOWN" otherwise.
std::string ErrorCodeName(int code);
// The Winsock-style number for a POSIX errno (or 0 for 0), so socket errors read the same names.
int WinsockCodeFromErrno(int errnum);
// The Winsock-style number for a getaddrinfo error (EAI_NONAME -> HOST_NOT_FOUND ...).
int WinsockCodeFromAddrInfoError(int eaiCode);

// The catch ladder. Call only inside a catch block: it logs the exception in flight by type
// ("ERROR: Exception: [%s]\n", "ERROR: Exception: [%s]" or "ERROR: Unhandled Exception").
void LogCurrentException();

// Process-wide network start-up: peers that close early must not kill the process with SIGPIPE.
void InitWinsock();

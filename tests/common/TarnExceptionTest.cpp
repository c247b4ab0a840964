/*
 * Checks how errors are named, thrown and logged. Codes from errno and from address lookup are
 * first turned into Winsock numbers, and ErrorCodeName looks those up in one table. TARN_THROW
 * raises an exception that carries its message and the place of the throw, and it must keep its
 * type when carried in a boost::exception_ptr. LogCurrentException, called from inside a catch
 * block, picks the form of the log entry by the type of the exception in flight.
 */
#include "common/Log.h"
#include "common/TarnException.h"

#include "support/LogCapture.h"

#include <boost/exception/all.hpp>
#include <cerrno>
#include <gtest/gtest.h>
#include <netdb.h>
#include <stdexcept>

TEST(ErrorCodeName, TableEntriesAndUnknowns)
{
    // The codes sit at the edges of the table's ranges: 10071 and 11015 have names, while the
    // numbers just after them, 10072 and 11016, fall through to UNKNOWN.
    const std::pair<int, const char*> cases[] = {{0, "_INVALID_EVENT"},     {-1, "_WAIT_FAILED"},
                                                 {258, "_WAIT_TIMEOUT"},    {10004, "EINTR"},
                                                 {10005, "UNKNOWN"},        {10035, "EWOULDBLOCK"},
                                                 {10048, "EADDRINUSE"},     {10061, "ECONNREFUSED"},
                                                 {10071, "EREMOTE"},        {10072, "UNKNOWN"},
                                                 {10093, "NOTINITIALISED"}, {10112, "EREFUSED"},
                                                 {11001, "HOST_NOT_FOUND"}, {11015, "_QOS_GENERIC_ERROR"},
                                                 {11016, "UNKNOWN"},        {42, "UNKNOWN"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(ErrorCodeName(code), name) << code;
}

TEST(ErrorCodeName, PosixErrorsReadAsTheSameNames)
{
    // EAGAIN has to read as EWOULDBLOCK, the name the table holds for that condition.
    const std::pair<int, const char*> cases[] = {{EADDRINUSE, "EADDRINUSE"}, {ECONNREFUSED, "ECONNREFUSED"},
                                                 {ETIMEDOUT, "ETIMEDOUT"},   {EAGAIN, "EWOULDBLOCK"},
                                                 {ECONNRESET, "ECONNRESET"}, {ENOTSOCK, "ENOTSOCK"}};
    for (const auto& [errnum, name] : cases)
        EXPECT_EQ(ErrorCodeName(WinsockCodeFromErrno(errnum)), name) << errnum;
    EXPECT_EQ(ErrorCodeName(WinsockCodeFromAddrInfoError(EAI_NONAME)), "HOST_NOT_FOUND");
    EXPECT_EQ(ErrorCodeName(WinsockCodeFromAddrInfoError(EAI_AGAIN)), "TRY_AGAIN");
}

TEST(TarnException, CarriesMessageAndThrowLocation)
{
    try {
        TARN_THROW(boost::format("Failed [%d][%s]") % 2 % "x");
        FAIL();
    } catch (const mervok::tarn::tarnexception_t& e) {
        EXPECT_STREQ(e.what(), "Failed [2][x]");
        std::string diagnostic = boost::diagnostic_information(e);
        // The source file name gets into the diagnostic text from the throw location that
        // TARN_THROW attaches.
        EXPECT_NE(diagnostic.find("TarnExceptionTest.cpp"), std::string::npos) << diagnostic;
        EXPECT_NE(diagnostic.find("Failed [2][x]"), std::string::npos);
    }
}

TEST(TarnException, CrossesThreadsAsExceptionPtr)
{
    // Declared outside the try so that the exception outlives the catch block that captured it.
    // Both halves run on this one thread.
    boost::exception_ptr carried;
    try {
        TARN_THROW("across threads");
    } catch (...) {
        carried = boost::current_exception();
    }
    try {
        // The handler below catches the concrete type, so a carried copy cut down to a base class
        // would escape it.
        boost::rethrow_exception(carried);
    } catch (const mervok::tarn::tarnexception_t& e) {
        EXPECT_STREQ(e.what(), "across threads");
    }
}

// The ladder logs by type; each rung's line is checked in the log file.
TEST(CatchLadder, LogsEachKindOfException)
{
    // Must exist before the first throw, since the text checked below is what was logged during
    // its life.
    const LogCapture capture;

    struct PlainBoost : virtual boost::exception, virtual std::exception {};
    // LogCurrentException takes no argument and works on the exception being handled, so it has to
    // be called within the catch block.
    auto logOf = [](const std::function<void()>& thrower) {
        try {
            thrower();
        } catch (...) {
            LogCurrentException();
        }
    };
    logOf([] { TARN_THROW("tarn failure"); });
    logOf([] { throw std::runtime_error("std failure"); });
    // An int has no message and no base class to match, so it ends at the last rung, "Unhandled
    // Exception".
    logOf([] { throw 7; });
    logOf([] { BOOST_THROW_EXCEPTION(PlainBoost()); });
    const std::string log = capture.Text();
    // Boost exceptions are logged with their full diagnostic text, which spans lines and puts the
    // closing bracket on its own line. A plain std exception gives just its what() on one line.
    EXPECT_NE(log.find("ERROR: Exception: ["), std::string::npos);
    EXPECT_NE(log.find("Dynamic exception type: boost::wrapexcept<mervok::tarn::tarnexception_t>"), std::string::npos);
    EXPECT_NE(log.find("tarn failure\n]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("]: ERROR: Exception: [std failure]\n"), std::string::npos);
    EXPECT_NE(log.find("]: ERROR: Unhandled Exception\n"), std::string::npos);
    EXPECT_NE(log.find("PlainBoost"), std::string::npos);
}

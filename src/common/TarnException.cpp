/*
 * Turns errno values and getaddrinfo errors into Winsock-style numbers, and such numbers into
 * names through a table built at first use. The two steps meet only in the number, so a code
 * returned by a converter reads as a name only when the table has an entry for it. Apart from
 * that, it logs the exception in flight by rethrowing it, and sets the process to ignore SIGPIPE.
 */
#include "common/TarnException.h"

#include "common/Log.h"

#include <boost/exception/diagnostic_information.hpp>
#include <cerrno>
#include <csignal>
#include <map>
#include <netdb.h>

namespace {

const std::map<int, const char*>& ErrorNames()
{
    // The static is initialised once, even when several threads arrive together, and is only read
    // afterwards, so lookups need no lock.
    static const std::map<int, const char*> names = [] {
        std::map<int, const char*> table{{0, "_INVALID_EVENT"},      {6, "_INVALID_HANDLE"},
                                         {8, "_NOT_ENOUGH_MEMORY"},  {64, "_MAXIMUM_WAIT_EVENTS"},
                                         {87, "_INVALID_PARAMETER"}, {192, "_WAIT_IO_COMPLETION"},
                                         {258, "_WAIT_TIMEOUT"},     {995, "_OPERATION_ABORTED"},
                                         {996, "_IO_INCOMPLETE"},    {997, "_IO_PENDING"},
                                         {-1, "_WAIT_FAILED"},       {10004, "EINTR"},
                                         {10009, "EBADF"},           {10013, "EACCES"},
                                         {10014, "EFAULT"},          {10022, "EINVAL"},
                                         {10024, "EMFILE"},          {10091, "SYSNOTREADY"},
                                         {10092, "VERNOTSUPPORTED"}, {10093, "NOTINITIALISED"}};
        // The position in the list gives the code, so the order matters: EADDRINUSE at index 13
        // becomes 10048. A name inserted or removed in the middle would shift all those after it.
        static const char* const from10035[] = {
            "EWOULDBLOCK",  "EINPROGRESS", "EALREADY",        "ENOTSOCK",        "EDESTADDRREQ", "EMSGSIZE",
            "EPROTOTYPE",   "ENOPROTOOPT", "EPROTONOSUPPORT", "ESOCKTNOSUPPORT", "EOPNOTSUPP",   "EPFNOSUPPORT",
            "EAFNOSUPPORT", "EADDRINUSE",  "EADDRNOTAVAIL",   "ENETDOWN",        "ENETUNREACH",  "ENETRESET",
            "ECONNABORTED", "ECONNRESET",  "ENOBUFS",         "EISCONN",         "ENOTCONN",     "ESHUTDOWN",
            "ETOOMANYREFS", "ETIMEDOUT",   "ECONNREFUSED",    "ELOOP",           "ENAMETOOLONG", "EHOSTDOWN",
            "EHOSTUNREACH", "ENOTEMPTY",   "EPROCLIM",        "EUSERS",          "EDQUOT",       "ESTALE",
            "EREMOTE"};
        // The bound must equal the length of the list: a larger one reads past its end, a smaller
        // one drops the last names.
        for (int i = 0; i < 37; ++i)
            table[10035 + i] = from10035[i];
        static const char* const from10101[] = {"EDISCON",           "ENOMORE",           "ECANCELLED",
                                                "EINVALIDPROCTABLE", "EINVALIDPROVIDER",  "EPROVIDERFAILEDINIT",
                                                "SYSCALLFAILURE",    "SERVICE_NOT_FOUND", "TYPE_NOT_FOUND",
                                                "_E_NO_MORE",        "_E_CANCELLED",      "EREFUSED"};
        for (int i = 0; i < 12; ++i)
            table[10101 + i] = from10101[i];
        // WinsockCodeFromAddrInfoError returns the first four of these, 11001 to 11004.
        static const char* const from11001[] = {"HOST_NOT_FOUND",
                                                "TRY_AGAIN",
                                                "NO_RECOVERY",
                                                "NO_DATA",
                                                "_QOS_RECEIVERS",
                                                "_QOS_SENDERS",
                                                "_QOS_NO_SENDERS",
                                                "_QOS_NO_RECEIVERS",
                                                "_QOS_REQUEST_CONFIRMED",
                                                "_QOS_ADMISSION_FAILURE",
                                                "_QOS_POLICY_FAILURE",
                                                "_QOS_BAD_STYLE",
                                                "_QOS_BAD_OBJECT",
                                                "_QOS_TRAFFIC_CTRL_ERROR",
                                                "_QOS_GENERIC_ERROR"};
        for (int i = 0; i < 15; ++i)
            table[11001 + i] = from11001[i];
        return table;
    }();
    return names;
}

} // namespace

std::string ErrorCodeName(int code)
{
    // find leaves the table as it is for an unknown code, and the table is const, so operator[]
    // would not compile.
    auto it = ErrorNames().find(code);
    return it == ErrorNames().end() ? "UNKNOWN" : it->second;
}

int WinsockCodeFromErrno(int errnum)
{
    switch (errnum) {
    case 0:
        return 0;
    case EINTR:
        return 10004;
    case EBADF:
        return 10009;
    case EACCES:
        return 10013;
    case EFAULT:
        return 10014;
    case EINVAL:
        return 10022;
    case EMFILE:
        return 10024;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so this case covers both; a second label
    // would not compile. The code reads as "EWOULDBLOCK".
    case EAGAIN:
        return 10035;
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case ENOTSOCK:
        return 10038;
    case EDESTADDRREQ:
        return 10039;
    case EMSGSIZE:
        return 10040;
    case EPROTOTYPE:
        return 10041;
    case ENOPROTOOPT:
        return 10042;
    case EPROTONOSUPPORT:
        return 10043;
    case ESOCKTNOSUPPORT:
        return 10044;
    case EOPNOTSUPP:
        return 10045;
    case EPFNOSUPPORT:
        return 10046;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETDOWN:
        return 10050;
    case ENETUNREACH:
        return 10051;
    case ENETRESET:
        return 10052;
    case ECONNABORTED:
        return 10053;
    case ECONNRESET:
        return 10054;
    case ENOBUFS:
        return 10055;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    case ESHUTDOWN:
        return 10058;
    case ETOOMANYREFS:
        return 10059;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return 10061;
    case ELOOP:
        return 10062;
    case ENAMETOOLONG:
        return 10063;
    case EHOSTDOWN:
        return 10064;
    case EHOSTUNREACH:
        return 10065;
    case ENOTEMPTY:
        return 10066;
    case EUSERS:
        return 10068;
    case EDQUOT:
        return 10069;
    case ESTALE:
        return 10070;
    case EREMOTE:
        return 10071;
    // Shares its code with ESHUTDOWN, so a write to a connection the peer has closed is named
    // "ESHUTDOWN".
    case EPIPE:
        return 10058;
    // Falls outside the socket range: 8 is the table's "_NOT_ENOUGH_MEMORY".
    case ENOMEM:
        return 8;
    default:
        // The offset keeps the errno readable in the number and clear of the table, whose highest
        // code is 11015: ENOENT (2) gives 100002.
        return 100000 + errnum; // not in the table: reads as "UNKNOWN"
    }
}

int WinsockCodeFromAddrInfoError(int eaiCode)
{
    switch (eaiCode) {
    case 0:
        return 0;
    case EAI_NONAME:
        return 11001;
    case EAI_AGAIN:
        return 11002;
    case EAI_FAIL:
        return 11003;
#ifdef EAI_NODATA
    // POSIX does not define this constant, so the case is compiled only where the headers have it.
    case EAI_NODATA:
        return 11004;
#endif
    // The real cause is in errno here, so call this before anything else can overwrite errno.
    case EAI_SYSTEM:
        return WinsockCodeFromErrno(errno);
    default:
        // Other resolver errors share the code of EAI_FAIL and read as "NO_RECOVERY".
        return 11003;
    }
}

void LogCurrentException()
{
    try {
        // Rethrowing lets the handlers below sort the exception by type. With no exception in
        // flight this statement calls std::terminate.
        throw;
    } catch (const mervok::tarn::tarnexception_t& e) {
        // This handler must stay first, because tarnexception_t is also a boost::exception and a
        // std::exception. The diagnostic text includes the throwing function, file and line that
        // TARN_THROW attached.
        std::string text = boost::diagnostic_information(e);
        if (text.empty())
            text = e.what();
        LogMessage("ERROR: Exception: [%s]\n", text.c_str());
    } catch (const boost::exception& e) {
        // Standard exceptions thrown through BOOST_THROW_EXCEPTION also derive from
        // boost::exception, so they are logged here with their source location instead of by the
        // next handler.
        LogMessage("ERROR: Exception: [%s]", boost::diagnostic_information(e).c_str());
    } catch (const std::exception& e) {
        // Reached by exceptions thrown without Boost's wrapper, which carry nothing but their
        // text.
        LogMessage("ERROR: Exception: [%s]", e.what());
    } catch (...) {
        LogMessage("ERROR: Unhandled Exception");
    }
}

void InitWinsock()
{
    // With the signal ignored, writing to a closed connection fails with EPIPE, which
    // WinsockCodeFromErrno maps to 10058. The setting holds for all threads, and programs started
    // through exec inherit it.
    std::signal(SIGPIPE, SIG_IGN);
}

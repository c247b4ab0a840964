#include "common/database/StderrLog.h"

#include "common/database/Query.h"

#include <boost/format.hpp>
#include <cstdio>
#include <ctime>

namespace {

// "yyyy-mm-dd hh:mm:ss" of the moment of the report, local time.
std::string ReportTime()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// One write per report, so reports of different threads do not interleave within a line.
void Write(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

StderrLog& StderrLog::Instance()
{
    static StderrLog instance;
    return instance;
}

void StderrLog::error(Database&, Query& query, const std::string& message)
{
    Write((boost::format("%s :: Query: %s: %s(%d)\n (QUERY: \"%s\")\n") % ReportTime() % message % query.GetError() %
           query.GetErrno() % query.GetLastQuery())
              .str());
}

void StderrLog::error(Database&, const std::string& message)
{
    Write(ReportTime() + " :: Database: " + message + "\n");
}

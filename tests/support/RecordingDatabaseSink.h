// A database error sink for tests: keeps every report so a test can see what the wrapper said.
#pragma once

#include "common/database/IError.h"
#include "common/database/Query.h"

#include <mutex>
#include <string>
#include <vector>

// Both error overloads append to one list under a mutex, and Messages copies the texts out under
// the same lock, so reports may come from several threads. The list itself is public and reading
// it directly takes no lock, so do that only when no thread can still report.
class RecordingSink : public IError {
public:
    struct Report {
        std::string message;
        std::string error;
        int code = 0;
        std::string query;
    };

    void error(Database&, Query& query, const std::string& message) override
    {
        std::lock_guard lock(m_mutex);
        // Stored as values now, since the query may be reused later.
        reports.push_back({message, query.GetError(), query.GetErrno(), query.GetLastQuery()});
    }
    void error(Database&, const std::string& message) override
    {
        std::lock_guard lock(m_mutex);
        reports.push_back({message, {}, 0, {}});
    }
    std::vector<std::string> Messages()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> messages;
        for (const auto& report : reports)
            messages.push_back(report.message);
        return messages;
    }

    std::vector<Report> reports;

private:
    std::mutex m_mutex;
};

// The program's database error sink: time-stamped lines on standard error (never the log file).
#pragma once

#include "common/database/IError.h"

class StderrLog : public IError {
public:
    // The one instance that serves the program.
    static StderrLog& Instance();

    void error(Database& database, Query& query, const std::string& message) override;
    void error(Database& database, const std::string& message) override;
};

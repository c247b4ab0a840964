// Reads what the process-wide log received while the object lived (starting the log when needed).
#pragma once

#include <cstdint>
#include <string>

// Starts the process-wide log once, as "tests.log" in a folder that lives until the process ends, and gives
// LogInit's result (0 when the log was started already). Every test that needs the log goes through here, so no
// test leaves the log writing into a folder that is gone.
int StartProcessLog();

class LogCapture {
public:
    LogCapture();
    // The log text written since construction.
    std::string Text() const;
    // How many times needle occurs in that text.
    int Count(const std::string& needle) const;

private:
    std::string m_file;
    std::uintmax_t m_start = 0;
};

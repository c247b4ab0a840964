/*
 * Starts one log for the process and lets each capture note the file's length at construction, so
 * its later reads begin there and skip what earlier tests wrote.
 */
#include "support/LogCapture.h"

#include "common/Log.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>

int StartProcessLog()
{
    if (CTarnLogFile::Instance().IsStarted())
        return 0;
    static TempDir folder; // lives until the process ends
    return LogInit((folder.Path() / "log" / "tests.log").c_str(), "tests startup");
}

// The comma operator starts the log before its base name is asked for.
LogCapture::LogCapture() : m_file((StartProcessLog(), CTarnLogFile::Instance().BaseName() + ".log"))
{
    // A file whose size cannot be read counts as empty, so Text starts at its beginning.
    std::error_code error;
    m_start = std::filesystem::file_size(m_file, error);
    if (error)
        m_start = 0;
}

std::string LogCapture::Text() const
{
    std::ifstream in(m_file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(m_start));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int LogCapture::Count(const std::string& needle) const
{
    const std::string text = Text();
    int count = 0;
    // Matches do not overlap: "aa" is found twice in "aaaa".
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

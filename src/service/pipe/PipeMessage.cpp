/*
 * Turns a raw pipe message into a word and an argument in two stages: the token count decides
 * first, and only a message that is a single token is matched against the URL pattern. Text that
 * fits neither form comes back whole as the word, with an empty argument, which leaves the
 * decision to the caller.
 */
#include "service/pipe/PipeMessage.h"

#include "common/Log.h"
#include "common/TarnException.h"

#include <boost/algorithm/string.hpp>
#include <boost/regex.hpp>
#include <locale>

namespace {

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Trim(const std::string& text)
{
    return boost::algorithm::trim_copy_if(text, IsSeparator);
}

// Group 1 the scheme, 4 the command word, 5 the inner scheme, 6 the host, 7 the port, 8 the path.
const boost::regex& UrlPattern()
{
    static const boost::regex pattern(
        R"(((?<pl>tarnpl)|http|https|file)://(?<pl>(?:(.+?):(http|https)@)|)(.+?)(?::(\d*)|)/(.*))");
    return pattern;
}

} // namespace

std::vector<std::string> SplitPipeTokens(const std::string& message)
{
    std::vector<std::string> tokens;
    boost::algorithm::split(tokens, message, IsSeparator, boost::algorithm::token_compress_on);
    return tokens;
}

PipeCommand ParsePipeMessage(const std::string& message)
{
    const std::vector<std::string> tokens = SplitPipeTokens(message);
    if (tokens.size() == 2)
        return {Trim(boost::algorithm::to_lower_copy(tokens[0], std::locale::classic())), Trim(tokens[1])};
    if (tokens.size() != 1)
        return {message, ""};

    // An empty message also gets here, as one empty token, and leaves with both word and argument
    // empty.
    boost::smatch match;
    if (!boost::regex_match(message, match, UrlPattern()))
        return {message, ""};
    if (match[1].str() != "tarnpl")
        return {"", message};
    if (!match[5].matched)
        TARN_THROW(boost::format("Invalid URL [%s]") % LogPrintable(message));
    const std::string innerScheme = match[5].str();
    const std::string port = match[7].matched ? match[7].str() : (innerScheme == "http" ? "80" : "443");
    return {match[4].str(), innerScheme + "://" + match[6].str() + ":" + port + "/" + match[8].str()};
}

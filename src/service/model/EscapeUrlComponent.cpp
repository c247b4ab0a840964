/*
 * Turns an identifier into URL segment text in one pass over its bytes, so "a b/c" gives "a%20b&c"
 * and an empty text stays empty.
 */
#include "service/model/EscapeUrlComponent.h"

#include <cstring>

std::string EscapeUrlComponent(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // strchr also matches the NUL that ends its list, so without the first test a NUL byte
        // would become "&".
        if (c != '\0' && std::strchr("\\/:*?\"<>|", c))
            escaped += '&';
        else if (c == ' ')
            escaped += "%20";
        else if (c == '^')
            escaped += "%5E";
        else if (c == '~')
            escaped += "%7E";
        else if (c == '$')
            escaped += "%24";
        else
            escaped += c;
    }
    return escaped;
}

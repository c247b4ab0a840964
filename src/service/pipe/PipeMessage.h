// How one pipe message becomes a command word and its argument.
#pragma once

#include <string>
#include <vector>

struct PipeCommand {
    std::string word;
    std::string argument;
};

// Splits at white space: a run of separators counts once, and a run at the start or the end
// yields an empty token there (so " test" has two tokens).
std::vector<std::string> SplitPipeTokens(const std::string& message);

// Two tokens: the lower-cased first token and the second. One token: a plain http/https/file URL gives an
// empty word and the URL; a tarnpl URL gives its command word and the rebuilt http(s) URL; anything else is
// the word alone. Other counts: the whole message as the word. Throws "Invalid URL [...]" for a tarnpl URL
// without its "word:scheme@" part.
PipeCommand ParsePipeMessage(const std::string& message);

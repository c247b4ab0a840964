// Text is UTF-8 inside the program. Bytes that are not valid UTF-8 (a file or a format string that carries
// the Windows code page, such as the degree sign as the single byte 0xB0) are read as Windows-1252.
#pragma once

#include <string>
#include <string_view>

bool IsValidUtf8(std::string_view text);
// Every byte as its Windows-1252 character, in UTF-8 (the five bytes the code page leaves unassigned
// become the control characters of the same number).
std::string Windows1252ToUtf8(std::string_view text);
// The text itself when it is valid UTF-8; otherwise read as Windows-1252, with a WARNING that names where
// the text was met.
std::string TextAsUtf8(std::string_view text, const char* where);

// Makes an identifier usable as one segment of an image URL.
#pragma once

#include <string>

// Each of \ / : * ? " < > | becomes "&"; then each blank becomes "%20", "^" "%5E", "~" "%7E" and "$" "%24".
std::string EscapeUrlComponent(const std::string& text);

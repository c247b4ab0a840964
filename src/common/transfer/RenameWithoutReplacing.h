// Moving received and imported transfer files into place without ever replacing a file already there.
#pragma once

#include <string>

// Renames from to to; fails with errno EEXIST when to exists (any kind of file). True on success.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);

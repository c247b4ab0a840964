/*
 * Vets the client name before a drive is asked for, and words a failed write.
 */
#include "burn/disc/DiscRecorder.h"

#include <cctype>
#include <cstdio>
#include <cstring>

std::string WriteFailedText(int resultCode)
{
    char text[64];
    // The cast prints a negative code as its bit pattern: -1 gives 0xffffffff.
    std::snprintf(text, sizeof text, "IDiscFormat2Data->Write Failed! Error:0x%08x", static_cast<unsigned>(resultCode));
    return text;
}

bool IsValidClientName(const std::string& clientName)
{
    if (clientName.empty() || clientName.size() > 63) {
        return false;
    }
    for (const unsigned char c : clientName) {
        // strchr also finds the terminating null, so a zero byte must be refused before the
        // search.
        if (!std::isalnum(c) && (c == 0 || std::strchr(" .,:;-_", c) == nullptr)) {
            return false;
        }
    }
    return true;
}

bool IDiscRecorder::AcquireExclusiveAccess(bool force, const std::string& clientName)
{
    return IsValidClientName(clientName) && AcquireDrive(force, clientName);
}

#include "common/Log.h"
#include "common/Paths.h"

int main()
{
    LogInit(GetLogPath(GetModulePath()).c_str(), "TarnPreFetchListener startup");
    return 0;
}

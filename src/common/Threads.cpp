#include "common/Threads.h"

#include <boost/thread/thread.hpp>
#include <pthread.h>

void SetThreadName(const std::string& name)
{
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

std::string GetThreadName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

void InterruptibleSleep(std::chrono::milliseconds duration)
{
    boost::this_thread::sleep_for(boost::chrono::milliseconds(duration.count()));
}

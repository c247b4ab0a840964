// The queue of burn-job URLs: filled by the pipe command "cdburn", emptied one job at a time by the burn thread.
#pragma once

#include "common/LockableContainer.h"

#include <list>
#include <string>

class CDBurnQueue : public mervok::tarn::lockablecontainer_t<std::list<std::string>> {
public:
    unsigned size()
    {
        boost::unique_lock lock(m_mutex);
        return static_cast<unsigned>(std::list<std::string>::size());
    }
};

// The one burn-job queue of the process.
extern CDBurnQueue TCDBurnQueue;

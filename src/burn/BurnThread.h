// The burn thread: takes burn-job URLs from the queue one at a time and has each carried out by the job runner.
#pragma once

#include <memory>
#include <string>

// Carries out one burn job from its URL (the burn dialog and its job); runs on the burn thread.
class IBurnJobRunner {
public:
    virtual ~IBurnJobRunner() = default;
    virtual void RunBurnJob(const std::string& jobUrl) = 0;
};

// The staging folder of a burn job: <install root>/cache/prefetchlistener/cdburn/.
std::string BurnStagingFolder();

// Thread procedure: runs until interrupted. Downloads pause while a job runs.
void CDBurnThread(std::shared_ptr<IBurnJobRunner> runner);

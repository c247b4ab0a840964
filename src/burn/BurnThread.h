// The burn thread: takes burn-job URLs from the queue one at a time and has each carried out by the job runner
// in a fresh staging folder.
#pragma once

#include <memory>
#include <string>

// Carries out one burn job from its URL (the burn dialog and its job); runs on the burn thread. outputFolder is
// the job's staging folder, made empty for it.
class IBurnJobRunner {
public:
    virtual ~IBurnJobRunner() = default;
    virtual void RunBurnJob(const std::string& jobUrl, const std::string& outputFolder) = 0;
};

// The staging folder of burn jobs, without a trailing '/': <install root>/cache/prefetchlistener/cdburn.
std::string BurnStagingFolder();

// The running job's dialog waits for its user (true), or the job downloads or records (false): while it waits,
// the download pause lasts only as long as a user's pause would.
void SetBurnJobWaitsForUser(bool waiting);

// Thread procedure: runs until interrupted. Downloads pause from the start of a job until no further job is
// queued.
void CDBurnThread(std::shared_ptr<IBurnJobRunner> runner);

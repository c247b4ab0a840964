// Removal of prefetched studies: those older than the keep time, or chosen ones at once.
#pragma once

#include <string>
#include <vector>

// Removes the rows and cache folders of the given studies, or of every study older than OptionKeepHours when
// the list is empty. Holds DatabaseLock throughout: a caller must not hold it. Failures are logged. A study
// whose rows cannot be deleted keeps its folder; a folder that cannot be deleted after its rows went is
// tried again by every later call while its study has no rows.
void PurgeOldStudies(const std::vector<std::string>& studyUids);

// Removes the transfer files that failed to import (ending ".error") in folder whose last change lies more
// than keepHours back: a peer must not fill the disk with files nothing will ever import.
void RemoveOldTransferErrors(const std::string& folder, int keepHours);

// Thread procedure: a clean-up (studies, then failed transfer files) at once, then every 60 seconds, until
// interrupted.
void StudyManagementThread();

// The lite viewer on the disc: the viewer folder's whole tree copied into the file set.
#pragma once

#include <set>
#include <string>

namespace burn {

enum class LiteViewerCopyResult { Copied, Empty, Failed };

struct LiteViewerCopyOutcome {
    LiteViewerCopyResult result = LiteViewerCopyResult::Copied;
    std::string failure; // what could not be copied, for the user (Failed only)
};

// Copies everything below viewerFolder into outputFolder, replacing files of the same name, except the top-level
// names in setNames (compared without regard to case, as the disc's names are): those belong to the file set, and
// a viewer entry of such a name is skipped with a WARNING. Empty when the viewer folder has no entries; Failed
// (logged) when an entry could not be copied, after copying the others.
LiteViewerCopyOutcome CopyLiteViewer(const std::string& viewerFolder, const std::string& outputFolder,
                                     const std::set<std::string>& setNames);

} // namespace burn

// The lite viewer on the disc: the viewer folder's whole tree copied into the file set.
#pragma once

#include <string>

namespace burn {

enum class LiteViewerCopyResult { Copied, Empty, Failed };

// Copies everything below viewerFolder into outputFolder, replacing files of the same name. Empty when the
// viewer folder has no entries; Failed (logged) when an entry could not be copied, after copying the others.
LiteViewerCopyResult CopyLiteViewer(const std::string& viewerFolder, const std::string& outputFolder);

} // namespace burn

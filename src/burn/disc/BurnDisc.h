// The disc-recording worker: takes the first usable recorder, holds it, checks the disc, builds the image
// of the output folder, checks that it fits, writes and closes the disc, ejects it and gives the drive back
// on every path.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "burn/disc/DiscRecorder.h"

class IDiscRecordingSink;

inline constexpr const char* kNoWriterText = "No CD/DVD Writer Found";
inline constexpr const char* kNoDiscText = "No Disc Found - Please Insert Disc - Try Again";

// The retry text for a file set larger than the disc's free space, with both sizes and the excess.
std::string DiscTooSmallText(std::int64_t setSectors, std::int64_t freeSectors);

// The recorders whose data writer initialises with the burn client name, in device order. Throws
// tarnexception_t "Failed to Init DiscMaster" when the master cannot be initialised.
std::vector<std::unique_ptr<IDiscRecorder>> GetDevices(IDiscMaster& master);

// Records the output folder onto a disc. Ends with exactly one RecordingFinished on the sink, also when
// something throws. Setting cancel stops a running write.
void BurnDisc(IDiscMaster& master, IDiscRecordingSink& sink, const std::string& outputFolder,
              const std::string& volumeName, const std::atomic<bool>& cancel);

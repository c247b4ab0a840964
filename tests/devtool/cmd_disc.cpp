// Subcommands over disc recording: the file-system image of a folder, and a whole recording of a folder
// onto a drive (a "stdio:" pseudo-drive records into a file), reported the way the burn dialog shows it.
#include "DevtoolCommand.h"

#include <atomic>
#include <iostream>

#include "burn/disc/BurnDisc.h"
#include "burn/disc/DiscImage.h"
#include "burn/disc/DiscRecordingSink.h"
#include "burn/disc/DiscWriteProgress.h"
#include "common/Log.h"
#include "common/Paths.h"

namespace {

// Prints each event as one line: "status: ...", "progress: step W of T, total P", "error box: ...",
// "finished: CODE TEXT".
class PrintingSink : public IDiscRecordingSink {
public:
    void ShowStatus(const std::string& text) override { std::cout << "status: " << text << std::endl; }
    // Writing updates go through the tracker to become a step and a total position. Any other
    // action prints its action text and returns, so it neither reads the sector numbers nor
    // touches the tracker.
    void OnImapiUpdate(int action, const burn_progress_t& progress) override
    {
        if (action != kActionWritingData) {
            ShowStatus(DiscWriteActionText(action));
            return;
        }
        // The position is counted from the start of the written range, not from the start of the
        // disc: with startLba 1000, lastWrittenLba 1500 and sectorCount 2000 the tracker gets 500
        // of 2000. The tracker is a member, so one instance sees the updates of the whole
        // recording.
        const WriteProgressView view =
            m_progress.UpdateWriteProgress(progress.lastWrittenLba - progress.startLba, progress.sectorCount);
        std::cout << "progress: step " << view.stepPosition << " of " << progress.sectorCount << ", total "
                  << view.totalPosition << std::endl;
        // An empty statusText prints no status line, so a progress line may stand alone.
        if (!view.statusText.empty()) {
            ShowStatus(view.statusText);
        }
    }
    void ShowErrorBox(const std::string& text) override { std::cout << "error box: " << text << std::endl; }
    void RecordingFinished(int code, const std::string& text) override
    {
        // Kept because burn-folder takes its exit code from here after BurnDisc returns.
        outcome = code;
        std::cout << "finished: " << code << (text.empty() ? "" : " ") << text << std::endl;
    }

    // Stays -1 until RecordingFinished stores a code.
    int outcome = -1;

private:
    WriteProgressTracker m_progress;
};

// Both commands call this after their argument checks, so a usage error returns without starting
// the log.
void StartLog()
{
    LogInit(GetLogPath(GetModulePath()).c_str(), nullptr);
}

} // namespace

TARN_DEVTOOL_COMMAND("disc-image", "<folder> <image file>  (writes the ISO 9660 + Joliet image of a folder)",
                     [](const std::vector<std::string>& args) {
                         if (args.size() != 2) {
                             std::cerr << "usage: disc-image <folder> <image file>\n";
                             return 2;
                         }
                         StartLog();
                         PrintingSink sink;
                         // The sink receives what the image builder reports. For a null image the
                         // command adds no message of its own and just exits with 1, while a
                         // failed WriteToFile hands its text back in error, printed below.
                         const auto image = CreateFileSystemImage(args[0], "", sink);
                         if (!image) {
                             return 1;
                         }
                         std::string error;
                         if (!image->WriteToFile(args[1], error)) {
                             std::cerr << error << "\n";
                             return 1;
                         }
                         return 0;
                     });

TARN_DEVTOOL_COMMAND("burn-folder",
                     "<folder> [--drive <address>]  (records a folder onto the first drive, the given one, or "
                     "$TARN_BURN_DRIVE; exit 0 when the disc was written)",
                     [](const std::vector<std::string>& args) {
                         std::string folder;
                         std::string drive;
                         for (std::size_t i = 0; i < args.size(); ++i) {
                             if (args[i] == "--drive" && i + 1 < args.size()) {
                                 // The increment consumes the address, so the next pass does not
                                 // take it for the folder. If the option is repeated, the last
                                 // address wins.
                                 drive = args[++i];
                             } else if (folder.empty()) {
                                 folder = args[i];
                             } else {
                                 // Reached by a second word that is not an option, since one
                                 // folder is recorded per run.
                                 std::cerr << "usage: burn-folder <folder> [--drive <address>]\n";
                                 return 2;
                             }
                         }
                         if (folder.empty()) {
                             std::cerr << "usage: burn-folder <folder> [--drive <address>]\n";
                             return 2;
                         }
                         StartLog();
                         PrintingSink sink;
                         // Without --drive the string is still empty here, which leaves the choice
                         // of the drive to CreateDiscMaster.
                         const auto master = CreateDiscMaster(drive);
                         // BurnDisc needs a cancel flag. This one is const and false, so the
                         // command never asks for a cancel.
                         const std::atomic<bool> cancel{false};
                         BurnDisc(*master, sink, folder, "", cancel);
                         return sink.outcome == kRecordingWritten ? 0 : 1;
                     });

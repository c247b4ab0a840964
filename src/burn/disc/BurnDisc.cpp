#include "burn/disc/BurnDisc.h"

#include <exception>

#include "burn/disc/DiscImage.h"
#include "burn/disc/DiscRecordingSink.h"
#include "common/Log.h"
#include "common/TarnException.h"

namespace {

struct Outcome {
    int code = kRecordingFailed;
    std::string text;
};

// Passes the worker's texts and progress on, but holds the outcome back until the drive is given back,
// so that whoever receives it may use the drive at once.
class DeferredOutcomeSink : public IDiscRecordingSink {
public:
    explicit DeferredOutcomeSink(IDiscRecordingSink& target) : m_target(target) {}
    void ShowStatus(const std::string& text) override { m_target.ShowStatus(text); }
    void OnImapiUpdate(int action, const burn_progress_t& progress) override
    {
        m_target.OnImapiUpdate(action, progress);
    }
    void ShowErrorBox(const std::string& text) override { m_target.ShowErrorBox(text); }
    void RecordingFinished(int code, const std::string& text) override { m_outcome = Outcome{code, text}; }
    const Outcome& Result() const { return m_outcome; }

private:
    IDiscRecordingSink& m_target;
    Outcome m_outcome;
};

// Holds the drive for one recording: gives it back on every way out, ejecting the disc once a write began.
class HeldDrive {
public:
    explicit HeldDrive(IDiscRecorder& recorder) : m_recorder(recorder) {}
    HeldDrive(const HeldDrive&) = delete;
    HeldDrive& operator=(const HeldDrive&) = delete;
    ~HeldDrive()
    {
        try {
            if (m_eject && !m_recorder.EjectMedia()) {
                LogMessage("WARNING: the disc in %s could not be ejected", m_recorder.GetUniqueId().c_str());
            }
            if (!m_recorder.ReleaseExclusiveAccess()) {
                LogMessage("WARNING: the drive %s could not be released", m_recorder.GetUniqueId().c_str());
            }
        } catch (const std::exception& error) {
            LogMessage("ERROR: giving back the drive %s failed: %s", m_recorder.GetUniqueId().c_str(), error.what());
        }
    }
    void EjectWhenDone() { m_eject = true; }

private:
    IDiscRecorder& m_recorder;
    bool m_eject = false;
};

void RecordDisc(IDiscMaster& master, DeferredOutcomeSink& sink, const std::string& outputFolder,
                const std::string& volumeName, const std::atomic<bool>& cancel)
{
    std::string uniqueId;
    {
        const auto devices = GetDevices(master);
        if (devices.empty()) {
            sink.ShowErrorBox(kNoWriterText);
            sink.RecordingFinished(kRecordingRetry, kNoWriterText);
            return;
        }
        uniqueId = devices.front()->GetUniqueId();
    }
    const auto recorder = master.CreateRecorder();
    if (!recorder->Initialize(uniqueId)) {
        const std::string text = "Failed to initialize recorder - Unique ID:" + uniqueId;
        LogText(text.c_str());
        sink.RecordingFinished(kRecordingFailed, text);
        return;
    }
    if (!recorder->AcquireExclusiveAccess(true, kBurnClientName)) {
        const std::string text = "Failed: " + recorder->ExclusiveAccessOwner() + " is exclusive owner";
        LogText(text.c_str());
        sink.RecordingFinished(kRecordingFailed, text);
        return;
    }
    HeldDrive held(*recorder);
    if (!recorder->InitializeFormatData(kBurnClientName)) {
        sink.RecordingFinished(kRecordingFailed, recorder->GetErrorMessage());
        return;
    }
    if (recorder->CurrentPhysicalMediaType() == 0) {
        sink.RecordingFinished(kRecordingRetry, kNoDiscText);
        return;
    }
    auto image = CreateFileSystemImage(outputFolder, volumeName, sink);
    if (!image) {
        return;
    }
    // A set that does not fit would fail part-way and leave a closed, useless disc: refuse it before the
    // first sector is written, so the user can insert a larger disc and try again.
    const std::int64_t freeSectors = recorder->FreeSectorsOnMedia();
    if (freeSectors >= 0 && image->SectorCount() > freeSectors) {
        const std::string text = DiscTooSmallText(image->SectorCount(), freeSectors);
        LogMessage("WARNING: %s", text.c_str());
        sink.RecordingFinished(kRecordingRetry, text);
        return;
    }
    held.EjectWhenDone();
    if (recorder->Burn(*image, sink, cancel)) {
        sink.RecordingFinished(kRecordingWritten, "");
    } else {
        sink.RecordingFinished(kRecordingFailed, recorder->GetErrorMessage());
    }
}

// Bytes as the user reads a disc's size: MB (10^6 bytes) with one decimal, KB below a megabyte; never
// rounded down to nothing. Integer arithmetic, so the process locale cannot change the decimal point.
std::string SizeText(std::int64_t bytes)
{
    if (bytes >= 1000000) {
        const std::int64_t tenths = (bytes + 50000) / 100000;
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
    }
    return std::to_string((bytes + 999) / 1000) + " KB";
}

} // namespace

std::string DiscTooSmallText(std::int64_t setSectors, std::int64_t freeSectors)
{
    const auto bytes = [](std::int64_t sectors) {
        return sectors * static_cast<std::int64_t>(DiscImageStream::kSectorSize);
    };
    return "Disc Too Small - The Files Need " + SizeText(bytes(setSectors)) + ", The Disc Has " +
           SizeText(bytes(freeSectors)) + " Free (" + SizeText(bytes(setSectors - freeSectors)) +
           " Too Much) - Please Insert a Larger Disc - Try Again";
}

std::vector<std::unique_ptr<IDiscRecorder>> GetDevices(IDiscMaster& master)
{
    if (!master.Initialize()) {
        LogText(master.GetErrorMessage().c_str());
        TARN_THROW("Failed to Init DiscMaster");
    }
    std::vector<std::unique_ptr<IDiscRecorder>> devices;
    const int count = master.GetTotalDevices();
    if (count == 0 && !master.GetErrorMessage().empty()) {
        LogText(master.GetErrorMessage().c_str());
    }
    for (int index = 0; index < count; ++index) {
        const std::string uniqueId = master.GetDeviceUniqueID(index);
        if (uniqueId.empty()) {
            if (!master.GetErrorMessage().empty()) {
                LogText(master.GetErrorMessage().c_str());
            }
            continue;
        }
        auto recorder = master.CreateRecorder();
        if (!recorder->Initialize(uniqueId)) {
            if (count == 1 && recorder->GetResult() < 0) {
                LogMessage("Failed to initialize recorder - Error:0x%08x\n\nRecorder Unique ID:%s",
                           static_cast<unsigned>(recorder->GetResult()), uniqueId.c_str());
            }
            continue;
        }
        if (recorder->InitializeFormatData(kBurnClientName)) {
            devices.push_back(std::move(recorder));
        }
    }
    return devices;
}

void BurnDisc(IDiscMaster& master, IDiscRecordingSink& sink, const std::string& outputFolder,
              const std::string& volumeName, const std::atomic<bool>& cancel)
{
    DeferredOutcomeSink deferred(sink);
    Outcome outcome;
    try {
        RecordDisc(master, deferred, outputFolder, volumeName, cancel);
        outcome = deferred.Result();
    } catch (const std::exception& error) {
        // The drive has been given back by now; the dialog must not wait for an outcome that never comes.
        LogMessage("ERROR: disc recording failed: %s", error.what());
        outcome = Outcome{kRecordingFailed, error.what()};
    } catch (...) {
        LogText("ERROR: disc recording failed with an unknown exception");
        outcome = Outcome{kRecordingFailed, "Disc recording failed"};
    }
    try {
        sink.RecordingFinished(outcome.code, outcome.text);
    } catch (const std::exception& error) {
        // Nothing above the worker's thread would catch it.
        LogMessage("ERROR: the outcome of the disc recording could not be delivered: %s", error.what());
    }
}

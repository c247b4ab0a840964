// A disc-recording service without hardware: one recorder whose behaviour a scenario chooses, and a shared
// log of what was done to the drive, which outlives the recorder objects.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "burn/disc/DiscImage.h"
#include "burn/disc/DiscRecorder.h"
#include "burn/disc/DiscRecordingSink.h"

enum class FakeDiscScenario {
    Good,          // writes 1000 sectors, reported at 0, 500 and 1000
    NoWriter,      // the master lists no recorder
    RecorderFails, // the listed recorder cannot be initialised a second time
    MasterFails,   // the recording service cannot be initialised
    NotSupported,  // the data writer initialises for the device list but not once the drive is held
    Busy,          // another program holds the drive
    NoMedia,       // the tray is empty
    MediaNotSupported,
    WriteError, // the write fails with a result code
    Throws,     // the drive throws in the middle of the write
    SmallDisc,  // the blank disc has fewer free sectors than any file set needs
};

constexpr std::int64_t kFakeSmallDiscSectors = 4;

struct FakeDriveLog {
    int acquires = 0;
    int releases = 0;
    int ejects = 0;
    int driveCalls = 0; // every call that reaches the drive
    int burns = 0;      // writes begun
    bool held = false;
    std::vector<std::string> writtenImage; // "sectors=N" of each image the fake read whole
};

constexpr int kFakeWriteErrorCode = static_cast<int>(0xC0AA0205u);
constexpr const char* kFakeOwner = "OtherApp";
constexpr const char* kFakeDriveId = "fake:0";

class FakeDiscRecorder : public IDiscRecorder {
public:
    FakeDiscRecorder(FakeDiscScenario scenario, std::shared_ptr<FakeDriveLog> log, int& initializations)
        : m_scenario(scenario),
          m_log(std::move(log)),
          m_initializations(initializations)
    {}

    bool Initialize(const std::string& uniqueId) override
    {
        m_id = uniqueId;
        ++m_initializations;
        m_result = m_scenario == FakeDiscScenario::RecorderFails && m_initializations > 1 ? -1 : 0;
        return m_result == 0;
    }
    bool ReleaseExclusiveAccess() override
    {
        ++m_log->driveCalls;
        if (m_log->held) {
            ++m_log->releases;
            m_log->held = false;
        }
        return true;
    }
    bool EjectMedia() override
    {
        ++m_log->driveCalls;
        ++m_log->ejects;
        return true;
    }
    std::string ExclusiveAccessOwner() override { return m_scenario == FakeDiscScenario::Busy ? kFakeOwner : ""; }
    std::string GetProductID() override { return "Fake Writer"; }
    std::string GetUniqueId() const override { return m_id; }
    int GetResult() const override { return m_result; }

    bool InitializeFormatData(const std::string&) override
    {
        if (m_scenario == FakeDiscScenario::NotSupported && m_log->held) {
            m_error = "Recorder not supported";
            return false;
        }
        return true;
    }
    int CurrentPhysicalMediaType() override
    {
        ++m_log->driveCalls;
        return m_scenario == FakeDiscScenario::NoMedia ? 0 : 0x11;
    }
    std::int64_t FreeSectorsOnMedia() override
    {
        ++m_log->driveCalls;
        return m_scenario == FakeDiscScenario::SmallDisc ? kFakeSmallDiscSectors : 360000;
    }
    bool Burn(DiscImageStream& image, IDiscRecordingSink& sink, const std::atomic<bool>&) override
    {
        ++m_log->burns;
        ++m_log->driveCalls;
        sink.OnImapiUpdate(kActionValidatingMedia, {});
        if (m_scenario == FakeDiscScenario::MediaNotSupported) {
            sink.ShowErrorBox(kMediaNotSupportedText);
            m_error = kMediaNotSupportedText;
            return false;
        }
        if (m_scenario == FakeDiscScenario::Throws) {
            throw std::runtime_error("fake drive fault in the middle of the write");
        }
        if (m_scenario == FakeDiscScenario::WriteError) {
            m_error = WriteFailedText(kFakeWriteErrorCode);
            return false;
        }
        std::vector<char> buffer(DiscImageStream::kSectorSize * 16);
        std::int64_t bytes = 0;
        for (std::int64_t count; (count = image.Read(buffer.data(), buffer.size())) > 0;) {
            bytes += count;
        }
        m_log->writtenImage.push_back("sectors=" + std::to_string(bytes / DiscImageStream::kSectorSize));
        for (const int written : {0, 500, 1000}) {
            burn_progress_t progress{};
            progress.startLba = 100;
            progress.sectorCount = 1000;
            progress.lastWrittenLba = 100 + written;
            sink.OnImapiUpdate(kActionWritingData, progress);
        }
        sink.OnImapiUpdate(kActionFinalization, {});
        sink.OnImapiUpdate(kActionCompleted, {});
        return true;
    }
    std::string GetErrorMessage() const override { return m_error; }

protected:
    bool AcquireDrive(bool, const std::string&) override
    {
        ++m_log->driveCalls;
        if (m_scenario == FakeDiscScenario::Busy) {
            return false;
        }
        ++m_log->acquires;
        m_log->held = true;
        return true;
    }

private:
    FakeDiscScenario m_scenario;
    std::shared_ptr<FakeDriveLog> m_log;
    int& m_initializations;
    std::string m_id;
    std::string m_error;
    int m_result = 0;
};

class FakeDiscMaster : public IDiscMaster {
public:
    explicit FakeDiscMaster(FakeDiscScenario scenario) : m_scenario(scenario) {}

    bool Initialize() override { return m_scenario != FakeDiscScenario::MasterFails; }
    int GetTotalDevices() override { return m_scenario == FakeDiscScenario::NoWriter ? 0 : 1; }
    std::string GetDeviceUniqueID(int) override { return kFakeDriveId; }
    std::string GetErrorMessage() const override
    {
        return m_scenario == FakeDiscScenario::MasterFails ? "There were no writable devices detected!" : "";
    }
    std::unique_ptr<IDiscRecorder> CreateRecorder() override
    {
        return std::make_unique<FakeDiscRecorder>(m_scenario, m_log, m_initializations);
    }

    const FakeDriveLog& Log() const { return *m_log; }

private:
    FakeDiscScenario m_scenario;
    std::shared_ptr<FakeDriveLog> m_log = std::make_shared<FakeDriveLog>();
    int m_initializations = 0;
};

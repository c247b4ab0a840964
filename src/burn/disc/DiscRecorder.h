// The disc-recording service as the recording worker sees it: a master that lists recorders, and a
// recorder with its data writer. The real ones drive libburn; tests use a fake.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class DiscImageStream;
class IDiscRecordingSink;

// The client name a recording holds a drive under.
inline constexpr const char* kBurnClientName = "BurnCD";

// The data writer's failure texts: a disc it cannot write, and any other failed write with its result code.
inline constexpr const char* kMediaNotSupportedText = "Media Not Supported";
std::string WriteFailedText(int resultCode);

// 1 to 63 characters, each a letter, a digit or one of " .,:;-_".
bool IsValidClientName(const std::string& clientName);

class IDiscRecorder {
public:
    virtual ~IDiscRecorder() = default;

    // Finds the recorder by its unique ID (a libburn drive address) and keeps the ID. No drive is held yet.
    virtual bool Initialize(const std::string& uniqueId) = 0;
    // Refuses an invalid client name without asking the drive; otherwise takes the drive for this program.
    bool AcquireExclusiveAccess(bool force, const std::string& clientName);
    virtual bool ReleaseExclusiveAccess() = 0;
    virtual bool EjectMedia() = 0;
    // The name of the program that holds the drive; empty when unknown.
    virtual std::string ExclusiveAccessOwner() = 0;
    virtual std::string GetProductID() = 0;
    virtual std::string GetUniqueId() const = 0;
    // The result code of the recorder's last call (0 or above: success).
    virtual int GetResult() const = 0;

    // The data writer of the recorder (held drive not needed): false with the error text when the recorder
    // cannot write data discs.
    virtual bool InitializeFormatData(const std::string& clientName) = 0;
    // The medium in the drive; 0 when no disc is recognised.
    virtual int CurrentPhysicalMediaType() = 0;
    // The sectors of 2048 bytes the disc in the held drive can still take; -1 when the drive cannot tell.
    virtual std::int64_t FreeSectorsOnMedia() = 0;
    // Writes the image and closes the disc. Progress events go to the sink; a set cancel flag stops the write.
    // False with the error text on failure.
    virtual bool Burn(DiscImageStream& image, IDiscRecordingSink& sink, const std::atomic<bool>& cancel) = 0;
    // The last error of the data writer.
    virtual std::string GetErrorMessage() const = 0;

protected:
    virtual bool AcquireDrive(bool force, const std::string& clientName) = 0;
};

class IDiscMaster {
public:
    virtual ~IDiscMaster() = default;
    // True when recording is possible here; false with the error text otherwise.
    virtual bool Initialize() = 0;
    // The number of recorders; 0 with an error text on failure.
    virtual int GetTotalDevices() = 0;
    // The recorder's unique ID; empty with an error text on failure.
    virtual std::string GetDeviceUniqueID(int index) = 0;
    virtual std::string GetErrorMessage() const = 0;
    // A new, not yet initialised recorder of this service.
    virtual std::unique_ptr<IDiscRecorder> CreateRecorder() = 0;
};

// The libburn service. A non-empty drive address (for example "stdio:/path/disc.iso" or "/dev/sr1") is the
// only recorder; otherwise the TARN_BURN_DRIVE environment variable is, when set, and else the drives found.
std::unique_ptr<IDiscMaster> CreateDiscMaster(const std::string& driveAddress = "");

// The disc-recording service over libburn. Drives are addressed by their libburn address: a device file
// such as /dev/sr0, or a "stdio:" pseudo-drive that records into a regular file.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <libburn/libburn.h>

#include "burn/disc/DiscImage.h"
#include "burn/disc/DiscImageSource.h"
#include "burn/disc/DiscRecorder.h"
#include "burn/disc/DiscRecordingSink.h"
#include "common/Log.h"

namespace {

// Environment variable that CreateDiscMaster consults when its caller passes an empty address.
constexpr const char* kDriveVariable = "TARN_BURN_DRIVE";
// The result given when libburn names no error code of its own.
constexpr int kUnspecifiedFailure = static_cast<int>(0x80004005u);
// Pause between status queries, both while a loaded disc settles and while Burn follows a write. A
// cancel request is noticed at the next query, not at once.
constexpr auto kPollInterval = std::chrono::milliseconds(100);
// How long a freshly loaded drive may take to recognise its disc.
constexpr auto kDiscSettleTime = std::chrono::seconds(30);

// One libburn library for the process, never shut down (drives may be in use until the process ends).
// Scanning and grabbing are serialised: libburn allows one scan at a time.
std::mutex& LibburnMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The static's initialiser runs once, even when several threads arrive together. A failure is
// remembered as well: later calls return false without trying again.
bool InitLibburnOnce()
{
    static const bool ready = [] {
        if (burn::burn_initialize() <= 0) {
            return false;
        }
        // Problems are collected and logged with the failure they explain, not printed to the terminal.
        burn::burn_msgs_set_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"),
                                       const_cast<char*>("libburn: "));
        return true;
    }();
    return ready;
}

// Pads to eight lower-case digits, so kUnspecifiedFailure becomes "80004005". The cast to unsigned
// matches %x for codes that are negative as int.
std::string Hex08(int code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(code));
    return text;
}

// Logs libburn's pending problem messages; gives the error code of the most recent one.
int LogLibburnMessages(int fallback)
{
    int code = fallback;
    int errorCode = 0;
    int osErrno = 0;
    std::vector<char> text(BURN_MSGS_MESSAGE_LEN);
    char severity[80];
    // Obtaining a message also takes it off libburn's queue, so the loop ends when nothing of
    // severity SORRY or above is left. Each pass overwrites the code, so the last message wins;
    // with an empty queue the fallback comes back unchanged.
    while (burn::burn_msgs_obtain(const_cast<char*>("SORRY"), &errorCode, text.data(), &osErrno, severity) > 0) {
        LogMessage("WARNING: libburn %s: %s", severity, text.data());
        code = errorCode;
    }
    return code;
}

// Removes trailing spaces only, as drives pad their product names with them; a name made of spaces
// becomes empty.
std::string Trimmed(const char* text)
{
    std::string value(text);
    while (!value.empty() && value.back() == ' ') {
        value.pop_back();
    }
    return value;
}

struct DriveInfoDeleter {
    void operator()(burn::burn_drive_info* infos) const { burn::burn_drive_info_free(infos); }
};
using DriveInfos = std::unique_ptr<burn::burn_drive_info, DriveInfoDeleter>;

// Grabs the drive at the address; null when it cannot be had.
DriveInfos GrabDrive(const std::string& address, bool load)
{
    burn::burn_drive_info* infos = nullptr;
    // The libburn call takes a non-const, null-terminated address, hence the writable copy.
    std::vector<char> adr(address.begin(), address.end());
    adr.push_back('\0');
    // This mutex is not recursive: a caller that already holds it would deadlock here. It is free
    // again when the function returns, so callers lock anew to release the drive.
    const std::lock_guard lock(LibburnMutex());
    if (burn::burn_drive_scan_and_grab(&infos, adr.data(), load ? 1 : 0) <= 0) {
        // A failed grab may still have set the info array, which no DriveInfos owns yet, so it is
        // freed by hand.
        if (infos) {
            burn::burn_drive_info_free(infos);
        }
        return nullptr;
    }
    return DriveInfos(infos);
}

// Reduces libburn's drive states to the actions shown to the user. A result of -1 means there is
// nothing to report, and Burn then sends no event for that poll.
int WriteAction(burn::burn_drive_status status)
{
    switch (status) {
    case burn::BURN_DRIVE_SPAWNING:
    case burn::BURN_DRIVE_GRABBING:
        return kActionInitializingHardware;
    case burn::BURN_DRIVE_FORMATTING:
        return kActionFormattingMedia;
    case burn::BURN_DRIVE_WRITING:
    case burn::BURN_DRIVE_WRITING_LEADIN:
    case burn::BURN_DRIVE_WRITING_PREGAP:
    case burn::BURN_DRIVE_WRITING_SYNC:
        return kActionWritingData;
    case burn::BURN_DRIVE_WRITING_LEADOUT:
    case burn::BURN_DRIVE_CLOSING_TRACK:
    case burn::BURN_DRIVE_CLOSING_SESSION:
        return kActionFinalization;
    default:
        return -1;
    }
}

// The free function is a template argument, so the deleter carries no state and each alias below
// is tied at compile time to the one libburn call that matches its type.
template <typename T, void (*Free)(T*)>
struct BurnDeleter {
    void operator()(T* object) const { Free(object); }
};
using DiscPtr = std::unique_ptr<burn::burn_disc, BurnDeleter<burn::burn_disc, burn::burn_disc_free>>;
using SessionPtr = std::unique_ptr<burn::burn_session, BurnDeleter<burn::burn_session, burn::burn_session_free>>;
using TrackPtr = std::unique_ptr<burn::burn_track, BurnDeleter<burn::burn_track, burn::burn_track_free>>;
using SourcePtr = std::unique_ptr<burn::burn_source, BurnDeleter<burn::burn_source, burn::burn_source_free>>;
using WriteOptsPtr =
    std::unique_ptr<burn::burn_write_opts, BurnDeleter<burn::burn_write_opts, burn::burn_write_opts_free>>;

// One drive, used in the order Initialize, AcquireDrive, Burn, then ReleaseExclusiveAccess or
// EjectMedia. Initialize only probes the drive; AcquireDrive grabs it for as long as m_held is
// true, and the methods that query or write the disc refuse to work without that.
class LibburnRecorder : public IDiscRecorder {
public:
    ~LibburnRecorder() override { ReleaseExclusiveAccess(); }

    bool Initialize(const std::string& uniqueId) override
    {
        m_uniqueId = uniqueId;
        // Cleared first and set again only as the last step, so each early return leaves the
        // recorder marked as not initialised.
        m_initialized = false;
        if (!InitLibburnOnce()) {
            m_result = kUnspecifiedFailure;
            return false;
        }
        // A short grab tells whether the drive exists and what it can write; it is given back at once.
        DriveInfos infos = GrabDrive(uniqueId, false);
        if (!infos) {
            m_result = LogLibburnMessages(kUnspecifiedFailure);
            return false;
        }
        burn::burn_drive_info& info = infos.get()[0];
        m_productId = Trimmed(info.product);
        const int role = burn::burn_drive_get_drive_role(info.drive);
        // Roles 2, 3 and 5 count as writable by themselves, while role 1 also needs at least one
        // of the four write flags. A drive that fails this test still initialises;
        // InitializeFormatData is where it gets refused.
        m_canWriteData = role == 2 || role == 3 || role == 5 ||
                         (role == 1 && (info.write_cdr || info.write_cdrw || info.write_dvdr || info.write_dvdram));
        {
            const std::lock_guard lock(LibburnMutex());
            // The 0 leaves the tray closed. The product name and write flags have been read by
            // now, so nothing further is needed from the grabbed drive.
            burn::burn_drive_release(info.drive, 0);
        }
        m_result = 0;
        m_initialized = true;
        return true;
    }

    bool ReleaseExclusiveAccess() override
    {
        // The result tells whether the recorder was initialised, not whether a drive was held:
        // ReleaseDrive does nothing to the drive when m_held is false.
        if (!m_initialized) {
            return false;
        }
        ReleaseDrive(false);
        return true;
    }

    // Ejecting also gives the drive up, so AcquireDrive has to run again before the next query or
    // write.
    bool EjectMedia() override
    {
        if (!m_held) {
            return false;
        }
        ReleaseDrive(true);
        return true;
    }

    std::string ExclusiveAccessOwner() override { return "another program"; }
    std::string GetProductID() override { return m_productId; }
    std::string GetUniqueId() const override { return m_uniqueId; }
    int GetResult() const override { return m_result; }

    bool InitializeFormatData(const std::string&) override
    {
        // Judges only by what Initialize found out and sends nothing to the drive, so it needs no
        // exclusive access.
        if (!m_initialized) {
            m_error = "Error - CDiscFormatData::Initialize - pDiscRecorder is NULL";
            return false;
        }
        if (!m_canWriteData) {
            m_error = "Recorder not supported";
            return false;
        }
        return true;
    }

    int CurrentPhysicalMediaType() override
    {
        // Zero means no usable disc: the drive is not held, is empty, or has not become ready.
        // Otherwise the result is the profile number libburn reports, or 1 when a disc is present
        // but its profile cannot be read.
        if (!m_held) {
            return 0;
        }
        const auto status = burn::burn_disc_get_status(Drive());
        if (status == burn::BURN_DISC_EMPTY || status == burn::BURN_DISC_UNREADY ||
            status == burn::BURN_DISC_UNGRABBED) {
            return 0;
        }
        int profile = 0;
        char name[80];
        if (burn::burn_disc_get_profile(Drive(), &profile, name) > 0 && profile > 0) {
            return profile;
        }
        return 1;
    }

    std::int64_t FreeSectorsOnMedia() override
    {
        if (!m_held) {
            return -1;
        }
        // The estimate depends on the write parameters: ask with those the write will use.
        WriteOptsPtr options(burn::burn_write_opts_new(Drive()));
        if (!options) {
            return -1;
        }
        burn::burn_write_opts_set_multi(options.get(), 0);
        // libburn gives 0 also for an estimate it could not make; a blank disc never holds nothing.
        const off_t bytes = burn::burn_disc_available_space(Drive(), options.get());
        // Gives whole sectors, dropping any remainder smaller than one; -1 means the capacity is
        // unknown, which callers must keep apart from a real count.
        return bytes <= 0 ? -1
                          : static_cast<std::int64_t>(bytes) / static_cast<std::int64_t>(DiscImageStream::kSectorSize);
    }

    bool Burn(DiscImageStream& image, IDiscRecordingSink& sink, const std::atomic<bool>& cancel) override;

    std::string GetErrorMessage() const override { return m_error; }

protected:
    bool AcquireDrive(bool, const std::string&) override
    {
        if (!m_initialized) {
            return false;
        }
        // Acquiring twice is harmless: a second grab of a drive this object already holds is never
        // attempted.
        if (m_held) {
            return true;
        }
        m_infos = GrabDrive(m_uniqueId, true);
        if (!m_infos) {
            m_result = LogLibburnMessages(kUnspecifiedFailure);
            return false;
        }
        m_held = true;
        // A drive that has just closed its tray reports its disc only after a while.
        const auto deadline = std::chrono::steady_clock::now() + kDiscSettleTime;
        // Running out of time is not a failure. The drive stays held and true is returned, and
        // CurrentPhysicalMediaType then reports 0 if the disc is still unready. The steady clock
        // keeps the deadline unaffected by changes to the system time.
        while (burn::burn_disc_get_status(Drive()) == burn::BURN_DISC_UNREADY &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPollInterval);
        }
        return true;
    }

private:
    // Reads m_infos without a null check, so it may be called only after a successful grab; the
    // methods here test m_held first. Entry 0 is the single drive that was grabbed.
    burn::burn_drive* Drive() const { return m_infos.get()[0].drive; }

    void ReleaseDrive(bool eject)
    {
        // The drive pointer lives inside the info array, so the drive must be released before
        // m_infos is reset. With nothing held, the call has no effect and may be repeated.
        if (m_held) {
            const std::lock_guard lock(LibburnMutex());
            burn::burn_drive_release(Drive(), eject ? 1 : 0);
            m_held = false;
        }
        m_infos.reset();
    }

    // Splits the report: the technical reasons go to the log, while the user sees one fixed text,
    // which is also kept for GetErrorMessage. It returns false so that Burn can return its result
    // directly.
    bool MediaNotSupported(IDiscRecordingSink& sink, const char* reasons)
    {
        if (reasons && *reasons) {
            LogMessage("WARNING: the disc in %s cannot be written: %s", m_uniqueId.c_str(), reasons);
        }
        LogLibburnMessages(0);
        sink.ShowErrorBox(kMediaNotSupportedText);
        m_error = kMediaNotSupportedText;
        return false;
    }

    bool WriteFailed(int code)
    {
        m_error = WriteFailedText(code);
        return false;
    }

    std::string m_uniqueId;
    std::string m_productId;
    std::string m_error;
    // Set by Initialize and AcquireDrive only: 0 after a successful Initialize, a failure code
    // otherwise. Burn reports its failures through m_error instead.
    int m_result = 0;
    bool m_initialized = false;
    bool m_canWriteData = false;
    bool m_held = false;
    // Non-null while m_held is true; AcquireDrive and ReleaseDrive change the two together.
    DriveInfos m_infos;
};

// Refuses a disc that is not blank, builds a disc with one session and one data track fed from the
// image, checks the plan, then starts the write and polls it until the drive is idle. Progress
// goes to the sink from the calling thread, which stays blocked throughout.
bool LibburnRecorder::Burn(DiscImageStream& image, IDiscRecordingSink& sink, const std::atomic<bool>& cancel)
{
    if (!m_held) {
        return false;
    }
    burn::burn_drive* drive = Drive();
    sink.OnImapiUpdate(kActionValidatingMedia, burn_progress_t{});
    if (burn::burn_disc_get_status(drive) != burn::BURN_DISC_BLANK) {
        return MediaNotSupported(sink, "the disc is not blank");
    }

    // libburn counts references to these objects, and adding one to another takes a reference of
    // its own. Each smart pointer therefore drops only the reference made here, on early returns
    // too.
    DiscPtr disc(burn::burn_disc_create());
    SessionPtr session(burn::burn_session_create());
    TrackPtr track(burn::burn_track_create());
    if (!disc || !session || !track || !burn::burn_disc_add_session(disc.get(), session.get(), BURN_POS_END)) {
        return WriteFailed(LogLibburnMessages(kUnspecifiedFailure));
    }
    // No extra zeros before or after the data; the 1 has a last, partly filled sector padded with
    // zeros.
    burn::burn_track_define_data(track.get(), 0, 0, 1, BURN_MODE1);
    auto* imageSource = static_cast<burn::burn_source*>(DiscImageSectorSource(image));
    // Buffers 2048 chunks of 2048 bytes, 4 MiB in all, between the image stream and the drive, to
    // bridge short stalls in reading the image.
    SourcePtr fifo(burn::burn_fifo_source_new(imageSource, 2048, 2048, 0));
    if (!fifo || burn::burn_track_set_source(track.get(), fifo.get()) != burn::BURN_SOURCE_OK ||
        !burn::burn_session_add_track(session.get(), track.get(), BURN_POS_END)) {
        return WriteFailed(LogLibburnMessages(kUnspecifiedFailure));
    }

    WriteOptsPtr options(burn::burn_write_opts_new(drive));
    if (!options) {
        return WriteFailed(LogLibburnMessages(kUnspecifiedFailure));
    }
    // One session, and the disc is closed after it.
    burn::burn_write_opts_set_multi(options.get(), 0);
    // Lets the drive pause when its data runs dry instead of spoiling the disc, where drive and
    // media support that.
    burn::burn_write_opts_set_underrun_proof(options.get(), 1);
    std::vector<char> reasons(BURN_REASONS_LEN, '\0');
    // The order matters: the precheck examines the write type that the first call has just
    // selected, and is skipped if none fits. Nothing has been written at this point, so a refusal
    // leaves the disc blank.
    if (burn::burn_write_opts_auto_write_type(options.get(), disc.get(), reasons.data(), 0) == burn::BURN_WRITE_NONE ||
        burn::burn_precheck_write(options.get(), disc.get(), reasons.data(), 0) <= 0) {
        return MediaNotSupported(sink, reasons.data());
    }

    const std::int64_t imageSectors = image.SectorCount();
    const auto started = std::chrono::steady_clock::now();
    // Returns at once, and libburn writes in a thread of its own. The disc, track, fifo and
    // options must outlive that thread, so the loop below may be left only when the drive is idle.
    burn::burn_disc_write(options.get(), disc.get());
    bool cancelled = false;
    burn_progress_t last{};
    for (;;) {
        burn::burn_progress progress{};
        const auto status = burn::burn_drive_get_status(drive, &progress);
        if (status == burn::BURN_DRIVE_IDLE) {
            break;
        }
        // The cancel call is sent once. The loop then keeps polling, because the drive needs time
        // to wind down and must not be released while busy.
        if (cancel.load() && !cancelled) {
            cancelled = true;
            burn::burn_drive_cancel(drive);
        }
        const int action = WriteAction(status);
        if (action >= 0) {
            burn_progress_t record{};
            if (action == kActionWritingData || action == kActionFinalization) {
                const auto elapsed =
                    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
                        .count();
                // Until libburn reports its own sector total, the image size stands in for it.
                // Capping written at that total keeps the remaining time from turning negative.
                const std::int64_t total = progress.sectors > 0 ? progress.sectors : imageSectors;
                const std::int64_t written = std::min<std::int64_t>(progress.sector, total);
                record.elapsedTime = static_cast<std::int32_t>(elapsed);
                // Assumes the average speed so far will hold: 90000 of 360000 sectors in 60 s
                // leaves 60 * 270000 / 90000 = 180 s, for a total of 240 s. With nothing written
                // the result is 0, which also avoids dividing by zero.
                record.remainingTime =
                    written > 0 ? static_cast<std::int32_t>(elapsed * (total - written) / written) : 0;
                record.totalTime = record.elapsedTime + record.remainingTime;
                // Finalisation events carry times only; their sector and buffer fields stay zero,
                // and they do not replace the last writing record.
                if (action == kActionWritingData) {
                    record.startLba = progress.start_sector;
                    record.sectorCount = static_cast<std::int32_t>(total);
                    record.lastWrittenLba = static_cast<std::int32_t>(progress.start_sector + written);
                    record.lastReadLba = record.lastWrittenLba;
                    record.totalSystemBuffer = static_cast<std::int32_t>(progress.buffer_capacity);
                    record.freeSystemBuffer = static_cast<std::int32_t>(progress.buffer_available);
                    record.usedSystemBuffer =
                        static_cast<std::int32_t>(progress.buffer_capacity - progress.buffer_available);
                    last = record;
                }
            }
            sink.OnImapiUpdate(action, record);
        }
        std::this_thread::sleep_for(kPollInterval);
    }

    // The flag is read again because a request can arrive after the loop's last check. Such a late
    // cancel makes the burn count as failed even if the drive wrote well.
    if (cancelled || cancel.load() || !burn::burn_drive_wrote_well(drive)) {
        return WriteFailed(LogLibburnMessages(kUnspecifiedFailure));
    }
    // Empties the queue after a success too, so that old messages are not taken for the cause of a
    // later failure.
    LogLibburnMessages(0);
    // The write has ended well: every sector of the image is on the disc.
    if (last.sectorCount == 0 || last.lastWrittenLba - last.startLba < last.sectorCount) {
        // Polling can miss the end of the write. If the last event showed 359000 of 360000
        // sectors, this one brings the sink to 360000; if no writing event was sent at all, it
        // starts from a zeroed record.
        burn_progress_t done = last;
        done.sectorCount = static_cast<std::int32_t>(imageSectors);
        done.lastWrittenLba = done.startLba + done.sectorCount;
        done.lastReadLba = done.lastWrittenLba;
        sink.OnImapiUpdate(kActionWritingData, done);
    }
    sink.OnImapiUpdate(kActionCompleted, burn_progress_t{});
    return true;
}

// Keeps the list of drive addresses that GetTotalDevices builds and GetDeviceUniqueID reads by
// index, so the count has to be asked for first. Recorders are created without a drive and receive
// their address through Initialize.
class LibburnDiscMaster : public IDiscMaster {
public:
    explicit LibburnDiscMaster(std::string driveAddress) : m_driveAddress(std::move(driveAddress)) {}

    bool Initialize() override
    {
        m_error.clear();
        if (!InitLibburnOnce()) {
            m_error = "There were no writable devices detected!";
            return false;
        }
        return true;
    }

    int GetTotalDevices() override
    {
        m_error.clear();
        // The list is rebuilt on each call, so an index obtained before may afterwards name
        // another drive or none.
        m_addresses.clear();
        if (!InitLibburnOnce()) {
            return 0;
        }
        // A fixed address replaces the scan and is reported without a check; whether that drive
        // can be had shows only when a recorder is initialised with it.
        if (!m_driveAddress.empty()) {
            m_addresses.push_back(m_driveAddress);
            return 1;
        }
        // Scanning locks every drive it finds; each is given back at once.
        const std::lock_guard lock(LibburnMutex());
        burn::burn_drive_info* infos = nullptr;
        unsigned int count = 0;
        int result = 0;
        // Zero means the scan is still running, so the same call is repeated until it yields a
        // positive or negative result. The mutex stays locked meanwhile, which keeps grabs out.
        while ((result = burn::burn_drive_scan(&infos, &count)) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (result < 0) {
            m_error = "IDiscMaster2->get_Count failed! - Error:0x" + Hex08(LogLibburnMessages(kUnspecifiedFailure));
            if (infos) {
                burn::burn_drive_info_free(infos);
            }
            return 0;
        }
        for (unsigned int index = 0; index < count; ++index) {
            char address[BURN_DRIVE_ADR_LEN] = {};
            // The address has to be copied before the entry is forgotten. A drive whose address
            // cannot be read is left out of the list but still given back, so the returned count
            // can be lower than the number found.
            if (burn::burn_drive_get_adr(&infos[index], address) > 0) {
                m_addresses.emplace_back(address);
            }
            burn::burn_drive_info_forget(&infos[index], 0);
        }
        if (infos) {
            burn::burn_drive_info_free(infos);
        }
        return static_cast<int>(m_addresses.size());
    }

    std::string GetDeviceUniqueID(int index) override
    {
        if (index < 0 || index >= static_cast<int>(m_addresses.size())) {
            m_error =
                "IDiscMaster2->get_Item(" + std::to_string(index) + ") failed! - Error:0x" + Hex08(kUnspecifiedFailure);
            return "";
        }
        return m_addresses[static_cast<std::size_t>(index)];
    }

    std::string GetErrorMessage() const override { return m_error; }
    std::unique_ptr<IDiscRecorder> CreateRecorder() override { return std::make_unique<LibburnRecorder>(); }

private:
    // Empty means that drives are looked for by scanning.
    std::string m_driveAddress;
    std::vector<std::string> m_addresses;
    std::string m_error;
};

} // namespace

// A given address takes precedence over the environment variable. If both are empty, the master
// scans for drives.
std::unique_ptr<IDiscMaster> CreateDiscMaster(const std::string& driveAddress)
{
    std::string address = driveAddress;
    if (address.empty()) {
        if (const char* fromEnvironment = std::getenv(kDriveVariable)) {
            address = fromEnvironment;
        }
    }
    return std::make_unique<LibburnDiscMaster>(address);
}

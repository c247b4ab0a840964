/*
 * Checks the typed session properties and passes accepted values on in widening steps: Store keeps
 * them for the window, Apply also hands them to the running service, and Save also writes them to
 * the settings file. Reload goes the other way, from the file through the running options into the
 * window's values. The study list is read under DatabaseLock, which a removal holds as well, so
 * listing can wait for one. A removal runs on a single worker thread, whose running flag is
 * guarded by m_removeMutex.
 */
#include "service/status/StatusController.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "common/database/Query.h"
#include "service/ProcessState.h"
#include "service/studies/StudyCleanup.h"

#include <charconv>

namespace {

// The window's message for a field that is not a whole number in its range.
std::string RangeMessage(int low, int high)
{
    return "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
}

const char* const kNotANumberMessage = "Please enter an integer.";

// Checks one field: a whole number (blanks around it allowed) within low..high. Gives the message to show,
// empty when the value was accepted.
std::string CheckField(const std::string& text, int low, int high, int& value)
{
    // Only spaces are trimmed; a tab or a leading plus sign makes the text no number.
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return kNotANumberMessage;
    const char* first = text.data() + begin;
    const char* last = text.data() + text.find_last_not_of(' ') + 1;
    long long number = 0;
    auto [ptr, error] = std::from_chars(first, last, number);
    // The whole text must be consumed: "12.5" stops at the point and is no number, while a run of
    // thirty digits is consumed but overflows, so it gets the range message below.
    if (ptr != last || (error != std::errc() && error != std::errc::result_out_of_range))
        return kNotANumberMessage;
    if (error == std::errc::result_out_of_range || number < low || number > high)
        return RangeMessage(low, high);
    // Written only on success, so a refused field leaves the caller's value as it was. The cast
    // cannot overflow because low and high are ints themselves.
    value = static_cast<int>(number);
    return {};
}

// The clean-up thread reads OptionKeepHours anew on each pass, so a changed keep time counts from
// its next pass.
void SetRunningOptions(const SessionProperties& values)
{
    OptionKeepHours = values.keepHours;
    OptionOnCallSeconds = values.onCallSeconds;
    OptionCacheUncompressed = values.cacheUncompressed;
}

} // namespace

std::array<std::string, 5> StudyListCells(const StudyListRow& row)
{
    return {row.patientId, row.patientName, row.studyDate, row.prefetchDate, row.progress};
}

// With 781 pixels available, the minimum widths add up to 680 and 101 are left over. PID gets 101
// * 120 / 300 = 40, Name gets 101 - 40 = 61, and the widths 160, 241, 150, 150 and 80 add up to
// 781 again.
std::array<int, 5> StudyListColumnWidths(int available)
{
    std::array<int, 5> widths{};
    int least = 0;
    int growing = 0;
    for (std::size_t i = 0; i < kStudyListColumns.size(); ++i) {
        widths[i] = kStudyListColumns[i].width;
        least += widths[i];
        if (kStudyListColumns[i].grows)
            growing += widths[i];
    }
    const int extra = available - least;
    if (extra <= 0 || growing == 0)
        return widths;
    // Each growing column takes its share of the total so far, so rounding leaves no pixel over.
    int sharedSoFar = 0;
    int growingSoFar = 0;
    for (std::size_t i = 0; i < kStudyListColumns.size(); ++i) {
        if (!kStudyListColumns[i].grows)
            continue;
        growingSoFar += kStudyListColumns[i].width;
        const int share = static_cast<int>(static_cast<long long>(extra) * growingSoFar / growing) - sharedSoFar;
        widths[i] += share;
        sharedSoFar += share;
    }
    return widths;
}

CStatusController::CStatusController(CTarnViewerLocalSettings& settings) : m_settings(settings)
{
    // Taken from the running options rather than the settings document, so the window starts with
    // the values the service really uses.
    m_values.keepHours = OptionKeepHours;
    m_values.onCallSeconds = OptionOnCallSeconds;
    m_values.cacheUncompressed = OptionCacheUncompressed;
}

CStatusController::~CStatusController()
{
    // The worker uses this object's members, and destroying a std::thread that is still joinable
    // would end the process.
    JoinRemoveWorker();
}

std::vector<StudyListRow> CStatusController::ListStudies() const
{
    std::vector<StudyListRow> rows;
    if (!PrefetchDatabase)
        return rows;
    try {
        std::lock_guard lock(DatabaseLock);
        Query query(*PrefetchDatabase);
        // The getstr indexes below follow this column order, so both must change together.
        if (!query.get_result("select stuid,sdate,pid,pname,dt,progress from tarn_studies"))
            TARN_THROW("Unable to read the study list: " + query.GetError());
        while (query.fetch_row()) {
            StudyListRow row;
            row.studyUid = query.getstr(0);
            row.studyDate = query.getstr(1);
            row.patientId = query.getstr(2);
            row.patientName = query.getstr(3);
            row.prefetchDate = query.getstr(4);
            row.progress = query.getstr(5);
            rows.push_back(std::move(row));
        }
        query.free_result();
    } catch (...) {
        // Rows read before the failure are still returned.
        LogCurrentException();
    }
    return rows;
}

// The values count only when ok is set: if keep hours fail, the on-call seconds are already the
// typed ones while the rest are defaults.
SessionCheck CStatusController::Check(const SessionPropertiesInput& input)
{
    SessionCheck check;
    check.message = CheckField(input.onCallSeconds, kMinOnCallSeconds, kMaxOnCallSeconds, check.values.onCallSeconds);
    if (!check.message.empty()) {
        check.field = SessionField::OnCallSeconds;
        return check;
    }
    check.message = CheckField(input.keepHours, kMinKeepHours, kMaxKeepHours, check.values.keepHours);
    if (!check.message.empty()) {
        check.field = SessionField::KeepHours;
        return check;
    }
    check.values.cacheUncompressed = input.cacheUncompressed;
    check.ok = true;
    return check;
}

SessionCheck CStatusController::Store(const SessionPropertiesInput& input)
{
    SessionCheck check = Check(input);
    if (check.ok)
        m_values = check.values;
    return check;
}

SessionCheck CStatusController::Apply(const SessionPropertiesInput& input)
{
    SessionCheck check = Store(input);
    if (check.ok)
        SetRunningOptions(m_values);
    return check;
}

SaveOutcome CStatusController::Save(const SessionPropertiesInput& input, SessionCheck* checkOut)
{
    SessionCheck check = Apply(input);
    if (checkOut)
        *checkOut = check;
    if (!check.ok)
        return SaveOutcome::Refused;
    // Written into the document first, as SaveViewerSettings takes the values from there. If
    // writing the file then fails, the window and the running service keep the new values.
    m_settings.KeepCache(m_values.keepHours);
    m_settings.CheckOnCall(m_values.onCallSeconds);
    m_settings.CacheUncompressed(m_values.cacheUncompressed ? 1 : 0);
    return SaveViewerSettings(m_settings) ? SaveOutcome::Saved : SaveOutcome::WriteFailed;
}

bool CStatusController::Reload()
{
    if (!LoadViewerSettings(m_settings))
        return false;
    // Clamping happens here, so the values are copied back from the options afterwards: 500 keep
    // hours in the file show as 240 in the window.
    ApplySessionOptions(m_settings);
    m_values.keepHours = OptionKeepHours;
    m_values.onCallSeconds = OptionOnCallSeconds;
    m_values.cacheUncompressed = OptionCacheUncompressed;
    return true;
}

void CStatusController::RemoveStudies(const std::vector<std::string>& studyUids)
{
    // An empty list would mean "every expired study" to the clean-up.
    if (!studyUids.empty())
        PurgeOldStudies(studyUids);
}

// The callback runs on the worker thread itself, so it must neither start another removal nor
// destroy this controller: both would join the thread from within.
bool CStatusController::StartRemove(std::vector<std::string> studyUids, std::function<void()> whenDone)
{
    if (studyUids.empty())
        return false;
    {
        std::lock_guard lock(m_removeMutex);
        if (m_removeRunning)
            return false;
        // Set before the thread exists, so a second call is refused from this moment on.
        m_removeRunning = true;
    }
    JoinRemoveWorker(); // the previous worker has finished its work; only its thread is left
    m_removeWorker = std::thread([this, uids = std::move(studyUids), done = std::move(whenDone)] {
        try {
            RemoveStudies(uids);
        } catch (...) {
            LogCurrentException();
        }
        {
            std::lock_guard lock(m_removeMutex);
            // Cleared before the callback, which therefore sees RemoveRunning() as false. The lock
            // is released first because RemoveRunning() takes the same mutex.
            m_removeRunning = false;
        }
        if (done)
            done();
    });
    return true;
}

bool CStatusController::RemoveRunning() const
{
    std::lock_guard lock(m_removeMutex);
    return m_removeRunning;
}

void CStatusController::JoinRemoveWorker()
{
    if (m_removeWorker.joinable())
        m_removeWorker.join();
}

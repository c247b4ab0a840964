/*
 * Works through the listed URLs in passes: a due URL is fetched, its XML is split into studies,
 * and each study's images become rows in one transaction. The bool results carry one question
 * upward, whether the URL is finished with, and PrefetchPass turns the answer into deleting the
 * row or scheduling a retry. DatabaseLock is taken for reading the list, storing a study and
 * deleting a row, but not for the download. Interruption is passed on past the catch-all handlers
 * until it ends the thread.
 */
#include "service/prefetch/PrefetchThread.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "common/database/Transaction.h"
#include "common/xml/XMLTree.h"
#include "service/ProcessState.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"
#include "service/prefetch/PrefetchRetries.h"
#include "service/url/LoadURI.h"

#include <algorithm>
#include <boost/thread/thread.hpp>
#include <map>
#include <set>

namespace {

std::string RequiredAttribute(const xmlcc::Element& element, const char* name, const char* missingText)
{
    xmlcc::AttributePtr attribute = element.FindAttribute(name);
    if (!attribute)
        TARN_THROW(missingText);
    return attribute->GetValue();
}

std::string PatientName(const xmlcc::Element& study)
{
    if (xmlcc::AttributePtr attribute = study.FindAttribute("pname"))
        return attribute->GetValue();
    if (xmlcc::ElementPtr child = study.FindChild("pname"))
        return child->GetText();
    TARN_THROW("Missing Patient Name Attribute");
}

// Inserts one image row; when the image is known already, says whether the rest of the study is skipped.
enum class ImageOutcome { Next, StudyKnown };

// Tries the insert first and looks the uid up only when that fails. The progress of the row found
// then decides: a negative one is reset and the study goes on, while 0 or more ends the study.
ImageOutcome InsertImage(Query& query, const Study& study, const DImage& image, const std::string& seriesUid,
                         const std::string& patientName)
{
    const bool inserted =
        query.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                      "values(?,?,?,?,?,?,?,'',CURRENT_TIMESTAMP,0,?)",
                      {image.sopUid, seriesUid, study.studyUid, study.studyDate, study.patientId, patientName,
                       image.GetURL(), std::int64_t{study.stat ? 1 : 0}});
    if (inserted)
        return ImageOutcome::Next;

    bool found = false;
    int progress = 0;
    if (query.get_result("select progress from tarn_images where uid = ?", {image.sopUid}) && query.fetch_row()) {
        found = true;
        progress = query.getval(0);
    }
    query.free_result();
    if (!found) {
        LogMessage("ERROR: Inserting Image into Images Table [%s]", LogPrintable(image.sopUid).c_str());
        LogMessage("ERROR: SQLiteError [%s]", query.GetError().c_str());
        return ImageOutcome::Next;
    }
    // Only progress and patient id are rewritten; the row keeps its other columns, such as url and
    // pname, as they were first stored.
    if (progress < 0) {
        if (!query.execute("update tarn_images set progress = 0, pid = ? where uid = ?",
                           {study.patientId, image.sopUid}))
            LogMessage("ERROR: Reseting Progress");
        return ImageOutcome::Next;
    }
    return ImageOutcome::StudyKnown;
}

// Inserts one study's rows in one transaction under DatabaseLock; a study whose attributes are missing
// throws and leaves nothing. False when the rows could not be stored (the transaction is rolled back).
bool InsertStudy(const xmlcc::Element& studyElement, const std::string& baseUrl)
{
    // Declared before the transaction, so it is released after it: when a missing attribute
    // throws, the rollback still runs under the lock.
    std::lock_guard lock(DatabaseLock);
    // PrefetchDatabase must not be null here. Within a pass that holds, because ListedUrls gives
    // no URLs without a database.
    Transaction transaction(*PrefetchDatabase);
    const std::string patientId = RequiredAttribute(studyElement, "pid", "Missing Patient ID");
    const std::string studyUid = RequiredAttribute(studyElement, "uid", "Missing StudyUID Attribute");
    // Stands after the uid is read because the log line names the study; a study without pid or
    // uid throws before this check.
    if (!transaction.Begun()) {
        LogMessage("ERROR: Unable to begin storing study [%s]", LogPrintable(studyUid).c_str());
        return false;
    }
    std::string patientName = PatientName(studyElement);
    auto study = std::make_shared<Study>(patientId, studyUid, baseUrl);
    study->studyDate = RequiredAttribute(studyElement, "sdate", "Missing Study Date Attribute");
    if (xmlcc::AttributePtr stat = studyElement.FindAttribute("stat"))
        study->stat = stat->GetValue() == "1";
    // O'Neil is stored as O`Neil; the other values are not altered here.
    std::replace(patientName.begin(), patientName.end(), '\'', '`');

    // The lambda lets one return leave both loops. Rows inserted before that point are still
    // committed: with images A new, B known at progress 0 and C new, A is stored and C is not
    // reached.
    [&] {
        for (const xmlcc::ElementPtr& seriesElement : studyElement.GetChildren("series")) {
            auto series = std::make_shared<Series>(
                study, RequiredAttribute(*seriesElement, "uid", "Missing SeriesUID Attribute"));
            for (const xmlcc::ElementPtr& imageElement : seriesElement->GetChildren("image")) {
                DImage image(series, RequiredAttribute(*imageElement, "uid", "Missing ImageUID Attribute"));
                if (InsertImage(transaction.GetQuery(), *study, image, series->seriesUid, patientName) ==
                    ImageOutcome::StudyKnown)
                    return;
            }
        }
    }();
    if (!transaction.Commit()) {
        LogMessage("ERROR: Unable to store the images of study [%s]", LogPrintable(studyUid).c_str());
        return false;
    }
    // Comes after the commit, so that whoever is woken can find the new rows; a failed commit
    // wakes nobody.
    LoadWake.Notify();
    return true;
}

} // namespace

bool ParseXML(const std::string& text)
{
    // Once false it stays false. InsertStudy stands to the left of && in the loop, so that it
    // still runs for the studies after a failed one.
    bool stored = true;
    try {
        xmlcc::XMLTree document;
        if (!document.Parse(text)) {
            LogMessage("ERROR: BAD XML\n%s", LogExcerpt(text).c_str());
            return true;
        }
        xmlcc::ElementPtr root = document.GetRoot();
        if (!root || root->GetName() != "tarnprefetch")
            return true;
        const xmlcc::ElementList studies = root->GetChildren("study");
        xmlcc::AttributePtr baseUrl = root->FindAttribute("url");
        if (!baseUrl)
            TARN_THROW("Missing URL Attribute");
        // A study the database could not take does not keep the others from being stored.
        for (const xmlcc::ElementPtr& study : studies)
            stored = InsertStudy(*study, baseUrl->GetValue()) && stored;
    } catch (const boost::thread_interrupted&) {
        // Without this handler the catch-all below would swallow the interruption and the thread
        // would go on running.
        throw;
    } catch (...) {
        LogCurrentException();
    }
    return stored;
}

bool LoadPrefetchList(const std::string& url)
{
    try {
        std::vector<unsigned char> buffer;
        int status = 0;
        bool tooLarge = false;
        if (!LoadURI(url, buffer, DefaultHttpClient(), &status, &tooLarge)) {
            LogMessage("ERROR: Loading URL %s", LogPrintable(url).c_str());
            return tooLarge;
        }
        // The server's own failure says nothing about the list: its page is no answer.
        if (status >= 500) {
            LogMessage("ERROR: Loading URL %s [HTTP status %d]", LogPrintable(url).c_str(), status);
            return false;
        }
        // A status below 500 is judged by its body alone: the page of a 404 goes to ParseXML too
        // and, being no prefetch list, finishes the URL.
        const std::string text(buffer.begin(), buffer.end());
        if (text == "off")
            return true;
        return ParseXML(text);
    } catch (const boost::thread_interrupted&) {
        throw;
    } catch (...) {
        LogCurrentException();
        return false;
    }
}

namespace {

// Copies the list out, so that the lock is not held while documents are loaded. The map is empty
// without a database or when the query fails.
std::map<std::int64_t, std::string> ListedUrls()
{
    std::map<std::int64_t, std::string> urls;
    if (!PrefetchDatabase)
        return urls;
    std::lock_guard lock(DatabaseLock);
    Query query(*PrefetchDatabase);
    if (query.get_result("select id,url from tarn_urllist")) {
        while (query.fetch_row())
            urls[query.getval(0)] = query.getstr(1);
    }
    query.free_result();
    return urls;
}

// A failed delete is only logged. The row then stays listed with its retry entry already gone, so
// the next pass loads the URL again.
void DeleteListedUrl(std::int64_t id)
{
    std::lock_guard lock(DatabaseLock);
    Query query(*PrefetchDatabase);
    if (!query.execute("delete from tarn_urllist where id = ?", {id}))
        LogMessage("ERROR: SQLiteError [%s]", query.GetError().c_str());
}

} // namespace

void PrefetchPass(CPrefetchRetries& retries)
{
    const std::map<std::int64_t, std::string> urls = ListedUrls();
    std::set<std::int64_t> ids;
    for (const auto& item : urls)
        ids.insert(item.first);
    retries.KeepOnly(ids);
    for (const auto& [id, url] : urls) {
        // The clock is read anew here and again after the load, so a wait runs from the end of the
        // failed attempt: a first load begun at 12:00:00 that fails at 12:00:30 is due at
        // 12:00:40.
        if (!retries.Due(id, url, CPrefetchRetries::Clock::now()))
            continue;
        if (LoadPrefetchList(url)) {
            retries.Forget(id);
        } else if (retries.Failed(id, url, CPrefetchRetries::Clock::now())) {
            LogMessage("WARNING: Loading XML from URL [%s] failed %d times, trying again later",
                       LogPrintable(url).c_str(), retries.Attempts(id, url));
            // Skips the delete below; the row must stay listed, or KeepOnly would drop its count
            // in the next pass.
            continue;
        } else {
            // Failed has erased the entry by now and Attempts would give 0, so the constant
            // supplies the number.
            LogMessage("ERROR: Loading XML from URL [%s] failed %d times, giving up", LogPrintable(url).c_str(),
                       CPrefetchRetries::kMaxAttempts);
        }
        DeleteListedUrl(id);
    }
}

void PrefetchThread()
{
    SetThreadName("PrefetchThread");
    // Lives outside the loop, so that counts and waits carry over from one pass to the next.
    CPrefetchRetries retries;
    try {
        while (!boost::this_thread::interruption_requested()) {
            try {
                PrefetchPass(retries);
            } catch (const boost::thread_interrupted&) {
                throw;
            } catch (...) {
                LogCurrentException();
            }
            // Due times are checked only during a pass, so a retry can start some 5 seconds late,
            // plus the time other URLs take to load.
            PrefetchWake.WaitFor(std::chrono::milliseconds(5000));
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        LogCurrentException();
    }
    LogMessage("INFO: Manual List Fetch Thread END");
}

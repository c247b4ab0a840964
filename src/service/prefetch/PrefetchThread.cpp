#include "service/prefetch/PrefetchThread.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "common/database/Query.h"
#include "common/xml/XMLTree.h"
#include "service/ProcessState.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"
#include "service/url/LoadURI.h"

#include <algorithm>
#include <boost/thread/thread.hpp>
#include <map>

namespace {

// A study's rows are inserted in one transaction; leaving early rolls it back and frees DatabaseLock.
class StudyTransaction {
public:
    StudyTransaction() : m_lock(DatabaseLock), m_query(*PrefetchDatabase) { m_query.execute("BEGIN TRANSACTION;"); }
    ~StudyTransaction()
    {
        if (!m_committed)
            m_query.execute("ROLLBACK;");
    }
    StudyTransaction(const StudyTransaction&) = delete;
    StudyTransaction& operator=(const StudyTransaction&) = delete;

    Query& GetQuery() { return m_query; }
    void Commit()
    {
        m_query.execute("COMMIT;");
        m_committed = true;
        LoadWake.Notify();
    }

private:
    std::lock_guard<std::mutex> m_lock;
    Query m_query;
    bool m_committed = false;
};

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

ImageOutcome InsertImage(Query& query, const Study& study, const DImage& image, const std::string& seriesUid,
                         const std::string& patientName)
{
    const bool inserted = query.execute(
        "insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
        "values(?,?,?,?,?,?,?,'',CURRENT_TIMESTAMP,0,?)",
        {image.sopUid, seriesUid, study.studyUid, study.studyDate, study.patientId, patientName, image.GetURL(),
         std::int64_t{study.stat ? 1 : 0}});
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
        LogMessage("ERROR: Inserting Image into Images Table [%s]", image.sopUid.c_str());
        LogMessage("ERROR: SQLiteError [%s]", query.GetError().c_str());
        return ImageOutcome::Next;
    }
    if (progress < 0) {
        if (!query.execute("update tarn_images set progress = 0, pid = ? where uid = ?", {study.patientId, image.sopUid}))
            LogMessage("ERROR: Reseting Progress");
        return ImageOutcome::Next;
    }
    return ImageOutcome::StudyKnown;
}

void InsertStudy(const xmlcc::Element& studyElement, const std::string& baseUrl)
{
    StudyTransaction transaction;
    const std::string patientId = RequiredAttribute(studyElement, "pid", "Missing Patient ID");
    const std::string studyUid = RequiredAttribute(studyElement, "uid", "Missing StudyUID Attribute");
    std::string patientName = PatientName(studyElement);
    auto study = std::make_shared<Study>(patientId, studyUid, baseUrl);
    study->studyDate = RequiredAttribute(studyElement, "sdate", "Missing Study Date Attribute");
    if (xmlcc::AttributePtr stat = studyElement.FindAttribute("stat"))
        study->stat = stat->GetValue() == "1";
    std::replace(patientName.begin(), patientName.end(), '\'', '`');

    for (const xmlcc::ElementPtr& seriesElement : studyElement.GetChildren("series")) {
        auto series = std::make_shared<Series>(
            study, RequiredAttribute(*seriesElement, "uid", "Missing SeriesUID Attribute"));
        for (const xmlcc::ElementPtr& imageElement : seriesElement->GetChildren("image")) {
            DImage image(series, RequiredAttribute(*imageElement, "uid", "Missing ImageUID Attribute"));
            if (InsertImage(transaction.GetQuery(), *study, image, series->seriesUid, patientName) ==
                ImageOutcome::StudyKnown) {
                transaction.Commit();
                return;
            }
        }
    }
    transaction.Commit();
}

} // namespace

bool ParseXML(const std::string& text)
{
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
        for (const xmlcc::ElementPtr& study : studies)
            InsertStudy(*study, baseUrl->GetValue());
    } catch (const boost::thread_interrupted&) {
        throw;
    } catch (...) {
        LogCurrentException();
    }
    return true;
}

bool LoadPrefetchList(const std::string& url)
{
    try {
        std::vector<unsigned char> buffer;
        if (!LoadURI(url, buffer)) {
            LogMessage("ERROR: Loading URL %s", url.c_str());
            return false;
        }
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

void PrefetchThread()
{
    SetThreadName("PrefetchThread");
    try {
        while (!boost::this_thread::interruption_requested()) {
            try {
                std::map<std::int64_t, std::string> urls;
                if (PrefetchDatabase) {
                    std::lock_guard lock(DatabaseLock);
                    Query query(*PrefetchDatabase);
                    if (query.get_result("select id,url from tarn_urllist")) {
                        while (query.fetch_row())
                            urls[query.getval(0)] = query.getstr(1);
                    }
                    query.free_result();
                }
                for (const auto& [id, url] : urls) {
                    if (!LoadPrefetchList(url))
                        LogMessage("ERROR: Loading XML from URL [%s]", url.c_str());
                    std::lock_guard lock(DatabaseLock);
                    Query query(*PrefetchDatabase);
                    // Deleted whatever came of it: a URL is tried once.
                    if (!query.execute("delete from tarn_urllist where id = ?", {id}))
                        LogMessage("ERROR: SQLiteError [%s]", query.GetError().c_str());
                }
            } catch (const boost::thread_interrupted&) {
                throw;
            } catch (...) {
                LogCurrentException();
            }
            PrefetchWake.WaitFor(std::chrono::milliseconds(5000));
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        LogCurrentException();
    }
    LogMessage("INFO: Manual List Fetch Thread END");
}

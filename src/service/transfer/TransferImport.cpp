#include "service/transfer/TransferImport.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/database/Database.h"
#include "common/database/Query.h"
#include "common/transfer/RenameWithoutReplacing.h"
#include "dicom/FileMetaReader.h"
#include "service/ProcessState.h"
#include "service/cache/UncompressedCache.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"
#include "service/transfer/TransferFile.h"

#include <boost/format.hpp>
#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

namespace tags = mervok::tarn::tags;

// The whole import is one transaction under DatabaseLock. Leaving without a commit rolls it back and
// removes the cache files this import created, so no image is left in the cache without its row.
class ImportTransaction {
public:
    ImportTransaction() : m_lock(DatabaseLock)
    {
        if (!PrefetchDatabase)
            TARN_THROW("No database for the transfer import");
        m_query = std::make_unique<Query>(*PrefetchDatabase);
        m_query->execute("BEGIN TRANSACTION;");
    }
    ~ImportTransaction()
    {
        if (m_committed)
            return;
        m_query->execute("ROLLBACK;");
        for (const std::string& path : m_created)
            ::unlink(path.c_str());
    }
    ImportTransaction(const ImportTransaction&) = delete;
    ImportTransaction& operator=(const ImportTransaction&) = delete;

    Query& GetQuery() { return *m_query; }
    void Created(const std::string& path) { m_created.push_back(path); }
    void Commit()
    {
        m_query->execute("COMMIT;");
        m_committed = true;
    }

private:
    std::lock_guard<std::mutex> m_lock;
    std::unique_ptr<Query> m_query;
    std::vector<std::string> m_created;
    bool m_committed = false;
};

std::string DateText(const mervok::tarn::CElementList& list)
{
    const auto date = list.GetDate(tags::StudyDate);
    return (boost::format("%02d/%02d/%d") % (date ? date->month : 0) % (date ? date->day : 0) %
            (date ? date->year : 0))
        .str();
}

std::string NameText(const mervok::tarn::CElementList& list)
{
    const auto name = list.GetPersonName(tags::PatientName).value_or(mervok::tarn::PersonName{});
    return name.family + ", " + name.given + " " + name.middle;
}

// Stores one image; true when its file (`storedPath`) is in the cache and it counts as stored.
bool StoreImage(ImportTransaction& transaction, const TransferImageRecord& record,
                const std::vector<unsigned char>& bytes, std::string& storedPath)
{
    mervok::tarn::CElementList list;
    mervok::tarn::FileMetaInfo meta;
    if (!mervok::tarn::ReadFileMetaInfo(bytes.data(), bytes.size(), list, meta))
        return false;
    const std::string studyUid = list.GetText(tags::StudyInstanceUid).value_or("");
    const std::string sopUid = list.GetText(tags::SopInstanceUid).value_or("");

    // The cache layout is the model's: viewer cache, study folder, SOP file, each a plain name.
    auto study = std::make_shared<Study>(record.patientId.data(), studyUid, std::string());
    auto series = std::make_shared<Series>(study, record.seriesUid.data());
    const DImage image(series, sopUid);
    const std::string path = image.GetCacheFile();
    bool written = false;
    if (!path.empty()) {
        const bool existed = FileExists(path);
        try {
            written = WriteFile2(path, bytes.data(), bytes.size());
        } catch (...) {
            LogCurrentException();
        }
        if (written && !existed)
            transaction.Created(path);
    }
    if (!written) {
        LogMessage("ERROR: Unable to save image to %s",
                   path.empty() ? (ViewerCacheFolder + studyUid + "/" + sopUid).c_str() : path.c_str());
        return false;
    }
    // A row that cannot be added (the image has one already) is reported by the database on standard
    // error; the image is in the cache all the same.
    transaction.GetQuery().execute(
        "insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
        "values(?,?,?,?,?,?,'','',CURRENT_TIMESTAMP,100,0)",
        {std::string(record.sopUid.data()), std::string(record.seriesUid.data()), std::string(record.studyUid.data()),
         DateText(list), std::string(record.patientId.data()), NameText(list)});
    storedPath = path;
    return true;
}

} // namespace

TransferImportCounts ImportTransferFile(const std::string& path)
{
    TransferImportCounts counts;
    try {
        ImportTransaction transaction;
        LogMessage("INFO: Parsing File [%s]", path.c_str());
        CTransferFileReader reader(path);
        reader.ReadHeader();
        counts.expected = reader.Header().imagesExpected;
        TransferImageRecord record;
        std::vector<unsigned char> bytes;
        std::vector<std::string> stored;
        while (reader.NextImage(record, bytes)) {
            std::string storedPath;
            if (StoreImage(transaction, record, bytes, storedPath)) {
                ++counts.stored;
                stored.push_back(storedPath);
            }
            ++counts.processed;
        }
        transaction.Commit();
        // Only files that stay (their rows are committed) are rewritten uncompressed.
        if (OptionCacheUncompressed)
            for (const std::string& file : stored)
                UncompressedCachePool().Submit(file);
    } catch (...) {
        LogCurrentException();
        return counts;
    }
    counts.completed = true;
    LogMessage("INFO: Processed [%d]/[%d] of [%d] images in file", counts.processed, counts.stored, counts.expected);
    if (counts.stored == counts.expected) {
        if (::unlink(path.c_str()) != 0)
            LogMessage("ERROR: Unable to delete transfer file [%s]", path.c_str());
    } else if (!RenameWithoutReplacing(path, path + ".error")) {
        LogMessage("ERROR: Unable to rename transfer file [%s -> %s.error]", path.c_str(), path.c_str());
    }
    return counts;
}

void pproctarnxferV2_f(const std::string& path, const std::string& /*folder*/)
{
    ImportTransferFile(path);
}

#include "service/transfer/TransferImport.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/TempFileBeside.h"
#include "common/database/Database.h"
#include "common/database/Transaction.h"
#include "common/transfer/RenameWithoutReplacing.h"
#include "dicom/FileMetaReader.h"
#include "service/ProcessState.h"
#include "service/cache/UncompressedCache.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"
#include "service/transfer/TransferFile.h"

#include <algorithm>
#include <boost/format.hpp>
#include <boost/thread/thread.hpp>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

namespace tags = mervok::tarn::tags;

// The whole import is one transaction under DatabaseLock. Leaving without a successful commit rolls it back
// and removes the cache files this import created, so no image is left in the cache without its row.
class ImportTransaction {
public:
    explicit ImportTransaction(const std::string& path)
        : m_lock(DatabaseLock),
          m_database(PrefetchDatabase),
          m_path(path)
    {
        if (!m_database)
            TARN_THROW("No database for the transfer import");
        m_transaction.emplace(*m_database);
        if (!m_transaction->Begun())
            TARN_THROW(boost::format("Unable to begin the import of [%s]") % m_path);
    }
    ~ImportTransaction()
    {
        m_transaction.reset();
        if (!m_committed)
            RemoveCreated();
    }
    ImportTransaction(const ImportTransaction&) = delete;
    ImportTransaction& operator=(const ImportTransaction&) = delete;

    Query& GetQuery() { return m_transaction->GetQuery(); }
    void Created(const std::string& path) { m_created.push_back(path); }
    // Throws when the commit failed; the rows are rolled back and the created files removed by then.
    void Commit()
    {
        if (!m_transaction->Commit())
            TARN_THROW(boost::format("Unable to commit the import of [%s]") % m_path);
        m_committed = true;
    }

private:
    void RemoveCreated()
    {
        for (const std::string& path : m_created)
            if (::unlink(path.c_str()) != 0 && errno != ENOENT)
                LogMessage("ERROR: Unable to remove [%s] of an import that was rolled back", path.c_str());
    }

    std::lock_guard<std::mutex> m_lock;
    // The import keeps the database alive for as long as it runs.
    std::shared_ptr<Database> m_database;
    std::string m_path;
    std::optional<Transaction> m_transaction;
    std::vector<std::string> m_created;
    bool m_committed = false;
};

std::string DateText(const mervok::tarn::CElementList& list)
{
    const auto date = list.GetDate(tags::StudyDate);
    return (boost::format("%02d/%02d/%d") % (date ? date->month : 0) % (date ? date->day : 0) % (date ? date->year : 0))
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
    // The file is named by the image's own UIDs, the row by the record's. Were they to differ, the row would
    // name no file: removing its study would leave the file in the cache for ever, and the viewer would find
    // the image under a study its row does not name. Such an image is not stored; the transfer file then ends
    // as ".error", kept for inspection.
    if (studyUid != record.studyUid.data() || sopUid != record.sopUid.data()) {
        LogMessage("ERROR: Image [%s] of study [%s] not stored: the transfer record names image [%s] of study [%s]",
                   LogPrintable(sopUid).c_str(), LogPrintable(studyUid).c_str(),
                   LogPrintable(record.sopUid.data()).c_str(), LogPrintable(record.studyUid.data()).c_str());
        return false;
    }

    // The cache layout is the model's: viewer cache, study folder, SOP file, each a plain name.
    auto study = std::make_shared<Study>(record.patientId.data(), studyUid, std::string());
    auto series = std::make_shared<Series>(study, record.seriesUid.data());
    const DImage image(series, sopUid);
    const std::string path = image.GetCacheFile();
    bool written = false;
    if (!path.empty()) {
        const bool existed = FileExists(path);
        try {
            written = WriteFileAtomically(path, bytes.data(), bytes.size(), kOwnerOnlyFileMode);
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
    // An image that has its row already keeps it, and its file is in the cache all the same. Any other
    // failure (a full disk, a read-only database) ends the import: a file must not stay without its row.
    if (!transaction.GetQuery().execute(
            "insert or ignore into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
            "values(?,?,?,?,?,?,'','',CURRENT_TIMESTAMP,100,0)",
            {std::string(record.sopUid.data()), std::string(record.seriesUid.data()),
             std::string(record.studyUid.data()), DateText(list), std::string(record.patientId.data()),
             NameText(list)}))
        TARN_THROW(boost::format("Unable to add the row of image [%s]: %s") % sopUid %
                   transaction.GetQuery().GetError());
    storedPath = path;
    return true;
}

// A kill in the middle of an earlier attempt at the same file may have left the temporary file of an image
// it was writing; the image itself is in place now, so its leftover goes. One listing per study folder.
void RemoveLeftoverTemporaries(const std::vector<std::string>& stored)
{
    std::map<std::string, std::set<std::string>> namesByFolder;
    for (const std::string& path : stored) {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            namesByFolder[path.substr(0, slash)].insert(path.substr(slash + 1));
    }
    for (const auto& [folder, names] : namesByFolder) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string target = TempFileBeside::FinalNameOf(entry.path().filename().string());
            if (target.empty() || !names.contains(target))
                continue;
            std::error_code removeError;
            std::filesystem::remove(entry.path(), removeError);
        }
    }
}

// A transfer file that did not import whole is kept for inspection under ".error": no start imports it again,
// and the clean-up removes it once it is older than the keep time.
void KeepAsFailed(const std::string& path)
{
    if (!RenameWithoutReplacing(path, path + ".error"))
        LogMessage("ERROR: Unable to rename transfer file [%s -> %s.error]", path.c_str(), path.c_str());
}

} // namespace

TransferImportCounts ImportTransferFile(const std::string& path)
{
    TransferImportCounts counts;
    // Set when the file itself cannot be read as a transfer (wrong magic, version or header, say a peer that
    // enciphered with another key): importing it again at the next start would fail the same way.
    bool unreadable = false;
    try {
        ImportTransaction transaction(path);
        LogMessage("INFO: Parsing File [%s]", path.c_str());
        std::optional<CTransferFileReader> reader;
        try {
            reader.emplace(path);
            reader->ReadHeader();
        } catch (...) {
            unreadable = true;
            throw;
        }
        counts.expected = reader->Header().imagesExpected;
        TransferImageRecord record;
        std::vector<unsigned char> bytes;
        std::vector<std::string> stored;
        while (reader->NextImage(record, bytes)) {
            // A shutdown rolls the import back here; the file stays and is imported at the next start.
            boost::this_thread::interruption_point();
            std::string storedPath;
            if (StoreImage(transaction, record, bytes, storedPath)) {
                ++counts.stored;
                stored.push_back(storedPath);
            }
            ++counts.processed;
        }
        transaction.Commit();
        RemoveLeftoverTemporaries(stored);
        // Only files that stay (their rows are committed) are rewritten uncompressed.
        if (OptionCacheUncompressed)
            for (const std::string& file : stored)
                UncompressedCachePool().Submit(file);
    } catch (const boost::thread_interrupted&) {
        LogMessage("INFO: Import of [%s] stopped, the file stays for the next start", path.c_str());
        throw;
    } catch (...) {
        LogCurrentException();
        if (unreadable)
            KeepAsFailed(path);
        return counts;
    }
    counts.completed = true;
    LogMessage("INFO: Processed [%d]/[%d] of [%d] images in file", counts.processed, counts.stored, counts.expected);
    if (counts.stored == counts.expected) {
        if (::unlink(path.c_str()) != 0)
            LogMessage("ERROR: Unable to delete transfer file [%s]", path.c_str());
    } else {
        KeepAsFailed(path);
    }
    return counts;
}

void ImportLeftoverTransferFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code typeError;
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(typeError) || name.ends_with(".incoming") || name.ends_with(".error"))
            continue;
        files.push_back(entry.path().string());
    }
    if (error && error != std::errc::no_such_file_or_directory)
        LogMessage("ERROR: Unable to list transfer files in [%s]: %s", folder.c_str(), error.message().c_str());
    std::sort(files.begin(), files.end());
    for (const std::string& path : files) {
        LogMessage("INFO: Importing transfer file left from an earlier run [%s]", path.c_str());
        ImportTransferFile(path);
    }
}

void pproctarnxferV2_f(const std::string& path, const std::string& /*folder*/)
{
    try {
        ImportTransferFile(path);
    } catch (const boost::thread_interrupted&) {
    }
}

#include "dicom/dicomdir/DicomDirExport.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "dicom/dicomdir/Anonymizer.h"
#include "dicom/dicomdir/ExportConversion.h"
#include "dicom/pixel/PixelData.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/Uid.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace mervok::tarn {

namespace {

namespace fs = std::filesystem;

constexpr const char* kBreastTomosynthesis = "1.2.840.10008.5.1.4.1.1.13.1.3";
// A DICOM File ID component holds at most 8 characters (and so does an ISO 9660 level 1 name).
constexpr std::size_t kMaxFileIdLength = 8;

std::string Text(const CElementList& list, DicomTag tag, std::size_t maxLength = 64)
{
    return list.GetText(tag, maxLength).value_or("");
}

std::string Format(const char* format, int value)
{
    return (boost::format(format) % value).str();
}

std::string ImageFileName(int seriesNumber, int imageNumber)
{
    return (boost::format("I%03d%04d") % seriesNumber % imageNumber).str();
}

// The first of the texts the image has, else the fallback: Type 1 keys of a record must not be empty.
std::string FirstPresent(const CElementList& list, std::initializer_list<DicomTag> candidates,
                         const std::string& fallback)
{
    for (DicomTag tag : candidates)
        if (auto text = list.GetText(tag, 64); text && !text->empty())
            return *text;
    return fallback;
}

std::string Today()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (boost::format("%04d%02d%02d") % (local.tm_year + 1900) % (local.tm_mon + 1) % local.tm_mday).str();
}

// Study Date and Study Time are required keys of a STUDY record: taken from the image, else from the nearest
// date and time it has, else the export's date and midnight.
std::string StudyDateKey(const CElementList& list)
{
    return FirstPresent(list, {tags::StudyDate, tags::SeriesDate, tags::AcquisitionDate, tags::ContentDate}, Today());
}

std::string StudyTimeKey(const CElementList& list)
{
    return FirstPresent(list, {tags::StudyTime, tags::SeriesTime, tags::AcquisitionTime, tags::ContentTime}, "000000");
}

// The rules of the record keys, by the kind of value they hold.
enum class RecordValue {
    Uid,      // at most 64 characters of digits and dots
    Text,     // one value: no backslash (the value separator); no control character but ESC (a character set change)
    LongText, // one value of free text: backslashes and line breaks (TAB, LF, FF, CR) allowed besides ESC
    Codes,    // several code values between backslashes, without control characters
};

// What the value breaks in a record, or nothing when it may go in as it is.
std::string RecordValueProblem(RecordValue kind, const std::string& value)
{
    constexpr std::size_t kMaxUidLength = 64;
    if (kind == RecordValue::Uid) {
        if (value.size() > kMaxUidLength)
            return "is longer than 64 characters";
        for (unsigned char c : value)
            if (!std::isdigit(c) && c != '.')
                return (boost::format("holds the character 0x%02x, which no UID has") % static_cast<int>(c)).str();
        return {};
    }
    for (unsigned char c : value) {
        if (c == '\\' && kind == RecordValue::Text)
            return "holds a backslash";
        const bool control = c < 0x20 || c == 0x7f;
        const bool allowed = (c == 0x1b && kind != RecordValue::Codes) ||
                             (kind == RecordValue::LongText && (c == '\t' || c == '\n' || c == '\f' || c == '\r'));
        if (control && !allowed)
            return (boost::format("holds the control character 0x%02x") % static_cast<int>(c)).str();
    }
    return {};
}

struct RecordKey {
    const char* name;
    RecordValue kind;
    std::string value;
};

// The first key of the image's records whose value breaks the record's rules: cut short it would no longer
// match the file, split at a backslash it would be two values, and a control character makes the DICOMDIR
// invalid. Texts the records take in part are judged on that part.
std::optional<std::pair<const char*, std::string>>
BrokenRecordKey(const TElemListDicomDir& state, const CElementList& list, const FileMetaInfo& meta,
                const std::string& patientId, const std::string& studyUid, const std::string& studyModality,
                const std::string& seriesModality)
{
    auto whole = [&](DicomTag tag) { return list.GetText(tag).value_or(""); };
    std::vector<RecordKey> keys = {
        {"Specific Character Set (0008,0005)", RecordValue::Codes, whole(tags::SpecificCharacterSet)},
        {"Patient's Name (0010,0010)", RecordValue::Text, Text(list, tags::PatientName, 324)},
        {"Patient ID (0010,0020)", RecordValue::Text, patientId.substr(0, 64)},
        {"Study Date (0008,0020)", RecordValue::Text, StudyDateKey(list)},
        {"Study Time (0008,0030)", RecordValue::Text, StudyTimeKey(list)},
        {"Accession Number (0008,0050)", RecordValue::Text, Text(list, tags::AccessionNumber, 16)},
        {"study modality", RecordValue::Text, studyModality.substr(0, 16)},
        {"Study Description (0008,1030)", RecordValue::Text, Text(list, tags::StudyDescription, 10240)},
        {"Study Instance UID (0020,000D)", RecordValue::Uid, studyUid},
        {"Study ID (0020,0010)", RecordValue::Text, Text(list, tags::StudyId, 16)},
        {"Study Comments (0032,4000)", RecordValue::LongText, Text(list, tags::StudyComments, 10240)},
        {"series modality", RecordValue::Text, seriesModality.substr(0, 16)},
        {"Series Description (0008,103E)", RecordValue::Text, Text(list, tags::SeriesDescription)},
        {"Series Instance UID (0020,000E)", RecordValue::Uid, whole(tags::SeriesInstanceUid)},
        {"SOP Class UID", RecordValue::Uid,
         meta.mediaStorageSopClass.empty() ? whole(tags::SopClassUid) : meta.mediaStorageSopClass},
        {"Transfer Syntax UID (0002,0010)", RecordValue::Uid, meta.transferSyntax},
        {"SOP Instance UID (0008,0018)", RecordValue::Uid, whole(tags::SopInstanceUid)},
    };
    if (state.mergeTomosynthesis) {
        keys.push_back({"Image Type (0008,0008)", RecordValue::Codes, whole(tags::ImageType)});
        keys.push_back({"Presentation Intent Type (0008,0068)", RecordValue::Text,
                        list.GetTextValue(tags::PresentationIntentType, 0).value_or("")});
    }
    for (const RecordKey& key : keys)
        if (std::string problem = RecordValueProblem(key.kind, key.value); !problem.empty())
            return std::make_pair(key.name, std::move(problem));
    return std::nullopt;
}

void CopyCharacterSet(const CElementList& image, CElementList& record)
{
    if (auto charset = image.GetText(tags::SpecificCharacterSet); charset && !charset->empty())
        record.PutText(tags::SpecificCharacterSet, *charset);
}

// Every SOP Instance UID already in the directory, read once per export (an existing DICOMDIR counts too).
void LoadSopInstances(TElemListDicomDir& state)
{
    if (state.sopInstancesLoaded)
        return;
    state.sopInstancesLoaded = true;
    for (const auto& patient : state.Directory().Root().Children(DirRecordType::Patient))
        for (const auto& study : patient.Children(DirRecordType::Study))
            for (const auto& series : study.Children(DirRecordType::Series))
                for (const auto& image : series.Children(DirRecordType::Image))
                    if (auto uid = image.Elements().GetText(tags::ReferencedSopInstanceUidInFile, 64);
                        uid && !uid->empty())
                        state.sopInstances.insert(*uid);
}

void WriteDirectory(TElemListDicomDir& state)
{
    const auto started = std::chrono::steady_clock::now();
    auto result = state.Directory().Write();
    state.lastDirectoryWriteTime = std::chrono::steady_clock::now() - started;
    state.directoryWriteTime += state.lastDirectoryWriteTime;
    if (!result.ok)
        TARN_THROW(boost::format("ERROR: Error writing DICOMDIR [0x%x]") % result.code);
}

bool HasPendingFiles(const TElemListDicomDir& state, const CDirectoryRecord& series)
{
    return std::find(state.pendingFileSeries.begin(), state.pendingFileSeries.end(), series) !=
           state.pendingFileSeries.end();
}

// Takes the records of an image that failed out again when nothing is under them, from its series up: a series
// whose images are still being written keeps its record for them. True when one was taken out.
bool RemoveRecordsLeftEmpty(TElemListDicomDir& state, CDirectoryRecord patient, CDirectoryRecord study,
                            const CDirectoryRecord& series)
{
    bool removed = false;
    if (series && study && series.ChildCount() == 0 && !HasPendingFiles(state, series))
        removed = study.RemoveChild(series);
    if (study && patient && study.ChildCount() == 0)
        removed = patient.RemoveChild(study) || removed;
    if (patient && patient.ChildCount() == 0)
        removed = state.Directory().Root().RemoveChild(patient) || removed;
    return removed;
}

// The records of the next image are found again by walking.
void ForgetCurrentRecords(TElemListDicomDir& state)
{
    state.currentPatientId.clear();
    state.currentStudyUid.clear();
    state.currentSeriesUid.clear();
    state.currentPatient = state.currentStudy = state.currentSeries = CDirectoryRecord();
}

// An image that failed after its records were made leaves them without children: they are taken out again, so
// the DICOMDIR written after the next image holds no empty records.
void RollBack(TElemListDicomDir& state)
{
    try {
        RemoveRecordsLeftEmpty(state, state.currentPatient, state.currentStudy, state.currentSeries);
    } catch (...) {
        LogCurrentException();
    }
    ForgetCurrentRecords(state);
}

// Appends the image's IMAGE record under its series. Throws tarnexception_t, leaving no record behind.
void AppendImageRecord(const PendingImageFile& image, bool mergeTomosynthesis)
{
    CDirectoryRecord series = image.series;
    CDirectoryRecord record = series.AppendChild(DirRecordType::Image);
    CElementList keys = record.Elements();
    keys.PutText(tags::ReferencedSopClassUidInFile, image.sopClass);
    keys.PutText(tags::ReferencedTransferSyntaxUidInFile, image.transferSyntax);
    keys.PutText(tags::ReferencedSopInstanceUidInFile, image.sopInstanceUid);
    keys.PutText(tags::SopInstanceUid, image.sopInstanceUid);
    keys.PutInteger(tags::InstanceNumber, image.instanceNumber);
    keys.PutDouble(tags::SliceLocation, image.sliceLocation);
    if (mergeTomosynthesis) {
        if (image.imageType)
            keys.PutText(tags::ImageType, *image.imageType);
        if (image.presentationIntent)
            keys.PutText(tags::PresentationIntentType, *image.presentationIntent);
    }
    if (std::uint32_t code = record.SetReferencedFileId(image.fileId); code != 0) {
        std::string id;
        for (const auto& part : image.fileId)
            id += (id.empty() ? "" : "\\") + part;
        series.RemoveChild(record);
        TARN_THROW(boost::format("Unable to Set Reference File for Image [0x%x] [%s]") % code % id);
    }
}

// Moves the tomosynthesis frame of the new image into the file already written for its series.
void MergeIntoExistingFile(CElementList& list, const FileMetaInfo& meta, const std::string& path,
                           CDirectoryRecord firstImage)
{
    const std::string moved = path + "_";
    std::error_code ec;
    fs::rename(path, moved, ec);
    if (ec)
        TARN_THROW(boost::format("Failed to Read BTO Image for Merging [0x%04x] [ %s ]") % ec.value() % path);
    bool restored = false;
    auto restore = [&] {
        if (!restored && !fs::exists(path)) {
            std::error_code ignored;
            fs::rename(moved, path, ignored);
        }
        restored = true;
    };
    try {
        CDicomFile old;
        try {
            old = CDicomFile::Load(moved);
        } catch (...) {
            LogCurrentException();
            TARN_THROW(boost::format("Failed to Read BTO Image for Merging [0x%04x] [ %s ]") % 0 % path);
        }
        const FileMetaInfo oldMeta = old.Meta();
        dcm_pixdata_t oldPixels(oldMeta, old.Dataset());
        oldPixels._throw();
        oldPixels.parse(false);
        dcm_pixdata_t newPixels(meta, list);
        newPixels._throw();
        newPixels.parse(true);
        {
            dcm_pixdata_t spool(path + "__M", oldMeta.transferSyntax);
            spool._throw();
            spool.info = oldPixels.info;
            for (std::size_t n = 0; n < oldPixels.frames.size(); ++n)
                spool.addFrame(*oldPixels.getFrame(static_cast<int>(n)));
            spool.addFrame(*newPixels.getFrame(0));
            spool.add(old.Dataset(), nullptr);
            try {
                CDicomFile::Save(old.Dataset(), path, oldMeta.transferSyntax);
            } catch (...) {
                LogCurrentException();
                TARN_THROW(boost::format("Failed to Save image [0x%04x] [ %s ]") % 0 % path);
            }
            firstImage.Elements().PutInteger(tags::NumberOfFrames, static_cast<long long>(spool.frames.size()));
        }
        restored = true;
        fs::remove(moved, ec);
    } catch (...) {
        restore();
        throw;
    }
}

// Frames join a file only when they are alike: another size, depth, sign, photometric or number of samples in
// one pixel value would make every frame after the first unreadable.
bool FramesMatch(const CElementList& file, const CElementList& image)
{
    static const DicomTag kDescription[] = {
        tags::Rows,           tags::Columns, tags::BitsAllocated, tags::BitsStored, tags::PixelRepresentation,
        tags::SamplesPerPixel};
    for (DicomTag tag : kDescription)
        if (file.GetInteger(tag) != image.GetInteger(tag))
            return false;
    return file.GetText(tags::PhotometricInterpretation) == image.GetText(tags::PhotometricInterpretation);
}

// The first IMAGE record of the current series when the new image can join its file: the record is the one of
// the file at `referencedId`, the file has the new image's transfer syntax and its frames are like the image's.
CDirectoryRecord MergeTarget(TElemListDicomDir& state, const CElementList& list, const FileMetaInfo& meta,
                             const std::vector<std::string>& referencedId, const std::string& path)
{
    if (!state.currentSeries)
        return {};
    auto images = state.currentSeries.Children(DirRecordType::Image);
    if (images.empty() || images.front().ReferencedFileId() != referencedId)
        return {};
    CElementList record = images.front().Elements();
    if (Text(record, tags::ReferencedTransferSyntaxUidInFile) != meta.transferSyntax)
        return {};
    bool match = true;
    try {
        match = FramesMatch(CDicomFile::Load(path).Dataset(), list);
    } catch (...) {
        return images.front(); // the merge reports the file it cannot read
    }
    if (!match) {
        LogMessage("WARNING: Tomosynthesis image [%s] is unlike the frames of [%s], written as a file of its own\n",
                   LogPrintable(Text(list, tags::SopInstanceUid)).c_str(), path.c_str());
        return {};
    }
    return images.front();
}

} // namespace

CDicomDirectory& TElemListDicomDir::Directory()
{
    if (!dicomDir)
        dicomDir = std::make_unique<CDicomDirectory>(Root());
    return *dicomDir;
}

std::string TElemListDicomDir::Root() const
{
    std::error_code ec;
    std::string root = rootFolder.empty() ? rootFolder : fs::absolute(rootFolder, ec).string();
    while (root.size() > 1 && (root.back() == '/' || root.back() == '\\'))
        root.pop_back();
    return root;
}

std::string modalityCode(const std::string& sopClassUid)
{
    static const std::pair<const char*, const char*> table[] = {
        {"1.2.840.10008.5.1.4.1.1.1", "CR"},    {"1.2.840.10008.5.1.4.1.1.1.1.1", "DX"},
        {"1.2.840.10008.5.1.4.1.1.1.2", "MG"},  {"1.2.840.10008.5.1.4.1.1.1.2.1", "MG"},
        {"1.2.840.10008.5.1.4.1.1.2", "CT"},    {"1.2.840.10008.5.1.4.1.1.4", "MR"},
        {"1.2.840.10008.5.1.4.1.1.6.1", "US"},  {"1.2.840.10008.5.1.4.1.1.7", "SC"},
        {"1.2.840.10008.5.1.4.1.1.12.1", "XA"}, {"1.2.840.10008.5.1.4.1.1.12.2", "RF"},
        {"1.2.840.10008.5.1.4.1.1.20", "NM"},   {"1.2.840.10008.5.1.4.1.1.481.1", "RT"},
    };
    for (const auto& [uid, code] : table)
        if (sopClassUid == uid)
            return code;
    return {};
}

int FindOrAddPatientRecord(TElemListDicomDir& state, const CElementList& list, const std::string& patientIdIn,
                           const std::string& studyUid, const std::string& seriesUid, const std::string& sopInstanceUid)
{
    (void)sopInstanceUid;
    try {
        const std::string patientId = patientIdIn.substr(0, 64);
        if (patientId == state.currentPatientId && state.currentPatient)
            return 0;
        state.patientNumber = state.studyNumber = state.seriesNumber = state.imageNumber = 0;
        state.currentStudyUid.clear();
        state.currentSeriesUid.clear();
        state.currentPatient = state.currentStudy = state.currentSeries = CDirectoryRecord();
        state.currentPatientId = patientId;

        CDirectoryRecord root = state.Directory().Root();
        const auto patients = root.Children(DirRecordType::Patient);
        int highestFolder = 0;
        for (std::size_t i = 0; i < patients.size(); ++i) {
            CElementList keys = patients[i].Elements();
            const int folder =
                static_cast<int>(keys.GetInteger(tags::OtherPatientIds).value_or(static_cast<long long>(i + 1)));
            highestFolder = std::max(highestFolder, folder);
            if (Text(keys, tags::PatientId) != patientId)
                continue;
            state.currentPatient = patients[i];
            state.patientNumber = folder;
            const auto studies = patients[i].Children(DirRecordType::Study);
            for (std::size_t s = 0; s < studies.size(); ++s) {
                if (Text(studies[s].Elements(), tags::StudyInstanceUid) != studyUid)
                    continue;
                state.studyNumber = static_cast<int>(s + 1);
                state.currentStudy = studies[s];
                state.currentStudyUid = studyUid;
                const auto series = studies[s].Children(DirRecordType::Series);
                for (std::size_t r = 0; r < series.size(); ++r) {
                    if (Text(series[r].Elements(), tags::SeriesInstanceUid) != seriesUid)
                        continue;
                    state.seriesNumber = static_cast<int>(r + 1);
                    state.currentSeries = series[r];
                    state.currentSeriesUid = seriesUid;
                    state.imageNumber = static_cast<int>(series[r].Children(DirRecordType::Image).size());
                    break;
                }
                break;
            }
            return 0;
        }
        // A new patient takes the next folder number after every folder the set already has.
        state.patientCount = std::max(static_cast<int>(patients.size()), highestFolder) + 1;
        state.patientNumber = state.patientCount;
        CDirectoryRecord record = root.AppendChild(DirRecordType::Patient);
        state.currentPatient = record;
        CElementList keys = record.Elements();
        CopyCharacterSet(list, keys);
        keys.PutText(tags::PatientName, Text(list, tags::PatientName, 324));
        keys.PutText(tags::PatientId, patientId);
        keys.PutText(tags::OtherPatientIds, std::to_string(state.patientNumber));
        return 0;
    } catch (...) {
        LogCurrentException();
        return 2;
    }
}

void AddStudyRecord(TElemListDicomDir& state, const CElementList& list, const std::string& studyUid,
                    const std::string& studyModality)
{
    if (!state.currentStudyUid.empty() && state.currentStudyUid == studyUid && state.currentStudy)
        return;
    state.currentStudy = CDirectoryRecord();
    state.studyNumber = state.seriesNumber = state.imageNumber = 0;
    state.currentStudyUid.clear();
    state.currentSeriesUid.clear();
    state.currentSeries = CDirectoryRecord();
    if (!state.currentPatient)
        TARN_THROW("no PATIENT record for the study [" + studyUid + "]");
    for (const auto& study : state.currentPatient.Children(DirRecordType::Study)) {
        ++state.studyNumber;
        if (Text(study.Elements(), tags::StudyInstanceUid) == studyUid) {
            state.currentStudy = study;
            state.currentStudyUid = studyUid;
            return;
        }
    }
    ++state.studyNumber;
    state.seriesNumber = 0;
    state.currentStudyUid = studyUid;
    CDirectoryRecord record = state.currentPatient.AppendChild(DirRecordType::Study);
    state.currentStudy = record;
    CElementList keys = record.Elements();
    CopyCharacterSet(list, keys);
    keys.PutText(tags::StudyDate, StudyDateKey(list));
    keys.PutText(tags::StudyTime, StudyTimeKey(list));
    keys.PutText(tags::AccessionNumber, Text(list, tags::AccessionNumber, 16));
    keys.PutText(tags::Modality, studyModality.substr(0, 16));
    keys.PutText(tags::StudyDescription, Text(list, tags::StudyDescription, 10240));
    keys.PutText(tags::StudyInstanceUid, studyUid);
    // Study ID is a required key too: the study's folder number when the image has none.
    keys.PutText(tags::StudyId, FirstPresent(list, {tags::StudyId}, std::to_string(state.studyNumber)).substr(0, 16));
    if (auto comments = list.GetText(tags::StudyComments, 10240))
        keys.PutText(tags::StudyComments, *comments);
}

void AddSeriesRecord(TElemListDicomDir& state, const CElementList& list, const std::string& seriesUid,
                     const std::string& seriesModality)
{
    if (state.currentSeriesUid == seriesUid && state.currentSeries)
        return;
    state.seriesNumber = 0;
    state.currentSeries = CDirectoryRecord();
    if (!state.currentStudy)
        TARN_THROW("no STUDY record for the series [" + seriesUid + "]");
    for (const auto& series : state.currentStudy.Children(DirRecordType::Series)) {
        ++state.seriesNumber;
        if (Text(series.Elements(), tags::SeriesInstanceUid) == seriesUid) {
            state.currentSeries = series;
            state.currentSeriesUid = seriesUid;
            state.imageNumber = static_cast<int>(series.Children(DirRecordType::Image).size());
            return;
        }
    }
    ++state.seriesNumber;
    state.imageNumber = 0;
    state.currentSeriesUid = seriesUid;
    CDirectoryRecord record = state.currentStudy.AppendChild(DirRecordType::Series);
    state.currentSeries = record;
    CElementList keys = record.Elements();
    CopyCharacterSet(list, keys);
    const std::string modality = seriesModality.substr(0, 16);
    keys.PutText(tags::Modality, modality.empty() ? "OT" : modality);
    keys.PutText(tags::SeriesDescription, Text(list, tags::SeriesDescription));
    keys.PutText(tags::SeriesInstanceUid, seriesUid);
    keys.PutInteger(tags::SeriesNumber, list.GetInteger(tags::SeriesNumber).value_or(state.seriesNumber));
}

void dicom_dir_image_info(TElemListDicomDir& state, CElementList& list, FileMetaInfo& meta, std::string& folderPath,
                          const std::vector<std::string>& referencedFolder, const std::string& sopInstanceUid,
                          double sliceLocation, std::unique_ptr<PendingImageFile>* pending)
{
    if (!state.currentSeries)
        TARN_THROW("no SERIES record for the image [" + sopInstanceUid + "]");
    const std::string sopClass =
        meta.mediaStorageSopClass.empty() ? Text(list, tags::SopClassUid) : meta.mediaStorageSopClass;
    const bool mayMerge = sopClass == kBreastTomosynthesis && state.imageNumber == 1 &&
                          !list.Has(tags::NumberOfFrames) && state.mergeTomosynthesis;

    // The conversion comes first: whether the image can join an existing file depends on its transfer syntax.
    // It lives until the file is written, since its pixel data may refer to a spool file.
    std::unique_ptr<ConvertedPixelData> converted = ConvertPixelDataForExport(state, list, meta);

    std::string name = ImageFileName(state.seriesNumber, state.imageNumber);
    std::vector<std::string> fileId = referencedFolder;
    fileId.push_back(name);
    CDirectoryRecord mergeTarget;
    // An image that may not join the series' file gets one of its own, and the frames after it may still join.
    bool mergeDeclined = false;
    if (mayMerge && FileExists(folderPath + "/" + name)) {
        mergeTarget = MergeTarget(state, list, meta, fileId, folderPath + "/" + name);
        mergeDeclined = !mergeTarget;
    }

    if (!mergeTarget) {
        ++state.imageNumber;
        name = ImageFileName(state.seriesNumber, state.imageNumber);
        // Never replace a file that is already there (another tool's, or one of an earlier export), nor take the
        // name of one still being written.
        const auto taken = [&] {
            const std::string path = folderPath + "/" + name;
            return state.pendingFilePaths.contains(path) || fs::exists(path);
        };
        while (name.size() <= kMaxFileIdLength && taken()) {
            ++state.imageNumber;
            name = ImageFileName(state.seriesNumber, state.imageNumber);
        }
        if (name.size() > kMaxFileIdLength)
            TARN_THROW(boost::format("File name [%s] for series %d image %d is longer than %d characters") % name %
                       state.seriesNumber % state.imageNumber % kMaxFileIdLength);
        fileId = referencedFolder;
        fileId.push_back(name);
    }
    const long long instanceNumber = list.GetInteger(tags::InstanceNumber).value_or(state.imageNumber);
    folderPath += "/" + name;

    if (!CreateDirectoryTree(folderPath))
        TARN_THROW(boost::format("Unable to Create Path [%s]") % folderPath);
    if (state.removeAnnotations)
        list.Remove(tags::TarnAnnotation);
    list.Remove(tags::SequenceDelimitationItem);

    if (mergeTarget) {
        MergeIntoExistingFile(list, meta, folderPath, mergeTarget);
        return;
    }

    auto image = std::make_unique<PendingImageFile>();
    image->list = list;
    image->path = folderPath;
    image->transferSyntax = meta.transferSyntax;
    image->converted = std::move(converted);
    image->patient = state.currentPatient;
    image->study = state.currentStudy;
    image->series = state.currentSeries;
    image->fileId = fileId;
    image->sopClass = sopClass;
    image->sopInstanceUid = sopInstanceUid;
    image->instanceNumber = instanceNumber;
    image->sliceLocation = sliceLocation;
    if (state.mergeTomosynthesis) {
        image->imageType = list.GetText(tags::ImageType);
        image->presentationIntent = list.GetTextValue(tags::PresentationIntentType, 0);
    }
    // The frames of a tomosynthesis series join the file written before them, so each of its files is written
    // in its turn.
    if (pending && !state.mergeTomosynthesis) {
        state.pendingFilePaths.insert(image->path);
        state.pendingFileSeries.push_back(image->series);
        *pending = std::move(image);
        return;
    }

    try {
        CDicomFile::Save(list, folderPath, meta.transferSyntax, {}, CDicomFile::Durability::Deferred);
    } catch (...) {
        LogCurrentException();
        TARN_THROW(boost::format("Failed to Save image [0x%04x] [ %s ]") % 0 % folderPath);
    }
    try {
        AppendImageRecord(*image, state.mergeTomosynthesis);
    } catch (...) {
        // A file without its record would be a stray file in the set.
        std::error_code ec;
        fs::remove(folderPath, ec);
        throw;
    }
    if (mergeDeclined)
        state.imageNumber = 1;
}

PendingImageFile::PendingImageFile() = default;
PendingImageFile::~PendingImageFile() = default;

bool ElemListToDicomDir(CElementList& list, FileMetaInfo& meta, TElemListDicomDir& state, std::string studyModality,
                        const std::string& modalitiesInStudy, std::string seriesModality,
                        std::unique_ptr<PendingImageFile>* pending)
{
    (void)modalitiesInStudy;
    if (pending)
        pending->reset();
    try {
        if (studyModality.empty())
            studyModality = state.defaultModality;
        if (seriesModality.empty())
            seriesModality = state.defaultModality;
        std::string patientId = Text(list, tags::PatientId);
        // UIDs whole: a record must name exactly what the file holds, so a UID too long is refused, never cut.
        std::string studyUid = list.GetText(tags::StudyInstanceUid).value_or("");
        const std::string seriesUid = list.GetText(tags::SeriesInstanceUid).value_or("");
        const std::string sopInstanceUid = list.GetText(tags::SopInstanceUid).value_or("");
        const double sliceLocation = list.GetDouble(tags::SliceLocation).value_or(0.0);
        if (sopInstanceUid.empty())
            TARN_THROW("image has no SOP Instance UID");
        if (seriesUid.empty())
            TARN_THROW("image [" + LogPrintable(sopInstanceUid) + "] has no Series Instance UID");

        if (studyUid.empty()) {
            // Filed under the export's first study; when there is none yet, under a study of its own.
            if (state.firstStudyUid.empty())
                state.firstStudyUid = GenerateUid();
            studyUid = state.firstStudyUid;
            list.PutText(tags::StudyInstanceUid, studyUid);
        }
        if (patientId.empty()) {
            patientId = Text(list, tags::PatientName);
            if (patientId.empty()) {
                if (state.fallbackPatientId.empty())
                    state.fallbackPatientId = std::to_string(static_cast<long>(std::time(nullptr)));
                patientId = state.fallbackPatientId;
            }
            // The file carries the keys its PATIENT record shows (an absent name as the empty name).
            list.PutText(tags::PatientId, patientId);
            if (!list.Has(tags::PatientName))
                list.PutText(tags::PatientName, "");
        }

        AnonymizeElemList(state, list, patientId);

        if (const auto broken =
                BrokenRecordKey(state, list, meta, patientId, studyUid, studyModality, seriesModality)) {
            LogMessage("ERROR: Image [%s] refused for the file set: its %s %s", LogPrintable(sopInstanceUid).c_str(),
                       broken->first, broken->second.c_str());
            return false;
        }
        // Only an image that goes into the set names the study that later images without one join.
        if (state.firstStudyUid.empty())
            state.firstStudyUid = studyUid;

        LoadSopInstances(state);
        if (state.sopInstances.count(sopInstanceUid) != 0) {
            LogMessage("INFO: Duplicate Image [Ignoring]\n");
            return true;
        }

        // Draws nothing for an image whose overlay was drawn ahead of its turn: that took the annotations out.
        BurnOverlaysIntoPixelData(state, list, meta);

        // A failure here is logged; the study step below then fails for want of a PATIENT record.
        FindOrAddPatientRecord(state, list, patientId, studyUid, seriesUid, sopInstanceUid);
        const std::string root = state.Root();
        const std::string patientFolder = root + "/" + Format("%04d", state.patientNumber);
        AddStudyRecord(state, list, studyUid, studyModality);
        const std::string studyFolder = patientFolder + "/" + Format("%02d", state.studyNumber);
        AddSeriesRecord(state, list, seriesUid, seriesModality);

        std::string folderPath = studyFolder;
        dicom_dir_image_info(state, list, meta, folderPath,
                             {Format("%04d", state.patientNumber), Format("%02d", state.studyNumber)}, sopInstanceUid,
                             sliceLocation, pending);
        state.sopInstances.insert(sopInstanceUid);
        // An image whose file is written later has no record yet: the DICOMDIR is written once it has.
        if (!pending || !*pending)
            WriteDirectory(state);
        return true;
    } catch (...) {
        LogCurrentException();
        RollBack(state);
        return false;
    }
}

void WritePendingImageFile(PendingImageFile& file) noexcept
{
    try {
        file.written =
            CDicomFile::WriteBeside(file.list, file.path, file.transferSyntax, {}, CDicomFile::Durability::Deferred);
    } catch (...) {
        file.writeError = std::current_exception();
    }
}

bool FinishImageFile(TElemListDicomDir& state, PendingImageFile& file)
{
    state.pendingFilePaths.erase(file.path);
    if (auto it = std::find(state.pendingFileSeries.begin(), state.pendingFileSeries.end(), file.series);
        it != state.pendingFileSeries.end())
        state.pendingFileSeries.erase(it);
    bool named = false;
    try {
        try {
            if (file.writeError)
                std::rethrow_exception(file.writeError);
            if (!file.written)
                TARN_THROW(boost::format("unable to write [%s]: the file was not written") % file.path);
            const std::unique_ptr<TempFileBeside> written = std::move(file.written);
            if (!written->Commit())
                TARN_THROW(boost::format("unable to write [%s]: %s") % file.path % std::strerror(errno));
            named = true;
        } catch (...) {
            LogCurrentException();
            TARN_THROW(boost::format("Failed to Save image [0x%04x] [ %s ]") % 0 % file.path);
        }
        AppendImageRecord(file, state.mergeTomosynthesis);
    } catch (...) {
        LogCurrentException();
        std::error_code ec;
        if (named)
            fs::remove(file.path, ec); // a file without its record would be a stray file in the set
        state.sopInstances.erase(file.sopInstanceUid);
        try {
            if (RemoveRecordsLeftEmpty(state, file.patient, file.study, file.series))
                ForgetCurrentRecords(state);
            // The DICOMDIR written after an earlier image may hold the records just taken out.
            WriteDirectory(state);
        } catch (...) {
            LogCurrentException();
        }
        return false;
    }
    try {
        WriteDirectory(state);
    } catch (...) {
        // As for an image written in its turn: the record stays, and the next write brings the DICOMDIR up to it.
        LogCurrentException();
        return false;
    }
    return true;
}

bool SyncDicomDirExport(TElemListDicomDir& state)
{
    // Every file and folder of the set, and nothing else: a sync of the whole file system would also wait for
    // whatever other programs have written to it.
    bool ok = SyncFolderTree(state.Root());
    if (!ok)
        LogMessage("ERROR: Unable to sync the file set [%s]\n", state.Root().c_str());
    if (state.dicomDir && !state.dicomDir->Sync()) {
        LogMessage("ERROR: Unable to sync [%s]\n", state.dicomDir->Path().c_str());
        ok = false;
    }
    return ok;
}

std::set<std::string> FileSetTopLevelNames(TElemListDicomDir& state)
{
    std::set<std::string> names{"DICOMDIR", CDicomDirectory::kSpareName};
    std::vector<CDirectoryRecord> pending{state.Directory().Root()};
    while (!pending.empty()) {
        const CDirectoryRecord record = pending.back();
        pending.pop_back();
        if (const std::vector<std::string> file = record.ReferencedFileId(); !file.empty())
            names.insert(file.front());
        for (std::size_t index = 0; index < record.ChildCount(); ++index)
            pending.push_back(record.Child(index));
    }
    return names;
}

bool CopyPatientFromDicomDir(const std::string& studyUid, CElementList& list, TElemListDicomDir& state)
{
    for (const auto& patient : state.Directory().Root().Children(DirRecordType::Patient)) {
        for (const auto& study : patient.Children(DirRecordType::Study)) {
            if (Text(study.Elements(), tags::StudyInstanceUid) != studyUid)
                continue;
            CElementList keys = patient.Elements();
            list.PutText(tags::PatientId, Text(keys, tags::PatientId));
            list.PutText(tags::OtherPatientIds, Text(keys, tags::OtherPatientIds));
            list.PutText(tags::StudyInstanceUid, studyUid);
            return true;
        }
    }
    return false;
}

bool UpdateStudyModality(const std::string& studyUid, const std::string& modality, TElemListDicomDir& state)
{
    for (const auto& patient : state.Directory().Root().Children(DirRecordType::Patient)) {
        for (const auto& study : patient.Children(DirRecordType::Study)) {
            if (Text(study.Elements(), tags::StudyInstanceUid) != studyUid)
                continue;
            study.Elements().PutText(tags::Modality, modality.substr(0, 16));
            return state.Directory().Write().ok;
        }
    }
    return false;
}

} // namespace mervok::tarn

// The DICOMDIR export: each image becomes a Part 10 file "I<series:3><image:4>" in a patient folder "%04d" and a
// study folder "%02d" under the export's root folder, and the DICOMDIR at the top gets its PATIENT, STUDY, SERIES
// and IMAGE records. The DICOMDIR is written after every image, once its file has its name, so every IMAGE record
// on disk names a whole file at every moment (the records above an image whose file is still being written may
// go ahead of it); the set is made durable once, by SyncDicomDirExport at the end.
#pragma once

#include "common/TempFileBeside.h"
#include "dicom/dicomdir/ElemListDicomDir.h"
#include "dicom/toolkit/ElementList.h"
#include "dicom/toolkit/FileMetaInfo.h"

#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mervok::tarn {

struct ConvertedPixelData;

// An image added to the set whose file is still to be written: written on any thread (WritePendingImageFile) while
// the next images are added, and then finished in the order the images were added (FinishImageFile), which gives
// the file its name and the image its IMAGE record. A record never names a file that is not there, and a file
// dropped unfinished leaves nothing behind.
struct PendingImageFile {
    PendingImageFile();
    ~PendingImageFile();
    PendingImageFile(const PendingImageFile&) = delete;
    PendingImageFile& operator=(const PendingImageFile&) = delete;

    CElementList list; // the image's data set: nothing may change it until the image is finished
    std::string path;  // where the file goes
    std::string transferSyntax;
    std::unique_ptr<ConvertedPixelData> converted; // what the converted pixel data may still refer to
    // The records the image goes under, and the keys of its own.
    CDirectoryRecord patient;
    CDirectoryRecord study;
    CDirectoryRecord series;
    std::vector<std::string> fileId;
    std::string sopClass;
    std::string sopInstanceUid;
    long long instanceNumber = 0;
    double sliceLocation = 0.0;
    std::optional<std::string> imageType;
    std::optional<std::string> presentationIntent;
    // Set by the writing: the file under its temporary name, or what failed.
    std::unique_ptr<TempFileBeside> written;
    std::exception_ptr writeError;
};

// Adds one image (its list may be changed: anonymised, converted). True when it was written, and for an image
// ignored as a duplicate; false after a failure, which is logged. Never throws. `modalitiesInStudy` is not used.
// With `pending`, an image whose file can be written later (any but a tomosynthesis export's, whose frames join
// the file written before them) is added without its file: `*pending` then holds it, and the image is in the set
// once FinishImageFile says so.
bool ElemListToDicomDir(CElementList& list, FileMetaInfo& meta, TElemListDicomDir& state, std::string studyModality,
                        const std::string& modalitiesInStudy, std::string seriesModality,
                        std::unique_ptr<PendingImageFile>* pending = nullptr);

// Writes the file under a temporary name beside its path; a failure is kept for FinishImageFile. Any thread.
void WritePendingImageFile(PendingImageFile& file) noexcept;

// On the export's thread, after the file was written, in the order the images were added: names the file, appends
// the IMAGE record and writes the DICOMDIR. False after a failure, which is logged: then the image is not in the
// set and the records it alone would have filled are taken out again. Never throws.
bool FinishImageFile(TElemListDicomDir& state, PendingImageFile& file);

// Makes the PATIENT record of the patient current (appending one when the set has none): 0, or 2 after a failure
// (logged). 1 (a duplicate) is no longer given here: the export checks every image for duplicates itself.
int FindOrAddPatientRecord(TElemListDicomDir& state, const CElementList& list, const std::string& patientId,
                           const std::string& studyUid, const std::string& seriesUid,
                           const std::string& sopInstanceUid);
void AddStudyRecord(TElemListDicomDir& state, const CElementList& list, const std::string& studyUid,
                    const std::string& studyModality);
void AddSeriesRecord(TElemListDicomDir& state, const CElementList& list, const std::string& seriesUid,
                     const std::string& seriesModality);

// Writes the image file into the study folder `folderPath` (which leaves as the file's path) and appends its IMAGE
// record; `referencedFolder` holds the folder values of its Referenced File ID. With `pending` (see
// ElemListToDicomDir) an image whose file can be written later is only given its name and left in `*pending`.
// Throws tarnexception_t.
void dicom_dir_image_info(TElemListDicomDir& state, CElementList& list, FileMetaInfo& meta, std::string& folderPath,
                          const std::vector<std::string>& referencedFolder, const std::string& sopInstanceUid,
                          double sliceLocation, std::unique_ptr<PendingImageFile>* pending = nullptr);

// Puts the set written so far on disk: every file and folder under its root, the image files, the folders and the
// DICOMDIR, each synced on its own (SyncFolderTree; the writes of each image leave that to this). Call it when the
// export ends, before the set is used; false when a sync failed (logged).
bool SyncDicomDirExport(TElemListDicomDir& state);

// The top-level names the file set occupies in its root folder: the DICOMDIR, its spare copy and the first folder
// of every file a record references (the patient folders with their images and reports).
std::set<std::string> FileSetTopLevelNames(TElemListDicomDir& state);

// When a STUDY record with that UID exists: adds its patient's Patient ID and Other Patient IDs and the Study
// Instance UID to the list and gives true.
bool CopyPatientFromDicomDir(const std::string& studyUid, CElementList& list, TElemListDicomDir& state);
// Sets (0008,0060) of the first STUDY record with that UID and writes the DICOMDIR; false when none matches or the
// write fails.
bool UpdateStudyModality(const std::string& studyUid, const std::string& modality, TElemListDicomDir& state);
// The two-letter modality of an image SOP Class UID; empty for classes not in the table.
std::string modalityCode(const std::string& sopClassUid);

} // namespace mervok::tarn

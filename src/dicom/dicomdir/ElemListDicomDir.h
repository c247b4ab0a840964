// The options and the running state of one DICOMDIR export: one per burn job or stored folder.
#pragma once

#include "dicom/toolkit/DicomDirectory.h"

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mervok::tarn {

struct TElemListDicomDir {
    bool anonymize = false;                    // options-file key "anonimize"
    bool annotationOverlay = false;            // key "annotationoverlay"
    bool removeAnnotations = false;            // key "removeannotations": drop (2111,1010) from every file written
    bool diskOnly = false;                     // disc burning only
    std::string diskPath;                      // disc burning only
    std::string rootFolder;                    // folder of the file set (a trailing '/' is ignored)
    int format = 3;                            // target transfer syntax of the images (see ExportConversion.h)
    std::unique_ptr<CDicomDirectory> dicomDir; // opened at rootFolder on first use (an existing DICOMDIR is read)
    bool includeViewer = false;                // disc burning only
    bool leaveCached = false;                  // disc burning only
    int reports = 0;                           // disc burning only
    bool mergeTomosynthesis = false;           // single-frame breast tomosynthesis images of a series become one file
    bool forceSopClass = false;                // disc burning only: the modality follows the SOP class (not stored)
    std::string viewerFolder;                  // disc burning only: the lite viewer copied into the set

    int patientNumber = 0;
    int studyNumber = 0;
    int seriesNumber = 0;
    int imageNumber = 0;
    std::string currentPatientId;
    std::string currentStudyUid;
    std::string currentSeriesUid;
    std::string defaultModality; // for an empty modality argument
    int patientCount = 0;        // number of PATIENT records (and highest patient folder number)
    CDirectoryRecord currentPatient;
    CDirectoryRecord currentStudy;
    CDirectoryRecord currentSeries;

    // Kept per export, never across exports: an image of a later job must not land in an earlier job's study or
    // patient.
    std::string firstStudyUid;          // Study Instance UID of the first image that had one
    std::string fallbackPatientId;      // the key of images without Patient ID and Patient's Name
    std::set<std::string> sopInstances; // every SOP Instance UID in the set, for the duplicate check
    bool sopInstancesLoaded = false;
    // Images added whose files are still being written (see PendingImageFile): the paths their files will take,
    // which no later image may take, and the SERIES record of each, which stays while one is pending.
    std::set<std::string> pendingFilePaths;
    std::vector<CDirectoryRecord> pendingFileSeries;

    // How long writing the DICOMDIR took, in all and for the last image (it is written after every image).
    std::chrono::nanoseconds directoryWriteTime{0};
    std::chrono::nanoseconds lastDirectoryWriteTime{0};

    // The directory, opened (or created empty) at rootFolder on first use. Throws when an existing one is unreadable.
    CDicomDirectory& Directory();
    // rootFolder as an absolute path without a trailing '/'.
    std::string Root() const;
};

} // namespace mervok::tarn

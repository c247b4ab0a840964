// What the burn dialog shows, as plain data: every control's value, text and enabled state, and the fixed
// texts of its lists. The dialog's logic fills it on the burn thread; a view (a window or the log) shows it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace burn {

inline constexpr const char* kDialogCaption = "Tarn CD Burning";
inline constexpr const char* kDeviceDialogCaption = "Please Select Device To Use";

struct StudyListColumn {
    const char* title;
    int width; // pixels
};
inline constexpr std::array<StudyListColumn, 4> kStudyColumns{{
    {"PID", 150},
    {"NAME", 250},
    {"DATE", 150},
    {"DESCRIPTION", 250},
}};
inline constexpr std::array<const char*, 4> kCompressionEntries{"LittleEndianImplicit", "LittleEndianExplicit",
                                                                "JPEG Lossless", "JPEG 2000 Lossless"};
inline constexpr std::array<const char*, 4> kReportEntries{"DoNotStore", "AsPDF", "AsDICOM PDF", "AsDICOM IMAGE"};

// Control ids of the dialog; a view names its widgets after them.
enum ControlId : int {
    kCloseButton = 1,
    kCancelButton = 2,
    kStartButton = 3,
    kDiskPathEdit = 1005,
    kTotalProgress = 1007,
    kStepProgress = 1008,
    kStatusLine = 1009,
    kBrowseButton = 1010,
    kDiskOnlyCheck = 1012,
    kAnonymizeCheck = 1013,
    kIncludeViewerCheck = 1014,
    kStudyList = 1015,
    kCacheImagesCheck = 1016,
    kOverlayCheck = 1017,
    kRemoveAnnotationsCheck = 1018,
    kReportList = 1019,
    kFixSplitBtoCheck = 1020,
    kForceSopClassCheck = 1021,
    kCompressionList = 1025,
};

struct ButtonState {
    bool enabled = true;
    std::string text;
};

struct CheckState {
    bool enabled = true;
    bool checked = false;
};

struct ProgressState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
};

struct ListState {
    bool enabled = true;
    int selection = -1; // -1: nothing selected
};

struct StudyRow {
    std::string patientId;
    std::string patientName;
    std::string date;
    std::string description;
};

struct BurnDialogControls {
    std::string status = kDialogCaption;
    ButtonState close{true, "Close"};
    ButtonState cancel{true, "Cancel"};
    ButtonState start{true, "START"};
    ButtonState browse{true, "..."};
    ProgressState total;
    ProgressState step;
    CheckState includeViewer;
    CheckState diskOnly;
    CheckState cacheImages;
    CheckState overlay;
    CheckState anonymize;
    CheckState removeAnnotations;
    CheckState fixSplitBto;
    CheckState forceSopClass;
    bool pathEnabled = true;
    std::string path;
    ListState compression;
    ListState report;
    std::vector<StudyRow> studies;
};

} // namespace burn

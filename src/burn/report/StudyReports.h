// The study reports of a burn job in its file set: per study that reached the set, its PDF report downloaded and
// stored as the PDF itself, as an Encapsulated PDF object, or as a Secondary Capture object of rendered pages.
#pragma once

#include "common/xml/Element.h"
#include "dicom/dicomdir/ElemListDicomDir.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

namespace mervok::tarn {

struct burn_report_t {
    std::string url;                       // the study's report URL from the job (may be empty)
    std::shared_ptr<xmlcc::Element> dicom; // the study's element overrides from the job (may be empty)
};

// Keyed by Study Instance UID, walked in byte order.
using BurnReportMap = std::map<std::string, burn_report_t>;

enum class ReportStoreMode : int { DoNotStore = 0, AsPdf = 1, AsDicomPdf = 2, AsDicomImage = 3 };

// Stores each report as mode says, announcing each with status("Adding Report k of n"). A report that cannot be
// downloaded or stored is logged and skipped; a report of a study that has no record in the set is skipped, so no
// report is ever filed under another patient.
void AddStudyReports(const BurnReportMap& reports, int mode, TElemListDicomDir& options,
                     const std::function<void(const std::string&)>& status);

// The single report objects, for one study already in the set. Mode 2: an Encapsulated PDF; mode 3: one RGB
// frame per page at 100 dpi (pages of different sizes throw tarnexception_t). Both give the export's result.
bool StoreReportAsEncapsulatedPdf(const std::string& studyUid, const burn_report_t& report,
                                  std::span<const std::uint8_t> pdf, TElemListDicomDir& options);
bool StoreReportAsPageImages(const std::string& studyUid, const burn_report_t& report,
                             std::span<const std::uint8_t> pdf, TElemListDicomDir& options);

} // namespace mervok::tarn

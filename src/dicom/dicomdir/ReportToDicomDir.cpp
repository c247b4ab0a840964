/*
 * Stores a study's PDF in the file set: the request is checked, the patient records are searched
 * for the study UID, and the first match gets the reference, then the file, then a rewritten
 * DICOMDIR. Refusals and a failed file write are logged and return false, while a failed DICOMDIR
 * write throws.
 */
#include "dicom/dicomdir/ReportToDicomDir.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"

#include <boost/format.hpp>
#include <cstring>

namespace mervok::tarn {

namespace {

constexpr const char* kReportFileName = "report.pdf";

bool LooksLikePdf(const void* bytes, std::size_t count)
{
    // The length is tested before the compare, so a buffer shorter than the five signature bytes
    // is not read past its end.
    return bytes != nullptr && count >= 5 && std::memcmp(bytes, "%PDF-", 5) == 0;
}

} // namespace

bool ReportToDicomDir(const std::string& studyUid, const void* pdf, std::size_t count, TElemListDicomDir& state)
{
    if (state.anonymize) {
        LogMessage("WARNING: Report of study [%s] not stored: the file set is anonymised\n",
                   LogPrintable(studyUid).c_str());
        return false;
    }
    if (!LooksLikePdf(pdf, count)) {
        LogMessage("WARNING: Report of study [%s] not stored: it is no PDF document\n", LogPrintable(studyUid).c_str());
        return false;
    }
    for (const auto& patient : state.Directory().Root().Children(DirRecordType::Patient)) {
        // The patient's folder number comes from its record; a record without one counts as folder
        // 0.
        const int folder = static_cast<int>(patient.Elements().GetInteger(tags::OtherPatientIds).value_or(0));
        for (std::size_t position = 0; position < patient.ChildCount(); ++position) {
            CDirectoryRecord study = patient.Child(position);
            if (study.Type() != DirRecordType::Study ||
                study.Elements().GetText(tags::StudyInstanceUid, 64).value_or("") != studyUid)
                continue;
            // Folder 7 with the study as its first child gives "0007/01/report.pdf". The position
            // counts every child of the patient, whatever its type, so it must stay in step with
            // how the study folders are numbered.
            const std::string relative =
                (boost::format("%04d/%02d/%s") % folder % static_cast<int>(position + 1) % kReportFileName).str();
            study.Elements().PutText(tags::TarnReportReference, relative);
            const std::string path = state.Root() + "/" + relative;
            bool written = false;
            try {
                // The study's folder has to exist already, as it is not created here. An exception
                // is logged and leaves `written` false, so it ends in the same warning as a plain
                // failure.
                written = DirectoryExists(state.Root() + "/" + relative.substr(0, relative.rfind('/'))) &&
                          WriteFileAtomically(path, pdf, count);
            } catch (...) {
                LogCurrentException();
            }
            if (!written) {
                LogMessage("WARNING: Unable to Store Report PDF [%s]\n", relative.c_str());
                return false;
            }
            auto result = state.Directory().Write();
            if (!result.ok)
                TARN_THROW(boost::format("ERROR: Error writing DICOMDIR [0x%x]") % result.code);
            return true;
        }
    }
    LogMessage("WARNING: Report of study [%s] not stored: the file set has no such study\n",
               LogPrintable(studyUid).c_str());
    return false;
}

} // namespace mervok::tarn

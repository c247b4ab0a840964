// Subcommands over the DICOMDIR export: a file set from files, a report into a set, XML element overrides, and
// the digest and date texts the export shares with disc burning.
#include "DevtoolCommand.h"

#include "common/DateTexts.h"
#include "common/Log.h"
#include "common/Md5.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/xml/XMLTree.h"
#include "dicom/PrivateDictionary.h"
#include "dicom/XmlToElemList.h"
#include "dicom/dicomdir/DicomDirExport.h"
#include "dicom/dicomdir/ExportInOrder.h"
#include "dicom/dicomdir/ReportToDicomDir.h"
#include "dicom/toolkit/DicomFile.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>

using namespace mervok::tarn;

namespace {

// Returns the whole content of a file, an empty vector for an empty file. A file that cannot be
// opened throws instead, so callers need no check of their own.
std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        TARN_THROW("unable to open [" + path + "]");
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The commands here that load or store DICOM data call this first, so the private dictionary is
// registered before any data set is handled.
void StartLog()
{
    LogInit(GetLogPath(GetModulePath()).c_str(), nullptr);
    RegisterPrivateDictionary();
}

// One image file of the export; `readable` once its file was read as a DICOM file.
struct ExportImageFile : ExportImage {
    explicit ExportImageFile(std::string from) : path(std::move(from)) {}
    std::string path;
    // Starts false and is set as the last step of ReadImageFile, so a load that failed halfway is
    // still refused by AddImage.
    bool readable = false;
};

// Reads the image's file; one that is no DICOM file is logged and left unreadable.
void ReadImageFile(ExportImage& image)
{
    // The cast is unchecked. It holds because the load step of the export command creates each
    // image as an ExportImageFile; another type there would break this and AddImage.
    auto& file = static_cast<ExportImageFile&>(image);
    try {
        // Any exception from the load ends here, so one bad file does not stop the export. The
        // failure is counted later, when AddImage finds the image not readable.
        file.file = CDicomFile::Load(file.path);
    } catch (...) {
        LogCurrentException();
        LogMessage("ERROR: Not a DICOM file [%s]\n", file.path.c_str());
        return;
    }
    // The meta data is copied into the image because AddImage and the export read it from there.
    // If it names no transfer syntax, the one the file itself reports fills the gap.
    file.meta = file.file.Meta();
    if (file.meta.transferSyntax.empty())
        file.meta.transferSyntax = file.file.TransferSyntax();
    file.readable = true;
}

// One image into the set, its file left to write; false when it was no DICOM file or the export refused it (both
// logged).
bool AddImage(ExportImage* image, TElemListDicomDir& state)
{
    // The null test must stay first: it keeps the cast pointer from being followed when there is
    // no image.
    if (image == nullptr || !static_cast<ExportImageFile*>(image)->readable)
        return false;
    CElementList& list = image->file.Dataset();
    // Modality (0008,0060). A missing element and an empty one both end as an empty string, so
    // both take the fallback derived from the SOP class.
    std::string modality = list.GetText({0x0008, 0x0060}, 16).value_or("");
    if (modality.empty())
        modality = modalityCode(image->meta.mediaStorageSopClass);
    // Passing pendingFile lets the export leave the image's file unwritten. When it is set
    // afterwards, FinishImageFile has to complete the image in the finish step.
    return ElemListToDicomDir(list, image->meta, state, modality, modality, modality, &image->pendingFile);
}

// Shared by the export and report commands. A refused report returns false, but a PDF that cannot
// be opened throws from ReadAll.
bool StoreReport(TElemListDicomDir& state, const std::string& studyUid, const std::string& pdfPath)
{
    auto bytes = ReadAll(pdfPath);
    return ReportToDicomDir(studyUid, bytes.data(), bytes.size(), state);
}

// The options fill one state object, which then passes through the images, the reports and the
// final sync in that order. Exit code 2 means that no output folder was given.
TARN_DEVTOOL_COMMAND(
    "export",
    "--out <folder> [--format N] [--anonymize] [--merge-bto] [--remove-annotations] "
    "[--annotation-overlay] [--report <study uid>=<pdf>]... [--timing] <files...>  "
    "(exports the files into a DICOM file set; exit 1 when any file or report failed)",
    [](const auto& args) {
        TElemListDicomDir state;
        std::vector<std::string> files;
        std::vector<std::pair<std::string, std::string>> reports;
        bool timing = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            // The index is captured by reference, so OptionValue works on the loop's own position
            // and not on a copy.
            auto next = [&] { return OptionValue(args, i); };
            if (arg == "--out")
                state.rootFolder = next();
            else if (arg == "--format")
                state.format = std::stoi(next());
            else if (arg == "--anonymize")
                state.anonymize = true;
            else if (arg == "--merge-bto")
                state.mergeTomosynthesis = true;
            else if (arg == "--remove-annotations")
                state.removeAnnotations = true;
            else if (arg == "--annotation-overlay")
                state.annotationOverlay = true;
            else if (arg == "--timing")
                timing = true;
            else if (arg == "--report") {
                std::string value = next();
                // Split at the first '=', so the path may contain more of them:
                // "1.2.3=/tmp/a=b.pdf" gives the study 1.2.3 and the file /tmp/a=b.pdf.
                auto eq = value.find('=');
                if (eq == std::string::npos)
                    TARN_THROW("--report needs <study uid>=<pdf>");
                reports.emplace_back(value.substr(0, eq), value.substr(eq + 1));
            } else
                files.push_back(arg);
        }
        if (state.rootFolder.empty())
            return 2;
        StartLog();
        // Counts failed images, failed reports and a failed sync together. The exit code depends
        // on this sum.
        int failed = 0;
        using Clock = std::chrono::steady_clock;
        // Started before the first image, so the printed "seconds" span images, reports and sync.
        const auto started = Clock::now();
        std::vector<double> writeSeconds; // DICOMDIR update after each image, in order
        ExportImageSteps steps;
        // Creates just the object with its path; the file is opened in the read step.
        steps.load = [&](std::size_t index) { return std::make_unique<ExportImageFile>(files[index]); };
        // Captures nothing: reading works on the image it is given and leaves the export state and
        // the counters alone.
        steps.read = [](std::size_t, ExportImage& image) { ReadImageFile(image); };
        // The DICOMDIR is written once an image's file has its name: at its add, or when its file was left to write,
        // at its finish.
        const auto noteDirectoryWrite = [&] {
            writeSeconds.push_back(std::chrono::duration<double>(state.lastDirectoryWriteTime).count());
        };
        steps.add = [&](std::size_t, ExportImage* image) {
            // Cleared first, so an image that causes no DICOMDIR write is noted as 0 and not with
            // the time of the image before it.
            state.lastDirectoryWriteTime = {};
            failed += AddImage(image, state) ? 0 : 1;
            // With no pending file the add was the last step for this image, so its time is noted
            // now. Otherwise the finish step notes it, which avoids two entries for one image.
            if (image == nullptr || !image->pendingFile)
                noteDirectoryWrite();
        };
        steps.finish = [&](std::size_t, ExportImage& image) {
            // Cleared again so that the entry covers the write made by this finish, not an earlier
            // one.
            state.lastDirectoryWriteTime = {};
            // pendingFile is followed without a test, so this step may run only for images whose
            // add left a file to write.
            failed += FinishImageFile(state, *image.pendingFile) ? 0 : 1;
            noteDirectoryWrite();
        };
        // Images come first, then the reports, and the sync last, so that it covers what both have
        // stored.
        ExportImagesInOrder(state, files.size(), steps);
        for (const auto& [study, pdf] : reports)
            failed += StoreReport(state, study, pdf) ? 0 : 1;
        const auto syncStarted = Clock::now();
        failed += SyncDicomDirExport(state) ? 0 : 1;
        const double syncSeconds = std::chrono::duration<double>(Clock::now() - syncStarted).count();
        // The failure count is capped at the number of files because it also includes reports and
        // the sync. With one file and two failures, 1 - min(1, 2) prints 0, where a plain unsigned
        // subtraction would wrap around to a huge number.
        std::cout << "exported "
                  << (files.size() - std::min<std::size_t>(files.size(), static_cast<std::size_t>(failed))) << " of "
                  << files.size() << "\n";
        if (timing) {
            std::cout << "seconds " << std::chrono::duration<double>(Clock::now() - started).count() << "\n";
            std::cout << "sync-seconds " << syncSeconds << "\n";
            std::cout << "dicomdir-seconds " << std::chrono::duration<double>(state.directoryWriteTime).count() << "\n";
            // Mean update time per tenth of the run, to show whether it grows with the size of the set.
            std::cout << "dicomdir-per-tenth";
            // The division rounds down, so there can be more than ten groups: 25 entries give
            // groups of 2 and 13 figures. With fewer than 10 entries it would be 0, and the loop
            // below would never advance; the minimum of 1 prevents that.
            const std::size_t tenth = std::max<std::size_t>(1, writeSeconds.size() / 10);
            for (std::size_t begin = 0; begin < writeSeconds.size(); begin += tenth) {
                // The last group may be shorter, as with 25 entries, where it holds just entry 24.
                // The mean therefore divides by end - begin, which is at least 1 inside the loop.
                const std::size_t end = std::min(writeSeconds.size(), begin + tenth);
                double sum = 0;
                for (std::size_t i = begin; i < end; ++i)
                    sum += writeSeconds[i];
                std::cout << " " << sum / static_cast<double>(end - begin);
            }
            std::cout << "\n";
        }
        return failed == 0 ? 0 : 1;
    });

TARN_DEVTOOL_COMMAND("report", "--set <folder> --study <uid> --pdf <file>  (stores a study's PDF report in a file set)",
                     [](const auto& args) {
                         TElemListDicomDir state;
                         std::string study, pdf;
                         // Each pass takes an option together with its value, in any order. An
                         // unknown option name returns 2 before anything is opened.
                         for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
                             if (args[i] == "--set")
                                 state.rootFolder = args[i + 1];
                             else if (args[i] == "--study")
                                 study = args[i + 1];
                             else if (args[i] == "--pdf")
                                 pdf = args[i + 1];
                             else
                                 return 2;
                         }
                         if (state.rootFolder.empty() || study.empty() || pdf.empty())
                             return 2;
                         StartLog();
                         return StoreReport(state, study, pdf) ? 0 : 1;
                     });

TARN_DEVTOOL_COMMAND("xml2elem",
                     "<in.dcm> <elements.xml> <out.dcm>  (applies XML element overrides; "
                     "exit 1 when a child was not recognised, the file is written either way)",
                     [](const auto& args) {
                         if (args.size() != 3)
                             return 2;
                         StartLog();
                         CDicomFile file = CDicomFile::Load(args[0]);
                         xmlcc::XMLTree tree;
                         if (!tree.Load(args[1]))
                             TARN_THROW("unable to read XML [" + args[1] + "]: " + tree.GetLastError());
                         // The overrides change the loaded data set in place. The result is held
                         // back until after the save, so the elements that were recognised still
                         // reach the output file.
                         const bool ok = XmlToElemList(file.Dataset(), tree.GetRoot());
                         // The output keeps the transfer syntax of the input file.
                         CDicomFile::Save(file.Dataset(), args[2], file.TransferSyntax());
                         return ok ? 0 : 1;
                     });

TARN_DEVTOOL_COMMAND("md5", "<text>  (prints the MD5 hex digest of the text)", [](const auto& args) {
    if (args.size() != 1)
        return 2;
    // The digest covers exactly the bytes of the argument; the line break belongs to the output
    // and is not hashed.
    std::cout << Md5Hex(args[0]) << "\n";
    return 0;
});

// With no texts it prints nothing and still succeeds.
TARN_DEVTOOL_COMMAND("dicom-datetime", "<text>...  (prints each text as a DICOM date-time, one per line)",
                     [](const auto& args) {
                         for (const auto& text : args)
                             std::cout << ToDicomDateTime(text) << "\n";
                         return 0;
                     });

} // namespace

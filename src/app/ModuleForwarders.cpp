// Disc recording and PDF pages as the program calls them: each function loads its module at the first call
// and hands the call on, so a start loads neither libburn and libisofs nor poppler. A module that cannot be
// loaded makes the call throw, as any failure of the call would.
#include "burn/disc/DiscModule.h"
#include "burn/report/PdfModule.h"
#include "common/ProgramModule.h"

namespace {

template <typename Functions>
const Functions& LoadModuleFunctions(const char* module, const char* entry)
{
    using Entry = const Functions* (*)();
    return *reinterpret_cast<Entry>(ProgramModuleSymbol(module, entry))();
}

const DiscModuleFunctions& DiscModule()
{
    static const DiscModuleFunctions& functions =
        LoadModuleFunctions<DiscModuleFunctions>(kDiscModule, kDiscModuleEntry);
    return functions;
}

const PdfModuleFunctions& PdfModule()
{
    static const PdfModuleFunctions& functions = LoadModuleFunctions<PdfModuleFunctions>(kPdfModule, kPdfModuleEntry);
    return functions;
}

} // namespace

std::unique_ptr<IDiscMaster> CreateDiscMaster(const std::string& driveAddress)
{
    return DiscModule().createDiscMaster(driveAddress);
}

std::unique_ptr<DiscImageStream> CreateFileSystemImage(const std::string& outputFolder, const std::string& volumeName,
                                                       IDiscRecordingSink& sink)
{
    return DiscModule().createFileSystemImage(outputFolder, volumeName, sink);
}

void mervok::tarn::ForEachRenderedPdfPage(std::span<const std::uint8_t> pdf, double dpi,
                                          const std::function<void(const RenderedPage&)>& visit,
                                          const PdfRenderLimits& limits)
{
    PdfModule().forEachRenderedPdfPage(pdf, dpi, visit, limits);
}

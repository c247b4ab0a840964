// PDF pages as the program reaches them: the module tarn-pdf.so, loaded when a burn job first stores a report
// as pages, hands over its entry function through one C symbol (the tests link it in instead).
#pragma once

#include "burn/report/PdfPages.h"

struct PdfModuleFunctions {
    decltype(&mervok::tarn::ForEachRenderedPdfPage) forEachRenderedPdfPage;
};

inline constexpr const char* kPdfModule = "tarn-pdf";
inline constexpr const char* kPdfModuleEntry = "TarnPdfModuleFunctions";

extern "C" __attribute__((visibility("default"))) const PdfModuleFunctions* TarnPdfModuleFunctions();

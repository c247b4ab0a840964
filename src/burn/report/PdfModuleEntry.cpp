/*
 * Gives the module's loader a function table that outlives the call.
 */
#include "burn/report/PdfModule.h"

const PdfModuleFunctions* TarnPdfModuleFunctions()
{
    static const PdfModuleFunctions functions{&mervok::tarn::ForEachRenderedPdfPage};
    return &functions;
}

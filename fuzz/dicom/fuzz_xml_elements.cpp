// Arbitrary XML element overrides applied to an element list: applied, skipped or refused, never a crash, and
// never an element that no override may set (the file meta information, the pixel data).
#include "FuzzSupport.h"
#include "common/xml/XMLTree.h"
#include "dicom/XmlToElemList.h"
#include "dicom/toolkit/DicomTag.h"
#include "dicom/toolkit/ElementList.h"

#include <cstdint>
#include <string>

using namespace mervok::tarn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    xmlcc::XMLTree tree;
    if (!tree.Parse(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    CElementList list;
    XmlToElemList(list, tree.GetRoot());
    list.ForEach([](const ElementInfo& element) {
        if (element.tag.group == 0x0002 || element.tag == tags::PixelData)
            __builtin_trap();
    });
    return 0;
}

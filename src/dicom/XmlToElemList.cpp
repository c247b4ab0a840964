#include "dicom/XmlToElemList.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "dicom/toolkit/DicomTag.h"

#include <boost/format.hpp>
#include <charconv>
#include <optional>

namespace mervok::tarn {

namespace {

// Up to 8 hexadecimal digits and nothing else; a text that is no tag gives nothing.
std::optional<std::uint32_t> ParseHexTag(const std::string& text)
{
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Overrides come from job documents of the web server: they may set any attribute of the image, but nothing that
// changes how the file is encoded or what its private blocks mean.
bool MayOverride(DicomTag tag)
{
    if (tag.group == 0x0000 || tag.group == 0x0002 || tag.group == 0xFFFE || tag.group == 0xFFFC)
        return false;
    if (tag.element == 0x0000)
        return false;  // group lengths
    if (tag == tags::PixelData)
        return false;
    if (tag.IsPrivate() && tag.element >= 0x0010 && tag.element <= 0x00FF)
        return false;  // private creators
    return true;
}

// A private element needs the creator of its block, or other readers cannot tell what it is. Our own group gets
// ours when it is written; another vendor's block must already be reserved in the list.
bool HasCreator(const CElementList& list, DicomTag tag)
{
    if (!tag.IsPrivate() || tag.group == 0x2111 || tag.element < 0x1000)
        return true;
    return list.Has(DicomTag{tag.group, static_cast<std::uint16_t>(tag.element >> 8)});
}

// The tag of a child, 0 to skip it; nothing when the child has no `element` attribute where it needs one.
std::optional<std::uint32_t> TagOf(const CElementList& list, const xmlcc::Element& child, bool fromName)
{
    std::string text;
    if (fromName) {
        text = child.GetName().substr(3);
    } else {
        auto attribute = child.FindAttribute("element");
        if (!attribute)
            return std::nullopt;
        text = attribute->GetValue();
    }
    auto tag = ParseHexTag(text);
    if (!tag) {
        LogMessage("WARNING: XML element <%s> names no tag [%s], skipped\n", child.GetName().c_str(), text.c_str());
        return 0u;
    }
    if (*tag != 0) {
        DicomTag dicomTag{static_cast<std::uint16_t>(*tag >> 16), static_cast<std::uint16_t>(*tag & 0xFFFF)};
        if (!MayOverride(dicomTag)) {
            LogMessage("WARNING: XML element <%s> may not set %s, skipped\n", child.GetName().c_str(),
                       dicomTag.ToString().c_str());
            return 0u;
        }
        if (!HasCreator(list, dicomTag)) {
            LogMessage("WARNING: XML element <%s> sets %s, whose private block has no creator, skipped\n",
                       child.GetName().c_str(), dicomTag.ToString().c_str());
            return 0u;
        }
    }
    return *tag;
}

std::string ValuesOf(const xmlcc::Element& child)
{
    if (auto count = child.FindAttribute("count")) {
        int n = 0;
        const std::string text = count->GetValue();
        std::from_chars(text.data(), text.data() + text.size(), n);
        std::string joined;
        bool first = true;
        for (int i = 0; i < n; ++i) {
            auto value = child.FindAttribute((boost::format("value%d") % i).str());
            if (!value)
                continue;
            if (!first)
                joined += '\\';
            joined += value->GetValue();
            first = false;
        }
        return joined;
    }
    if (auto value = child.FindAttribute("value"))
        return value->GetValue();
    return child.GetText();
}

} // namespace

bool XmlToElemList(CElementList& list, const xmlcc::ElementPtr& parent)
{
    if (!parent)
        return false;
    for (const auto& child : parent->GetChildren()) {
        const std::string name = child->GetName();
        try {
            if (name.rfind("tag", 0) == 0) {
                auto tag = TagOf(list, *child, name != "tag");
                if (!tag)
                    return false;
                if (*tag == 0)
                    continue;
                list.PutText(DicomTag{static_cast<std::uint16_t>(*tag >> 16), static_cast<std::uint16_t>(*tag & 0xFFFF)},
                             ValuesOf(*child));
            } else if (name == "seq") {
                auto tag = TagOf(list, *child, false);
                if (!tag)
                    return false;
                if (*tag == 0)
                    continue;
                const DicomTag sequence{static_cast<std::uint16_t>(*tag >> 16), static_cast<std::uint16_t>(*tag & 0xFFFF)};
                list.PutEmptySequence(sequence);
                for (const auto& item : child->GetChildren("item")) {
                    CElementList itemList = list.AppendItem(sequence);
                    XmlToElemList(itemList, item);
                }
            } else {
                LogMessage("WARNING: Unknown XML element <%s> in DICOM element list\n", name.c_str());
                return false;
            }
        } catch (...) {
            LogCurrentException();
            return false;
        }
    }
    return true;
}

} // namespace mervok::tarn

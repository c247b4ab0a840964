#include "dicom/XmlToElemList.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "dicom/toolkit/DicomTag.h"

#include <algorithm>
#include <boost/format.hpp>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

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
        return false; // group lengths
    if (tag == tags::PixelData)
        return false;
    if (tag.IsPrivate() && tag.element >= 0x0010 && tag.element <= 0x00FF)
        return false; // private creators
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
        LogMessage("WARNING: XML element <%s> names no tag [%s], skipped\n", child.GetName().c_str(),
                   LogPrintable(text).c_str());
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
        // The values are the attributes value0 .. value<n-1> that are present, in the order of their numbers.
        // They are looked up among the attributes the child has, so a count far beyond them costs nothing.
        std::vector<std::pair<int, std::string>> values;
        for (const auto& attribute : child.GetAttributes()) {
            const std::string name = attribute->GetName();
            if (name.rfind("value", 0) != 0 || name.size() == 5)
                continue;
            int index = -1;
            auto [end, ec] = std::from_chars(name.data() + 5, name.data() + name.size(), index);
            if (ec == std::errc() && end == name.data() + name.size() && index >= 0 && index < n &&
                name == "value" + std::to_string(index))
                values.emplace_back(index, attribute->GetValue());
        }
        std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string joined;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0 && values[i].first == values[i - 1].first)
                continue; // a repeated attribute: the first one counts, as a lookup by name finds it
            if (i > 0)
                joined += '\\';
            joined += values[i].second;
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
                const DicomTag dicomTag{static_cast<std::uint16_t>(*tag >> 16),
                                        static_cast<std::uint16_t>(*tag & 0xFFFF)};
                const std::string values = ValuesOf(*child);
                try {
                    list.PutText(dicomTag, values);
                } catch (const tarnexception_t& e) {
                    // A value the element's VR refuses leaves the element the image had.
                    LogMessage("WARNING: XML element <%s> value [%s] refused for %s, element kept: %s\n", name.c_str(),
                               LogPrintable(values).c_str(), dicomTag.ToString().c_str(), e.what());
                }
            } else if (name == "seq") {
                auto tag = TagOf(list, *child, false);
                if (!tag)
                    return false;
                if (*tag == 0)
                    continue;
                const DicomTag sequence{static_cast<std::uint16_t>(*tag >> 16),
                                        static_cast<std::uint16_t>(*tag & 0xFFFF)};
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

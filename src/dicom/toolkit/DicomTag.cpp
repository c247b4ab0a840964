#include "dicom/toolkit/DicomTag.h"

#include <boost/format.hpp>
#include <charconv>

namespace mervok::tarn {

std::string DicomTag::ToString() const { return (boost::format("(%04X,%04X)") % group % element).str(); }

std::optional<DicomTag> DicomTag::Parse(std::string_view text)
{
    if (text.size() == 11 && text.front() == '(' && text.back() == ')')
        text = text.substr(1, 9);
    if (text.size() != 9 || text[4] != ',')
        return std::nullopt;
    DicomTag tag;
    auto hex = [](std::string_view part, std::uint16_t& out) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out, 16);
        return ec == std::errc() && end == part.data() + part.size();
    };
    if (!hex(text.substr(0, 4), tag.group) || !hex(text.substr(5, 4), tag.element))
        return std::nullopt;
    return tag;
}

} // namespace mervok::tarn

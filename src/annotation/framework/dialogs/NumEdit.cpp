/*
 * Filters the text of a number edit. OnEdit puts the candidate into m_text, lets CheckValue judge
 * it and restores the old text on refusal. CheckText and CheckValue share CodeOf, and Report
 * passes their code through, showing a message only when the flag and a reporter are set.
 */
#include "annotation/framework/dialogs/NumEdit.h"

#include "annotation/framework/NumberText.h"

#include <array>
#include <charconv>
#include <limits>

namespace mervok::tarn::annotation {

// The lower bound is lowest(), as min() is the smallest positive float and would exclude 0 and
// negative numbers.
CNumEdit::CNumEdit() : m_minimum(std::numeric_limits<float>::lowest()), m_maximum(std::numeric_limits<float>::max()) {}

void CNumEdit::GetRange(float& maximum, float& minimum) const
{
    maximum = m_maximum;
    minimum = m_minimum;
}

void CNumEdit::SetRange(float maximum, float minimum)
{
    m_maximum = maximum;
    m_minimum = minimum;
}

int CNumEdit::CodeOf(const std::string& text, bool wholeText) const
{
    const std::optional<ScannedNumber> number = ScanDecimalNumber(text);
    if (!number)
        return kNotANumber;
    // Trailing blanks may follow the number, so "12 " passes here while "12a" does not.
    if (wholeText && text.find_first_not_of(" \t\n\v\f\r", number->end) != std::string::npos)
        return kNotANumber;
    if (number->value < m_minimum || number->value > m_maximum)
        return kOutOfRange;
    return kAccepted;
}

int CNumEdit::Report(int code) const
{
    if (code != kAccepted && m_reportErrors && m_reporter)
        m_reporter(code == kOutOfRange ? kOutOfRangeText : kNotANumberText);
    return code;
}

int CNumEdit::CheckText(const std::string& text) const
{
    return Report(CodeOf(text, false));
}

int CNumEdit::CheckValue() const
{
    if (m_text.empty() || m_text == "-" || m_text == "+")
        return kAccepted;
    return Report(CodeOf(m_text, true));
}

void CNumEdit::SetValue(float value)
{
    std::array<char, 64> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 6);
    m_text = error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

float CNumEdit::GetValue() const
{
    if (CheckValue() != kAccepted)
        return 0.0f;
    const std::optional<ScannedNumber> number = ScanDecimalNumber(m_text);
    // CheckValue also accepts an empty text or a lone sign, which is why the scan result is tested
    // again.
    return number ? static_cast<float>(number->value) : 0.0f;
}

bool CNumEdit::OnEdit(const std::string& edited)
{
    if (edited.find_first_of(" \t\n\v\f\r") != std::string::npos)
        return false;
    const std::string remembered = m_text;
    // CheckValue reads the member, so the candidate must be stored first; with a maximum of 100,
    // changing 10 to 105 is refused and 10 returns.
    m_text = edited;
    if (CheckValue() == kAccepted)
        return true;
    m_text = remembered;
    return false;
}

} // namespace mervok::tarn::annotation

// An edit control that holds only text forming a number: a typed or pasted change that does not read as a
// number (or the start of one) is undone at once. The control's text and checks live here; the Qt view only
// forwards the user's edits and shows the result.
#pragma once

#include <functional>
#include <string>

namespace mervok::tarn::annotation {

class CNumEdit {
public:
    enum Code { kAccepted = 0, kOutOfRange = 1, kNotANumber = 2 };
    static constexpr const char* kOutOfRangeText = "Given value is out of range.\n";
    static constexpr const char* kNotANumberText = "Characters must be a number.\n";

    CNumEdit();

    void GetRange(float& maximum, float& minimum) const;
    void SetRange(float maximum, float minimum);
    int GetReportErrors() const { return m_reportErrors; }
    void SetReportErrors(int report) { m_reportErrors = report; }
    // Where refused input is shown while the report flag is set (a message box with the error icon).
    void SetErrorReporter(std::function<void(const std::string& text)> reporter) { m_reporter = std::move(reporter); }

    // The code of a given text: the leading number counts, what follows it is ignored.
    int CheckText(const std::string& text) const;
    // The code of the control's text: empty, "-" and "+" pass so that a number can be typed from its first
    // character; otherwise the text must be exactly one number within the range.
    int CheckValue() const;
    // The text "%f" of the value (six decimals).
    void SetValue(float value);
    // The number the text reads as; 0 when the text is refused or empty.
    float GetValue() const;

    const std::string& GetWindowText() const { return m_text; }
    // Sets the text as the program does (loading a dialog), without any check.
    void SetWindowText(std::string text) { m_text = std::move(text); }

    // A space typed into the control is swallowed.
    static bool SwallowsCharacter(char32_t character) { return character == U' '; }
    // The user changed the text (a typed character after its default handling, a paste, a drop, an undo):
    // the change is kept when CheckValue accepts it, otherwise the remembered text is put back. A text with
    // blanks never reads as a number typed here and is refused without a message. True when kept.
    bool OnEdit(const std::string& edited);

private:
    int Report(int code) const;
    int CodeOf(const std::string& text, bool wholeText) const;

    std::string m_text;
    int m_reportErrors = 0;
    float m_minimum;
    float m_maximum;
    std::function<void(const std::string&)> m_reporter;
};

} // namespace mervok::tarn::annotation

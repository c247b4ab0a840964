/*
 * Keeps the rule that tells gathered report inputs from those the user set. A reset clears an
 * input unless its user flag is set, so a report can gather it afresh. A confirmed dialog raises
 * that flag only for a real change, and drops it when the input is unset. The XML functions store
 * value and flag as separate children, and both must be read back for a user's input to survive
 * the next reset.
 */
#include "annotation/chiro/epic/EpicReportInputs.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"

#include <cmath>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

// Dialog numbers closer than this to the input's are the input's own, shown and confirmed unchanged.
constexpr double kDialogNumberTolerance = 0.0001;

std::string FailureText(const std::string& name)
{
    return "Unable to create new " + name + " xml node";
}

} // namespace

void EpicNumberInput::ResetUnlessUserDefined()
{
    if (!userDefined) {
        value = {};
    }
}

// The 0.0 is just a filler for an input without a value; the second field tells the dialog that
// nothing is set.
DialogOptionalNumber EpicNumberInput::ForDialog() const
{
    return {value.valid ? value.value : 0.0, value.valid};
}

void EpicTextInput::ResetUnlessUserDefined()
{
    if (!userDefined) {
        text.clear();
        valid = false;
    }
}

// Leaves userDefined alone, so that gathered and loaded texts can be stored this way too;
// TakeDialogText raises the flag itself.
void EpicTextInput::Set(std::string value)
{
    text = std::move(value);
    valid = true;
}

std::string EpicTextInput::Shown() const
{
    return valid ? text : std::string();
}

// Both texts start out the same, so a dialog confirmed without an edit returns a result equal to
// the input's text and does not make it the user's.
DialogTextResult EpicTextInput::ForDialog() const
{
    return {Shown(), Shown(), valid};
}

// A gathered 12.5 confirmed as 12.50005 stays gathered, while 12.6 replaces it and becomes the
// user's. Unsetting assigns a fresh input, which drops the user flag along with the number.
void TakeDialogNumber(EpicNumberInput& input, const DialogOptionalNumber& dialog)
{
    if (input.value.valid && !dialog.set) {
        input = {};
    } else if (dialog.set &&
               (!input.value.valid || std::fabs(dialog.value - input.value.value) > kDialogNumberTolerance)) {
        input.value = {dialog.value, true};
        input.userDefined = true;
    }
}

void TakeDialogText(EpicTextInput& input, const DialogTextResult& dialog)
{
    if (input.valid && !dialog.set) {
        input = {};
    } else if (dialog.set && (!input.valid || dialog.result != input.text)) {
        // An empty text that the dialog marks as set is stored as a valid, empty user text, which
        // differs from an unset one.
        input.Set(dialog.result);
        input.userDefined = true;
    }
}

void AddInputXml(const xmlcc::ElementPtr& element, const std::string& name, const EpicNumberInput& input)
{
    if (input.value.valid) {
        // "%f" keeps six decimals, so 1.23456789 is saved as 1.234568.
        AddXmlValueChild(element, name, FormatText("%f", input.value.value), FailureText(name));
    }
}

void AddInputXml(const xmlcc::ElementPtr& element, const std::string& name, const EpicTextInput& input)
{
    if (input.valid) {
        AddXmlValueChild(element, name, input.text, FailureText(name));
    }
}

void AddUserDefinedXml(const xmlcc::ElementPtr& element, const std::string& name, bool userDefined)
{
    if (userDefined) {
        AddXmlValueChild(element, name, "true", FailureText(name));
    }
}

// Does not touch userDefined: unless ReadUserDefinedXml sets the flag as well, the next reset
// discards the number read here.
void ReadInputXml(const xmlcc::Element& element, const std::string& name, const MeasurementRange& range,
                  EpicNumberInput& input)
{
    if (const std::optional<double> value = XmlMeasurementChild(element, name, range)) {
        input.value = {*value, true};
    }
}

bool ReadInputXml(const xmlcc::Element& element, const std::string& name, EpicTextInput& input)
{
    std::optional<std::string> text = XmlValueChild(element, name);
    if (text) {
        input.Set(std::move(*text));
    }
    return text.has_value();
}

void ReadUserDefinedXml(const xmlcc::Element& element, const std::string& name, bool& userDefined)
{
    if (const std::optional<std::string> value = XmlValueChild(element, name)) {
        userDefined = *value == "true";
    }
}

} // namespace mervok::tarn::annotation

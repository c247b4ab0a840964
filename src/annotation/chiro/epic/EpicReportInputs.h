// The inputs of the EPIC reports: numbers and texts that a report gathers from the image's annotations at
// every drawing unless the user set them in the report's dialog, how a confirmed dialog changes them, and
// their XML children.
#pragma once

#include "annotation/framework/AnnotationTypes.h"
#include "annotation/framework/MeasurementRanges.h"
#include "annotation/framework/dialogs/ChiroReportDialogs.h"
#include "common/xml/Element.h"

#include <string>

namespace mervok::tarn::annotation {

struct EpicNumberInput {
    AnnotationResult value;
    bool userDefined = false; // set in the dialog: neither reset nor gathered

    void ResetUnlessUserDefined();
    // The dialog's view of the number: empty while it is not valid.
    DialogOptionalNumber ForDialog() const;
};

struct EpicTextInput {
    std::string text;
    bool valid = false;
    bool userDefined = false;

    void ResetUnlessUserDefined();
    void Set(std::string value);
    // The text, or nothing while it is not valid.
    std::string Shown() const;
    DialogTextResult ForDialog() const;
};

// A confirmed dialog: a valid input the dialog unset is cleared and gathered again. An input the dialog
// marks set takes its number when that differs from the input by more than 0.0001, and also when the input
// held no value, so that a typed 0 is taken; it is then the user's. Anything else leaves the input as it was.
void TakeDialogNumber(EpicNumberInput& input, const DialogOptionalNumber& dialog);
// As for numbers, with a different text in place of a different number.
void TakeDialogText(EpicTextInput& input, const DialogTextResult& dialog);

// The children <name value="..."/> of the inputs: a number ("%f") or a text only while valid, a user flag
// ("true") only while set. A child that cannot be made fails with "Unable to create new <name> xml node".
void AddInputXml(const xmlcc::ElementPtr& element, const std::string& name, const EpicNumberInput& input);
void AddInputXml(const xmlcc::ElementPtr& element, const std::string& name, const EpicTextInput& input);
void AddUserDefinedXml(const xmlcc::ElementPtr& element, const std::string& name, bool userDefined);
// A child that is present sets the input valid (a number only when it reads as one of the kind the range
// holds); a missing child keeps what the input held. A text tells whether it was read.
void ReadInputXml(const xmlcc::Element& element, const std::string& name, const MeasurementRange& range,
                  EpicNumberInput& input);
bool ReadInputXml(const xmlcc::Element& element, const std::string& name, EpicTextInput& input);
// The user flag is set exactly when its value is "true"; without the child it keeps what it held.
void ReadUserDefinedXml(const xmlcc::Element& element, const std::string& name, bool& userDefined);

} // namespace mervok::tarn::annotation

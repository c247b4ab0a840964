// The small steps every annotation's XML reader and writer repeat: adding a child that must exist, the child
// that carries one "value" attribute, reading a "count" attribute safely, and numbers in the C locale's form.
#pragma once

#include "annotation/framework/MeasurementRanges.h"
#include "common/xml/Element.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace mervok::tarn::annotation {

// Adds the child; throws Exception with the given text when it cannot be made.
xmlcc::ElementPtr AddXmlChild(const xmlcc::ElementPtr& parent, const std::string& name, const std::string& failureText);
// The element's "count" attribute: none when it is missing, 0 for a negative or non-numeric value. The
// caller reads at most this many children and never allocates for more than are present.
std::optional<std::size_t> XmlCount(const xmlcc::Element& element);
// The attribute as an int ("%d" form); the fallback when it is missing.
int XmlInt(const xmlcc::Element& element, const std::string& name, int fallback);
// The attribute as a double through ParseXmlNumber; the fallback when it is missing or holds no finite
// decimal number, so no annotation ever holds NaN or infinity read from a file.
double XmlDouble(const xmlcc::Element& element, const std::string& name, double fallback);

// Adds the child <name value="text"/>; throws Exception with the failure text when it cannot be made.
void AddXmlValueChild(const xmlcc::ElementPtr& parent, const std::string& name, const std::string& value,
                      const std::string& failureText = "Unable to create new xml node");
// The text of the "value" attribute of the child; none when the child or the attribute is missing.
std::optional<std::string> XmlValueChild(const xmlcc::Element& parent, const std::string& name);
// The child's "value" read as atof reads it (0 for text that is no number), as a saved measurement of the kind:
// none for a number outside the range (ReadMeasurement, one WARNING) and without the child; withoutValue when
// the child has no "value".
std::optional<double> XmlValueChildNumber(const xmlcc::Element& parent, const std::string& name, double withoutValue,
                                          const MeasurementRange& range);
// The child's "value" as a saved measurement of the kind (ReadMeasurement, the warning naming the child): none
// without the child or its "value", and for a number outside the range; withoutNumber for text with no number.
std::optional<double> XmlMeasurementChild(const xmlcc::Element& parent, const std::string& name,
                                          const MeasurementRange& range,
                                          std::optional<double> withoutNumber = std::nullopt);

class CTarnAnnotation;

// A tool's XML with children of its own: the base part, then what addChildren adds to the element. 1 when
// written; 0, logged, when anything fails, among others while the annotation is being created (nothing
// written then; the log says the base failed with the tool's own wording of that failure).
int ToolToXml(CTarnAnnotation& annotation, xmlcc::ElementPtr& element,
              const std::function<void(const xmlcc::ElementPtr& element)>& addChildren,
              const std::string& baseFailureText = "unable to convert annotation to XML");
// Reads the tool's own children with readChildren, then the base part; 0 (logged) when anything fails.
int ToolFromXml(CTarnAnnotation& annotation, const xmlcc::ElementPtr& element,
                const std::function<void(const xmlcc::Element& element)>& readChildren);

// Report texts stored by an earlier writer lost their degree sign to a "?" on the way: a text ending in "?"
// gets the degree sign back in its place. Callers apply it only to texts the program composed, never to
// what the user typed.
std::string RepairDegreeSign(std::string text);

} // namespace mervok::tarn::annotation

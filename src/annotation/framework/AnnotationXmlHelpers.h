// The small steps every annotation's XML reader and writer repeat: adding a child that must exist, reading
// a "count" attribute safely, and numbers in the C locale's form.
#pragma once

#include "common/xml/Element.h"

#include <cstddef>
#include <optional>
#include <string>

namespace mervok::tarn::annotation {

// Adds the child; throws Exception with the given text when it cannot be made.
xmlcc::ElementPtr AddXmlChild(const xmlcc::ElementPtr& parent, const std::string& name, const std::string& failureText);
// The element's "count" attribute: none when it is missing, 0 for a negative or non-numeric value. The
// caller reads at most this many children and never allocates for more than are present.
std::optional<std::size_t> XmlCount(const xmlcc::Element& element);
// The attribute as an int ("%d" form) or a double ("%f" form); the fallback when it is missing.
int XmlInt(const xmlcc::Element& element, const std::string& name, int fallback);
double XmlDouble(const xmlcc::Element& element, const std::string& name, double fallback);

} // namespace mervok::tarn::annotation

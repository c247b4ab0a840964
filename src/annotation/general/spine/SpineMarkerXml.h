// The XML children the spine-level markers add after the base form: elements carrying a few attributes,
// written with the failure texts the markers log, and the marker's level read back.
#pragma once

#include "common/xml/Element.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace mervok::tarn::annotation {

// Adds the child with the attributes in order; throws Exception "Unable to create new xml node" or
// "Unable to create new xml attribute".
void AddAttributeChild(const xmlcc::ElementPtr& parent, const std::string& name,
                       std::initializer_list<std::pair<const char*, std::string>> attributes);
// The "value" of the first "label" child (its leading decimal digits) into level; unchanged when missing.
void ReadLevelChild(const xmlcc::Element& element, int& level);
// Writes the base form with writeBase, then the marker's own children with writeOwn. A base that writes
// nothing fails with "unable to convert annotation to XML"; every failure is logged and gives 0.
int WriteMarkerXml(xmlcc::ElementPtr& element, const std::function<int(xmlcc::ElementPtr&)>& writeBase,
                   const std::function<void(const xmlcc::ElementPtr&)>& writeOwn);

} // namespace mervok::tarn::annotation

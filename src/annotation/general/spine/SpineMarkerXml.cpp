/*
 * Writes and reads the XML children shared by the spine-level markers. AddAttributeChild reports
 * trouble by throwing, and WriteMarkerXml, which runs the base writer and the marker's own writer
 * inside one try block, turns a throw from either into a logged 0.
 */
#include "annotation/general/spine/SpineMarkerXml.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"
#include "common/TarnException.h"

namespace mervok::tarn::annotation {

void AddAttributeChild(const xmlcc::ElementPtr& parent, const std::string& name,
                       std::initializer_list<std::pair<const char*, std::string>> attributes)
{
    const xmlcc::ElementPtr child = AddXmlChild(parent, name, "Unable to create new xml node");
    for (const auto& [attribute, value] : attributes) {
        if (!child->AddAttribute(attribute, value)) {
            throw Exception("Unable to create new xml attribute");
        }
    }
}

void ReadLevelChild(const xmlcc::Element& element, int& level)
{
    if (const std::optional<std::string> label = XmlValueChild(element, "label")) {
        level = ParseInt(*label);
    }
}

int WriteMarkerXml(xmlcc::ElementPtr& element, const std::function<int(xmlcc::ElementPtr&)>& writeBase,
                   const std::function<void(const xmlcc::ElementPtr&)>& writeOwn)
{
    try {
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        // The own children follow only a base that succeeded, so an element the base failed on is
        // not extended.
        if (writeBase(element) == 0) {
            throw Exception("unable to convert annotation to XML");
        }
        writeOwn(element);
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

} // namespace mervok::tarn::annotation

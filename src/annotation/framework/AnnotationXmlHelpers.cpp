#include "annotation/framework/AnnotationXmlHelpers.h"

#include "annotation/framework/NumberText.h"
#include "common/TarnException.h"

namespace mervok::tarn::annotation {

xmlcc::ElementPtr AddXmlChild(const xmlcc::ElementPtr& parent, const std::string& name, const std::string& failureText)
{
    xmlcc::ElementPtr child = parent ? parent->AddChild(name) : xmlcc::ElementPtr();
    if (!child) {
        throw Exception(failureText);
    }
    return child;
}

std::optional<std::size_t> XmlCount(const xmlcc::Element& element)
{
    const xmlcc::AttributePtr count = element.FindAttribute("count");
    if (!count) {
        return std::nullopt;
    }
    const int value = ParseInt(count->GetValue());
    return value > 0 ? static_cast<std::size_t>(value) : 0u;
}

int XmlInt(const xmlcc::Element& element, const std::string& name, int fallback)
{
    const xmlcc::AttributePtr a = element.FindAttribute(name);
    return a ? ParseInt(a->GetValue()) : fallback;
}

double XmlDouble(const xmlcc::Element& element, const std::string& name, double fallback)
{
    const xmlcc::AttributePtr a = element.FindAttribute(name);
    return a ? ParseDouble(a->GetValue()) : fallback;
}

} // namespace mervok::tarn::annotation

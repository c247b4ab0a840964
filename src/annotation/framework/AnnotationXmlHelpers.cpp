/*
 * Lets annotation kinds write and read their own XML around the base part of CTarnAnnotation. The
 * small readers turn an absent attribute or child into a fallback or an empty optional, while a
 * child that cannot be added throws. ToolToXml and ToolFromXml run a kind's callback and the base
 * call in one try block, so an exception is logged and becomes 0.
 */
#include "annotation/framework/AnnotationXmlHelpers.h"

#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnAnnotation.h"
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
    // A negative count becomes 0, as -3 would otherwise turn into a huge size_t. The empty
    // optional is kept for an absent attribute, which CTarnAnnotation::FromXML passes over.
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
    // The fallback also serves when the attribute is there but its text gives no number.
    return a ? ParseXmlNumber(a->GetValue()).value_or(fallback) : fallback;
}

void AddXmlValueChild(const xmlcc::ElementPtr& parent, const std::string& name, const std::string& value,
                      const std::string& failureText)
{
    AddXmlChild(parent, name, failureText)->AddAttribute("value", value);
}

std::optional<std::string> XmlValueChild(const xmlcc::Element& parent, const std::string& name)
{
    const xmlcc::ElementPtr child = parent.FindChild(name);
    const xmlcc::AttributePtr value = child ? child->FindAttribute("value") : xmlcc::AttributePtr();
    if (!value) {
        return std::nullopt;
    }
    return value->GetValue();
}

std::optional<double> XmlValueChildNumber(const xmlcc::Element& parent, const std::string& name, double withoutValue,
                                          const MeasurementRange& range)
{
    // Three cases are kept apart: no child gives an empty optional, a child without a value
    // attribute gives withoutValue, and a value goes through ReadMeasurement.
    if (!parent.FindChild(name)) {
        return std::nullopt;
    }
    const std::optional<std::string> value = XmlValueChild(parent, name);
    return value ? ReadMeasurement(name, *value, range, 0.0) : withoutValue;
}

std::optional<double> XmlMeasurementChild(const xmlcc::Element& parent, const std::string& name,
                                          const MeasurementRange& range, std::optional<double> withoutNumber)
{
    // Here a child without a value attribute counts as absent, unlike in XmlValueChildNumber;
    // withoutNumber matters only when there is text to read.
    const std::optional<std::string> text = XmlValueChild(parent, name);
    return text ? ReadMeasurement(name, *text, range, withoutNumber) : std::nullopt;
}

int ToolToXml(CTarnAnnotation& annotation, xmlcc::ElementPtr& element,
              const std::function<void(const xmlcc::ElementPtr& element)>& addChildren,
              const std::string& baseFailureText)
{
    try {
        // The qualified call runs the base form and not the override, so a kind's ToXML can use
        // this helper without calling itself. An annotation still being created gives 0 there,
        // which becomes a logged failure here.
        if (annotation.CTarnAnnotation::ToXML(element) == 0) {
            throw Exception(baseFailureText);
        }
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        addChildren(element);
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int ToolFromXml(CTarnAnnotation& annotation, const xmlcc::ElementPtr& element,
                const std::function<void(const xmlcc::Element& element)>& readChildren)
{
    try {
        if (element) {
            // The kind's own values are read before the base part, so they stay changed if the
            // base then refuses the element. A null element skips them and is refused by the base
            // call.
            readChildren(*element);
        }
        return annotation.CTarnAnnotation::FromXML(element);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

std::string RepairDegreeSign(std::string text)
{
    // Only a question mark at the very end is replaced, so 12? becomes 12 with a degree sign and
    // one earlier in the text stays.
    if (!text.empty() && text.back() == '?') {
        text.pop_back();
        text += "\u00B0";
    }
    return text;
}

} // namespace mervok::tarn::annotation

#include "annotation/chiro/common/ChiroValueHolders.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"
#include "common/TarnException.h"

#include <cmath>

namespace mervok::tarn::annotation {

CChiroValueHolder::CChiroValueHolder(std::string typeName, double value)
    : CTarnAnnotation(std::move(typeName)),
      m_value(value)
{
    SetState(kStateIdle);
}

void CChiroValueHolder::Draw(CTarnImage&, graphics::Canvas&) {}

void CChiroValueHolder::AddUpdateRegion(CTarnImage&, graphics::Region&) {}

int CChiroValueHolder::ToXML(xmlcc::ElementPtr& element)
{
    try {
        if (CTarnAnnotation::ToXML(element) == 0) {
            throw Exception("unable to convert annotation to XML");
        }
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        AddXmlValueChild(element, "value", FormatText("%f", m_value));
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CChiroValueHolder::FromXML(xmlcc::ElementPtr element)
{
    try {
        if (const std::optional<std::string> value = element ? XmlValueChild(*element, "value") : std::nullopt) {
            m_value = ParseXmlNumber(*value).value_or(0.0);
        }
        return CTarnAnnotation::FromXML(element);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

double CChiroValueHolder::GetValue(CTarnImage&)
{
    return m_value;
}

CAnnotationChiroAO_C::CAnnotationChiroAO_C(double value) : CChiroValueHolder(kTypeName, std::fabs(value)) {}

CAnnotationChiroAO_A::CAnnotationChiroAO_A(double value) : CChiroValueHolder(kTypeName, std::fabs(value)) {}

} // namespace mervok::tarn::annotation

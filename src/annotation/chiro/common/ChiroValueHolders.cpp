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
    return ToolToXml(*this, element,
                     [&](const xmlcc::ElementPtr& e) { AddXmlValueChild(e, "value", FormatText("%f", m_value)); });
}

int CChiroValueHolder::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        if (const std::optional<std::string> value = XmlValueChild(e, "value")) {
            m_value = ParseXmlNumber(*value).value_or(0.0);
        }
    });
}

double CChiroValueHolder::GetValue(CTarnImage&)
{
    return m_value;
}

CAnnotationChiroAO_C::CAnnotationChiroAO_C(double value) : CChiroValueHolder(kTypeName, std::fabs(value)) {}

CAnnotationChiroAO_A::CAnnotationChiroAO_A(double value) : CChiroValueHolder(kTypeName, std::fabs(value)) {}

} // namespace mervok::tarn::annotation

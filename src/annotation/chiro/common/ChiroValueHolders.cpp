/*
 * Carries a single number through construction, XML and GetValue without drawing anything. The
 * range is checked only when XML is read, not in the constructor.
 */
#include "annotation/chiro/common/ChiroValueHolders.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"
#include "common/TarnException.h"

#include <cmath>

namespace mervok::tarn::annotation {

CChiroValueHolder::CChiroValueHolder(std::string typeName, double value, const MeasurementRange& range)
    : CTarnAnnotation(std::move(typeName)),
      m_value(value),
      m_range(range)
{
    SetState(kStateIdle);
}

void CChiroValueHolder::Draw(CTarnImage&, graphics::Canvas&) {}

void CChiroValueHolder::AddUpdateRegion(CTarnImage&, graphics::Region&) {}

int CChiroValueHolder::ToXML(xmlcc::ElementPtr& element)
{
    // Six decimals are written, so 0.1234567 comes back as 0.123457.
    return ToolToXml(*this, element,
                     [&](const xmlcc::ElementPtr& e) { AddXmlValueChild(e, "value", FormatText("%f", m_value)); });
}

int CChiroValueHolder::FromXML(xmlcc::ElementPtr element)
{
    // Stays true when the child is missing, so only a value that ReadMeasurement refuses turns the
    // result into 0. In that case m_value keeps its former number.
    bool held = true;
    const int read = ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        if (const std::optional<std::string> text = XmlValueChild(e, "value")) {
            const std::optional<double> value = ReadMeasurement(GetType(), *text, m_range, 0.0);
            held = value.has_value();
            m_value = value.value_or(m_value);
        }
    });
    return held ? read : 0;
}

double CChiroValueHolder::GetValue(CTarnImage&)
{
    return m_value;
}

// The sign is dropped here only; FromXML stores what it reads without fabs.
CAnnotationChiroAO_C::CAnnotationChiroAO_C(double value) : CChiroValueHolder(kTypeName, std::fabs(value), kInchesRange)
{}

CAnnotationChiroAO_A::CAnnotationChiroAO_A(double value) : CChiroValueHolder(kTypeName, std::fabs(value), kInchesRange)
{}

} // namespace mervok::tarn::annotation

/*
 * Saves and loads the ideal angle in whole degrees, so a fraction does not survive a round trip.
 */
#include "annotation/chiro/curves/CervicalIdealAngle.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"

namespace mervok::tarn::annotation {

void CervicalIdealAngle::Write(const xmlcc::ElementPtr& element) const
{
    // An angle of 42.6 is written as 43.
    AddXmlValueChild(element, "ideal_angle", FormatText("%.0f", degrees));
}

void CervicalIdealAngle::Read(const xmlcc::Element& element)
{
    degrees = XmlValueChildNumber(element, "ideal_angle", kDefault, kDegreesRange).value_or(degrees);
}

} // namespace mervok::tarn::annotation

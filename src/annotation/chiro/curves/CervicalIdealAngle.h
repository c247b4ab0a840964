// The angle of the ideal arc the cervical analyses compare the neck's curve with: 42 degrees unless changed,
// kept in an "ideal_angle" child of the annotation XML.
#pragma once

#include "common/xml/Element.h"

namespace mervok::tarn::annotation {

struct CervicalIdealAngle {
    static constexpr double kDefault = 42.0;

    double degrees = kDefault;

    // "%.0f" of the angle.
    void Write(const xmlcc::ElementPtr& element) const;
    // As atof; a child without a value gives 42, no child leaves the angle.
    void Read(const xmlcc::Element& element);
};

} // namespace mervok::tarn::annotation

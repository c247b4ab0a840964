// Shared steps of the spine-curve tests: curves read from annotation XML with their own children, and what a
// recording canvas saw of their arcs and crosses.
#pragma once

#include "annotation/support/FigureTestSupport.h"

#include <string>
#include <vector>

namespace mervok::tarn::annotation::testing {

// The annotation element of the type with the points and the given child elements.
inline std::string CurveXml(const std::string& type, const std::vector<POINT>& points, const std::string& children)
{
    std::string xml = FigureXml(type, points);
    const std::string end = "</annotation>";
    return xml.insert(xml.size() - end.size(), children);
}

inline AnnotationPtr CurveFromXml(const std::string& type, const std::vector<POINT>& points,
                                  const std::string& children)
{
    return CreateAnnotationFromXml(ParseXml(CurveXml(type, points, children)));
}

inline bool IsDashed(const graphics::DrawCall& call)
{
    return call.pen && call.pen->GetDashStyle() != graphics::DashStyle::Solid;
}

} // namespace mervok::tarn::annotation::testing

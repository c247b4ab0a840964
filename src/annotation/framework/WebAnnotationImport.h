// The import of annotations drawn in the web viewer: one JSON object per annotation, with the viewer's
// tool name in "type" and its geometry under "points" or below "measure", becomes an annotation of this
// library in its resting state, ready to be written as annotation XML.
#pragma once

#include "annotation/framework/AnnotationTypes.h"

#include <boost/property_tree/ptree.hpp>

#include <vector>

namespace mervok::tarn::annotation {

using WebNode = boost::property_tree::ptree;

// The annotation of one web object; empty without "type", for a tool this library does not know, or when
// its class is not available. A point without "x" or "y", or a coordinate that is not a finite number in
// the int range, throws (boost's property-tree errors, or Exception).
AnnotationPtr ConvertWebAnnotation(const WebNode& node);
// Appends the point (x, y), each rounded half away from zero.
void ReadWebPoint(CTarnAnnotation& annotation, const WebNode& node);
// ReadWebPoint for every child, in order.
void ReadWebPoints(CTarnAnnotation& annotation, const WebNode& node);

// The annotations of every child of the node, in order. A child that cannot be converted is logged and
// left out, so one malformed object loses only itself; one converted with a point count its class will
// refuse when the XML is read back is kept and logged as a WARNING.
std::vector<AnnotationPtr> ConvertWebAnnotationList(const WebNode& list);

} // namespace mervok::tarn::annotation

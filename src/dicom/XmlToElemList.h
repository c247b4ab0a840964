// Element overrides of a burn job, given as XML, applied to an image's element list.
#pragma once

#include "common/xml/Element.h"
#include "dicom/toolkit/ElementList.h"

namespace mervok::tarn {

// Each child of `parent` sets one element ("tag" with attribute element="ggggeeee", or "tagggggeeee") from its
// count/value0.., value attribute or text, or one sequence ("seq" with "item" children, each filled the same way).
// True when every child was recognised; false at the first child that is not (the elements before it stay), and
// for an absent parent. A tag of 0 skips its child; so does a tag that must not be overridden (file meta
// information, group lengths, item tags, pixel data, private creators), with a warning.
bool XmlToElemList(CElementList& list, const xmlcc::ElementPtr& parent);

} // namespace mervok::tarn

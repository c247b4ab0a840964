// The fixed tables of the annotation library: web-viewer tool names, foreign annotation kinds, spine-level
// names and groups, upper-cervical segment names, and the ray tool's reference point. Each is built on
// first use, so other static initialisers may read them.
#pragma once

#include "annotation/framework/AnnotationTypes.h"
#include "annotation/geometry/Vector3.h"

#include <map>
#include <string>
#include <vector>

namespace mervok::tarn::annotation {

// Web-viewer tool name (compared exactly, case-sensitive) to type name.
const std::map<std::string, std::string>& WebToolTypeMap();
// Annotation kind of another system to type name; nothing in this program reads it.
const std::map<std::string, std::string>& ForeignKindTypeMap();

// The 54 spine levels: vertebrae C1..S5 (0..28), then the discs C2-3..S2-3 (29..53).
const std::vector<std::string>& SpineLevelNames();
// The index of the first name equal to the text, -1 when none is.
int GetSpineLevelIndex(const std::string& name);

struct SpineLevelGroup {
    int first = 0;
    int last = 0;
    bool enabled = true;
};
// Vertebrae (0, 28) and discs (29, 53).
const std::vector<SpineLevelGroup>& SpineLevelGroups();

// "I5" .. "I1", "S0" .. "S6", each value holding its own name as text.
const NamedValueList& UCSegmentNames();

// The point the 3D ray orders its clipped crossings from; (0, 0, 0) at start.
CVector3& RayClipReferencePoint();

} // namespace mervok::tarn::annotation

/*
 * Hands out references to lookup data held in function-local statics, which C++ initialises once
 * even if threads race for the first call. The tables are shared as const; the ray reference point
 * alone is writable. Spine levels are addressed by position: GetSpineLevelIndex turns a name into
 * its place in SpineLevelNames, and SpineLevelGroups cuts that same index range in two, so the
 * order of the names carries meaning.
 */
#include "annotation/framework/StaticTables.h"

#include <algorithm>

namespace mervok::tarn::annotation {

const std::map<std::string, std::string>& WebToolTypeMap()
{
    // Several spellings lead to one type, and a spelling not listed is simply not found: "Ellipse"
    // and "ellipse" both match, "ELLIPSE" does not. Keys must be unique, since a map keeps only
    // one entry per key.
    static const std::map<std::string, std::string> map = {
        {"arrow", "TA_ANNO_ARROW"},
        {"MeasureTool", "TA_ANNO_MEASURE"},
        {"measure", "TA_ANNO_MEASURE"},
        {"Rectangle", "TA_ANNO_BOX"},
        {"rectangle", "TA_ANNO_BOX"},
        {"Ellipse", "TA_ANNO_ELLIPSE"},
        {"ellipse", "TA_ANNO_ELLIPSE"},
        {"Line", "TA_ANNO_LINE"},
        {"line", "TA_ANNO_LINE"},
        {"LSymbol", "TA_ANNO_MARKER_L"},
        {"lsymbol", "TA_ANNO_MARKER_L"},
        {"RSymbol", "TA_ANNO_MARKER_R"},
        {"rsymbol", "TA_ANNO_MARKER_R"},
        {"cobb", "TA_ANNO_COBBANGLE"},
        {"AngleMarker", "TA_ANNO_ANGLE"},
        {"anglemarker", "TA_ANNO_ANGLE"},
        {"HLine", "TA_ANNO_HAXIS"},
        {"hline", "TA_ANNO_HAXIS"},
        {"VLine", "TA_ANNO_VAXIS"},
        {"vline", "TA_ANNO_VAXIS"},
        {"ROItool", "TA_ANNO_ROI"},
        {"roitool", "TA_ANNO_ROI"},
        {"FreeHandROItool", "TA_ANNO_FREEHANDROI"},
        {"freehandroi", "TA_ANNO_FREEHANDROI"},
        {"Mcompare", "TA_ANNO_MEASURE_COMPARE"},
        {"mcompare", "TA_ANNO_MEASURE_COMPARE"},
        {"Dot", "TA_ANNO_MARKSPOT"},
        {"dot", "TA_ANNO_MARKSPOT"},
        {"CPgroup", "TA_ANNO_CHIRO_CENTERPOINT"},
        {"cpoint", "TA_ANNO_CHIRO_CENTERPOINT"},
        {"FHMgroup", "TA_ANNO_FEMORALHEADMEASUREMENT"},
        {"fhmeasure", "TA_ANNO_FEMORALHEADMEASUREMENT"},
        {"Freescketch", "TA_ANNO_FREEHAND"},
        {"freescketch", "TA_ANNO_FREEHAND"},
        {"SpineLabelFloating", "TA_ANNO_MARKER_SL"},
        {"spinelabelfloating", "TA_ANNO_MARKER_SL"},
        {"spinelabels", "TA_ANNO_MARKER_SL"},
        {"radialangle", "TA_ANNO_RADIALANGLE"},
        {"perfectcircle", "TA_ANNO_CIRCLE"},
    };
    return map;
}

const std::map<std::string, std::string>& ForeignKindTypeMap()
{
    static const std::map<std::string, std::string> map = {
        {"AN_SHUTTER_BOX", "TA_ANNO_SHUTTER_BOX"},
        {"AN_SHUTTER_ELLIPSE", "TA_ANNO_SHUTTER_ELLIPSE"},
        {"AN_SHUTTER_CLOSED_POLYLINE", "TA_ANNO_SHUTTER_FREEHAND"},
        {"AN_MEASURE", "TA_ANNO_MEASURE"},
        {"AN_LR", "TA_ANNO_MARKER_L"},
        {"AN_ARROW", "TA_ANNO_ARROW"},
        {"AN_TEXT", "TA_ANNO_TEXT"},
        {"AN_AXV", "TA_ANNO_VAXIS"},
        {"AN_LEVEL", "TA_ANNO_CHIRO_LEVELTOOL"},
    };
    return map;
}

const std::vector<std::string>& SpineLevelNames()
{
    // The position is the level index, so inserting or reordering a name shifts every index after
    // it and the bounds in SpineLevelGroups. For example "T1" is 7, "S5" is 28 and "C2-3" is 29.
    static const std::vector<std::string> names = {
        "C1",     "C2",     "C3",     "C4",   "C5",   "C6",   "C7",   "T1",    "T2",   "T3",   "T4",
        "T5",     "T6",     "T7",     "T8",   "T9",   "T10",  "T11",  "T12",   "L1",   "L2",   "L3",
        "L4",     "L5",     "S1",     "S2",   "S3",   "S4",   "S5",   "C2-3",  "C3-4", "C4-5", "C5-6",
        "C6-7",   "C7-T1",  "T1-2",   "T2-3", "T3-4", "T4-5", "T5-6", "T6-7",  "T7-8", "T8-9", "T9-10",
        "T10-11", "T11-12", "T12-L1", "L1-2", "L2-3", "L3-4", "L4-5", "L5-S1", "S1-2", "S2-3",
    };
    return names;
}

int GetSpineLevelIndex(const std::string& name)
{
    const std::vector<std::string>& names = SpineLevelNames();
    const auto it = std::find(names.begin(), names.end(), name);
    // The distance from the start is the index, so "L1" gives 19. The match is exact: "l1" or an
    // empty text gives -1, which must be checked before indexing.
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

const std::vector<SpineLevelGroup>& SpineLevelGroups()
{
    // Both bounds are inclusive, so the groups hold 29 and 25 levels and together cover all 54
    // names.
    static const std::vector<SpineLevelGroup> groups = {{0, 28, true}, {29, 53, true}};
    return groups;
}

const NamedValueList& UCSegmentNames()
{
    static const NamedValueList names = [] {
        NamedValueList list;
        for (const char* name : {"I5", "I4", "I3", "I2", "I1", "S0", "S1", "S2", "S3", "S4", "S5", "S6"}) {
            // The explicit std::string makes the value a text of its own rather than a character
            // pointer.
            list.push_back(NamedValue{name, std::string(name)});
        }
        return list;
    }();
    return names;
}

CVector3& RayClipReferencePoint()
{
    // One point for the whole program: assigning through the returned reference changes what every
    // later caller reads.
    static CVector3 point;
    return point;
}

} // namespace mervok::tarn::annotation

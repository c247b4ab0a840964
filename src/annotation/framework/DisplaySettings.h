// The library-wide display settings every annotation reads. This program never changes them, so their
// starting values decide what an overlay looks like; tests change them through a scoped copy.
#pragma once

#include "annotation/framework/AnnotationTypes.h"

#include <vector>

namespace mervok::tarn::annotation {

// A colour set: the normal colour and the alternate one.
struct ColorPair {
    ArgbColor normal = 0xFFFFFFFFu;
    ArgbColor alternate = 0xFFFFFFFFu;
};

struct AnnotationDisplaySettings {
    int defaultColorSet = 0;
    std::vector<ColorPair> colorSets; // empty: every annotation draws in opaque white
    bool print = false;
    bool invert = false;
    double penScale = 1.0;
    double fontScale = 1.0;
    double globalScale = 1.0;
    std::uint32_t alpha = 255;
    ArgbColor hoverColor = 0xFF000000u;
    ArgbColor hoverAlternateColor = 0xFF000000u;
    ArgbColor otherStateColor = 0xFF000000u;
    ArgbColor otherStateAlternateColor = 0xFF000000u;
    bool customCursor = false;      // the host's custom cross cursor instead of the system cross
    bool drawWhileCreating = false; // measurement texts shown while a tool is still being created
    bool endTicks = false;          // tick marks at the ends of measured lines
    bool inchDisplay = false;       // lengths in inches instead of millimetres
    bool frontalReportFlip = false; // initial flip of the frontal report boxes
    bool vertexReportFlip = false;  // initial flip of the vertex and horizontal report boxes

    // The entry of a colour-set index; an index outside the table counts as 0. The table must not be empty.
    const ColorPair& ColorSetAt(int index) const;
};

// The one instance of the process, at its defaults until someone changes it.
AnnotationDisplaySettings& DisplaySettings();

} // namespace mervok::tarn::annotation

/*
 * Looks up colour sets by index, falling back to entry 0, and holds the process's one settings
 * object, built on first use.
 */
#include "annotation/framework/DisplaySettings.h"

namespace mervok::tarn::annotation {

const ColorPair& AnnotationDisplaySettings::ColorSetAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= colorSets.size()) {
        return colorSets.front();
    }
    return colorSets[static_cast<std::size_t>(index)];
}

AnnotationDisplaySettings& DisplaySettings()
{
    static AnnotationDisplaySettings settings;
    return settings;
}

} // namespace mervok::tarn::annotation

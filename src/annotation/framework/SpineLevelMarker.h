// What the web-viewer import sets on a spine-level marker: the level the viewer's label names, and that
// the marker floats with it. The marker classes implement it.
#pragma once

namespace mervok::tarn::annotation {

class ISpineLevelMarker {
public:
    virtual ~ISpineLevelMarker() = default;
    virtual void SetLevelIndex(int index) = 0;
    virtual void SetFloating(bool floating) = 0;
};

} // namespace mervok::tarn::annotation

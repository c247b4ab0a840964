// Restores the library-wide annotation display settings when a test that changed them ends.
#pragma once

#include "annotation/framework/DisplaySettings.h"

namespace mervok::tarn::annotation::testing {

class ScopedDisplaySettings {
public:
    ScopedDisplaySettings() : m_saved(DisplaySettings()) {}
    ~ScopedDisplaySettings() { DisplaySettings() = m_saved; }
    ScopedDisplaySettings(const ScopedDisplaySettings&) = delete;
    ScopedDisplaySettings& operator=(const ScopedDisplaySettings&) = delete;

private:
    AnnotationDisplaySettings m_saved;
};

} // namespace mervok::tarn::annotation::testing

// The calling thread's level counters of both spine-level markers put back to their start values for the
// length of a test, so tests that make markers pass in any order within one executable.
#pragma once

#include "annotation/general/spine/AnnotationMarkerSL.h"
#include "annotation/general/spine/AnnotationMarkerSL3D.h"

namespace mervok::tarn::annotation::testing {

class ScopedSpineLevelCounters {
public:
    ScopedSpineLevelCounters() { Reset(); }
    ~ScopedSpineLevelCounters() { Reset(); }
    ScopedSpineLevelCounters(const ScopedSpineLevelCounters&) = delete;
    ScopedSpineLevelCounters& operator=(const ScopedSpineLevelCounters&) = delete;

private:
    static void Reset()
    {
        CAnnotationMarkerSL::ResetCounters();
        CAnnotationMarkerSL3D::ResetCounters();
    }
};

} // namespace mervok::tarn::annotation::testing

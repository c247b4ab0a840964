// A spine level's name ("C1" .. "S5", "C2-3" .. "S2-3") centred on one point of the image. Markers made one
// after another take successive levels of one group (vertebrae or discs) from counters shared by every marker
// made on the same thread; a marker read from XML carries its own level.
#pragma once

#include "annotation/framework/SpineLevelMarker.h"
#include "annotation/framework/StaticTables.h"
#include "annotation/framework/TarnAnnotation.h"

#include <string>

namespace mervok::tarn::annotation {

// The counters new spine-level markers take their level and floating flag from.
struct SpineLevelCounters {
    int nextLevel = 0; // -1 once a marker stepped out of its group
    int step = 1;
    bool floating = false;
};

class CAnnotationMarkerSL : public CTarnAnnotation, public ISpineLevelMarker {
public:
    static constexpr int kHitName = 1;

    // A non-zero step first sets the counters to (level, step, floating). The marker takes the next level
    // and the floating default and advances the next level by the step; it is passive (5) when the step is 0
    // or the next level names no level.
    CAnnotationMarkerSL(int level = 0, int step = 0, bool floating = false);
    CAnnotationMarkerSL(const CAnnotationMarkerSL&) = default;

    // The calling thread's counters, and putting them back to their start values (0, 1, false).
    static SpineLevelCounters& Counters();
    static void ResetCounters();
    // The group holding the level (-1: the counters' next level); (-1, -1, false) when none does.
    static SpineLevelGroup GetSpineLevelGroup(int levelIndex);

    bool IsFloatingLabel() const override { return m_floating; }
    // 1 on the box of the name (the font size + 2 high, that per character wide), else 0.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // One click places the point.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // The name, shadowed and centred on the point; no handle in any state.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // After the base form: "label" (the level index) and "floating" (0 or 1).
    int ToXML(xmlcc::ElementPtr& element) override;
    // 1 only when the base part was read and there is a point.
    int FromXML(xmlcc::ElementPtr element) override;

    void SetLevelIndex(int index) override { m_level = index; }
    void SetFloating(bool floating) override { m_floating = floating; }
    int GetLevelIndex() const { return m_level; }
    // The level's name; empty when the index names no level, so such a marker shows nothing.
    std::string GetLevelName() const;

private:
    int m_level = 0;
    bool m_floating = false;
};

} // namespace mervok::tarn::annotation

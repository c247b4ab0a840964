// Two tools that measure lines against a baseline (the first pair of points); further pairs are the
// measured lines. Both place one point per click until Escape and keep the label of each measured line at
// a point of its own after the line points.
//
// The plain tool labels each line with its angle to the baseline; its line-point count says where the label
// points begin. The O tool draws, where each line meets the extended baseline, a dash-dot perpendicular to
// the baseline and labels the angle between the line and that perpendicular; it keeps a separator point
// (-2147483648, -2147483648) between its line points and its label points.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

#include <climits>

namespace mervok::tarn::annotation {

// The coordinates of the separator point. A point with this x is never drawn nor converted to the screen.
inline constexpr int kSeparatorCoordinate = INT_MIN;

class CAnnotationChiroBaselineAngle : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_BASELINEANGLE";
    static constexpr int kLinePointsUnknown = INT_MAX;

    CAnnotationChiroBaselineAngle() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroBaselineAngle(const CAnnotationChiroBaselineAngle&) = default;

    // Handles, then the lines: 1 for the baseline, 3 for the first measured line, ...
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Escape ends creation: an unpaired last point is dropped; with fewer than four points the tool is given
    // up, otherwise each measured line gets its label point 5 pixels below its middle.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // A dragged line moves both its points.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    // A tool stored with a separator point learns its line-point count from it on its first drawing. Until
    // the count is known the lines are drawn without labels.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The line-point count follows from the number of points read: t - (t - 2) / 3.
    int FromXML(xmlcc::ElementPtr element) override;
    // A stored separator is not drawn: the lines beside it do not count.
    double LineLength() const override;

    int GetLinePoints() const { return m_nLinePoints; }

private:
    int m_nLinePoints = kLinePointsUnknown;
};

class CAnnotationChiroBaselineAngleO : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_BASELINEANGLEO";

    CAnnotationChiroBaselineAngleO() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroBaselineAngleO(const CAnnotationChiroBaselineAngleO&) = default;

    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Escape ends creation: an unpaired last point is dropped; fewer than four points give the tool up.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // The first drawing after creation adds the separator and a label point at each crossing that has none;
    // they are then part of the tool and of its XML.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The separator is not drawn: the lines beside it do not count.
    double LineLength() const override;
};

} // namespace mervok::tarn::annotation

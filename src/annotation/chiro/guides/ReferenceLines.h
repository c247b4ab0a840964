// Two reference lines of fixed physical length placed with two clicks: the AP line, centred on the middle of
// two landmarks along their direction and reaching 101.6 mm (4 inches) to each side, and the lateral line,
// which starts at the first landmark and runs 203.2 mm (8 inches) towards the second. Without a pixel
// spacing neither is scaled: the line runs between the landmarks. Two landmarks in one place give no line.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/geometry/Shapes2D.h"

#include <optional>
#include <utility>

namespace mervok::tarn::annotation {

class CReferenceLine : public CTarnAnnotation {
public:
    // Handles, then 1 within 5 screen pixels of the drawn line.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Two clicks, no point following the pointer in between; the second ends creation.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

protected:
    using CTarnAnnotation::CTarnAnnotation;

    // The ends of the line between the landmarks p0 and p1 once the line between them is multiplied by
    // factor (the factor that makes it 203.2 mm long, or 1 without a spacing).
    virtual std::pair<Point2D, Point2D> EndsBetween(POINT p0, POINT p1, double factor) const = 0;
    // How much farther than the drawn line the update region reaches, and in which states it holds the line.
    virtual double RegionStretch() const = 0;
    virtual bool RegionHoldsLine() const = 0;

private:
    // The ends of the drawn line in image pixels, its reach multiplied by stretch; none with fewer than two
    // points or with coincident landmarks.
    std::optional<std::pair<POINT, POINT>> ImageEnds(CTarnImage& image, double stretch) const;
    std::optional<std::pair<POINT, POINT>> ScreenEnds(CTarnImage& image, double stretch) const;
};

class CAnnotationChiroAPLine : public CReferenceLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AP_LINE";

    CAnnotationChiroAPLine() : CReferenceLine(kTypeName) {}
    CAnnotationChiroAPLine(const CAnnotationChiroAPLine&) = default;

protected:
    // Both halves are measured from the exact middle, so they are equal however the middle rounds.
    std::pair<Point2D, Point2D> EndsBetween(POINT p0, POINT p1, double factor) const override;
    double RegionStretch() const override { return 1.1; }
    bool RegionHoldsLine() const override { return m_state != kStateCreating; }
};

class CAnnotationChiroLatLine : public CReferenceLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_LAT_LINE";

    CAnnotationChiroLatLine() : CReferenceLine(kTypeName) {}
    CAnnotationChiroLatLine(const CAnnotationChiroLatLine&) = default;

protected:
    std::pair<Point2D, Point2D> EndsBetween(POINT p0, POINT p1, double factor) const override;
    double RegionStretch() const override { return 1.0; }
    bool RegionHoldsLine() const override { return true; }
};

} // namespace mervok::tarn::annotation

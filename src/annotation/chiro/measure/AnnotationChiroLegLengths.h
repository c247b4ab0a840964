// Leg lengths read off a ruler in the film: two ruler marks with their typed readings, then landmarks of
// the left and right leg whose ruler heights are interpolated along the image's vertical axis and printed
// as a small table. The plain kind measures one level per leg, the knee kind two (femur and tibia).
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/WinRect.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace mervok::tarn::annotation {

// What both kinds share: the ruler readings and their dialog, the interpolation, the XML, the table's box
// and its drag. A kind says how many landmarks it has and how its table reads.
class CChiroLegRuler : public CTarnAnnotation {
public:
    // A ruler mark whose reading was never typed.
    static constexpr double kNoReading = -1.0;
    static constexpr int kHitTable = 1;

    int HitTest(CTarnImage& image, POINT screenPoint) override;
    CursorId GetCursor(CursorId defaultCursor) const override;
    // The two ruler marks (each asks for its reading), the landmarks, then the table anchor.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // On a ruler mark: asks for its reading again.
    bool OnLButtonDblClk(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Leaves the region empty: the whole view is redrawn.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;

    // The ruler reading at each landmark (ten times the typed unit); none while the tool is incomplete, a
    // reading is missing or the marks lie at one height.
    void UpdateLengths();
    const std::vector<std::optional<double>>& GetValues() const { return m_values; }
    double GetReading(std::size_t mark) const { return mark == 0 ? m_reading1 : m_reading2; }
    const RECT& GetTableBox() const { return m_tableBox; }

protected:
    CChiroLegRuler(std::string typeName, std::size_t landmarks);

    // The table text for the interpolated values, in the order of the landmark points.
    virtual std::string TableText() const = 0;
    // A value divided by ten in a right-aligned field; "--" when there is none.
    static std::string ValueField(const std::optional<double>& value, int width);

private:
    std::size_t AnchorIndex() const { return 2 + m_landmarks; }
    // Runs the reading dialog preset with the text; after OK the reading becomes what was typed.
    bool AskReading(double& reading, const std::string& preset);

    std::size_t m_landmarks;
    double m_reading1 = kNoReading;
    double m_reading2 = kNoReading;
    double m_scale = 0.0;
    std::vector<std::optional<double>> m_values;
    RECT m_tableBox;
};

class AnnotationChiroLegLengths : public CChiroLegRuler {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_LEG_LENGTHS";

    AnnotationChiroLegLengths() : CChiroLegRuler(kTypeName, 2) {}
    AnnotationChiroLegLengths(const AnnotationChiroLegLengths&) = default;

protected:
    std::string TableText() const override;
};

class AnnotationChiroLegLengthsKnee : public CChiroLegRuler {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_LEG_LENGTHS_KNEE";

    AnnotationChiroLegLengthsKnee() : CChiroLegRuler(kTypeName, 4) {}
    AnnotationChiroLegLengthsKnee(const AnnotationChiroLegLengthsKnee&) = default;

protected:
    std::string TableText() const override;
};

} // namespace mervok::tarn::annotation

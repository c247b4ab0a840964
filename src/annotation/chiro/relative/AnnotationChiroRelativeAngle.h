// The angles between consecutive vertebral lines on a lateral spine film, from a chosen first vertebra down
// to the sacrum, each compared with its standard value in a table, with four regional angles after them.
// The points are taken in pairs, one line per vertebra; the odd last point anchors the table.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

#include <array>
#include <optional>
#include <string>

namespace mervok::tarn::annotation {

class CAnnotationChiroRelativeAngle : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_RELATIVE_ANGLE";
    // Vertebra indexes run from C1 (0) to S1 (24).
    static constexpr int kVertebrae = 25;
    // 24 rows between neighbouring vertebrae (row 0 the C1 line against the horizontal), four regional rows.
    static constexpr int kRows = 28;
    static constexpr int kNotSet = -1;

    CAnnotationChiroRelativeAngle();
    CAnnotationChiroRelativeAngle(const CAnnotationChiroRelativeAngle&) = default;

    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Leaves the region empty: the whole view is redrawn.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // D drops an unfinished line and ends the creation; F reverses every sign.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;

    // Measures every row the lines and the vertebra range allow; the others hold no value.
    void ComputeAngles();
    // The signed angle of the row; none when it was not measured.
    std::optional<double> Measured(int row) const { return m_measured[row]; }
    // The table as drawn; empty when the vertebra range cannot be measured.
    std::string TableText() const;
    int GetFirst() const { return m_first; }
    int GetLast() const { return m_last; }
    bool IsFlipped() const { return m_flipped; }

private:
    // first and last name vertebrae in order within 0..24, so every row and direction they index exists.
    bool HasMeasurableRange() const;

    std::array<std::optional<double>, kRows> m_measured{};
    bool m_flipped = false;
    int m_first = 0;
    int m_last = kVertebrae - 1;
};

} // namespace mervok::tarn::annotation

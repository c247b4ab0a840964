// What the cervical and lumbar Penning films share: a lateral film of given type (flexion, extension or
// neutral) traced with a fixed number of clicks, the per-level angles and orientations, the angles between
// neighbouring levels, the segment translations and the level depths they compute, the keys that set the
// film type and toggle the construction display, the film label, their annotation XML and the flat result
// list the Penning reports read.
//
// A value that cannot be measured (a level whose defining points coincide has no direction) is held as NaN
// and shown as not available by the reports, never as a plausible angle.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolDrawing.h"

#include <string>
#include <vector>

namespace mervok::tarn::annotation {

class CPenningFilm : public CTarnAnnotation {
public:
    enum FilmType { kFlexion = 1, kExtension = 2, kNeutral = 3 };
    static constexpr KeyCode kKeyDisplay = 'D';
    static constexpr KeyCode kKeyExtension = 'E';
    static constexpr KeyCode kKeyFlexion = 'F';
    static constexpr KeyCode kKeyNeutral = 'N';

    // Fixes the point being placed at the click and adds the next one; the last click leaves the film
    // being dragged. Outside creation the base handling.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Only the letter keys: the numeric-keypad codes that equal the lower-case letters' character codes
    // (100 to 102, 110) change nothing.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // The whole view is redrawn: the region becomes empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;
    // The film type code (+1 flexion, -1 extension, 0 neutral), the angles, the orientations as (x, y)
    // pairs, the inter-angles, the translations and the depths.
    std::vector<double> GetResults() const override;

    int GetFilmType() const { return m_filmType; }
    bool ShowsConstruction() const { return m_showConstruction; }

protected:
    CPenningFilm(std::string typeName, std::size_t pointCount, std::size_t levels, std::size_t translations);
    CPenningFilm(const CPenningFilm&) = default;

    // Degrees between the orientations of levels i and i + 1, positive when the turn from the first to the
    // second is positive in the vectors' own axes; NaN when either level has no direction.
    double InterAngle(std::size_t i) const;
    // The film label "F", "E" or "N", right of point 1, or right of and above point 0 when point 0 does not
    // lie left of point 1.
    void DrawFilmLabel(graphics::Canvas& canvas, const DrawingStyle& style, const std::vector<POINT>& screen) const;

    const std::size_t m_pointCount;
    int m_filmType = kFlexion;
    // The landmark display (cervical) or the translation construction (lumbar).
    bool m_showConstruction = false;
    std::vector<double> m_angles;
    std::vector<CVector3> m_orientations;
    std::vector<double> m_interAngles;
    std::vector<double> m_translations;
    std::vector<double> m_depths;
};

// The size of an angle with its sign; a zero angle has none (never "-0").
double SignedAngle(double size, bool positive);
// v divided by its length; the zero vector (a level without direction) stays as it is.
CVector3 PenningOrientation(double x, double y);

} // namespace mervok::tarn::annotation

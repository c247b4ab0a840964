// The geometry of one traced cervical Penning film: its 28 landmarks as real numbers with the image's pixel
// spacing, from which follow the wall midpoints and centres of the vertebrae, the disc line of each motion
// segment C1/C2 (1) .. C6/C7 (6), the projections of a segment's two centres onto its disc line, and the
// segment's signed translation. The film makes one for each computation or drawing and drops it at once.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/geometry/Shapes2D.h"
#include "graphics/Canvas.h"
#include "graphics/Pen.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace mervok::tarn::annotation {

class PenningModel {
public:
    static constexpr std::size_t kPointCount = 28;
    static constexpr int kFirstSegment = 1; // C1/C2
    static constexpr int kLastSegment = 6;  // C6/C7

    // A disc line: e1 on the side of corners 1 and 3 (the posterior "MarrowP" side), e2 on the other.
    struct DiscLine {
        Point2D e1;
        Point2D e2;
    };
    // The upper (p) and lower (q) centre of a segment and their projections r and s on its disc line.
    struct Projection {
        Point2D p;
        Point2D q;
        Point2D r;
        Point2D s;
    };

    // The points must be the film's 28 landmarks; sx and sy are millimetres per pixel along x and y.
    PenningModel(const std::vector<POINT>& points, double sx, double sy);

    // The midpoints of the two walls of vertebra Cn (n = 2..7): corners 1 and 3, then corners 2 and 4.
    std::pair<Point2D, Point2D> GetWallMidpoints(int n) const;
    Point2D GetVertebraCentre(int n) const;
    DiscLine GetDiscLine(int j) const;
    // None when the disc line's ends coincide: it then has no direction to project along.
    std::optional<Projection> ProjectCentres(int j) const;
    // Millimetres, negative when the lower centre's projection lies nearer the e2 end than the upper one's.
    // NaN (not measured) for a segment whose disc line has no direction: a 0 would read as no movement.
    double GetTranslation(int j) const;
    // Every landmark as a labelled dot, McGregor's line, the C1 marrow line, the C2 edge, the disc lines and
    // the projection construction of each segment, in fixed white.
    void DrawLandmarks(CTarnImage& image, graphics::Canvas& canvas) const;

private:
    // Corner j (1..4) of vertebra Cn; for C2 only corners 3 and 4 exist.
    Point2D Corner(int n, int j) const;

    std::array<Point2D, kPointCount> m_p{};
    double m_sx;
    double m_sy;
};

// A model of the film, or none unless the film exists and has exactly 28 points.
std::unique_ptr<PenningModel> CreatePenningModel(const CTarnAnnotation* film, double sx, double sy);

// Draws points given in image pixels at their screen positions, in opaque white with fixed pixel sizes
// whatever the annotation's colour and pen.
class PenningLandmarkPainter {
public:
    PenningLandmarkPainter(CTarnImage& image, graphics::Canvas& canvas) : m_image(image), m_canvas(canvas) {}

    // Each draws nothing of a point that has no screen position (not finite, or the image cannot convert it).
    // A 5 x 5 dot, and the label (when not empty) in 8-pixel type beside it.
    void DrawLabelledPoint(Point2D p, std::string_view label);
    // A line of width 2, and the label (when not empty) in 10-pixel type beside its midpoint.
    void DrawLabelledLine(Point2D a, Point2D b, std::string_view label, graphics::DashStyle dash);

private:
    std::optional<graphics::PointF> ToScreen(Point2D p) const;
    void DrawLabel(Point2D at, std::string_view label, double pixelSize);

    CTarnImage& m_image;
    graphics::Canvas& m_canvas;
};

} // namespace mervok::tarn::annotation

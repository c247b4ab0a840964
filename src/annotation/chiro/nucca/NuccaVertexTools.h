// The NUCCA vertex tools: figures of clicked points whose directions and offsets the vertex report reads.
// The AR tool takes six points in two groups of three, the VFL eight in two groups of four, and the VSP two
// pairs of points to which it adds a pair of construction points three inches above the first pair.
#pragma once

#include "annotation/chiro/ao/ChiroClickedPointsTool.h"

#include <cstddef>
#include <string>
#include <vector>

namespace mervok::tarn::annotation {

// Points 0 to 2 are the first group, 3 to 5 the second; each group's point is the midpoint of its third
// point and the midpoint of its first two.
class CAnnotationChiroNUCCAAR : public CChiroClickedPointsTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_AR";
    static constexpr std::size_t kPoints = 6;

    CAnnotationChiroNUCCAAR();

    bool IsAnalysisMember() const override { return true; }
    // The analysis key shows or hides the vertical guide; the choice is not kept in the XML.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // The horizontal offset of point 2 from the midpoint of points 0 and 1, in millimetres (pixels without a
    // spacing); 0 with fewer than three points.
    double GetValue(CTarnImage& image) override;
    // With all six points, from the first group's point to the second's, turned to point up the image
    // (y <= 0); the zero vector otherwise.
    CVector3 GetDirection() const override;

    bool ShowsVerticalLine() const { return m_verticalLine; }

protected:
    // Crosses on the derived points as they become known; with all six points the line from the second
    // group's point through the first's to the image's PL line (a quarter beyond without one), and the
    // vertical guide through the second group's point.
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style) override;

private:
    bool m_verticalLine = true;
};

class CAnnotationChiroNUCCAVFL : public CChiroClickedPointsTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_VFL";
    static constexpr std::size_t kPoints = 8;

    CAnnotationChiroNUCCAVFL();

    // With all eight points, the line from the second group's centre to the first's, turned to point right
    // (x >= 0); the zero vector otherwise.
    CVector3 GetDirection() const override;

protected:
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style) override;
};

class CAnnotationChiroNUCCAVSP : public CChiroClickedPointsTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_VSP";
    static constexpr std::size_t kClickedPoints = 4;
    static constexpr std::size_t kPoints = 6;

    CAnnotationChiroNUCCAVSP();

    // The four clicks; the last one also adds the construction points.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // The offset in millimetres (pixels without a spacing) of the second pair's projected point from the
    // line through the first pair's and the construction pair's midpoints, or with fewer than six points
    // its horizontal offset from the first pair's midpoint; 0 with fewer than four points.
    double GetValue(CTarnImage& image) override;
    // From the first pair's midpoint to the construction pair's; straight down the image with only the
    // clicked points; the zero vector with fewer than four points, or with five.
    CVector3 GetDirection() const override;

protected:
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style) override;

private:
    // The pair of points three inches above the first pair's midpoint (below it on a view shown upside
    // down), one inch to either side.
    void AppendConstructionPoints(CTarnImage& image);
    // The apex of the isosceles triangle with base angles of 53 degrees on the second pair, on the side of
    // the bottom of the view.
    POINT ProjectedPoint(CTarnImage& image) const;
};

} // namespace mervok::tarn::annotation

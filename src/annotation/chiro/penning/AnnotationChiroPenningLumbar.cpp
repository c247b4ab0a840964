/*
 * Turns the seven lines of a lumbar film into orientations, angles, lengths and translations, and
 * draws the film. Draw recomputes the results whenever it shows a complete film outside creation.
 * ComputeResults fills the orientations first, with y upwards, because the angles between
 * neighbours and the translations are taken from them. The measured translation and its drawn line
 * share one perpendicular foot.
 */
#include "annotation/chiro/penning/AnnotationChiroPenningLumbar.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <limits>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

// The foot of the perpendicular from b on the line through a along the lower line, rounded to pixels;
// none when the lower line has no direction or the foot cannot be placed.
std::optional<POINT> TranslationFoot(const CVector3& o, POINT a, POINT b, double& footX)
{
    if (o.Length() == 0.0) {
        return std::nullopt;
    }
    // The direction (o.y, o.x) is at right angles to the lower line, as o.x * o.y - o.y * o.x is
    // 0. With o = (1, 0), a = (100, 50) and b = (90, 80) the foot is (90, 50).
    const CVector3 along(o.x, -o.y, 0.0); // back to image axes
    const CVector3 across(o.y, o.x, 0.0);
    const CVector3 q = IntersectRays(b, across, a, along);
    const std::optional<int> x = RoundToInt(q.x), y = RoundToInt(q.y);
    if (!x || !y) {
        return std::nullopt;
    }
    footX = q.x;
    return POINT{*x, *y};
}

} // namespace

double CAnnotationChiroPenningLumbar::MeasureTranslation(CTarnImage& image, const CVector3& o, POINT a, POINT b,
                                                         bool rightwards)
{
    double footX = 0.0;
    const std::optional<POINT> q = TranslationFoot(o, a, b, footX);
    if (!q) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double t = 0.0;
    image.GetDistance(*q, a, t);
    // The side is judged on the unrounded foot. With S1 running right, a.x = 100 and footX = 90, a
    // distance of 10 comes back as -10; with S1 running left it stays 10.
    return (rightwards && a.x > footX) || (!rightwards && a.x < footX) ? -t : t;
}

double CAnnotationChiroPenningLumbar::MeasureAndDrawTranslation(CTarnImage& image, graphics::Canvas& canvas,
                                                                const CVector3& o, POINT a, POINT b,
                                                                bool rightwards) const
{
    const double t = MeasureTranslation(image, o, a, b, rightwards);
    double footX = 0.0;
    // The foot is worked out again because the measurement hands back its value only.
    const std::optional<POINT> q = TranslationFoot(o, a, b, footX);
    if (!q) {
        return t;
    }
    canvas.SetSmoothingMode(graphics::SmoothingMode::AntiAlias);
    canvas.SetTextRenderingHint(graphics::TextRenderingHint::AntiAlias);
    std::vector<POINT> ends = {*q, a};
    if (image.ImageToScreenPoints(ends)) {
        const graphics::Pen pen(graphics::Color(GetColor(false)), GetPenWidth(image, m_textMode));
        canvas.DrawLine(pen, ToPointF(ends[0]), ToPointF(ends[1]));
    }
    return t;
}

void CAnnotationChiroPenningLumbar::ComputeResults(CTarnImage& image, graphics::Canvas* canvas)
{
    if (m_points.size() != kPointCount) {
        return;
    }
    const std::vector<POINT>& p = m_points;
    for (std::size_t k = 0; k < kLevels; ++k) {
        const CVector3 u = PenningOrientation(double(p[2 * k + 1].x) - p[2 * k].x, double(p[2 * k + 1].y) - p[2 * k].y);
        // Image y grows downwards, so a line from (100, 200) to (200, 100) is stored as about
        // (0.71, 0.71) and gets +45 degrees. The reference always points right, so a line running
        // left has a size above 90.
        m_orientations[k] = CVector3(u.x, -u.y, 0.0);
        if (u.Length() == 0.0) {
            m_angles[k] = std::numeric_limits<double>::quiet_NaN();
        } else {
            const double angle = AngleBetweenVectors(m_orientations[k], CVector3(1.0, 0.0, 0.0));
            m_angles[k] = SignedAngle(angle, m_orientations[k].y > 0.0);
        }
        image.GetDistance(p[2 * k], p[2 * k + 1], m_depths[k]);
    }
    for (std::size_t i = 0; i < kSegments; ++i) {
        m_interAngles[i] = InterAngle(i);
    }
    // The S1 line sets the sign for every segment; a vertical one, or one without direction,
    // counts as running right.
    const bool rightwards = m_orientations[0].x >= 0.0;
    for (std::size_t i = 0; i < kSegments; ++i) {
        // Segment 0 takes a = p[3] on L5 and b = p[1] on S1, with the orientation of S1, the lower
        // line.
        const POINT a = p[2 * i + 3], b = p[2 * i + 1];
        m_translations[i] = canvas && m_showConstruction
                                ? MeasureAndDrawTranslation(image, *canvas, m_orientations[i], a, b, rightwards)
                                : MeasureTranslation(image, m_orientations[i], a, b, rightwards);
    }
}

void CAnnotationChiroPenningLumbar::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        for (std::size_t i = 0; i < screen.size(); ++i) {
            canvas.FillRectangle(style.brush, HandleSquare(ToPointF(screen[i]), style.penWidth));
            if (i % 2 == 1) {
                canvas.DrawLine(style.pen, ToPointF(screen[i - 1]), ToPointF(screen[i]));
            }
        }
        if (m_state == kStateCreating || screen.size() != kPointCount) {
            return;
        }
        ComputeResults(image, &canvas);
        DrawFilmLabel(canvas, style, screen);
        if (!m_showConstruction) {
            return;
        }
        // At the end of each line a marker across it, twice its length.
        for (std::size_t k = 0; k < kLevels; ++k) {
            // With a start at (100, 200) and the end at (160, 200), dx is -60 and the marker runs
            // to (160, 80), 120 pixels to one side.
            const POINT end = screen[2 * k + 1];
            const int dx = screen[2 * k].x - end.x, dy = screen[2 * k].y - end.y;
            canvas.DrawLine(style.pen, ToPointF(end),
                            graphics::PointF{double(end.x) - 2.0 * dy, double(end.y) + 2.0 * dx});
        }
    });
}

} // namespace mervok::tarn::annotation

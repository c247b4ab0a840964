/*
 * Rules a measuring plate in whole pixels and lays a line along its horizontal axis on request.
 * Painting first derives pixel lengths for a cell's width, a cell's height and an eighth of an
 * inch, and then builds grid, notch, ticks and scales from those three. The ticks hang from the
 * top edge. The analysis key does not use the painting: it needs only the anchor and the rotation,
 * and works in image pixels.
 */
#include "annotation/chiro/templates/AnnotationChiroNUCCATemplateVS.h"

#include "annotation/chiro/templates/TemplateValueEntry.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/general/shapes/AnnotationLine.h"
#include "annotation/geometry/Point.h"

#include <cmath>
#include <numbers>

namespace mervok::tarn::annotation {

namespace {

constexpr double kCellWidthMm = 12.7;
// The cell height the rows are ruled at; the plate's size uses 7.9375 mm.
constexpr double kRowMm = 7.937;
// A quarter of a cell's width, so the fourth eighth-inch step falls on the next grid line.
constexpr double kEighthInchMm = 3.175;
constexpr int kColumns = 16;
constexpr int kRows = 11;
constexpr double kLineReach = 1000.0;

} // namespace

// Gives 203.2 by 87.3125 mm. Eleven rows ruled at kRowMm come to 87.307 mm, so the last row is
// larger by about 0.005 mm.
void CAnnotationChiroNUCCATemplateVS::GetTemplateSize(double& width, double& height) const
{
    width = kColumns * kCellWidthMm;
    height = kRows * 7.9375;
}

void CAnnotationChiroNUCCATemplateVS::PaintTemplate(CTarnImage& image, graphics::Canvas& canvas)
{
    PaintInTemplateFrame(image, canvas, BoxEdges::Whole, [&](TemplatePaintFrame& f) {
        f.pen.SetWidth(f.penWidth * 1.5);
        // Pixels per cell width, cell height and eighth of an inch; at 0.127 mm per pixel they are
        // 100, about 62.5 and 25.
        const double u = kCellWidthMm / f.sx, v = kRowMm / f.sy, e = kEighthInchMm / f.sx;
        const double W = f.width, H = f.height;
        const graphics::Font scaleFont(kLabelFontFamily, v / 3.0, graphics::FontStyle::Bold);
        const graphics::Font numberFont(kLabelFontFamily, v / 6.0, graphics::FontStyle::Bold);
        // The width of one digit stands in for the width of each label's characters when text is
        // aligned below.
        const double w2 = canvas.MeasureString("8", scaleFont).width;
        const double w3 = canvas.MeasureString("8", numberFont).width;
        const auto line = [&](double x1, double y1, double x2, double y2) {
            canvas.DrawLine(f.pen, {x1, y1}, {x2, y2});
        };
        const auto tick = [&](double x, double length) { line(x, 0.0, x, length); };

        canvas.DrawRectangle(f.pen, graphics::RectF(0.0, 0.0, W, H));
        for (int k = 1; k < kColumns; ++k) {
            // Adding a half before truncating rounds to the nearest pixel. The rectangle already
            // draws the outer edges, so both grid loops leave them out.
            const double x = std::trunc(k * u + 0.5);
            line(x, 0.0, x, H);
        }
        for (int k = 1; k < kRows; ++k) {
            const double y = std::trunc(k * v + 0.5);
            line(0.0, y, W, y);
        }

        // The notch is two pairs of slanted lines meeting at mid-width on the top and bottom
        // edges, with their open ends 2 1/3 and 9 1/3 rows down.
        const double notchTop = std::trunc(2 * v + v / 3), notchBottom = std::trunc(9 * v + v / 3);
        line(std::trunc(7 * u), notchTop, std::trunc(8 * u), 0.0);
        line(std::trunc(8 * u), 0.0, std::trunc(9 * u), notchTop);
        line(std::trunc(7 * u), notchBottom, std::trunc(8 * u), H);
        line(std::trunc(8 * u), H, std::trunc(9 * u), notchBottom);

        // Divides the cells starting at columns 6 and 9 into eighths; a fourth tick would only
        // cover the grid line.
        for (int k = 1; k <= 3; ++k) {
            tick(std::trunc(6 * u + k * e), std::trunc(0.5 * v));
            tick(std::trunc(9 * u + k * e), std::trunc(0.5 * v));
        }
        // Counts sixteenths of an inch outwards from the centre line, leaving out 5 and 7. Steps 2
        // and 4 get the longer tick, 50 pixels against 31 when a cell is 100 wide.
        for (const int m : {1, 2, 3, 4, 6}) {
            const double length = m == 2 || m == 4 ? std::trunc(0.5 * u) : std::trunc(1.25 * e);
            tick(std::trunc(8 * u - m * e / 2), length);
            tick(std::trunc(8 * u + m * e / 2), length);
        }

        // The three scales: their name at the cell edge, then n steps of the scale's own division.
        struct Scale {
            int cell;
            const char* name;
            int steps;
            double step;
        };
        // Each scale fills exactly one cell: 20 steps of e / 5, 15 of u / 15 or 11 of u / 11 make
        // a full cell width. The step counts are one less because the last division is the next
        // grid line or the plate's edge.
        const Scale scales[] = {{11, "3", 19, e / 5}, {13, "4", 14, u / 15}, {15, "5", 10, u / 11}};
        for (const Scale& s : scales) {
            canvas.DrawString(s.name, scaleFont, f.brush, {std::trunc(s.cell * u) - std::trunc(w2), 0.0});
            for (int n = 1; n <= s.steps; ++n) {
                const double x = std::trunc(s.cell * u + n * s.step);
                const double length = n % 5 == 0 ? std::trunc(5 * u / 12) : std::trunc(u / 4);
                tick(x, length);
                if (n % 5 == 0) {
                    // Centres the number under its tick by moving it left by half its width: half
                    // a digit for 5, a whole digit for the two-digit 10 and 15.
                    const double left = n <= 5 ? x + std::trunc(-0.5 * w3) : x - std::trunc(w3);
                    canvas.DrawString(FormatText("%d", n), numberFont, f.brush, {left, length});
                }
            }
        }
    });
}

bool CAnnotationChiroNUCCATemplateVS::OnKeyDown(CTarnImage& image, KeyCode key, int step)
{
    if (key != kTemplateAnalysisKey) {
        return CAnnotationBitmap::OnKeyDown(image, key, step);
    }
    // The key counts as handled even without an anchor, so it does not reach the picture class.
    if (m_points.empty()) {
        return true;
    }
    const double t = GetRotation() * std::numbers::pi / 180.0;
    graphics::PointF start, end;
    // At rotation 0 an anchor at (1200, 800) gives ends at x = 200 and x = 2200. Nothing here
    // clips them to the image.
    SymmetricSegment(CVector3(std::cos(t), std::sin(t), 0.0), m_points[0], kLineReach, start, end);
    // Summed in single precision, so an axis turned by exactly 90 degrees ends on the anchor's column
    // (500 - 6e-14 is 500 as a float but truncates to 499 as a double).
    const auto pixel = [](double v) { return TruncToInt(double(float(v))); };
    const std::optional<POINT> a = PointOf(pixel(start.x), pixel(start.y));
    const std::optional<POINT> b = PointOf(pixel(end.x), pixel(end.y));
    // Both ends must convert to whole pixels; otherwise no line is handed over.
    if (a && b) {
        HandOverLinked(std::make_shared<CAnnotationLine>(*a, *b));
    }
    return true;
}

} // namespace mervok::tarn::annotation

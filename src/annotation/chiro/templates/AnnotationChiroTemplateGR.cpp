/*
 * Paints a ruler plate with four kinds of scale and, on its analysis key, adds a separate line
 * annotation along the plate's upper edge. The painting works in box pixels, dividing millimetres
 * by the frame's spacings, and repeats one pattern for each scale: tick position, tick length,
 * then a label on the major ticks. The line takes another path: it starts from the template's
 * first point and its rotation, is computed in source coordinates and converted back to image
 * coordinates before it goes into the image's list.
 */
#include "annotation/chiro/templates/AnnotationChiroTemplateGR.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/Point.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace mervok::tarn::annotation {

namespace {

constexpr double kWidthMm = 260.0;
constexpr double kHeightMm = 60.0;
constexpr int kTopScaleEnd = 259;
constexpr int kCentreTick = 130; // runs the whole height
constexpr int kCentreScaleHalf = 80;
constexpr int kSideScaleEnd = 40;
constexpr double kLabelTickMm = 9.0;
constexpr double kInchScaleInsetMm = 20.0;
// The plate's sixteenth-inch step as it is printed, a little short of 1.5875 mm.
constexpr double kSixteenthMm = 1.57125;
constexpr int kSixteenths = 24;
// Half the line's length, in millimetres to each side of the anchor.
constexpr double kLineHalfMm = 80.0;

// Millimetres of a tick of the top, centre and side centimetre scales.
double TickMm(int k)
{
    if (k % 10 == 0) {
        return 9.0;
    }
    if (k % 5 == 0) {
        return 6.0;
    }
    return k % 2 != 0 ? 4.0 : 3.0;
}

// Millimetres of a sixteenth-inch tick: 9 at whole inches, 6 at quarters, 4 at eighths and 3 at
// the rest. The coarsest test must come first, since a multiple of 16 is also a multiple of 4 and
// of 2.
double SixteenthTickMm(int m)
{
    if (m % 16 == 0) {
        return 9.0;
    }
    if (m % 4 == 0) {
        return 6.0;
    }
    return m % 2 == 0 ? 4.0 : 3.0;
}

// The label of a sixteenth-inch tick, or null for a tick without one. Past the inch only the
// fraction is given, so tick 20 reads a quarter and tick 24 a half.
const char* SixteenthText(int m)
{
    switch (m) {
    case 4:
    case 20:
        return "¼";
    case 8:
    case 24:
        return "½";
    case 12:
        return "¾";
    case 16:
        return "1";
    default:
        return nullptr;
    }
}

// Rounds to the nearest whole number, halves upwards, for values from zero up; the truncation goes
// towards zero, so the rule does not carry over to negative values.
double Round(double v)
{
    return std::trunc(v + 0.5);
}

} // namespace

void CAnnotationChiroTemplateGR::GetTemplateSize(double& width, double& height) const
{
    width = kWidthMm;
    height = kHeightMm;
}

void CAnnotationChiroTemplateGR::PaintTemplate(CTarnImage& image, graphics::Canvas& canvas)
{
    PaintInTemplateFrame(image, canvas, BoxEdges::Whole, [&](TemplatePaintFrame& f) {
        f.pen.SetWidth(f.penWidth * 0.5);
        const double W = f.width, H = f.height;
        canvas.DrawRectangle(f.pen, graphics::RectF(0.0, 0.0, W, H));
        // One digit is measured once and its size places the labels of all the scales, whatever
        // their own text is.
        const graphics::SizeF eight = canvas.MeasureString("8", f.font);
        const double w8 = eight.width, h8 = eight.height;
        const auto line = [&](double x1, double y1, double x2, double y2) {
            canvas.DrawLine(f.pen, {x1, y1}, {x2, y2});
        };

        // The ticks run from 1 to 259 because the outline already draws the plate's ends at 0 and
        // 260. Tick 130 becomes the centre line, which is why the centre scale below leaves out
        // its own middle.
        for (int k = 1; k <= kTopScaleEnd; ++k) {
            const double x = Round(k / f.sx);
            line(x, 0.0, x, k == kCentreTick ? H : Round(TickMm(k) / f.sy));
            if (k % 10 == 0) {
                DrawShadowText(canvas, f.font, f.brush, FormatText("%d", k / 10),
                               {x - Round(w8 / 1.5), Round(kLabelTickMm / f.sy)});
            }
        }

        for (int k = 0; k <= 2 * kCentreScaleHalf; ++k) {
            if (k == kCentreScaleHalf) {
                continue;
            }
            // The index runs from 0 to 160 and is shifted by 80 to lie around the centre. As 80 is
            // a multiple of 10, the tick lengths stay symmetric; the label counts centimetres from
            // the centre, so k = 30 and k = 130 both read 5.
            const double x = Round((k - kCentreScaleHalf) / f.sx + f.cx);
            const double y2 = Round(TickMm(k) / f.sy + f.cy);
            line(x, f.cy, x, y2);
            if (k % 10 == 0) {
                DrawShadowText(canvas, f.font, f.brush, FormatText("%d", std::abs(k / 10 - 8)),
                               {x, y2 - std::trunc(h8 / 1.5)});
            }
        }

        for (int k = 0; k <= kSideScaleEnd; ++k) {
            const double length = k % 10 == 0 ? 9.0 : k % 5 == 0 ? 6.0 : 3.0;
            // The side scales count upwards from the lower edge, so k = 10 lies 10 mm above it.
            // Zero has a tick but no label.
            const double y = Round(H - k / f.sy);
            const double xl = Round(length / f.sx), xr = Round(W - length / f.sx);
            line(0.0, y, xl, y);
            line(W, y, xr, y);
            if (k % 10 == 0 && k > 0) {
                const std::string text = FormatText("%d", k / 10);
                DrawRotatedText(canvas, f.font, f.brush, text, -90.0, int(std::trunc(xl - h8 / 1.3)),
                                int(std::trunc(y + h8)));
                DrawRotatedText(canvas, f.font, f.brush, text, 90.0, int(std::trunc(xr + h8 / 1.3)), int(y));
            }
        }

        // The inch scales stand 20 mm in from each side, and their ticks point towards the middle:
        // to the right from a, to the left from b. The added halves make the later truncations
        // round.
        const double a = kInchScaleInsetMm / f.sx + 0.5, b = W - kInchScaleInsetMm / f.sx + 0.5;
        for (int m = 0; m <= kSixteenths; ++m) {
            const double length = SixteenthTickMm(m);
            const double y = Round(H - m * kSixteenthMm / f.sy);
            line(std::trunc(a), y, std::trunc(a + length / f.sx + 0.5), y);
            line(std::trunc(b), y, std::trunc(b - length / f.sx + 0.5), y);
            if (const char* text = SixteenthText(m)) {
                const double xe = std::trunc(a + kLabelTickMm / f.sx + 0.5);
                const double xf = std::trunc(b - kLabelTickMm / f.sx + 0.5);
                DrawRotatedText(canvas, f.font, f.brush, text, -90.0, int(std::trunc(xe - h8 / 1.3)),
                                int(std::trunc(y + h8)));
                DrawRotatedText(canvas, f.font, f.brush, text, 90.0, int(std::trunc(xf + h8 / 1.3)), int(y));
            }
        }
    });
}

bool CAnnotationChiroTemplateGR::OnKeyDown(CTarnImage& image, KeyCode key, int step)
{
    if (key != kLineKey) {
        // Other keys go straight to the bitmap's handling. The analysis key counts as handled even
        // when no line could be made.
        return CAnnotationBitmap::OnKeyDown(image, key, step);
    }
    AddTopEdgeLine(image);
    return true;
}

void CAnnotationChiroTemplateGR::AddTopEdgeLine(CTarnImage& image)
{
    if (m_points.empty()) {
        return;
    }
    // The line is laid in image pixels from the image's own spacing: the template's display scale does not
    // change where the plate's edge lies on the film.
    const ToolSpacing spacing = ReadToolSpacing(image);
    // Half the line's length and half the plate's height in pixels. The two vectors below are (b,
    // half) and (-b, half) turned by the template's rotation; subtracting them from the anchor
    // gives the upper edge. With spacings of 0.5, no rotation and the anchor at (500, 400), b is
    // 160 and half is 60, so the line runs from (340, 340) to (660, 340).
    const double b = std::trunc(kLineHalfMm / spacing.x);
    const double half = std::trunc(kHeightMm / spacing.y * 0.5);
    const double t = GetRotation() * std::numbers::pi / 180.0;
    const double x1 = b * std::cos(t) - half * std::sin(t), y1 = b * std::sin(t) + half * std::cos(t);
    const double x2 = -b * std::cos(t) - half * std::sin(t), y2 = -b * std::sin(t) + half * std::cos(t);

    // The offsets are added in source coordinates, so the anchor is converted first and both ends
    // are converted back afterwards. If any conversion fails, or an end does not fit a point,
    // nothing is added.
    std::vector<POINT> anchor{m_points[0]};
    if (!image.ImageToSourcePoints(anchor)) {
        return;
    }
    const POINT a = anchor[0];
    std::optional<POINT> start = PointOf(TruncToInt(a.x - x1), TruncToInt(a.y - y1));
    std::optional<POINT> end = PointOf(TruncToInt(a.x - x2), TruncToInt(a.y - y2));
    if (!start || !end || !image.SourceToImage(*start) || !image.SourceToImage(*end)) {
        return;
    }
    AnnotationPtr line = CreateAnnotation("TA_ANNO_LINE");
    if (!line) {
        return;
    }
    line->AddPoint(*start);
    line->AddPoint(*end);
    // The line gets both points and the idle state before it is inserted, so the list receives it
    // finished.
    line->SetState(kStateIdle);
    image.GetAnnotations().Insert(line->GetType(), line);
}

} // namespace mervok::tarn::annotation

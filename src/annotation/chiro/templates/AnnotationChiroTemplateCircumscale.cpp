/*
 * Paints concentric rings a quarter inch apart, their shared centre on the lower edge of the
 * template box, and numbers the heavier ones at both ends. The constructors set the numbering kind
 * and the rotation; the painting runs in a callback that receives a frame holding the box size,
 * centre, spacings, pen and font. Radii start in millimetres and become pixels by division by the
 * frame's spacings, separately across and down, so a ring is an ellipse where the spacings differ.
 */
#include "annotation/chiro/templates/AnnotationChiroTemplateCircumscale.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr double kInch = 25.4;
constexpr double kQuarterInch = 0.25 * kInch;
constexpr int kSmallestRing = 4; // quarter inches
constexpr int kLargestRing = 24;
// Above this ring the AO numbering labels every ring.
constexpr int kAOEveryRingFrom = 21;

} // namespace

CAnnotationChiroTemplateCircumscale::CAnnotationChiroTemplateCircumscale(double rotation, int kind)
    : CAnnotationChiroTemplateCircumscale(kTypeName, rotation, kind)
{}

CAnnotationChiroTemplateCircumscale::CAnnotationChiroTemplateCircumscale(std::string typeName, double rotation,
                                                                         int kind)
    : CAnnotationChiroTemplate(std::move(typeName)),
      m_kind(kind)
{
    SetRotation(rotation);
}

void CAnnotationChiroTemplateCircumscale::GetTemplateSize(double& width, double& height) const
{
    width = 3 * kInch;
    height = 6 * kInch;
}

void CAnnotationChiroTemplateCircumscale::PaintTemplate(CTarnImage& image, graphics::Canvas& canvas)
{
    PaintInTemplateFrame(image, canvas, BoxEdges::Whole, [&](TemplatePaintFrame& f) {
        f.pen.SetWidth(1.0);
        // The template height in pixels. Half of it is added to each ring's position below, which
        // moves the ring centres from the middle of the box down to its lower edge.
        const double fullHeight = f.h / f.sy + 0.5;
        const double fontHeight = f.font.GetHeight();
        for (int i = kSmallestRing; i <= kLargestRing; ++i) {
            const double r = i * kQuarterInch;
            const double rx = std::trunc(r / f.sx), ry = std::trunc(r / f.sy);
            const double ringLeft = f.cx - rx;
            const double ringTop = f.cy - std::trunc(r / f.sy - fullHeight / 2.0);
            const graphics::RectF ring(ringLeft, ringTop, 2.0 * rx, 2.0 * ry);
            const bool aoEvery = m_kind == kAONumbers && i >= kAOEveryRingFrom;
            if (i % 2 != 0 && !aoEvery) {
                canvas.DrawEllipse(f.pen, ring);
                continue;
            }
            const double thin = f.pen.GetWidth();
            f.pen.SetWidth(thin + 1.0);
            canvas.DrawEllipse(f.pen, ring);

            // An even ring shows its radius in half inches: ring 12, three inches, reads 6. With
            // AO numbers the count rises by one per ring from ring 21, which reads 11 right after
            // the 10 of ring 20, and ends at 14 for ring 24.
            const std::string number = FormatText("%d", aoEvery ? i - 10 : i / 2);
            double y = 0.0, x1 = 0.0, x2 = 0.0;
            if (ringLeft >= 0.0 && ringLeft < f.width && ringTop >= 0.0 && ringTop < f.height) {
                // The ring fits across the box: its numbers sit at its ends on the lower edge.
                y = ringTop + std::trunc((f.height - ringTop) - fontHeight);
                x1 = ringLeft;
                x2 = f.cx + rx;
            } else {
                // The ring leaves the box through its sides: its numbers sit where it crosses them.
                const double radius = std::trunc((rx + ry) / 2.0);
                const double half = std::trunc(f.width / 2.0);
                const double centreY = ringTop + ry;
                // Beyond the side (only with very unequal spacings) the ring meets the side at its widest.
                y = radius > 0.0 ? std::trunc(centreY - radius * std::sin(ClampedAcos(std::min(half / radius, 1.0))))
                                 : centreY;
                x1 = 0.0;
                x2 = f.width;
            }
            DrawRotatedText(canvas, f.font, f.brush, number, 0.0, int(x1), int(y));
            DrawRotatedText(canvas, f.font, f.brush, number, 180.0, int(x2), int(std::trunc(y + fontHeight)));
            // The pen is shared by all rings, so without this each numbered ring would leave it
            // one unit thicker for the next.
            f.pen.SetWidth(thin);
        }
    });
}

} // namespace mervok::tarn::annotation

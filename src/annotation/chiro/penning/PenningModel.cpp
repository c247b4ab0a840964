/*
 * Turns the clicks of a cervical film into disc lines, centre projections and signed translations,
 * and draws that construction over the image. Wall midpoints and vertebra centres come from the
 * corner points; GetDiscLine builds on them, ProjectCentres drops a segment's two centres onto the
 * line, and GetTranslation measures the gap between the two projections, except in the first
 * segment, where two clicks give it directly. The geometry stays in image pixels, and the pixel
 * spacing enters only when GetTranslation takes a length. Drawing calls the same geometry methods
 * again, since the model keeps no results, and the painter converts to screen positions last.
 */
#include "annotation/chiro/penning/PenningModel.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "graphics/Brush.h"
#include "graphics/Font.h"

#include <cmath>
#include <limits>

namespace mervok::tarn::annotation {

namespace {

// How far the disc line is extended each way, in image pixels, so that every centre projects onto it.
constexpr double kWidening = 99999.0;

// Landmark indexes (the film's point table).
constexpr std::size_t kC2Corner3 = 20;
constexpr std::size_t kC2Corner4 = 21;
constexpr std::size_t kMarrowP = 22;
constexpr std::size_t kMarrowA = 23;
constexpr std::size_t kC1C2First = 24;
constexpr std::size_t kC1C2Second = 25;
constexpr std::size_t kOcciput = 26;
constexpr std::size_t kPDurum = 27;

constexpr double kDotSize = 5.0;
constexpr double kPointLabelSize = 8.0;
constexpr double kLineLabelSize = 10.0;
constexpr double kLineWidth = 2.0;
constexpr double kLabelBox = 100.0;
constexpr graphics::PointF kLabelOffset{2.0, -4.0};

Point2D Mid(Point2D a, Point2D b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

Point2D Mean4(Point2D a, Point2D b, Point2D c, Point2D d)
{
    return {(a.x + b.x + c.x + d.x) / 4.0, (a.y + b.y + c.y + d.y) / 4.0};
}

double Length(Point2D v)
{
    return std::hypot(v.x, v.y);
}

} // namespace

// A shorter list leaves the remaining landmarks at their default value and surplus points are
// ignored; CreatePenningModel refuses both cases before it gets here.
PenningModel::PenningModel(const std::vector<POINT>& points, double sx, double sy) : m_sx(sx), m_sy(sy)
{
    for (std::size_t i = 0; i < kPointCount && i < points.size(); ++i) {
        m_p[i] = {double(points[i].x), double(points[i].y)};
    }
}

Point2D PenningModel::Corner(int n, int j) const
{
    if (n == 2) {
        // For C2, any j other than 3 yields corner 4, so callers must not ask for corners 1 or 2.
        return m_p[j == 3 ? kC2Corner3 : kC2Corner4];
    }
    // Corners are stored from C7 upwards, four to a vertebra: C7 corner 1 is 27 + 1 - 28 = 0 and
    // C3 corner 4 is 27 + 4 - 12 = 19, just below the C2 pair. Only n from 3 to 7 gives a valid
    // index here.
    return m_p[static_cast<std::size_t>(27 + j - 4 * n)];
}

std::pair<Point2D, Point2D> PenningModel::GetWallMidpoints(int n) const
{
    if (n == 2) {
        return {m_p[kC2Corner3], m_p[kC2Corner4]};
    }
    return {Mid(Corner(n, 1), Corner(n, 3)), Mid(Corner(n, 2), Corner(n, 4))};
}

Point2D PenningModel::GetVertebraCentre(int n) const
{
    if (n == 2) {
        return Mid(m_p[kC2Corner3], m_p[kC2Corner4]);
    }
    return Mean4(Corner(n, 1), Corner(n, 2), Corner(n, 3), Corner(n, 4));
}

PenningModel::DiscLine PenningModel::GetDiscLine(int j) const
{
    // C1 has no corners among the landmarks, so its two marrow points take the place of wall
    // midpoints.
    if (j == 1) {
        return {Mid(m_p[kC2Corner3], m_p[kMarrowP]), Mid(m_p[kC2Corner4], m_p[kMarrowA])};
    }
    if (j == 2) {
        // C2 has no lower corners 1 and 2: the line runs through the four points of the C2/C3 space, parallel
        // to the line between the midpoints of its two walls.
        const Point2D w = Mid(m_p[kC2Corner3], Mid(Corner(3, 1), Corner(3, 3)));
        const Point2D z = Mid(m_p[kC2Corner4], Mid(Corner(3, 2), Corner(3, 4)));
        // w and z supply only direction and length; the position comes from the mean of the four
        // corners. With w = (0, 0), z = (20, 0) and c = (12, 5) the ends are (2, 5) and (22, 5),
        // and e1 stays on the side of w.
        const Point2D half = (z - w) * 0.5;
        const Point2D c = Mean4(Corner(3, 1), Corner(3, 2), m_p[kC2Corner3], m_p[kC2Corner4]);
        return {c - half, c + half};
    }
    // Segment j lies between Cj and the vertebra below it, so j = 6 reaches C7, the last one with
    // corners.
    const auto [a, b] = GetWallMidpoints(j);
    const auto [a2, b2] = GetWallMidpoints(j + 1);
    return {Mid(a, a2), Mid(b, b2)};
}

std::optional<PenningModel::Projection> PenningModel::ProjectCentres(int j) const
{
    const DiscLine line = GetDiscLine(j);
    const double length = Length(line.e1 - line.e2);
    if (length == 0.0) {
        return std::nullopt;
    }
    // u points from e2 towards e1, so "from" lies far beyond e2 and "to" far beyond e1. With e1 =
    // (10, 0) and e2 = (0, 0) the span runs from x = -99989 to x = 99999. On the short line itself
    // an outlying centre would be pinned to an end instead of projected.
    const Point2D u = (line.e1 - line.e2) * (1.0 / length);
    const Point2D from = line.e1 - u * kWidening;
    const Point2D to = line.e2 + u * kWidening;
    Projection out;
    if (j == 1) {
        out.p = Mid(m_p[kMarrowP], m_p[kMarrowA]);
        out.q = Mid(m_p[kC2Corner3], m_p[kC2Corner4]);
    } else if (j == 2) {
        out.p = Mid(m_p[kC2Corner3], m_p[kC2Corner4]);
        out.q = GetVertebraCentre(3);
    } else {
        out.p = GetVertebraCentre(j);
        out.q = GetVertebraCentre(j + 1);
    }
    out.r = ClosestPointOnSegment(out.p, from, to);
    out.s = ClosestPointOnSegment(out.q, from, to);
    return out;
}

double PenningModel::GetTranslation(int j) const
{
    // Each axis is scaled before the length is taken, as the spacings may differ: 3 pixels along x
    // at 0.5 mm and 4 along y at 0.25 mm give hypot(1.0, 1.5), about 1.80 mm.
    const auto scaled = [&](Point2D a, Point2D b) { return std::hypot((a.y - b.y) * m_sy, (a.x - b.x) * m_sx); };
    // A plain distance between two points, so this segment's translation is never negative.
    if (j == 1) {
        return scaled(m_p[kC1C2First], m_p[kC1C2Second]);
    }
    const std::optional<Projection> projection = ProjectCentres(j);
    if (!projection) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double t = scaled(projection->s, projection->r);
    const DiscLine line = GetDiscLine(j);
    // The division is valid because ProjectCentres has already ruled out a zero length. With e1 =
    // (10, 0), e2 = (0, 0), r at x = 4 and s at x = 6, s is nearer to "far" and the result is +2
    // pixels times m_sx; with r and s exchanged it is negative.
    const Point2D far = line.e1 + (line.e1 - line.e2) * (kWidening / Length(line.e1 - line.e2));
    return Length(projection->s - far) > Length(projection->r - far) ? -t : t;
}

void PenningModel::DrawLandmarks(CTarnImage& image, graphics::Canvas& canvas) const
{
    PenningLandmarkPainter painter(image, canvas);
    for (int n = 2; n <= 7; ++n) {
        for (int j = n == 2 ? 3 : 1; j <= 4; ++j) {
            painter.DrawLabelledPoint(Corner(n, j), FormatText("%d,%d", n, j));
        }
    }
    painter.DrawLabelledPoint(m_p[kMarrowP], "MarrowP");
    painter.DrawLabelledPoint(m_p[kMarrowA], "MarrowA");
    painter.DrawLabelledPoint(m_p[kOcciput], "Occiput");
    painter.DrawLabelledPoint(m_p[kPDurum], "PDurum");
    painter.DrawLabelledLine(m_p[kOcciput], m_p[kPDurum], "McGregor", graphics::DashStyle::Solid);
    painter.DrawLabelledLine(m_p[kMarrowP], m_p[kMarrowA], "Marrow", graphics::DashStyle::Solid);
    painter.DrawLabelledLine(m_p[kC2Corner3], m_p[kC2Corner4], "C2 edge", graphics::DashStyle::Solid);
    // A disc line without a direction has no projections either: its segment is left out.
    for (int j = kFirstSegment; j <= kLastSegment; ++j) {
        if (ProjectCentres(j)) {
            const DiscLine line = GetDiscLine(j);
            painter.DrawLabelledLine(line.e1, line.e2, "", graphics::DashStyle::Dash);
        }
    }
    for (int j = kFirstSegment; j <= kLastSegment; ++j) {
        if (const std::optional<Projection> pr = ProjectCentres(j)) {
            painter.DrawLabelledLine(pr->p, pr->r, "", graphics::DashStyle::Dot);
            painter.DrawLabelledLine(pr->q, pr->s, "", graphics::DashStyle::Dot);
            painter.DrawLabelledLine(pr->r, pr->s, "", graphics::DashStyle::Solid);
        }
    }
}

std::unique_ptr<PenningModel> CreatePenningModel(const CTarnAnnotation* film, double sx, double sy)
{
    if (film == nullptr || film->GetPoints().size() != PenningModel::kPointCount) {
        return nullptr;
    }
    return std::make_unique<PenningModel>(film->GetPoints(), sx, sy);
}

std::optional<graphics::PointF> PenningLandmarkPainter::ToScreen(Point2D p) const
{
    // ImageToScreen overwrites the rounded copy in place, so p itself stays in image pixels.
    std::optional<POINT> screen = RoundPoint(p);
    if (!screen || !m_image.ImageToScreen(*screen)) {
        return std::nullopt;
    }
    return graphics::PointF(double(screen->x), double(screen->y));
}

void PenningLandmarkPainter::DrawLabel(Point2D at, std::string_view label, double pixelSize)
{
    if (label.empty()) {
        return;
    }
    const std::optional<graphics::PointF> origin = ToScreen(at);
    if (!origin) {
        return;
    }
    const graphics::Font font(kLabelFontFamily, pixelSize, graphics::FontStyle::Regular, graphics::FontUnit::Pixel);
    // The offset and the box are added after the conversion, in screen pixels, so the gap between
    // point and text does not change with the zoom.
    m_canvas.DrawString(label, font, graphics::Brush::Solid(graphics::Colors::White),
                        graphics::RectF(origin->x + kLabelOffset.x, origin->y + kLabelOffset.y, kLabelBox, kLabelBox),
                        graphics::StringFormat{});
}

void PenningLandmarkPainter::DrawLabelledPoint(Point2D p, std::string_view label)
{
    const std::optional<graphics::PointF> c = ToScreen(p);
    if (!c) {
        return;
    }
    m_canvas.FillEllipse(graphics::Brush::Solid(graphics::Colors::White),
                         graphics::RectF(c->x - kDotSize / 2, c->y - kDotSize / 2, kDotSize, kDotSize));
    DrawLabel(p, label, kPointLabelSize);
}

void PenningLandmarkPainter::DrawLabelledLine(Point2D a, Point2D b, std::string_view label, graphics::DashStyle dash)
{
    graphics::Pen pen(graphics::Colors::White, kLineWidth);
    pen.SetDashStyle(dash);
    // Both ends must convert: if either fails, the line and its label are dropped together.
    const std::optional<graphics::PointF> from = ToScreen(a), to = ToScreen(b);
    if (!from || !to) {
        return;
    }
    m_canvas.DrawLine(pen, *from, *to);
    // The midpoint is formed in image pixels because DrawLabel does its own conversion to the
    // screen.
    DrawLabel(Mid(a, b), label, kLineLabelSize);
}

} // namespace mervok::tarn::annotation

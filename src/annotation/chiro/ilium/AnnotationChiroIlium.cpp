#include "annotation/chiro/ilium/AnnotationChiroIlium.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kClickedPoints = 12;
constexpr std::size_t kPoints = 17;
constexpr std::size_t kLabelA = 12;
constexpr std::size_t kLabelB = 13;
constexpr std::size_t kMdText = 14;
constexpr std::size_t kAdText = 15;
constexpr std::size_t kLabelE = 16;
// The pairs kept left to right on the screen.
constexpr std::pair<std::size_t, std::size_t> kPairs[] = {{0, 1}, {2, 3}, {5, 6}, {7, 8}, {10, 11}};
constexpr double kSmallestZoom = 1.0;
constexpr double kLargestZoom = 5.0;
constexpr double kZoomStep = 0.5;
// The AD text starts this far below the MD text in image pixels until the first drawing lays them out.
constexpr int kAdBelowMd = 20;

// The first places of the label anchors, from the clicked points (x halved toward zero).
POINT LabelAAnchor(const std::vector<POINT>& p)
{
    return {p[0].x, p[2].y};
}
POINT LabelBAnchor(const std::vector<POINT>& p)
{
    return {p[4].x, p[5].y};
}
POINT MdAnchor(const std::vector<POINT>& p)
{
    return {p[7].x / 2, p[7].y};
}
POINT AdAnchor(const std::vector<POINT>& p)
{
    return {p[7].x / 2, AddClamped(p[7].y, kAdBelowMd)};
}
POINT LabelEAnchor(const std::vector<POINT>& p)
{
    return {p[1].x, p[2].y};
}

// The label anchors have no handle square once they exist.
std::size_t AnchorsWithoutHandles(std::size_t points)
{
    if (points < 13) {
        return 0;
    }
    if (points == 13) {
        return 1;
    }
    return points == kPoints ? 5 : 2;
}

// a - b in millimetres: x by the spacing between columns, y by the spacing between rows.
CVector3 ScaledBetween(POINT a, POINT b, const ToolSpacing& spacing)
{
    return {(double(a.x) - b.x) * spacing.x, (double(a.y) - b.y) * spacing.y, 0.0};
}

// The distance of w from a line along v, and the length of w along v; both NaN for a v of no length, so the
// rounding that follows gives no value.
double Across(const CVector3& v, const CVector3& w)
{
    return std::fabs(v.x * w.y - v.y * w.x) / v.Length();
}
double Along(const CVector3& v, const CVector3& w)
{
    return std::fabs(v.Dot(w)) / v.Length();
}

// How one side of the ilium reads for the label anchored at anchorX, with Z the foot of P4 on the reference
// line: tilted anterior ("AS", else "PI") and rotated inward ("In", else "Ex"). The rule mirrors when the label
// lies left of Z.
struct SideReading {
    bool anterior;
    bool inward;
    bool labelRightOfFoot;
};

SideReading ReadSide(int anchorX, POINT z, POINT s9, double d1, double d2)
{
    if (z.x < anchorX) {
        return {d1 > d2, z.x < s9.x, true};
    }
    return {d2 > d1, s9.x < z.x, false};
}

// The text at (x, y) and its value to the lower right, drawn smaller than they measure; the box they take.
graphics::RectF LabelWithValue(graphics::Canvas& canvas, const graphics::Font& font, const graphics::Brush& brush,
                               double x, double y, std::string_view text, std::int64_t value)
{
    DrawShadowText(canvas, font, brush, text, {x, y});
    const graphics::SizeF t = canvas.MeasureString(text, font);
    const std::string number = FormatText("%lld", static_cast<long long>(value));
    DrawShadowText(canvas, font, brush, number, {x + 0.75 * t.width, y + 0.5 * t.height});
    const graphics::SizeF n = canvas.MeasureString(number, font);
    return {x, y, 0.75 * t.width + 0.75 * n.width, 0.5 * t.height + 0.75 * n.height};
}

// "AS" or "PI" with the value m, then "In" or "Ex" with the value a beside it; the box of both.
graphics::RectF DrawSideLabel(graphics::Canvas& canvas, const graphics::Font& font, const graphics::Brush& brush,
                              POINT at, const SideReading& r, std::int64_t m, std::int64_t a)
{
    graphics::RectF box = LabelWithValue(canvas, font, brush, at.x, at.y, r.anterior ? "AS" : "PI", m);
    box.width += LabelWithValue(canvas, font, brush, at.x + box.width, at.y, r.inward ? "In" : "Ex", a).width;
    return box;
}

bool StrictlyInside(const graphics::RectF& r, POINT p)
{
    return p.x > r.x && p.x < r.x + r.width && p.y > r.y && p.y < r.y + r.height;
}

void DrawTick(graphics::Canvas& canvas, const graphics::Pen& pen, const CVector3& d, POINT at, double t)
{
    graphics::PointF start, end;
    SymmetricSegment(d, at, t, start, end);
    canvas.DrawLine(pen, start, end);
}

std::string Whole(std::optional<int> value)
{
    return FormatText("%d", *value);
}

} // namespace

int CAnnotationChiroIlium::HitTest(CTarnImage& image, POINT screenPoint)
{
    std::vector<POINT> screen;
    if (!ScreenPoints(image, screen)) {
        return 0;
    }
    const std::pair<const graphics::RectF&, int> boxes[] = {
        {m_boxA, kHitLabelA}, {m_boxB, kHitLabelB}, {m_boxMd, kHitMd}, {m_boxAd, kHitAd}, {m_boxE, kHitLabelE},
    };
    for (const auto& [box, code] : boxes) {
        if (StrictlyInside(box, screenPoint)) {
            return code;
        }
    }
    return CTarnAnnotation::HitTest(image, screenPoint);
}

bool CAnnotationChiroIlium::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    const bool lastClick = m_points.size() == kClickedPoints;
    if (!PlaceChainedClick(*this, image, screenPoint, kClickedPoints, ExtraClick::GivesUp)) {
        return false;
    }
    if (lastClick && m_state == kStateIdle) {
        const std::vector<POINT> p = m_points;
        for (const POINT anchor : {LabelAAnchor(p), LabelBAnchor(p), MdAnchor(p), AdAnchor(p), LabelEAnchor(p)}) {
            AddPoint(anchor);
        }
        m_fullDisplay = true;
    }
    return true;
}

bool CAnnotationChiroIlium::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnMouseMove(image, screenPoint);
    }
    FollowPointerWhileCreating(*this, image, screenPoint);
    return true;
}

bool CAnnotationChiroIlium::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateDragging) {
        return false;
    }
    switch (m_dragHitCode) {
    case kHitLabelA:
        return DragPointStep(image, screenPoint, kLabelA);
    case kHitLabelB:
        if (!DragPointStep(image, screenPoint, kLabelB)) {
            return false;
        }
        m_labelBUserDefined = true;
        return true;
    case kHitMd:
    case kHitAd:
        if (!DragPointStep(image, screenPoint, m_dragHitCode == kHitMd ? kMdText : kAdText)) {
            return false;
        }
        m_mdadUserDefined = true;
        return true;
    default:
        return CTarnAnnotation::OnMouseDrag(image, screenPoint);
    }
}

bool CAnnotationChiroIlium::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    switch (key) {
    case kKeyLarger:
        m_labelZoom = std::min(m_labelZoom + kZoomStep, kLargestZoom);
        return true;
    case kKeySmaller:
        m_labelZoom = std::max(m_labelZoom - kZoomStep, kSmallestZoom);
        return true;
    case kKeyFullDisplay:
        m_fullDisplay = !m_fullDisplay;
        return true;
    default:
        return false;
    }
}

void CAnnotationChiroIlium::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        DrawingStyle style = MakeDrawingStyle(image, *this);
        const bool show = m_state == kStateDragging || m_state == kStateHover || m_fullDisplay;
        const bool analysed = screen.size() >= kPoints && show;
        std::vector<POINT> s = screen;
        // A pair drawn right to left is stored left to right, so the sides below read the same way; before
        // anything is drawn, so that the next drawing draws the same.
        if (analysed && s[1].x < s[0].x) {
            for (const auto& [i, j] : kPairs) {
                std::swap(m_points[i], m_points[j]);
                std::swap(s[i], s[j]);
            }
        }
        DrawHandles(canvas, style, {s.begin(), s.end() - AnchorsWithoutHandles(s.size())});
        std::vector<POINT> q = m_points;
        if (!analysed || !image.ImageToSourcePoints(q)) {
            return;
        }
        graphics::Pen& pen = style.pen;
        pen.SetDashStyle(graphics::DashStyle::Solid);
        pen.SetWidth(1.0);
        const graphics::Font& font = style.font;
        const graphics::Brush& brush = style.brush;
        const ToolSpacing spacing = ReadToolSpacing(image);
        // The label A anchor and the measured point compared in one frame, whatever the view's zoom.
        m_side = q[kLabelA].x < q[4].x ? "LEFT" : "RIGHT";

        canvas.DrawLine(pen, ToPointF(s[7]), ToPointF(s[8]));
        const CVector3 v = VectorBetween(q[7], q[8]);
        const CVector3 sv = VectorBetween(s[7], s[8]);
        const double d1 = Across(v, ScaledBetween(q[10], q[0], spacing));
        const double d2 = Across(v, ScaledBetween(q[11], q[1], spacing));
        const std::optional<int> d1r = RoundToInt(d1);
        const std::optional<int> d2r = RoundToInt(d2);
        for (const std::size_t i : {0, 1, 10}) {
            DrawTick(canvas, pen, sv, s[i], 0.125);
        }
        if (d1r) {
            DrawShadowText(canvas, font, brush, Whole(d1r), ToPointF(s[10]));
        }
        DrawTick(canvas, pen, sv, s[11], 0.125);
        if (d2r) {
            DrawShadowText(canvas, font, brush, Whole(d2r), ToPointF(s[11]));
        }

        const CVector3 n = sv.PerpendicularXY();
        const std::optional<int> d3r = RoundToInt(Along(v, ScaledBetween(q[4], q[9], spacing)));
        const CVector3 meet = IntersectRays(s[9], sv, s[4], n);
        const POINT z = RoundPoint({meet.x, meet.y}).value_or(s[9]);
        graphics::PointF footStart, footEnd;
        SymmetricSegment(n, z, 0.075, footStart, footEnd);
        canvas.DrawLine(pen, footStart, footEnd);
        if (d3r) {
            DrawShadowText(canvas, font, brush, Whole(d3r), footStart);
        }

        const CVector3 u = VectorBetween(q[2], q[3]);
        const CVector3 t = VectorBetween(s[2], s[3]);
        graphics::PointF start, end;
        ExtendAlongVector(t, s[3], 0.5, start, end);
        canvas.DrawLine(pen, start, end);
        const int h = RoundToInt(font.GetHeight()).value_or(0);
        const POINT corner = q[3].y < q[2].y ? POINT{s[2].x, s[3].y} : POINT{s[3].x, s[2].y};
        DrawShadowText(canvas, font, brush, Whole(RoundToInt(std::fabs(u.y) * spacing.y)),
                       ToPointF(POINT{corner.x, AddClamped(corner.y, -h)}));
        pen.SetDashStyle(graphics::DashStyle::Dash);
        DrawTick(canvas, pen, t, corner, 0.2);
        pen.SetDashStyle(graphics::DashStyle::Solid);
        const CVector3 tn = t.PerpendicularXY();
        DrawTick(canvas, pen, tn, s[5], 0.25);
        DrawTick(canvas, pen, tn, s[6], 0.25);
        const std::optional<int> e5 = RoundToInt(Along(u, ScaledBetween(q[4], q[5], spacing)));
        const std::optional<int> e6 = RoundToInt(Along(u, ScaledBetween(q[4], q[6], spacing)));
        if (e5 && e6) {
            DrawShadowText(canvas, font, brush, Whole(e5), ToPointF(s[5]));
            DrawShadowText(canvas, font, brush, Whole(e6), ToPointF(s[6]));
        }

        const int md = RoundToInt(std::fabs(v.y) * spacing.y).value_or(0);
        const graphics::Font labelFont(font.GetFamily(), font.GetSize() * m_labelZoom, graphics::FontStyle::Bold,
                                       font.GetUnit());
        // Without a length of the reference line nothing is measured against it: no classification, plane or AD.
        std::optional<double> ad;
        m_boxA = m_boxE = {};
        m_label.clear();
        m_plane.clear();
        if (d1r && d2r && d3r) {
            const std::int64_t m = std::llabs(std::int64_t(*d1r) - *d2r);
            const std::int64_t a = *d3r;
            const SideReading r = ReadSide(s[kLabelA].x, z, s[9], d1, d2);
            m_boxA = DrawSideLabel(canvas, labelFont, brush, s[kLabelA], r, m, a);
            // The published label says what label A shows.
            m_label = std::string(r.anterior ? "AS" : "PI") + (r.inward ? "/IN" : "/EX");
            const double sum = double(r.anterior ? m : -m) + double(r.inward ? a : -a);
            const bool adds = r.labelRightOfFoot ? q[7].y < q[8].y : q[8].y < q[7].y;
            ad = adds ? md + 0.4 * sum : md - 0.4 * sum;
            m_boxE = DrawSideLabel(canvas, labelFont, brush, s[kLabelE], ReadSide(s[kLabelE].x, z, s[9], d1, d2), m, a);
            m_plane = a < m ? "SAGGITAL" : "CORONAL";
        }

        m_boxB = {};
        if (e5 && e6) {
            const bool left = *e6 < *e5;
            if (!m_labelBUserDefined) {
                const double x = (double(m_points[4].x) + m_points[left ? 5 : 6].x) * 0.5;
                m_points[kLabelB].x = RoundToInt(x).value_or(m_points[kLabelB].x);
                // Drawn where it now lies, as the next drawing will draw it.
                POINT moved = m_points[kLabelB];
                if (image.ImageToScreen(moved)) {
                    s[kLabelB] = moved;
                }
            }
            const POINT b = s[kLabelB];
            m_boxB = LabelWithValue(canvas, labelFont, brush, b.x, b.y, "P", std::llabs(std::int64_t(*e5) - *e6));
            const char* sideText = left ? "-L" : "-R";
            DrawShadowText(canvas, labelFont, brush, sideText, {b.x + m_boxB.width, double(b.y)});
            m_boxB.width += canvas.MeasureString(sideText, labelFont).width;
        }

        const double w = canvas.MeasureString("00MD\n00AD", font).width;
        const std::int64_t wide = RoundToInt(1.5 * w).value_or(0);
        POINT mdAt, adAt;
        if (q[8].y < q[7].y) {
            mdAt = {RoundToInt(s[7].x - 1.5 * w).value_or(s[7].x), AddClamped(s[8].y, -h)};
            adAt = {AddClamped(s[8].x, wide), AddClamped(s[8].y, -h)};
        } else {
            mdAt = {RoundToInt(s[8].x + w).value_or(s[8].x), AddClamped(s[7].y, -h)};
            adAt = {AddClamped(s[7].x, -wide), AddClamped(s[7].y, -h)};
        }
        if (!m_mdadUserDefined) {
            // A positive AD is read below its MD; otherwise the two stand at either end of the reference line.
            if (ad && *ad > 0.0) {
                adAt = {mdAt.x, AddClamped(mdAt.y, h)};
            }
            SetScreenPoint(image, kMdText, mdAt);
            SetScreenPoint(image, kAdText, adAt);
            s[kMdText] = mdAt;
            s[kAdText] = adAt;
        }
        const graphics::SizeF mdSize = canvas.MeasureString("00MD", labelFont);
        const graphics::SizeF adSize = canvas.MeasureString("00AD", labelFont);
        m_boxMd = {double(s[kMdText].x), double(s[kMdText].y), mdSize.width, mdSize.height};
        m_boxAd = {double(s[kAdText].x), double(s[kAdText].y), adSize.width, adSize.height};
        DrawShadowText(canvas, font, brush, FormatText("%dMD", md), ToPointF(s[kMdText]));
        m_adMeasure = ad.value_or(0.0);
        if (ad) {
            const long long shown = std::llabs(static_cast<long long>(RoundToInt(*ad).value_or(0)));
            DrawShadowText(canvas, font, brush, FormatText("%lldAD", shown), ToPointF(s[kAdText]));
        }
    });
}

void CAnnotationChiroIlium::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

int CAnnotationChiroIlium::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& e) {
        AddXmlValueChild(e, "labelZoom", FormatText("%g", m_labelZoom));
        AddXmlValueChild(e, "fullDisplay", m_fullDisplay ? "1" : "0");
        AddXmlValueChild(e, "mdadUserDefined", m_mdadUserDefined ? "1" : "0");
        AddXmlValueChild(e, "sacral_label_user_defined", m_labelBUserDefined ? "1" : "0");
    });
}

int CAnnotationChiroIlium::FromXML(xmlcc::ElementPtr element)
{
    bool earlierForm = false;
    bool labelBFlagMissing = false;
    const int read = ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        earlierForm = !e.FindChild("labelZoom") || !e.FindChild("mdadUserDefined");
        labelBFlagMissing = !e.FindChild("sacral_label_user_defined");
        // The keys never leave 1..5; a file's size beyond them would ask the canvas for fonts of any size.
        if (const std::optional<double> zoom = XmlValueChildNumber(e, "labelZoom", m_labelZoom, kRatioRange)) {
            m_labelZoom = std::clamp(*zoom, kSmallestZoom, kLargestZoom);
        }
        if (const std::optional<std::string> value = XmlValueChild(e, "mdadUserDefined")) {
            m_mdadUserDefined = ParseInt(*value) != 0;
        }
        if (const std::optional<std::string> value = XmlValueChild(e, "fullDisplay")) {
            m_fullDisplay = ParseInt(*value) == 1;
        }
        if (const std::optional<std::string> value = XmlValueChild(e, "sacral_label_user_defined")) {
            m_labelBUserDefined = ParseInt(*value) != 0;
        }
    });
    if (read != 1) {
        return read;
    }
    try {
        MigrateAnchors(earlierForm, labelBFlagMissing);
        // The anchors count against the bounds the points read are held to, so that what is written reads back.
        if (const std::string refusal = DrawingRefusal(GetType(), m_points.size(), LineLength()); !refusal.empty()) {
            m_points.clear();
            throw Exception(refusal);
        }
        return read;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

void CAnnotationChiroIlium::MigrateAnchors(bool earlierForm, bool labelBFlagMissing)
{
    std::vector<POINT>& p = m_points;
    if (earlierForm && p.size() == 16) {
        // The earlier form kept four construction points that are now derived.
        for (const std::size_t i : {10, 8, 7, 5}) {
            p.erase(p.begin() + std::ptrdiff_t(i));
        }
        p.push_back(LabelAAnchor(p));
        p.push_back({p[3].x, p[6].y});
    }
    if (earlierForm && p.size() > 7) {
        const std::vector<POINT> read = p;
        p.push_back(MdAnchor(read));
        p.push_back(AdAnchor(read));
    }
    if (labelBFlagMissing && p.size() > 2) {
        p.push_back(LabelEAnchor(p));
    }
}

double CAnnotationChiroIlium::GetDoubleProperty(const std::string& name) const
{
    return name == "ad_measure" ? m_adMeasure : -1.0;
}

std::string CAnnotationChiroIlium::GetStringProperty(const std::string& name) const
{
    if (name == "side") {
        return m_side;
    }
    if (name == "label") {
        return m_label;
    }
    if (name == "plane") {
        return m_plane;
    }
    return {};
}

} // namespace mervok::tarn::annotation

/*
 * Marks a vertebra with two clicks and keeps it as three patient-space points: the segment's ends
 * and, third, the label point. The first click adds all three and records the image plane, mouse
 * moves shift the second end and recompute the label from that plane, and the second click fixes
 * the end. The first finished marker that can draw in a pass paints the study's finished markers
 * and sets a flag in the thread's counters, which keeps the others quiet. Near-axial images get
 * only a name, found by comparing the slice with the markers' end planes.
 */
#include "annotation/general/spine/AnnotationMarkerSL3D.h"

#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/StaticTables.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/space3d/Space3DFrame.h"
#include "annotation/general/spine/SpineMarkerXml.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kTypeName = "TA_ANNO_MARKER_SL3D";
// Length of a bar to each side of the segment, so a whole bar spans 40 mm.
constexpr double kCrossBarMillimetres = 20.0;
constexpr double kLabelDistance = 1.6;
// Also a cut-off: FindSpineLevelSlab ignores an end plane this far from the point or farther.
constexpr double kNoDistance = 99999.0;

CVector3 Minus(const CVector3& a, const CVector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

CVector3 Times(const CVector3& v, double f)
{
    return {v.x * f, v.y * f, v.z * f};
}

// The segment from a to b with a bar of half-length l across each end.
void DrawBarredSegment(graphics::Canvas& canvas, const graphics::Pen& pen, POINT a, POINT b, double l)
{
    // v is the segment's direction turned a quarter turn and stretched to l. From (0, 0) to (10,
    // 0) with l = 5, v is (0, 5) and the first bar runs from (0, -5) to (0, 5).
    const CVector3 u = CVector3(double(b.x) - a.x, double(b.y) - a.y, 0.0).Normalized();
    const Point2D v{-u.y * l, u.x * l};
    canvas.DrawLine(pen, ToPointF(a), ToPointF(b));
    for (const POINT& end : {a, b}) {
        const std::optional<POINT> from = RoundPoint({end.x - v.x, end.y - v.y});
        const std::optional<POINT> to = RoundPoint({end.x + v.x, end.y + v.y});
        if (from && to) {
            canvas.DrawLine(pen, ToPointF(*from), ToPointF(*to));
        }
    }
}

// The first marker's name, then for a second one "-" and its name, only from its first digit on when
// both names begin with the same letter ("C3-4", "C7-T1").
std::string SlabText(const CAnnotationMarkerSL3D& first, const CAnnotationMarkerSL3D* second)
{
    std::string text = first.GetLevelName();
    if (text.empty() || !second) {
        return text;
    }
    const std::string next = second->GetLevelName();
    if (next.empty()) {
        return text;
    }
    const std::size_t digit = next.find_first_of("0123456789");
    const bool sameRegion = next[0] == text[0] && digit != std::string::npos;
    return text + "-" + (sameRegion ? next.substr(digit) : next);
}

int SaturatedSum(int a, int b)
{
    // Summed in 64 bits because int overflow is undefined; a level at the top of the range stays
    // there instead of wrapping round.
    const std::int64_t sum = std::int64_t(a) + b;
    return static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

CAnnotationMarkerSL3D::CAnnotationMarkerSL3D(int level, int step) : CTarn3DAnnotation(kTypeName)
{
    SpineLevelCounters3D& counters = Counters();
    // With step 0 the count goes on: after a marker made with (3, 1), the next one made with (0,
    // 0) gets level 4.
    if (step != 0) {
        counters.nextLevel = level;
        counters.step = step;
    }
    if (counters.step == 0 || counters.nextLevel < 0 || counters.nextLevel >= static_cast<int>(LevelNames().size())) {
        SetState(kStatePassive);
    }
    m_level = counters.nextLevel;
    counters.nextLevel = SaturatedSum(counters.nextLevel, counters.step);
}

const std::vector<std::string>& CAnnotationMarkerSL3D::LevelNames()
{
    // Built once, on first use, from the first group, which has to be the vertebrae for the level
    // indices to hold. The group's last level belongs to it, hence the + 1.
    static const std::vector<std::string> names = [] {
        const SpineLevelGroup& vertebrae = SpineLevelGroups().front();
        const auto& all = SpineLevelNames();
        return std::vector<std::string>(all.begin() + vertebrae.first, all.begin() + vertebrae.last + 1);
    }();
    return names;
}

SpineLevelCounters3D& CAnnotationMarkerSL3D::Counters()
{
    // A thread's own, as the two-dimensional markers' counters are.
    thread_local SpineLevelCounters3D counters;
    return counters;
}

void CAnnotationMarkerSL3D::ResetCounters()
{
    Counters() = SpineLevelCounters3D{};
}

std::string CAnnotationMarkerSL3D::GetLevelName() const
{
    const std::vector<std::string>& names = LevelNames();
    return m_level >= 0 && m_level < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(m_level)]
                                                                    : std::string();
}

void CAnnotationMarkerSL3D::SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint)
{
    CTarn3DAnnotation::SetScreenPoint(image, index, screenPoint);
    // The segment's direction is normalised for the label point and the end planes, and two equal
    // ends have none. With both at (10, 20, 30), point 1 becomes (10, 20, 31).
    if (index == 1 && m_points3d.size() >= 2) {
        CVector3 end = m_points3d[1];
        const CVector3& start = m_points3d[0];
        if (end.x == start.x && end.y == start.y && end.z == start.z) {
            end.z += 1.0;
            SetPoint3D(1, end);
        }
    }
}

int CAnnotationMarkerSL3D::HitTest(CTarnImage& image, POINT screenPoint)
{
    return IsAxialImage(image) ? 0 : CTarn3DAnnotation::HitTest(image, screenPoint);
}

bool CAnnotationMarkerSL3D::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarn3DAnnotation::OnLButtonDown(image, screenPoint);
    }
    CVector3 row, column, position;
    if (IsAxialImage(image) || !image.GetImagePlane(row, column, position)) {
        SetState(kStatePassive);
        return true;
    }
    if (m_points3d.empty()) {
        // ComputeLabelPoint works from this stored plane, so it has to be set before the label
        // point is computed; later images do not change it.
        m_planeRow = row;
        m_planeColumn = column;
        m_planePosition = position;
        try {
            // All three points start at the click: point 1 then follows the mouse and point 2 is
            // overwritten with the label point. Returning false leaves creation open for the
            // second click.
            for (int i = 0; i < 3; ++i) {
                AddScreenPoint(image, screenPoint.x, screenPoint.y);
            }
            SetPoint3D(2, ComputeLabelPoint());
            return false;
        } catch (...) {
            LogCurrentException();
            if (m_points3d.size() == 3) {
                SetState(kStatePassive);
            }
            return true;
        }
    }
    if (m_points3d.size() == 3) {
        SetScreenPoint(image, 1, screenPoint);
        SetState(kStateIdle);
    }
    return true;
}

bool CAnnotationMarkerSL3D::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarn3DAnnotation::OnMouseMove(image, screenPoint);
    }
    if (m_points3d.size() >= 3) {
        SetScreenPoint(image, 1, screenPoint);
        SetPoint3D(2, ComputeLabelPoint());
    }
    return true;
}

CVector3 CAnnotationMarkerSL3D::ComputeLabelPoint() const
{
    if (m_points3d.size() < 2) {
        return {};
    }
    const CVector3& p0 = m_points3d[0];
    const CVector3& p1 = m_points3d[1];
    // The label leaves the middle at right angles to the segment, within the stored plane. Row (1,
    // 0, 0) and column (0, 0, -1) give the normal (0, 1, 0); ends (0, 0, 10) and (0, 0, 0) give
    // aside (1, 0, 0) and length 10, so the label lands at (-16, 0, 5). Swapping the ends puts it
    // at (16, 0, 5).
    const CVector3 middle = Times(p0.Add(p1), 0.5);
    const CVector3 d = Minus(p0, p1);
    const CVector3 normal = m_planeRow.Cross(m_planeColumn);
    const CVector3 aside = normal.Cross(d.Normalized());
    return Minus(middle, Times(aside, kLabelDistance * d.Length()));
}

bool CAnnotationMarkerSL3D::IsAxialImage(CTarnImage& image)
{
    CVector3 row, column, position;
    if (!image.GetImagePlane(row, column, position)) {
        return false;
    }
    // For unit row and column vectors at right angles this compares the tilt of the image normal
    // from the z axis: 30 degrees (0.866) counts as axial, 60 degrees (0.5) does not. The absolute
    // value accepts normals pointing either way.
    return std::abs(row.Cross(column).z) >= std::cos(std::numbers::pi / 4.0);
}

std::pair<const CAnnotationMarkerSL3D*, const CAnnotationMarkerSL3D*>
CAnnotationMarkerSL3D::FindSpineLevelSlab(const CVector3& q, const std::vector<const CAnnotationMarkerSL3D*>& markers)
{
    double bestBeyondStart = kNoDistance, bestBeyondEnd = kNoDistance;
    const CAnnotationMarkerSL3D* beyondStart = nullptr;
    const CAnnotationMarkerSL3D* beyondEnd = nullptr;
    for (const CAnnotationMarkerSL3D* marker : markers) {
        const std::vector<CVector3>& points = marker->GetPoints3D();
        if (points.size() < 2) {
            continue;
        }
        const CVector3& a = points[0];
        const CVector3& b = points[1];
        const CVector3 s = Minus(a, b).Normalized();
        const CVector3 t = Minus(b, a).Normalized();
        // Signed distances of q outwards from each end plane. With a at z = 10 and b at z = 0, a q
        // at z = 4 gives -6 and -4 and is enclosed, while z = 14 gives 4 and -14. The two add up
        // to minus the segment's length, so q cannot lie beyond both ends.
        const double pastStart = s.Dot(q) - s.Dot(a);
        const double pastEnd = t.Dot(q) - t.Dot(b);
        // The first enclosing marker wins; in level order that is the lowest level when segments
        // overlap.
        if (pastStart <= 0 && pastEnd <= 0) {
            return {marker, nullptr};
        }
        if (pastStart >= 0 && pastStart < bestBeyondStart) {
            bestBeyondStart = pastStart;
            beyondStart = marker;
        }
        if (pastEnd >= 0 && pastEnd < bestBeyondEnd) {
            bestBeyondEnd = pastEnd;
            beyondEnd = marker;
        }
    }
    // A neighbour on one side alone names nothing: q then lies outside the marked stretch.
    if (!beyondStart || !beyondEnd) {
        return {nullptr, nullptr};
    }
    // The roles depend on the drawing direction. With C3 from z = 40 to 30 and C4 from 20 to 10, q
    // at 25 is beyond the end of C3 and the start of C4; with both drawn upwards they swap.
    // Comparing levels puts C3 first either way.
    if (beyondStart->m_level < beyondEnd->m_level) {
        return {beyondStart, beyondEnd};
    }
    return {beyondEnd, beyondStart};
}

void CAnnotationMarkerSL3D::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    graphics::Canvas::ScopedState scope(canvas);
    try {
        std::vector<POINT> screen;
        // A marker that cannot be mapped onto this image leaves before the pass flag is set, so
        // another one can still paint the study.
        if (m_points3d.empty() || !image.PatientToScreenPoints(m_points3d, screen, nullptr)) {
            return;
        }
        canvas.SetSmoothingMode(graphics::SmoothingMode::AntiAlias);
        if (m_state == kStateCreating) {
            DrawWhileCreating(image, canvas, screen);
        } else {
            DrawStudyMarkers(image, canvas);
        }
    } catch (...) {
        LogCurrentException();
    }
}

void CAnnotationMarkerSL3D::DrawWhileCreating(CTarnImage& image, graphics::Canvas& canvas,
                                              const std::vector<POINT>& screen)
{
    if (IsAxialImage(image)) {
        return;
    }
    const DrawingStyle style = MakeDrawingStyle(image, *this);
    DrawHandles(canvas, style, {screen[0]});
    if (screen.size() < 2) {
        return;
    }
    const ToolSpacing screenSpacing = ReadScreenSpacing(image);
    DrawHandles(canvas, style, {screen[1]});
    // The bar length is turned into pixels: at a spacing of 0.5 it is 40 to each side. With an
    // unknown spacing it is 0 and the bars shrink to points.
    DrawBarredSegment(canvas, style.pen, screen[0], screen[1],
                      screenSpacing.known ? kCrossBarMillimetres / screenSpacing.y : 0.0);
    POINT label;
    const std::string name = GetLevelName();
    if (m_points3d.size() >= 3 && !name.empty() && image.PatientToScreen(m_points3d[2], label, nullptr)) {
        DrawCenteredShadowText(canvas, style.font, style.brush, name, ToPointF(label));
    }
}

void CAnnotationMarkerSL3D::DrawStudyMarkers(CTarnImage& image, graphics::Canvas& canvas)
{
    SpineLevelCounters3D& counters = Counters();
    // Without the flag each finished marker would paint the whole study again. It is set before
    // the early exits below, so a pass with nothing to show is not searched twice.
    if (counters.drawnThisPass) {
        return;
    }
    counters.drawnThisPass = true;

    std::vector<const CAnnotationMarkerSL3D*> markers;
    for (const auto& [type, annotation] : image.GetStudyAnnotations()) {
        // Three points are required because the ends and the label are indexed below without
        // further checks; markers still being created draw themselves.
        const auto* marker = dynamic_cast<const CAnnotationMarkerSL3D*>(annotation.get());
        if (marker && marker->GetType() == kTypeName && marker->GetState() != kStateCreating &&
            marker->GetPoints3D().size() >= 3) {
            markers.push_back(marker);
        }
    }
    if (markers.empty()) {
        return;
    }
    // FindSpineLevelSlab relies on this order when segments overlap; equal levels keep the study's
    // order.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const auto* a, const auto* b) { return a->m_level < b->m_level; });

    const DrawingStyle style = MakeDrawingStyle(image, *this);
    CVector3 row, column, position;
    if (IsAxialImage(image) && image.GetImagePlane(row, column, position)) {
        // The marker end nearest to the slice, taken onto the slice, stands for the slice.
        const CVector3 normal = row.Cross(column);
        const double planeOffset = normal.Dot(position);
        const CVector3* nearest = nullptr;
        double nearestDistance = 0.0;
        for (const CAnnotationMarkerSL3D* marker : markers) {
            // Only the two ends count; point 2 is the label and lies beside the vertebra.
            for (std::size_t i = 0; i < 2; ++i) {
                const CVector3& p = marker->GetPoints3D()[i];
                // Distance to the slice along the normal: for normal (0, 0, 1), a slice at z = 50
                // and an end at z = 47 it is 3.
                const double distance = std::abs(normal.Dot(p) - planeOffset);
                if (!nearest || distance < nearestDistance) {
                    nearest = &p;
                    nearestDistance = distance;
                }
            }
        }
        POINT onImage;
        CVector3 q;
        if (!image.PatientToImage(*nearest, onImage, nullptr) || !image.ImageToPatient(onImage, q)) {
            return;
        }
        const auto [first, second] = FindSpineLevelSlab(q, markers);
        POINT label;
        if (!first || !image.PatientToScreen(first->GetPoints3D()[2], label, nullptr)) {
            return;
        }
        const std::string text = SlabText(*first, second);
        if (!text.empty()) {
            DrawCenteredShadowText(canvas, style.font, style.brush, text, ToPointF(label));
        }
        return;
    }

    const ToolSpacing screenSpacing = ReadScreenSpacing(image);
    const double barLength = screenSpacing.known ? kCrossBarMillimetres / screenSpacing.y : 0.0;
    for (const CAnnotationMarkerSL3D* marker : markers) {
        DrawingStyle markerStyle = style;
        const graphics::Color colour(marker->GetColor(false));
        markerStyle.pen.SetColor(colour);
        markerStyle.pen.SetDashStyle(graphics::DashStyle::DashDot);
        markerStyle.brush = graphics::Brush::Solid(colour);
        std::vector<POINT> screen;
        if (!image.PatientToScreenPoints(marker->GetPoints3D(), screen, nullptr)) {
            continue;
        }
        // Idle markers show their name alone; segment and handles appear in the other states.
        if (marker->GetState() != kStateIdle) {
            DrawHandles(canvas, markerStyle, {screen[0], screen[1]});
            DrawBarredSegment(canvas, markerStyle.pen, screen[0], screen[1], barLength);
        }
        const std::string name = marker->GetLevelName();
        if (!name.empty()) {
            DrawCenteredShadowText(canvas, markerStyle.font, markerStyle.brush, name, ToPointF(screen[2]));
        }
    }
}

void CAnnotationMarkerSL3D::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    std::vector<POINT> screen;
    // Emptied altogether instead of having a box taken out: one marker's Draw paints names for the
    // whole study, so a change can show far from its own points.
    if (!m_points3d.empty() && image.PatientToScreenPoints(m_points3d, screen, nullptr)) {
        region.MakeEmpty();
    }
}

int CAnnotationMarkerSL3D::ToXML(xmlcc::ElementPtr& element)
{
    return WriteMarkerXml(
        element, [this](xmlcc::ElementPtr& e) { return CTarn3DAnnotation::ToXML(e); },
        [this](const xmlcc::ElementPtr& e) {
            AddAttributeChild(e, "label", {{"value", FormatText("%d", m_level)}});
            const std::pair<const char*, const CVector3*> planes[] = {
                {"planeOX", &m_planeRow}, {"planeOY", &m_planeColumn}, {"planePos", &m_planePosition}};
            for (const auto& [name, v] : planes) {
                AddAttributeChild(
                    e, name,
                    {{"x", FormatText("%f", v->x)}, {"y", FormatText("%f", v->y)}, {"z", FormatText("%f", v->z)}});
            }
        });
}

int CAnnotationMarkerSL3D::FromXML(xmlcc::ElementPtr element)
{
    try {
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        // The level is not checked against the names here; an unknown index is kept and gives an
        // empty name. These children are read before the base, so they can have changed even when
        // the result is 0.
        ReadLevelChild(*element, m_level);
        const std::pair<const char*, CVector3*> planes[] = {
            {"planeOX", &m_planeRow}, {"planeOY", &m_planeColumn}, {"planePos", &m_planePosition}};
        for (const auto& [name, v] : planes) {
            ReadVectorChild(*element, name, *v);
        }
        return CTarn3DAnnotation::FromXML(element);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

} // namespace mervok::tarn::annotation

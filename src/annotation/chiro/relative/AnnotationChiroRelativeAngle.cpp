/*
 * Measures the angles between neighbouring vertebral lines and sets them against standard values
 * in a table. Line k is the point pair 2k and 2k + 1 and stands for vertebra m_first + k, so the
 * points and the vertebra range must stay in step. Clicks build both together: the first asks for
 * the starting vertebra, and later ones move m_last down as lines are finished. Once creation is
 * over, Draw runs ComputeAngles, which fills m_measured, and then takes the labels and TableText
 * from it. The range may also come from XML, so it is checked before it is used as an index.
 */
#include "annotation/chiro/relative/AnnotationChiroRelativeAngle.h"

#include "annotation/chiro/common/ReportBox.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/dialogs/AnnotationUi.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

#include <cmath>
#include <cstdint>

namespace mervok::tarn::annotation {

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;
// A click on the last point a tool of 25 lines and its table anchor can hold ends the creation.
constexpr std::size_t kMostPoints = 51;
constexpr KeyCode kKeyDrop = 68;       // D
constexpr KeyCode kKeyDropLower = 100; // d
constexpr KeyCode kKeyFlip = 70;       // F
constexpr KeyCode kKeyFlipLower = 102; // f

// Rows from here on pair with kRegions by position, so the last four labels of kRowTable and the
// regions must keep the same order.
constexpr int kFirstRegionalRow = 24;

struct Row {
    const char* label;
    double standard;
};

constexpr std::array<Row, CAnnotationChiroRelativeAngle::kRows> kRowTable{{
    {"C1-Horizontal", -29}, {"C2-C3", -10}, {"C3-C4", -8},  {"C4-C5", -8},  {"C5-C6", -8},  {"C6-C7", -8},
    {"C7-T1", -8},          {"T1-T2", -1},  {"T2-T3", 4},   {"T3-T4", 5},   {"T4-T5", 6},   {"T5-T6", 5},
    {"T6-T7", 6},           {"T7-T8", 6},   {"T8-T9", 4},   {"T9-T10", 3},  {"T10-T11", 3}, {"T11-T12", 3},
    {"T12-L1", -1},         {"L1-L2", -5},  {"L2-L3", -6},  {"L3-L4", -9},  {"L4-L5", -19}, {"L5-S1", -33},
    {"C2-C7", -42},         {"T1-T12", 44}, {"T3-T10", 35}, {"L1-L5", -40},
}};

// The regional rows: the vertebrae whose lines they compare, shown when the range covers both.
struct Region {
    int p;
    int q;
};
// Counted from C1 = 0, these are C2 to C7, T1 to T12, T3 to T10 and L1 to L5.
constexpr std::array<Region, 4> kRegions{{{1, 6}, {7, 18}, {9, 16}, {19, 23}}};

const std::string kRule(67, '-');

// The exact comparison is meant for directions that were never filled in and still hold their
// initial zero.
bool IsZero(const CVector3& v)
{
    return v.x == 0.0 && v.y == 0.0;
}

// The angle from a to b signed by the side b turns to; flipped films read the other way round.
double SignedAngle(double degrees, const CVector3& a, const CVector3& b, double sign)
{
    // A cross product of exactly zero takes the second branch, so opposite directions read -180
    // when the film is not flipped.
    const double cross = CrossProductD({0.0, 0.0}, {a.x, a.y}, {b.x, b.y});
    return cross > 0.0 ? degrees * sign : degrees * -sign;
}

std::string TableRow(int row, const std::optional<double>& measured, int measuredWidth)
{
    const Row& r = kRowTable[row];
    if (!measured) {
        // A line the row needs is missing or has no length: there is nothing to compare with the standard.
        return r.label + FormatText("%*s%20.2f%20s\n", measuredWidth, "--", r.standard, "--");
    }
    // The sign counts: against a standard of -10, a measured -12.5 differs by 25% but +10 by 200%.
    // The division needs every standard in kRowTable to be nonzero.
    const double difference = std::fabs((r.standard - *measured) / r.standard) * 100.0;
    return r.label + FormatText("%*.2f%20.2f%20.2f%%\n", measuredWidth, *measured, r.standard, difference);
}

} // namespace

CAnnotationChiroRelativeAngle::CAnnotationChiroRelativeAngle() : CTarnAnnotation(kTypeName) {}

bool CAnnotationChiroRelativeAngle::HasMeasurableRange() const
{
    // Loaded indexes are not checked when they are read, so this test must come before any use of
    // them as an index.
    return m_first >= 0 && m_first <= m_last && m_last < kVertebrae;
}

void CAnnotationChiroRelativeAngle::ComputeAngles()
{
    // During creation the last line may still be unfinished, so the stored values are left as they
    // are.
    if (m_state == kStateCreating) {
        return;
    }
    // Clearing first keeps a row from showing an old angle after its line or range has changed.
    m_measured.fill(std::nullopt);
    if (!HasMeasurableRange()) {
        return;
    }
    const double sign = m_flipped ? -1.0 : 1.0;
    std::array<CVector3, kVertebrae> d{};
    // An odd last point forms no pair and is left for the table. With 7 points and m_first = 3,
    // the lines belong to vertebrae 3, 4 and 5, and point 6 is the anchor.
    for (std::size_t k = 0; 2 * k + 1 < m_points.size(); ++k) {
        const std::size_t vertebra = m_first + k;
        if (vertebra >= d.size()) {
            // The number of points is not tied to the range here, so lines beyond S1 are dropped
            // instead of written past the array.
            break;
        }
        d[vertebra] = VectorBetween(m_points[2 * k + 1], m_points[2 * k]).Normalized();
    }
    if (m_first == 0 && m_last > 0 && !IsZero(d[0])) {
        // The C1 line against the horizontal read in the line's own direction, so the click order does not
        // turn the angle into its supplement.
        const CVector3 horizontal{d[0].x < 0.0 ? -1.0 : 1.0, 0.0, 0.0};
        // A direction of about (-0.90, 0.44) is compared with (-1, 0) and gives about 26 degrees,
        // not 154.
        m_measured[0] = SignedAngle(AngleBetweenVectors(horizontal, d[0]), horizontal, d[0], sign);
    }
    // Starts at 1 because row 0 belongs to the horizontal; there is no row for C1 against C2. Row
    // j needs the lines of both j and j + 1.
    for (int j = std::max(m_first, 1); j < m_last; ++j) {
        if (IsZero(d[j]) || IsZero(d[j + 1])) {
            continue;
        }
        // For unit vectors the dot product is the cosine, which rounding can push just past 1,
        // hence the clamp. Neighbouring lines must be drawn from the same side: reversing one
        // turns 10 degrees into 170.
        const double a = ClampedAcos(d[j].Dot(d[j + 1])) * kDegreesPerRadian;
        m_measured[j] = SignedAngle(a, d[j], d[j + 1], sign);
    }
    for (std::size_t i = 0; i < kRegions.size(); ++i) {
        const Region& r = kRegions[i];
        // Just the two end lines are compared, so a line without length between them does not
        // matter. A range starting at C3 has no C2-C7 angle, as 2 lies past r.p = 1.
        if (m_first <= r.p && m_last >= r.q && !IsZero(d[r.p]) && !IsZero(d[r.q])) {
            m_measured[kFirstRegionalRow + i] = SignedAngle(AngleBetweenVectors(d[r.p], d[r.q]), d[r.p], d[r.q], sign);
        }
    }
}

std::string CAnnotationChiroRelativeAngle::TableText() const
{
    if (!HasMeasurableRange()) {
        return {};
    }
    std::string text = "                     Relative Angles\n\t\tMeasured\tStandard\tDifference\n" + kRule + "\n";
    for (int j = m_first; j < m_last; ++j) {
        // The first label has 13 characters against five to seven in the others, so its number
        // gets a narrower field.
        text += TableRow(j, m_measured[j], j == 0 ? 8 : 20);
    }
    std::string regional;
    for (std::size_t i = 0; i < kRegions.size(); ++i) {
        // Tests the range but not the lines, so a region within the range whose end line has no
        // length still gets a row, with dashes.
        if (m_first <= kRegions[i].p && m_last >= kRegions[i].q) {
            regional += TableRow(kFirstRegionalRow + int(i), m_measured[kFirstRegionalRow + i], 20);
        }
    }
    if (!regional.empty()) {
        text += kRule + "\n" + regional;
    }
    return text;
}

void CAnnotationChiroRelativeAngle::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        if (screen.empty()) {
            return;
        }
        DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        const bool created = m_state != kStateCreating;
        if (created) {
            ComputeAngles();
        }
        for (std::size_t k = 0; 2 * k + 1 < screen.size(); ++k) {
            canvas.DrawLine(style.pen, ToPointF(screen[2 * k]), ToPointF(screen[2 * k + 1]));
            if (!created || k == 1 || !HasMeasurableRange()) {
                continue;
            }
            // Line 0 carries its own row; every later line the angle between it and the line above.
            const std::size_t row = k == 0 ? m_first : m_first + k - 1;
            if (row < std::size_t(m_last) && m_measured[row]) {
                DrawLabel(canvas, style, FormatText("%.1f", *m_measured[row]), ToPointF(screen[2 * k]));
            }
        }
        const std::string table = created ? TableText() : std::string();
        if (table.empty()) {
            return;
        }
        // A box drawn on the text's measured edges runs through the last "%" of the widest row: it stands a
        // margin clear of the text, as every report box does.
        DrawBoxedText(canvas, style, table, screen.back());
    });
}

void CAnnotationChiroRelativeAngle::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

int CAnnotationChiroRelativeAngle::ToXML(xmlcc::ElementPtr& element)
{
    try {
        // The base class goes first, since the children below are added to the element it leaves
        // behind.
        if (CTarnAnnotation::ToXML(element) == 0) {
            throw Exception("unable to convert annotation to XML");
        }
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        AddXmlValueChild(element, "flipped", m_flipped ? "true" : "false");
        AddXmlValueChild(element, "first_measured_vert_index", FormatText("%lld", static_cast<long long>(m_first)),
                         "Unable to create new xml node:  first_measured_vert_index");
        AddXmlValueChild(element, "last_measured_vert_index", FormatText("%lld", static_cast<long long>(m_last)),
                         "Unable to create new xml node:  last_measured_vert_index");
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CAnnotationChiroRelativeAngle::FromXML(xmlcc::ElementPtr element)
{
    try {
        if (element) {
            // Each missing child leaves its member unchanged, and a null element goes straight to
            // the base class.
            if (const std::optional<std::string> flipped = XmlValueChild(*element, "flipped")) {
                m_flipped = *flipped == "true";
            }
            if (const std::optional<std::string> first = XmlValueChild(*element, "first_measured_vert_index")) {
                m_first = ParseInt(*first);
            }
            if (const std::optional<std::string> last = XmlValueChild(*element, "last_measured_vert_index")) {
                m_last = ParseInt(*last);
            }
        }
        return CTarnAnnotation::FromXML(element);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

bool CAnnotationChiroRelativeAngle::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    const std::size_t count = m_points.size();
    if (count >= kMostPoints) {
        if (count > kMostPoints) {
            return false;
        }
        SetScreenPoint(image, count - 1, screenPoint);
        SetState(kStateDragging);
        // All 25 lines are drawn at this point, so the range must end at S1.
        m_last = kVertebrae - 1;
        return true;
    }
    if (count == 0) {
        PlaceChainedClick(*this, image, screenPoint, kMostPoints);
        chiro_vertebra_selection_dlg dialog;
        if (AnnotationUi().DoModal(dialog) == DialogResult::Ok) {
            // The range starts with one vertebra and grows with the lines: after choosing 3,
            // finishing the second line makes m_last 4.
            m_first = m_last = dialog.selection;
        }
        return false;
    }
    if (count % 2 == 0) {
        if (count >= 4) {
            ++m_last; // the click finished a line, which stands for the next vertebra down
        }
    } else if (m_last == kVertebrae - 1) {
        // The sacrum's line is drawn: this click places the table.
        SetScreenPoint(image, count - 1, screenPoint);
        SetState(kStateDragging);
        return false;
    }
    PlaceChainedClick(*this, image, screenPoint, kMostPoints);
    return false;
}

bool CAnnotationChiroRelativeAngle::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnMouseMove(image, screenPoint);
    }
    FollowPointerWhileCreating(*this, image, screenPoint);
    return true;
}

bool CAnnotationChiroRelativeAngle::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key == kKeyDrop || key == kKeyDropLower) {
        if (m_points.size() < 2) {
            return false;
        }
        // An even count means the last line has only its start fixed. Removing its end leaves that
        // start as the table's anchor, and m_last needs no change because it counts finished
        // lines.
        if (m_points.size() % 2 == 0) {
            m_points.pop_back();
        }
        SetState(kStateDragging);
        return true;
    }
    if (key == kKeyFlip || key == kKeyFlipLower) {
        m_flipped = !m_flipped;
        // Does nothing while creating; the new sign then takes effect at the first computation
        // after creation.
        ComputeAngles();
        return true;
    }
    return false;
}

} // namespace mervok::tarn::annotation

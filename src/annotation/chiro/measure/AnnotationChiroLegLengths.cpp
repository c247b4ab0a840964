/*
 * Turns heights in the image into ruler readings and prints them as a table. Clicks place two
 * marks, the landmarks and the table anchor in that order, and a point's index decides its role. A
 * draw of the complete tool recomputes the values before asking the derived class for its text,
 * then stores the table's box, which HitTest uses to let the table be dragged. Readings are held
 * as ten times the typed number, with -1 for none.
 */
#include "annotation/chiro/measure/AnnotationChiroLegLengths.h"

#include "annotation/chiro/common/ReportBox.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/dialogs/AnnotationUi.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

namespace mervok::tarn::annotation {

namespace {

// The dialog takes whole units; the tool keeps tenths.
constexpr double kReadingScale = 10.0;
// The level lines shown while the tool is hovered or dragged reach this far to either side.
constexpr double kLevelLineReach = 1000.0;

const char* const kReadingChild[] = {"ruler_measurement_1", "ruler_measurement_2"};

} // namespace

CChiroLegRuler::CChiroLegRuler(std::string typeName, std::size_t landmarks)
    : CTarnAnnotation(std::move(typeName)),
      m_landmarks(landmarks)
{}

std::string CChiroLegRuler::ValueField(const std::optional<double>& value, int width)
{
    return value ? FormatText("%*.2f", width, *value / kReadingScale) : FormatText("%*s", width, "--");
}

void CChiroLegRuler::UpdateLengths()
{
    if (m_points.size() < 2 + m_landmarks) {
        return;
    }
    // One empty entry per landmark is set up before the scale is checked, so the table texts can
    // index the values even when nothing could be measured.
    m_values.assign(m_landmarks, std::nullopt);
    const double height = double(m_points[1].y) - m_points[0].y;
    // A reading never typed, or two marks at one height, give no scale: no value is measured then.
    if (m_reading1 == kNoReading || m_reading2 == kNoReading || height == 0.0) {
        return;
    }
    // Linear in y alone: readings of 100 at y 200 and 300 at y 600 give a scale of 0.5, so a
    // landmark at y 420 gets 100 + 0.5 * 220 = 210. The scale may be negative, and landmarks
    // outside the two marks are extrapolated.
    m_scale = (m_reading2 - m_reading1) / height;
    for (std::size_t i = 0; i < m_landmarks; ++i) {
        m_values[i] = m_reading1 + m_scale * (double(m_points[2 + i].y) - m_points[0].y);
    }
}

int CChiroLegRuler::HitTest(CTarnImage& image, POINT screenPoint)
{
    std::vector<POINT> screen;
    if (!ScreenPoints(image, screen)) {
        return 0;
    }
    const RECT& b = m_tableBox;
    // The table is tested before the handles, so it wins where it covers one; its right and bottom
    // edges do not count as inside.
    if (screenPoint.x >= b.left && screenPoint.x < b.right && screenPoint.y >= b.top && screenPoint.y < b.bottom) {
        return kHitTable;
    }
    return CTarnAnnotation::HitTest(image, screenPoint);
}

CursorId CChiroLegRuler::GetCursor(CursorId defaultCursor) const
{
    if (m_state == kStateCreating || m_dragHitCode >= kHitHandle) {
        return CursorId::SystemCross;
    }
    return CTarnAnnotation::GetCursor(defaultCursor);
}

bool CChiroLegRuler::AskReading(double& reading, const std::string& preset)
{
    ChiroLegLength_Dlg dialog;
    dialog.text = preset;
    if (AnnotationUi().DoModal(dialog) != DialogResult::Ok) {
        return false;
    }
    // OK without an entry clears the reading, while cancelling leaves the old one in place. A
    // typed 12 is stored as 120.
    reading = dialog.entered ? double(ParseInt(dialog.value)) * kReadingScale : kNoReading;
    return true;
}

bool CChiroLegRuler::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    // The count is taken before the point is added, so it is the new point's index. With two
    // landmarks the anchor has index 4, and the fifth click ends creation.
    const std::size_t count = m_points.size();
    if (count > AnchorIndex()) {
        return false;
    }
    AddScreenPoint(image, screenPoint.x, screenPoint.y);
    // A cancelled dialog keeps the mark just placed, with its reading still missing.
    if (count < 2) {
        AskReading(count == 0 ? m_reading1 : m_reading2, "");
        return false;
    }
    if (count < AnchorIndex()) {
        return false;
    }
    SetState(kStateIdle);
    return true;
}

bool CChiroLegRuler::OnLButtonDblClk(CTarnImage& image, POINT screenPoint)
{
    // The base class's test is called directly so that a table lying over a mark does not hide it
    // from the double click.
    const int hit = CTarnAnnotation::HitTest(image, screenPoint);
    if (hit != kHitHandle && hit != kHitHandle + 1) {
        return false;
    }
    double& reading = hit == kHitHandle ? m_reading1 : m_reading2;
    const std::optional<int> whole = TruncToInt(reading);
    const std::string preset = reading == kNoReading || !whole ? "" : FormatText("%d", *whole / 10);
    return AskReading(reading, preset);
}

bool CChiroLegRuler::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateDragging) {
        return false;
    }
    if (m_dragHitCode == kHitTable) {
        return DragPointStep(image, screenPoint, AnchorIndex());
    }
    return CTarnAnnotation::OnMouseDrag(image, screenPoint);
}

void CChiroLegRuler::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        DrawingStyle style = MakeDrawingStyle(image, *this);
        // The table is laid out with spaces, so its columns depend on a monospaced font to line
        // up.
        style.font = graphics::Font::GenericMonospace(GetFontSize(image, m_textMode, IsSelected()),
                                                      graphics::FontStyle::Bold, GetFontUnit(m_textMode));
        DrawHandles(canvas, style, screen);
        if (screen.size() != AnchorIndex() + 1) {
            return;
        }
        // Must come before TableText, which reads the values; the points or readings may have
        // changed since the last draw.
        UpdateLengths();
        if (m_state == kStateHover || m_state == kStateDragging) {
            canvas.DrawLine(style.pen, ToPointF(screen[0]), ToPointF(screen[1]));
            for (std::size_t i = 2; i < AnchorIndex(); ++i) {
                const POINT p = screen[i];
                canvas.DrawLine(style.pen, {double(p.x) - kLevelLineReach, double(p.y)},
                                {double(p.x) + kLevelLineReach, double(p.y)});
            }
        }
        m_tableBox = DrawBoxedText(canvas, style, TableText(), screen[AnchorIndex()]);
    });
}

void CChiroLegRuler::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

int CChiroLegRuler::ToXML(xmlcc::ElementPtr& element)
{
    try {
        if (CTarnAnnotation::ToXML(element) == 0) {
            throw Exception("Unable to convert annotation to XML");
        }
        // Readings go out in stored units, not typed ones: a typed 12 is written as 120, and a
        // missing reading as -1.
        const double readings[] = {m_reading1, m_reading2};
        for (std::size_t i = 0; i < 2; ++i) {
            AddXmlValueChild(element, kReadingChild[i],
                             FormatText("%d", TruncToInt(readings[i]).value_or(int(kNoReading))),
                             std::string("Unable to create new node for ") + kReadingChild[i]);
        }
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CChiroLegRuler::FromXML(xmlcc::ElementPtr element)
{
    try {
        if (element) {
            double* readings[] = {&m_reading1, &m_reading2};
            for (std::size_t i = 0; i < 2; ++i) {
                // A child that is absent leaves the reading as it was.
                if (const std::optional<std::string> value = XmlValueChild(*element, kReadingChild[i])) {
                    *readings[i] = ParseInt(*value);
                }
            }
        }
        return CTarnAnnotation::FromXML(element);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

std::string AnnotationChiroLegLengths::TableText() const
{
    const auto& v = GetValues();
    return "LEG LENGTHS \n------------\n  L      R\n" + ValueField(v[0], 5) + ValueField(v[1], 7);
}

std::string AnnotationChiroLegLengthsKnee::TableText() const
{
    // The values follow the landmark points: left and right femur, then left and right tibia. Both
    // row labels are 14 characters long, so the numbers start in the same column.
    const auto& v = GetValues();
    return " LEG LENGTH KNEE ANALYSIS\n--------------------------\n                L      R\nBOTTOM FEMUR  " +
           ValueField(v[0], 5) + ValueField(v[1], 7) + "\nTOP TIBIA     " + ValueField(v[2], 5) + ValueField(v[3], 7);
}

} // namespace mervok::tarn::annotation

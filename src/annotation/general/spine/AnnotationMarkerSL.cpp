/*
 * Labels one image point with the name of a spine level, where successive markers step through the
 * levels by themselves. Constructing a marker takes the next level from counters kept per thread
 * and moves them on, so the order of construction decides the names. Drawing centres the measured
 * text on the point, while hit testing and the update region estimate its box from the font size
 * and the number of characters. The XML stores the level's index and the floating flag beside the
 * base part.
 */
#include "annotation/general/spine/AnnotationMarkerSL.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/general/spine/SpineMarkerXml.h"
#include "annotation/geometry/Point.h"
#include "common/TarnException.h"

#include <cstdint>

namespace mervok::tarn::annotation {

// A non-zero step starts a new sequence at the given level; a step of 0 continues the current one
// and ignores the other arguments. In a group from 3 to 7, starting at 6 with step 1 yields
// markers 6 and 7, after which the next level is -1 and a further marker is passive.
CAnnotationMarkerSL::CAnnotationMarkerSL(int level, int step, bool floating) : CTarnAnnotation("TA_ANNO_MARKER_SL")
{
    SpineLevelCounters& counters = Counters();
    if (step != 0) {
        counters = {level, step, floating};
    }
    const int levelCount = static_cast<int>(SpineLevelNames().size());
    if (counters.step == 0 || counters.nextLevel < 0 || counters.nextLevel >= levelCount) {
        SetState(kStatePassive);
    }
    m_level = counters.nextLevel;
    m_floating = counters.floating;
    // Looked up before the counter moves, because -1 asks for the group of the level this marker
    // is taking.
    const SpineLevelGroup group = GetSpineLevelGroup(-1);
    // Added in 64 bits so that a large step cannot overflow before the range check.
    const std::int64_t advanced = std::int64_t(counters.nextLevel) + counters.step;
    counters.nextLevel =
        group.first >= 0 && advanced >= group.first && advanced <= group.last ? static_cast<int>(advanced) : -1;
}

SpineLevelCounters& CAnnotationMarkerSL::Counters()
{
    // A thread's own: overlays drawn on other threads at the same time neither race for the counters nor move
    // the levels a user is placing.
    thread_local SpineLevelCounters counters;
    return counters;
}

void CAnnotationMarkerSL::ResetCounters()
{
    // Affects the calling thread's counters and no others.
    Counters() = SpineLevelCounters{};
}

SpineLevelGroup CAnnotationMarkerSL::GetSpineLevelGroup(int levelIndex)
{
    // Both ends of a group belong to it. An index outside the groups yields -1 for first and last,
    // which the constructor reads as the end of the sequence.
    const int index = levelIndex == -1 ? Counters().nextLevel : levelIndex;
    for (const SpineLevelGroup& group : SpineLevelGroups()) {
        if (index >= group.first && index <= group.last) {
            return group;
        }
    }
    return {-1, -1, false};
}

std::string CAnnotationMarkerSL::GetLevelName() const
{
    const std::vector<std::string>& names = SpineLevelNames();
    // A level outside the table, such as the -1 of an exhausted sequence, gives an empty name, and
    // Draw then shows nothing.
    return m_level >= 0 && m_level < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(m_level)]
                                                                    : std::string();
}

int CAnnotationMarkerSL::HitTest(CTarnImage& image, POINT screenPoint)
{
    if (m_points.empty()) {
        return 0;
    }
    POINT p = m_points[0];
    if (!image.ImageToScreen(p)) {
        return 0;
    }
    const std::optional<std::int32_t> size = TruncToInt(GetFontSize(image, m_textMode, m_selected) + 2.0f);
    if (!size) {
        return 0;
    }
    // Each character counts as a square cell of this size. Font size 12 and a two-character name
    // give c = 14 and half = 14, so the box runs from 14 pixels left to 13 right and from 7 above
    // to 6 below. An empty name has no width and is never hit.
    const int c = *size;
    const int n = static_cast<int>(GetLevelName().size());
    const int half = c * n / 2;
    const bool inside = screenPoint.x >= p.x - half && screenPoint.x < p.x + half && screenPoint.y >= p.y - c / 2 &&
                        screenPoint.y < p.y + c / 2;
    return inside ? kHitName : 0;
}

bool CAnnotationMarkerSL::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return OnePointCreationClick(*this, image, screenPoint);
}

void CAnnotationMarkerSL::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    const std::string name = GetLevelName();
    if (m_points.empty() || name.empty()) {
        return;
    }
    DrawInToolFrame(image, canvas, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const graphics::SizeF extent = canvas.MeasureString(name, style.font);
        // Truncation keeps the offset in whole pixels: a width of 25 moves the text 12 pixels
        // left, not 12.5.
        DrawLabel(canvas, style, name,
                  {double(screen[0].x) + std::trunc(-extent.width / 2),
                   double(screen[0].y) + std::trunc(-extent.height / 2)});
    });
}

void CAnnotationMarkerSL::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.empty()) {
        return;
    }
    UpdateRegionInToolFrame(image, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        const double v = GetPenWidth(image, m_textMode) + 2.0;
        // The cell is larger than in the hit test, to leave room for the pen. With pen width 1,
        // font size 12 and two characters, v = 3 and c = 20, so the rectangle is 44 by 22 pixels
        // and centred on the point.
        const std::optional<std::int32_t> size = TruncToInt(GetFontSize(image, m_textMode, m_selected) + 2.0 + 2.0 * v);
        if (!size) {
            return;
        }
        const int c = *size;
        const int n = static_cast<int>(GetLevelName().size());
        const int left = screen[0].x - (c * n + 2) / 2 - 1;
        const int top = screen[0].y - c / 2 - 1;
        region.Exclude(graphics::RectF(left, top, c * n + 4, c + 2));
    });
}

int CAnnotationMarkerSL::ToXML(xmlcc::ElementPtr& element)
{
    return WriteMarkerXml(
        element, [this](xmlcc::ElementPtr& e) { return CTarnAnnotation::ToXML(e); },
        [this](const xmlcc::ElementPtr& e) {
            // The level is saved as an index into the name table, so reordering that table would
            // rename saved markers.
            AddAttributeChild(e, "label", {{"value", FormatText("%d", m_level)}});
            AddAttributeChild(e, "floating", {{"value", FormatText("%d", m_floating ? 1 : 0)}});
        });
}

int CAnnotationMarkerSL::FromXML(xmlcc::ElementPtr element)
{
    try {
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        ReadLevelChild(*element, m_level);
        if (const std::optional<std::string> floating = XmlValueChild(*element, "floating")) {
            // Any number other than 1 reads as not floating, while a missing child keeps the
            // current value.
            m_floating = ParseInt(*floating) == 1;
        }
        // A marker without a point counts as a failed read, even though the level and the flag
        // have already been taken over.
        return CTarnAnnotation::FromXML(element) == 1 && !m_points.empty() ? 1 : 0;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

} // namespace mervok::tarn::annotation

/*
 * Prints an analysis as two text blocks, each at its own anchor point, and leaves only the rows to
 * the derived report. Draw joins the headers from StartTwoBoxReport with the rows from
 * ComposeRows, keeps both texts, and measures the two rectangles that HitTest and AddUpdateRegion
 * read afterwards. The hit code of a drag also selects the point to move, so box codes and point
 * indexes must stay one apart. A click places point 0; point 1 is added by the first drawing that
 * can convert it to image coordinates.
 */
#include "annotation/chiro/common/TwoBoxReport.h"

#include "annotation/chiro/ao/AOLineBodies.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kRuleLine = "-----------------------\n";
// The header of the box lying on the right starts this far in, so that the two headers read as a pair.
constexpr const char* kRightBoxIndent = "                      ";

} // namespace

TwoBoxStart StartTwoBoxReport(CTarnImage& image, const std::vector<POINT>& screen, bool flip, std::string_view title)
{
    const ViewOrientation view = ProbeViewOrientation(image);
    TwoBoxStart start;
    std::array<const char*, 2>& side = start.letters.side;
    if (flip) {
        side = {"L", "R"};
    }
    // With a single point nothing counts as swapped, which agrees with the place Draw then gives
    // the second box: the same x as the first.
    const bool swapped = screen.size() >= 2 && screen[1].x < screen[0].x;
    // The box lying on the left gets the same letter whichever of the two it is. Unflipped and
    // with dx of 0 or more, boxes in order give the first L and the second R; with the first
    // dragged to the right of the second, the first reads R. A mirrored view, with dx below 0,
    // exchanges both letters.
    const bool leftIsSecondLetter = (view.dx >= 0) != swapped;
    start.firstHeader = std::string(swapped ? kRightBoxIndent : "") + side[leftIsSecondLetter ? 1 : 0];
    start.firstHeader.append(title).append(kRuleLine);
    start.secondHeader = std::string(swapped ? "" : kRightBoxIndent) + side[leftIsSecondLetter ? 0 : 1];
    start.secondHeader.append(title).append(kRuleLine);
    start.upsideDown = view.dy < 0;
    // The exchange comes after the headers are built, so it reaches only the rows that read the
    // letters from the start.
    if (start.upsideDown) {
        std::swap(side[0], side[1]);
    }
    return start;
}

CChiroTwoBoxReport::CChiroTwoBoxReport(std::string typeName, std::string title, bool defaultFlip, Outline outline)
    : CTarnAnnotation(std::move(typeName)),
      m_flip(defaultFlip),
      m_title(std::move(title)),
      m_outline(outline)
{}

void CChiroTwoBoxReport::SaveState()
{
    m_firstBox.Save();
    m_secondBox.Save();
}

void CChiroTwoBoxReport::RestoreState()
{
    m_firstBox.Restore();
    m_secondBox.Restore();
}

int CChiroTwoBoxReport::HitTest(CTarnImage& image, POINT screenPoint)
{
    std::vector<POINT> screen = m_points;
    if (screen.empty() || !image.ImageToScreenPoints(screen)) {
        return 0;
    }
    const auto near = [&](std::size_t i) {
        return i < screen.size() && Distance(screen[i], screenPoint) < kHandleHitDistance;
    };
    if (PtInRect(m_firstBox.current, screenPoint) || near(0)) {
        return kHitFirstBox;
    }
    // A box read without its second point has no anchor there yet: only its drawn rectangle counts.
    if (PtInRect(m_secondBox.current, screenPoint) || near(1)) {
        return kHitSecondBox;
    }
    return 0;
}

bool CChiroTwoBoxReport::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PlaceReportBox(*this, image, screenPoint);
}

bool CChiroTwoBoxReport::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    return ToggleFlipOnKey(m_flip, key) || key == kKeyAnalysis;
}

bool CChiroTwoBoxReport::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    const int code = m_dragHitCode;
    // The range test has to come before the cast, since code 0 less 1 would become a huge index.
    // Code 1 gives point 0 and code 2 gives point 1.
    if (m_state != kStateDragging || code < 1 || code > 99) {
        return false;
    }
    return DragPointStep(image, screenPoint, std::size_t(code - 1));
}

void CChiroTwoBoxReport::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& converted) {
        if (converted.empty()) {
            return;
        }
        // Columns of numbers line up only in a fixed-width face.
        DrawingStyle style = MakeDrawingStyle(image, *this);
        style.font =
            graphics::Font::GenericMonospace(style.font.GetSize(), graphics::FontStyle::Bold, style.font.GetUnit());
        std::vector<POINT> screen = converted;
        if (m_state != kStateIdle && m_state != kStateCreating) {
            DrawHandles(canvas, style, screen);
        }

        // The kept texts are drawn at both anchors, so a report still without its second point composes.
        const bool composed = !m_firstText.empty() || !m_secondText.empty();
        if (m_textMode == -1 || !composed || screen.size() < 2) {
            const TwoBoxStart start = StartTwoBoxReport(image, screen, m_flip, m_title);
            // On the first drawing m_points still holds one point here, so ComposeRows must not
            // count on a second.
            const TwoBoxRows rows = ComposeRows(image, start);
            m_firstText = start.firstHeader + rows.first;
            m_secondText = start.secondHeader + rows.second;

            m_firstBox.current = MeasureReportBox(canvas, style.font, m_firstText, screen[0]);
            if (screen.size() == 1) {
                // The second box starts directly below the first.
                const POINT below{screen[0].x, m_firstBox.current.bottom};
                POINT anchor = below;
                // When the place cannot be converted, m_points stays at one point and the next
                // drawing composes and tries again. The text still appears below the first box
                // this time, because the screen list gets the place either way.
                if (image.ScreenToImage(anchor)) {
                    m_points.push_back(anchor);
                }
                screen.push_back(below);
            }
            m_secondBox.current = MeasureReportBox(canvas, style.font, m_secondText, screen[1]);
            if (m_outline == Outline::Always || m_state == kStateHover) {
                graphics::Pen dashed = style.pen;
                dashed.SetDashStyle(graphics::DashStyle::Dash);
                canvas.DrawRectangle(dashed, m_firstBox.current.ToRectF());
                canvas.DrawRectangle(dashed, m_secondBox.current.ToRectF());
            }
        }
        DrawLabel(canvas, style, m_firstText, ToPointF(screen[0]));
        DrawLabel(canvas, style, m_secondText, ToPointF(screen[1]));
    });
}

void CChiroTwoBoxReport::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        if (screen.size() < 2 || IsRectEmpty(m_firstBox.current) || IsRectEmpty(m_secondBox.current)) {
            region.MakeEmpty();
            return;
        }
        const double w = GetPenWidth(image, m_textMode) + 2.0;
        // The position comes from the anchor and only the size from the kept rectangle. With a pen
        // of 1, w is 3: the cut starts 6 pixels left of and above the anchor and is 12 larger in
        // each direction, enough for a box that begins 5 pixels before its anchor.
        const auto exclude = [&](POINT anchor, const RECT& box) {
            region.Exclude(graphics::RectF(anchor.x - 2.0 * w, anchor.y - 2.0 * w, double(box.Width()) + 4.0 * w,
                                           double(box.Height()) + 4.0 * w));
        };
        exclude(screen[0], m_firstBox.current);
        exclude(screen[1], m_secondBox.current);
    });
}

} // namespace mervok::tarn::annotation
